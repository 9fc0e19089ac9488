#include "reservation.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/appointmentops.h"
#include "store/customerops.h"
#include "store/parallel.h"

#include <QDateTime>

namespace vorna::bookingapi {

namespace {

Reservation refused(Refusal refusal)
{
    Reservation r;
    r.refusal = refusal;
    return r;
}

QString cutToCodePoints(const QString &text, int max)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() <= max)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), max).trimmed();
}

// Removes an appointment this booking has just written, with its locks, in one commit.
void withdraw(cloud::Firestore &db, const QString &uid, const QString &appointmentId, const QStringList &slotIds)
{
    QList<cloud::Write> writes{cloud::Write::remove(paths::document(uid, QStringLiteral("appointments"), appointmentId))};
    for (const QString &slot : slotIds)
        writes.append(cloud::Write::remove(paths::document(uid, QStringLiteral("slots"), slot)));
    db.commit(writes);
}

} // namespace

QString refusalCode(Refusal refusal)
{
    switch (refusal) {
    case Refusal::Invalid: return QStringLiteral("invalid");
    case Refusal::NotFound: return QStringLiteral("not_found");
    case Refusal::NotFree: return QStringLiteral("not_free");
    case Refusal::TooMany: return QStringLiteral("too_many");
    case Refusal::PhoneTaken: return QStringLiteral("phone_taken");
    }
    return QStringLiteral("invalid");
}

QString describe(const QStringList &serviceNames, const QString &details)
{
    QString text = serviceNames.join(QStringLiteral(", "));
    if (!details.isEmpty())
        text += QStringLiteral(" · ") + details;
    return cutToCodePoints(text, maxDescriptionLength);
}

Reservation reserve(ShopDays &shops, const ReservationRequest &request, Instant now)
{
    // Everything the customer typed or the page sent is checked before any read.
    const QString name = request.name.trimmed();
    const QString details = request.details.trimmed();
    const auto nationalId = normalizeNationalId(request.cedula);
    const auto mobile = normalizeMobile(request.phone);
    const auto startsAt = Instant::fromIsoString(request.startsAt);
    if (name.isEmpty() || name.size() > maxNameLength || hasControlChars(name) || !nationalId || !mobile || !startsAt
        || details.size() > maxDetailsLength || hasControlChars(details, LineBreaks::Allowed)
        || !isValidDocumentId(request.resourceId) || request.serviceIds.isEmpty()
        || request.serviceIds.size() > 30 || QStringList(request.serviceIds).removeDuplicates() != 0)
        return refused(Refusal::Invalid);
    const QString today = todayKey(now);
    const QString day = dayKeyOf(*startsAt);
    if (startsAt->ms() % (15 * 60000) != 0 || day < today || day > addDays(today, bookingHorizonDays))
        return refused(Refusal::Invalid);
    if (!isPlausibleSlug(request.slug))
        return refused(Refusal::NotFound);

    // The booking decides on the store as it is now, never on a cached day.
    const auto shop = shops.load(request.slug, day, 1, Freshness::Fresh);
    if (!shop)
        return refused(Refusal::NotFound);
    const Resource *barber = shop->barber(request.resourceId);
    if (!barber)
        return refused(Refusal::Invalid);
    QStringList names;
    qint64 minutes = 0;
    qint64 cents = 0;
    for (const QString &id : request.serviceIds) {
        const auto service = std::find_if(shop->services.begin(), shop->services.end(),
                                          [&id](const ServiceItem &s) { return s.id == id; });
        if (service == shop->services.end())
            return refused(Refusal::Invalid);
        names.append(service->name);
        minutes += service->minutes;
        cents += service->priceCents;
    }
    if (minutes <= 0 || minutes > maxDurationMinutes)
        return refused(Refusal::Invalid);
    if (*startsAt < now)
        return refused(Refusal::NotFree);
    const QList<BarberDay> barbers = barberDays(*shop, day);
    const auto barberDay = std::find_if(barbers.begin(), barbers.end(),
                                        [barber](const BarberDay &b) { return b.id == barber->id; });
    if (barberDay == barbers.end() || !fits(*barberDay, *startsAt, int(minutes), now))
        return refused(Refusal::NotFree);

    cloud::Firestore &db = shops.db();
    const QString &uid = shop->uid;
    const QString phonePath = paths::document(uid, QStringLiteral("phones"), *mobile);
    auto [customer, appointments, phoneEntry] =
        readInParallel([&] { return getCustomer(db, uid, *nationalId); },
                       [&] { return listCustomerAppointments(db, uid, *nationalId); },
                       [&] { return db.get(phonePath); });
    // The mobile may belong only to this cédula.
    if (phoneEntry && phoneEntry->fields.value(QStringLiteral("nationalId")).toString() != *nationalId)
        return refused(Refusal::PhoneTaken);
    const auto upcoming = std::count_if(appointments.begin(), appointments.end(), [now](const Appointment &a) {
        return holdsItsTime(a) && now < a.endsAt;
    });
    if (upcoming >= maxUpcomingPerCustomer)
        return refused(Refusal::TooMany);

    // The appointment goes first: a booking that loses its time has written nothing, not even a
    // customer. The new customer follows; it can be refused only by a booking for the same mobile
    // that slipped in meanwhile, and then this booking takes its appointment back.
    const Customer booked = customer ? *customer : Customer{*nationalId, name, *mobile, std::nullopt};
    const QString description = describe(names, details);
    const CreateAppointmentResult made =
        createAppointment(db, uid, booked, *barber, *startsAt, int(minutes), description, std::nullopt, now,
                          Channel::Web);
    if (!made.ok)
        return refused(Refusal::NotFree);
    if (!customer) {
        const CreateCustomerResult created = createCustomer(db, uid, name, *mobile, *nationalId, now);
        if (!created.ok && created.reason == Reason::PhoneTaken) {
            withdraw(db, uid, made.id, slotIdsFor(barber->id, *startsAt, startsAt->plusMinutes(minutes)));
            shops.forget(request.slug);
            return refused(Refusal::PhoneTaken);
        }
        // NationalIdTaken: the same person was added meanwhile, by another booking or the front desk.
    }
    shops.forget(request.slug);

    Reservation r;
    r.startsAt = *startsAt;
    r.resourceName = barber->name;
    r.description = description;
    r.totalCents = cents;
    return r;
}

} // namespace vorna::bookingapi
