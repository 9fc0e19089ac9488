/*
 * Reads a shop's public booking data and shapes it into per-barber days. ShopDays::read resolves
 * the slug to its owner, fetches the business, staff, station, closures and appointments in one
 * parallel wave, and packs them into a ShopData. load puts a short-lived cache in front of read,
 * keyed by slug, first day and day count; a shared future there lets concurrent callers wait on
 * one read. barberDays cuts one day out of a ShopData. pageDay uses it to choose the day the page
 * opens on, loading the first week and then, only if that week is full, the rest of the horizon.
 */
#include "shopdays.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/parallel.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace vorna::bookingapi {

namespace {

qint64 clockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

bool ShopData::covers(const QString &dayKey) const
{
    // Day keys are compared as text; with firstDay D and days 7 this covers D through addDays(D,
    // 6), and days 0 covers nothing.
    return days > 0 && firstDay <= dayKey && dayKey <= addDays(firstDay, days - 1);
}

const Resource *ShopData::barber(const QString &id) const
{
    for (const Resource &r : barbers)
        if (r.id == id)
            return &r;
    return nullptr;
}

QList<BarberDay> barberDays(const ShopData &data, const QString &dayKey)
{
    const DayRange range = dayRange(dayKey);
    // The loaded run of days holds more than this day: only what touches it goes in.
    QList<TimeOff> closures;
    for (const TimeOff &t : data.timeOff) {
        // Only closures and appointments that overlap this day are passed on.
        if (overlaps({t.startsAt, t.endsAt}, range))
            closures.append(t);
    }
    QList<Appointment> appointments;
    for (const Appointment &a : data.appointments) {
        if (overlaps({a.startsAt, a.endsAt}, range))
            appointments.append(a);
    }
    QList<BarberDay> out;
    for (const Resource &r : data.barbers) {
        BarberDay day{r.id, r.name, {}};
        try {
            day.day = bookableDayOf(r, dayKey, closures, appointments);
        } catch (const TimeTextError &) {
            Resource closed = r;
            closed.weeklyHours.clear();
            day.day = bookableDayOf(closed, dayKey, closures, appointments);
        }
        out.append(std::move(day));
    }
    return out;
}

bool hasFreeTime(const QList<BarberDay> &day, int minutes, Instant now)
{
    // True as soon as one barber has one free start of that length; an empty list gives false.
    return std::any_of(day.begin(), day.end(),
                       [&](const BarberDay &b) { return !b.day.freeStarts(minutes, now).isEmpty(); });
}

bool isPlausibleSlug(const QString &slug)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    // Besides the pattern, slugs over 40 characters are refused; "a-b" passes, while "a--b", "-a"
    // and "A" fail.
    return !slug.isEmpty() && slug.size() <= 40 && pattern.match(slug).hasMatch();
}

ShopDays::ShopDays(std::shared_ptr<cloud::Firestore> db, int cacheMs)
    : m_db(std::move(db))
    , m_cacheMs(cacheMs)
{
}

ShopDays::Loaded ShopDays::read(const QString &slug, const QString &firstDay, int days)
{
    cloud::Firestore &db = *m_db;
    const std::optional<QString> owner = slugOwner(db, slug);
    if (!owner)
        return nullptr;
    const QString uid = *owner;
    // The range runs from the start of firstDay to the start of the day after the last one: D with
    // days 7 ends at the start of addDays(D, 7).
    const DayRange range{dayStart(firstDay), dayStart(addDays(firstDay, days))};
    // Everything else depends only on the owner: one wave of reads.
    auto [business, staff, station, timeOff, appointments] =
        readInParallel([&] { return getBusiness(db, uid); }, [&] { return listStaff(db, uid); },
                       [&] { return getResource(db, uid, QString::fromLatin1(agendaResourceId)); },
                       [&] { return listTimeOff(db, uid, range); }, [&] { return listAppointments(db, uid, range); });
    // The claim and the settings must agree: a slug the owner has moved away from is not theirs.
    if (!business || !publishesUnder(*business, slug))
        return nullptr;
    auto data = std::make_shared<ShopData>();
    data->slug = slug;
    data->uid = uid;
    // Services are copied before business is moved into data; the other order would read from a
    // moved-from object.
    data->services = business->booking->services;
    data->business = std::move(*business);
    // A shop with no stored station gets defaultStation().
    data->station = station ? *station : defaultStation();
    for (const Resource &r : staff)
        if (r.active && r.kind == QLatin1String("person"))
            data->barbers.append(r);
    // The station stands in as the only barber only when no active person is on staff and the
    // station itself is active; otherwise barbers may stay empty.
    if (data->barbers.isEmpty() && data->station.active)
        data->barbers.append(data->station);
    data->firstDay = firstDay;
    data->days = days;
    data->timeOff = std::move(timeOff);
    data->appointments = std::move(appointments);
    return data;
}

std::shared_ptr<const ShopData> ShopDays::load(const QString &slug, const QString &firstDay, int days,
                                               Freshness freshness)
{
    if (!isPlausibleSlug(slug) || !validDayKey(firstDay) || days < 1)
        return nullptr;
    // Fresh reads, and a cache time of zero or less, bypass the cache entirely and store nothing.
    if (freshness == Freshness::Fresh || m_cacheMs <= 0)
        return read(slug, firstDay, days);

    // For example "sol|D|7": a different day count for the same slug and first day is a separate
    // entry.
    const QString key = slug + u'|' + firstDay + u'|' + QString::number(days);
    std::promise<Loaded> promise;
    std::shared_future<Loaded> pending;
    {
        QMutexLocker lock(&m_mutex);
        const qint64 now = clockMs();
        auto it = m_entries.find(key);
        // An expired entry is never reused; a new one replaces it below.
        if (it != m_entries.end() && it->expiresAtMs > now)
            pending = it->result;
        if (!pending.valid()) {
            // A flood of distinct shops or days must not grow the cache without bound.
            if (m_entries.size() > 20000) {
                for (auto e = m_entries.begin(); e != m_entries.end();)
                    e = e->expiresAtMs <= now ? m_entries.erase(e) : std::next(e);
            }
            // The entry goes in before the read starts, so a caller arriving meanwhile finds the
            // future and waits at get() instead of reading again.
            m_entries.insert(key, Entry{now + m_cacheMs, promise.get_future().share()});
        }
    }
    if (pending.valid())
        return pending.get();
    try {
        Loaded loaded = read(slug, firstDay, days);
        promise.set_value(loaded);
        return loaded;
    } catch (...) {
        // A failed read is not kept: those waiting get the failure, the next request reads again.
        promise.set_exception(std::current_exception());
        QMutexLocker lock(&m_mutex);
        m_entries.remove(key);
        throw;
    }
}

void ShopDays::forget(const QString &slug)
{
    const QString prefix = slug + u'|';
    QMutexLocker lock(&m_mutex);
    // Each key ends its slug with '|', so forgetting "sol" leaves "sol-norte|..." entries alone.
    for (auto e = m_entries.begin(); e != m_entries.end();)
        e = e.key().startsWith(prefix) ? m_entries.erase(e) : std::next(e);
}

namespace {

// The shortest booking the page offers, for deciding whether a day still has room.
int shortestService(const ShopData &data)
{
    // Services of 45, 0 and 20 minutes give 20; with none positive the page looks for 30 minutes;
    // a result above maxDurationMinutes is cut down to it.
    int shortest = 0;
    for (const ServiceItem &s : data.services)
        if (s.minutes > 0 && (shortest == 0 || s.minutes < shortest))
            shortest = int(s.minutes);
    return shortest > 0 ? std::min(shortest, maxDurationMinutes) : 30;
}

} // namespace

Outcome<PageDay> pageDay(ShopDays &shops, const QString &slug, const std::optional<QString> &asked, Instant now)
{
    if (!isPlausibleSlug(slug))
        return Failure::NotFound;
    const QString today = todayKey(now);
    std::shared_ptr<const ShopData> data;
    QString day = asked.value_or(today);
    if (asked) {
        // An asked day is loaded alone and shown as it is, with or without room.
        data = shops.load(slug, *asked, 1);
    } else if ((data = shops.load(slug, today, 7))) {
        const int minutes = shortestService(*data);
        const auto firstWithRoom = [&](const ShopData &loaded, int from, int to) -> std::optional<QString> {
            for (int i = from; i <= to; ++i) {
                const QString key = addDays(today, i);
                if (hasFreeTime(barberDays(loaded, key), minutes, now))
                    return key;
            }
            return std::nullopt;
        };
        if (const auto found = firstWithRoom(*data, 0, 6)) {
            day = *found;
        } else if (const auto later = shops.load(slug, addDays(today, 7), bookingHorizonDays - 6)) {
            if (const auto laterFound = firstWithRoom(*later, 7, bookingHorizonDays)) {
                day = *laterFound;
                // When neither read has a day with room, the page stays on today with the first
                // week's data.
                data = later;
            }
        }
    }
    if (!data)
        return Failure::NotFound;
    PageDay page{data, day, barberDays(*data, day)};
    // Days past the horizon are shown, with nobody working.
    if (day > addDays(today, bookingHorizonDays))
        for (BarberDay &b : page.barbers)
            b.day = BookableDay::fromIntervals({}, b.day.busy());
    return page;
}

} // namespace vorna::bookingapi
