/*
 * Books one appointment from the public page. It first checks every typed field without touching
 * the store, then the slug, then loads the shop's day fresh and checks the barber, the services,
 * the total duration and the slot. Only then does bookOnline decide the customer limit, the slot
 * and any new customer in one commit. A refusal at any step returns a Failure before anything is
 * written. A success drops the shop's cached days, so the next day read shows the new appointment.
 * describe builds the stored description, cut to a fixed number of code points.
 */
#include "reservation.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/appointmentops.h"

#include <QDateTime>

namespace vorna::bookingapi {

namespace {

// Counts code points rather than UTF-16 units, so a character outside the Basic Multilingual Plane
// counts once and is never split in half. With max 3, "abcd" gives "abc".
QString cutToCodePoints(const QString &text, int max)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= max)
        return text;
    // Only cut text is trimmed, so a cut that lands just after a space leaves no trailing space;
    // text within the limit comes back unchanged.
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), max).trimmed();
}

} // namespace

QString describe(const QStringList &serviceNames, const QString &details)
{
    // For example, names ["Corte","Barba"] with details "sin prisa" give "Corte, Barba · sin
    // prisa" before the cut.
    QString text = serviceNames.join(QStringLiteral(", "));
    // Empty details add no separator, so the text is just the joined names.
    if (!details.isEmpty())
        text += QStringLiteral(" · ") + details;
    return cutToCodePoints(text, maxDescriptionLength);
}

Outcome<Reservation> reserve(ShopDays &shops, const ReservationRequest &request, Instant now)
{
    // Everything the customer typed or the page sent is checked before any read.
    const QString name = request.name.trimmed();
    const QString details = request.details.trimmed();
    const auto nationalId = normalizeNationalId(request.cedula);
    const auto mobile = normalizeMobile(request.phone);
    const auto startsAt = Instant::fromIsoString(request.startsAt);
    // The name, checked in UTF-16 units, must be 1 to maxNameLength long with no control
    // characters. Details may hold line breaks. The national id and the mobile must normalize, and
    // startsAt must parse. There must be 1 to 30 service ids. removeDuplicates works on a copy and
    // returns how many it dropped, so any nonzero count means a duplicate.
    if (name.isEmpty() || name.size() > maxNameLength || hasControlChars(name) || !nationalId || !mobile || !startsAt
        || details.size() > maxDetailsLength || hasControlChars(details, LineBreaks::Allowed)
        || !isValidDocumentId(request.resourceId) || request.serviceIds.isEmpty()
        || request.serviceIds.size() > 30 || QStringList(request.serviceIds).removeDuplicates() != 0)
        return Failure::Invalid;
    const QString today = todayKey(now);
    const QString day = dayKeyOf(*startsAt);
    // A start must fall on a quarter hour, 900000 ms: 10:15:00.000 passes and 10:07 fails. Its day
    // must lie from today through today plus bookingHorizonDays, with day keys compared as text.
    if (startsAt->ms() % (15 * 60000) != 0 || day < today || day > addDays(today, bookingHorizonDays))
        return Failure::Invalid;
    // The slug is checked after the other fields, so a request that is malformed everywhere
    // answers Invalid rather than NotFound.
    if (!isPlausibleSlug(request.slug))
        return Failure::NotFound;

    // The booking decides on the store as it is now, never on a cached day.
    const auto shop = shops.load(request.slug, day, 1, Freshness::Fresh);
    // A missing or switched-off page answers NotFound, like a bad slug.
    if (!shop)
        return Failure::NotFound;
    const Resource *barber = shop->barber(request.resourceId);
    // A barber id that is not in this shop is a malformed request, not a taken slot.
    if (!barber)
        return Failure::Invalid;
    QStringList names;
    QList<ServiceItem> chosen;
    qint64 minutes = 0;
    qint64 cents = 0;
    // Services are looked up in the order sent, so their names appear in that order. Any unknown
    // id fails the whole request.
    for (const QString &id : request.serviceIds) {
        const auto service = std::find_if(shop->services.begin(), shop->services.end(),
                                          [&id](const ServiceItem &s) { return s.id == id; });
        if (service == shop->services.end())
            return Failure::Invalid;
        names.append(service->name);
        chosen.append(*service);
        minutes += service->minutes;
        cents += service->priceCents;
    }
    // The sum of the chosen minutes must be positive and within maxDurationMinutes; for example,
    // 30 + 15 gives 45.
    if (minutes <= 0 || minutes > maxDurationMinutes)
        return Failure::Invalid;
    // A start earlier today passes the day check above but is already gone, so it answers NotFree
    // rather than Invalid.
    if (*startsAt < now)
        return Failure::NotFree;
    const QList<BarberDay> barbers = barberDays(*shop, day);
    const auto barberDay = std::find_if(barbers.begin(), barbers.end(),
                                        [barber](const BarberDay &b) { return b.id == barber->id; });
    // The barber must work that day and the duration must fit at that start as of now; otherwise
    // the slot is not free.
    if (barberDay == barbers.end() || !barberDay->day.fits(*startsAt, int(minutes), now))
        return Failure::NotFree;

    // The limit, the time and a new customer are decided together, in one read and one commit.
    const QString description = describe(names, details);
    const OnlineBookingResult made = bookOnline(
        shops.db(), shop->uid,
        OnlineBooking{Customer{*nationalId, name, *mobile, std::nullopt}, *barber, *startsAt, int(minutes), description,
                      chosen},
        maxUpcomingPerCustomer, now);
    // A refusal returns before the cache is dropped, because nothing was written.
    if (made.refusal) {
        switch (*made.refusal) {
        case OnlineRefusal::SlotTaken: return Failure::NotFree;
        case OnlineRefusal::TooMany: return Failure::TooMany;
        case OnlineRefusal::PhoneTaken: return Failure::PhoneTaken;
        }
    }
    // Forgotten only after the commit succeeds, so later day reads load the new appointment
    // instead of a cached day without it.
    shops.forget(request.slug);

    // totalCents is the sum of the chosen services' prices added up above.
    Reservation r;
    r.startsAt = *startsAt;
    r.resourceName = barber->name;
    r.description = description;
    r.totalCents = cents;
    return r;
}

} // namespace vorna::bookingapi
