#include "appointmentops.h"

#include "businessops.h"
#include "domain/availability.h"
#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "parallel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace vorna {

using cloud::Fields;
using cloud::Filter;
using cloud::Query;
using cloud::Transaction;
using cloud::Value;

namespace {

const QString kAppointments = QStringLiteral("appointments");
const QString kSlots = QStringLiteral("slots");

QString appointmentPath(const QString &uid, const QString &id)
{
    return paths::document(uid, kAppointments, id);
}

QStringList slotPaths(const QString &uid, const QStringList &slotIds)
{
    QStringList out;
    out.reserve(slotIds.size());
    for (const QString &id : slotIds)
        out.append(paths::document(uid, kSlots, id));
    return out;
}

// Reads every lock in one request; true when any of them is held.
bool anyHeld(Transaction &tx, const QString &uid, const QStringList &slotIds)
{
    if (slotIds.isEmpty())
        return false;
    const auto docs = tx.getAll(slotPaths(uid, slotIds));
    return std::any_of(docs.begin(), docs.end(), [](const auto &doc) { return doc.has_value(); });
}

void takeLocks(Transaction &tx, const QString &uid, const QStringList &slotIds, const QString &appointmentId)
{
    const Fields lock{{QStringLiteral("appointmentId"), Value::fromString(appointmentId)}};
    for (const QString &path : slotPaths(uid, slotIds))
        tx.set(path, lock);
}

void releaseLocks(Transaction &tx, const QString &uid, const QStringList &slotIds)
{
    for (const QString &path : slotPaths(uid, slotIds))
        tx.remove(path);
}

// The appointment as this transaction attempt reads it, or nullopt when it does not exist.
std::optional<Appointment> readAppointment(Transaction &tx, const QString &path)
{
    const auto doc = tx.get(path);
    return doc ? std::optional<Appointment>(appointmentFrom(*doc)) : std::nullopt;
}

bool isCents(qint64 amount)
{
    return amount >= 1 && amount <= maxCents;
}

QList<Appointment> sortedByStartDescending(QList<Appointment> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const Appointment &a, const Appointment &b) { return b.startsAt < a.startsAt; });
    return list;
}

QList<Appointment> appointmentsOf(const QList<cloud::Document> &docs)
{
    QList<Appointment> list;
    list.reserve(docs.size());
    for (const auto &doc : docs)
        list.append(appointmentFrom(doc));
    return list;
}

} // namespace

QList<Appointment> listAppointments(cloud::Firestore &db, const QString &uid, const DayRange &range,
                                    const std::optional<QString> &resourceId, CancelledAppointments cancelled)
{
    // The store can bound only startsAt, and an appointment may have begun up to the longest
    // duration before the range and still run into it.
    Query q = businessQuery(uid, kAppointments);
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::GreaterThanOrEqual,
                            Value::fromInstant(range.start.plusMinutes(-maxDurationMinutes))});
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::LessThan, Value::fromInstant(range.end)});

    QList<Appointment> kept;
    for (Appointment &a : appointmentsOf(db.runQuery(q))) {
        if (!(range.start < a.endsAt))
            continue;
        if (resourceId && a.resourceId != *resourceId)
            continue;
        if (cancelled == CancelledAppointments::Exclude && a.status == AppointmentStatus::Cancelled)
            continue;
        kept.append(std::move(a));
    }
    QCollator collator{QLocale()};
    std::stable_sort(kept.begin(), kept.end(), [&collator](const Appointment &a, const Appointment &b) {
        if (a.startsAt < b.startsAt)
            return true;
        if (b.startsAt < a.startsAt)
            return false;
        return collator.compare(a.id, b.id) < 0;
    });
    return kept;
}

QList<Appointment> listCustomerAppointments(cloud::Firestore &db, const QString &uid, const QString &customerId)
{
    if (!isValidCustomerId(customerId))
        return {};
    const Query q = businessQuery(uid, kAppointments, QStringLiteral("customerId"), Value::fromString(customerId));
    return sortedByStartDescending(appointmentsOf(db.runQuery(q)));
}

std::optional<Appointment> getAppointment(cloud::Firestore &db, const QString &uid, const QString &id)
{
    if (!isValidDocumentId(id))
        return std::nullopt;
    const auto doc = db.get(appointmentPath(uid, id));
    if (!doc)
        return std::nullopt;
    return appointmentFrom(*doc);
}

QList<Instant> availableSlots(cloud::Firestore &db, const QString &uid, const QString &resourceId,
                              const QString &dayKey, int durationMinutes, Instant now,
                              const std::optional<QString> &excludeAppointmentId)
{
    if (!isValidDocumentId(resourceId) || (excludeAppointmentId && !isValidDocumentId(*excludeAppointmentId)))
        return {};
    if (!validDayKey(dayKey))
        return {};
    const QString today = todayKey(now);
    if (dayKey < today || dayKey > addDays(today, bookingHorizonDays))
        return {};
    if (durationMinutes <= 0 || durationMinutes > maxDurationMinutes)
        return {};
    const auto resource = getResource(db, uid, resourceId);
    if (!resource || !resource->active)
        return {};

    const DayRange range = dayRange(dayKey);
    // The two listings are independent: run them at the same time.
    const auto [timeOff, appointments] =
        readInParallel([&] { return listTimeOff(db, uid, range, resource->id); },
                       [&] { return listAppointments(db, uid, range, resource->id); });

    QList<Interval> blocked;
    for (const TimeOff &t : timeOff)
        blocked.append(Interval{t.startsAt, t.endsAt});
    QList<Interval> busy;
    for (const Appointment &a : appointments) {
        if (a.status == AppointmentStatus::Confirmed && (!excludeAppointmentId || a.id != *excludeAppointmentId))
            busy.append(Interval{a.startsAt, a.endsAt});
    }
    return computeSlots(resource->weeklyHours, blocked, busy, durationMinutes, range.start, range.end, now);
}

CreateAppointmentResult createAppointment(cloud::Firestore &db, const QString &uid, const Customer &customer,
                                          const Resource &resource, Instant startsAt, int durationMinutes,
                                          const QString &description, std::optional<qint64> depositCents,
                                          Instant now)
{
    if (depositCents && !isCents(*depositCents))
        throw AmountRangeError("createAppointment: abono fuera de rango");
    requireValidId(isValidDocumentId(resource.id), "resource", resource.id);
    const Instant endsAt = startsAt.plusMinutes(durationMinutes);
    const QStringList slotIds = slotIdsFor(resource.id, startsAt, endsAt);
    // Chosen once, so every attempt of the transaction writes the same appointment.
    const QString id = cloud::Firestore::newId();

    std::optional<Deposit> deposit;
    if (depositCents)
        deposit = Deposit{*depositCents, QString(DepositStatus::Paid), now};
    const Fields fields{
        {QStringLiteral("customerId"), Value::fromString(customer.nationalId)},
        {QStringLiteral("customerName"), Value::fromString(customer.name)},
        {QStringLiteral("resourceId"), Value::fromString(resource.id)},
        {QStringLiteral("resourceName"), Value::fromString(resource.name)},
        {QStringLiteral("description"), Value::fromString(description)},
        {QStringLiteral("startsAt"), Value::fromInstant(startsAt)},
        {QStringLiteral("endsAt"), Value::fromInstant(endsAt)},
        {QStringLiteral("status"), Value::fromString(QString(AppointmentStatus::Confirmed))},
        {QStringLiteral("cancelReason"), Value::null()},
        {QStringLiteral("deposit"), toValue(deposit)},
        {QStringLiteral("slotIds"), toValue(slotIds)},
        {QStringLiteral("createdAt"), Value::fromInstant(now)},
    };

    return db.runTransaction([&](Transaction &tx) -> CreateAppointmentResult {
        if (anyHeld(tx, uid, slotIds))
            return {false, Reason::SlotTaken, {}};
        tx.set(appointmentPath(uid, id), fields);
        takeLocks(tx, uid, slotIds, id);
        return {true, Reason::None, id};
    });
}

OpResult moveAppointment(cloud::Firestore &db, const QString &uid, const QString &id, const Resource &target,
                         Instant startsAt)
{
    if (!isValidDocumentId(id))
        return OpResult::refused(Reason::NotFound);
    requireValidId(isValidDocumentId(target.id), "resource", target.id);
    const QString path = appointmentPath(uid, id);
    return db.runTransaction([&](Transaction &tx) -> OpResult {
        const auto a = readAppointment(tx, path);
        if (!a)
            return OpResult::refused(Reason::NotFound);
        if (a->status != AppointmentStatus::Confirmed || !target.active)
            return OpResult::refused(Reason::NotMovable);

        const Instant endsAt = startsAt.plusMs(msBetween(a->startsAt, a->endsAt));
        const QStringList newIds = slotIdsFor(target.id, startsAt, endsAt);
        QStringList release;
        for (const QString &s : a->slotIds)
            if (!newIds.contains(s))
                release.append(s);
        QStringList take;
        for (const QString &s : newIds)
            if (!a->slotIds.contains(s))
                take.append(s);
        // Locks in both lists already belong to this appointment and are left alone, so a move
        // by less than its own length never collides with itself.
        if (anyHeld(tx, uid, take))
            return OpResult::refused(Reason::SlotTaken);

        const Fields fields{
            {QStringLiteral("resourceId"), Value::fromString(target.id)},
            {QStringLiteral("resourceName"), Value::fromString(target.name)},
            {QStringLiteral("startsAt"), Value::fromInstant(startsAt)},
            {QStringLiteral("endsAt"), Value::fromInstant(endsAt)},
            {QStringLiteral("slotIds"), toValue(newIds)},
        };
        tx.update(path, fields, fields.keys());
        releaseLocks(tx, uid, release);
        takeLocks(tx, uid, take, id);
        return OpResult::success();
    });
}

EventResult applyAppointmentEvent(cloud::Firestore &db, const QString &uid, const QString &id, const QString &event)
{
    if (!isValidDocumentId(id))
        return {false, Reason::NotFound, {}};
    const QString path = appointmentPath(uid, id);
    return db.runTransaction([&](Transaction &tx) -> EventResult {
        const auto found = readAppointment(tx, path);
        if (!found)
            return {false, Reason::NotFound, {}};
        const Appointment &a = *found;
        QString next;
        try {
            next = transition(a.status, event);
        } catch (const InvalidTransitionError &) {
            return {false, Reason::InvalidTransition, {}};
        }

        if (event == AppointmentEvent::Reopen) {
            const QStringList ids = slotIdsFor(a.resourceId, a.startsAt, a.endsAt);
            if (anyHeld(tx, uid, ids))
                return {false, Reason::SlotTaken, {}};
            const Fields fields{
                {QStringLiteral("status"), Value::fromString(next)},
                {QStringLiteral("cancelReason"), Value::null()},
                {QStringLiteral("slotIds"), toValue(ids)},
            };
            tx.update(path, fields, fields.keys());
            takeLocks(tx, uid, ids, a.id);
            return {true, Reason::None, next};
        }

        Fields fields{
            {QStringLiteral("status"), Value::fromString(next)},
            {QStringLiteral("slotIds"), toValue(QStringList())},
        };
        if (event == AppointmentEvent::Cancel) {
            fields.insert(QStringLiteral("cancelReason"), Value::fromString(QString(CancelReason::Business)));
            if (a.deposit && a.deposit->status == DepositStatus::Paid) {
                Deposit due = *a.deposit;
                due.status = QString(DepositStatus::RefundDue);
                fields.insert(QStringLiteral("deposit"), toValue(std::optional<Deposit>(due)));
            }
        }
        tx.update(path, fields, fields.keys());
        releaseLocks(tx, uid, a.slotIds);
        return {true, Reason::None, next};
    });
}

OpResult recordDeposit(cloud::Firestore &db, const QString &uid, const QString &id, qint64 amountCents, Instant now)
{
    if (!isCents(amountCents))
        throw AmountRangeError("recordDeposit: monto fuera de rango");
    if (!isValidDocumentId(id))
        return OpResult::refused(Reason::NotFound);
    const QString path = appointmentPath(uid, id);
    return db.runTransaction([&](Transaction &tx) -> OpResult {
        const auto a = readAppointment(tx, path);
        if (!a)
            return OpResult::refused(Reason::NotFound);
        if (a->status != AppointmentStatus::Confirmed)
            return OpResult::refused(Reason::NotOpen);
        if (a->deposit)
            return OpResult::refused(Reason::AlreadyPaid);
        const Fields fields{{QStringLiteral("deposit"),
                             toValue(std::optional<Deposit>(Deposit{amountCents, QString(DepositStatus::Paid), now}))}};
        tx.update(path, fields, fields.keys());
        return OpResult::success();
    });
}

bool markRefunded(cloud::Firestore &db, const QString &uid, const QString &id)
{
    if (!isValidDocumentId(id))
        return false;
    const QString path = appointmentPath(uid, id);
    return db.runTransaction([&](Transaction &tx) -> bool {
        const auto a = readAppointment(tx, path);
        if (!a || !a->deposit || a->deposit->status != DepositStatus::RefundDue)
            return false;
        Deposit refunded = *a->deposit;
        refunded.status = QString(DepositStatus::Refunded);
        const Fields fields{{QStringLiteral("deposit"), toValue(std::optional<Deposit>(refunded))}};
        tx.update(path, fields, fields.keys());
        return true;
    });
}

QList<Appointment> listRefundsDue(cloud::Firestore &db, const QString &uid)
{
    const Query q = businessQuery(uid, kAppointments, QStringLiteral("deposit.status"),
                                  Value::fromString(QString(DepositStatus::RefundDue)));
    return sortedByStartDescending(appointmentsOf(db.runQuery(q)));
}

} // namespace vorna
