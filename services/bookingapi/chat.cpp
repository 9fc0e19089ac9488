/*
 * Answers a chat for one shop by loading today's shop data and copying its name, services and
 * barbers into the assistant's view. It then gives the assistant a loader that fetches barber
 * schedules for a day only when asked, caching each day key.
 */
#include "chat.h"

#include "domain/businesstime.h"

#include <QHash>

namespace vorna::bookingapi {

Outcome<assistant::Answer> chatAnswer(ShopDays &shops, const QString &slug, const QList<assistant::Turn> &turns,
                                      Instant now)
{
    const QString today = todayKey(now);
    const auto data = shops.load(slug, today, 1);
    // If the shop cannot be loaded for today, no turn is read and NotFound is returned.
    if (!data)
        return Failure::NotFound;

    assistant::Shop shop;
    shop.name = data->business.name;
    shop.services = data->services;
    shop.now = now;
    for (const Resource &r : data->barbers)
        shop.barbers.append({r.id, r.name});
    QHash<QString, QList<assistant::BarberDay>> seen;
    const auto loadDay = [&](const QString &dayKey) -> QList<assistant::BarberDay> {
        if (const auto it = seen.constFind(dayKey); it != seen.constEnd())
            return *it;
        QList<assistant::BarberDay> days;
        // Malformed days, and days before today or past the booking horizon, get an empty list
        // without any load.
        if (validDayKey(dayKey) && today <= dayKey && dayKey <= addDays(today, bookingHorizonDays)) {
            // Today's data is already loaded, so it is reused instead of loaded again.
            const auto loaded = dayKey == today ? data : shops.load(slug, dayKey, 1);
            if (loaded)
                for (const BarberDay &b : barberDays(*loaded, dayKey))
                    days.append({b.id, b.day});
        }
        // Empty results are cached too, so asking again for the same day never reloads.
        seen.insert(dayKey, days);
        return days;
    };
    return assistant::answer(shop, turns, loadDay);
}

} // namespace vorna::bookingapi
