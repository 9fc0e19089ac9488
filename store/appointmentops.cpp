#include "appointmentops.h"

#include "businessops.h"
#include "customerops.h"
#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "parallel.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace vorna {

using cloud::Fields;
using cloud::Filter;
using cloud::Query;
using cloud::Transaction;
using cloud::Value;

namespace {

const QString kSlots = QStringLiteral("slots");
const QString kBookingGuards = QStringLiteral("bookingGuards");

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

// Writes each lock only if it does not exist yet (or, for a lock this attempt read, only if it
// is unchanged), so a quarter hour held by another appointment refuses the whole commit.
void takeLocks(Transaction &tx, const QString &uid, const QStringList &slotIds, const QString &appointmentId)
{
    const Fields lock{{QStringLiteral("appointmentId"), Value::fromString(appointmentId)}};
    for (const QString &path : slotPaths(uid, slotIds))
        tx.create(path, lock);
}

// The store's refusal of a commit because a document it creates exists, as opposed to a reply
// that may hide an applied commit.
bool isRefusedCreate(const cloud::StoreError &error)
{
    return error.errorCode() == cloud::ErrorCode::AlreadyExists && !error.writeMayHaveApplied();
}

// Commits an attempt that changes the appointment read as `appointment` and creates the locks
// `taken`. False when the store refused it because one of those quarter hours is held by another
// appointment. A refused create may also hide a change to the appointment itself, which the
// appointment's own version precondition would have refused: one read of the appointment and the
// locks tells the two apart, and a changed appointment runs the attempt again with fresh reads.
bool commitTakingLocks(cloud::Firestore &db, Transaction &tx, const QString &uid, const cloud::Document &appointment,
                       const QStringList &taken)
{
    try {
        tx.commitNow();
        return true;
    } catch (const cloud::StoreError &error) {
        if (!isRefusedCreate(error))
            throw;
        const auto docs = db.batchGet(QStringList{appointment.path} + slotPaths(uid, taken));
        const bool unchanged = docs[0] && cloud::parseTimestampMicros(docs[0]->updateTime)
                                              == cloud::parseTimestampMicros(appointment.updateTime);
        const bool held = std::any_of(docs.begin() + 1, docs.end(), [](const auto &doc) { return doc.has_value(); });
        if (unchanged && held)
            return false;
        throw;
    }
}

// What an operation meant to write to one document in each attempt. An attempt that follows a
// commit of unknown outcome finds the document showing one of them when that commit was
// applied: the operation then reports its own success instead of refusing its own result.
// Another device's change is never taken for one's own unless it follows a lost reply.
//
// Another device may have changed the document since (cancelled the appointment this one just
// moved, say), so its fields alone may no longer show the lost commit. Each attempt therefore
// also leaves a write id of its own in the document's `writeIds`, the last few ids of such
// operations; the fields are still compared for documents a writer without ids has rewritten.
class OwnWrites {
public:
    // The fields to write: `fields` and the document's `writeIds` with this attempt's id.
    Fields intend(const Fields &fields, const cloud::Document &doc)
    {
        const QString writeId = m_operation + u'.' + QString::number(m_intents.size());
        m_intents.append({writeId, fields});
        QStringList ids = writeIdsOf(doc);
        ids.append(writeId);
        Fields written = fields;
        written.insert(QString(kWriteIds), toValue(ids.mid(std::max<qsizetype>(0, ids.size() - kKeptWriteIds))));
        return written;
    }

    std::optional<Fields> recognised(const Transaction &tx, const cloud::Document &doc) const
    {
        if (!tx.followsUnknownOutcome())
            return std::nullopt;
        const QStringList ids = writeIdsOf(doc);
        for (const Intent &intent : m_intents) {
            if (ids.contains(intent.writeId))
                return intent.fields;
        }
        for (const Intent &intent : m_intents) {
            const bool shown = std::all_of(intent.fields.keyValueBegin(), intent.fields.keyValueEnd(),
                                           [&doc](const auto &field) { return doc.fields.value(field.first) == field.second; });
            if (shown)
                return intent.fields;
        }
        return std::nullopt;
    }
    bool recognises(const Transaction &tx, const cloud::Document &doc) const
    {
        return recognised(tx, doc).has_value();
    }

private:
    static constexpr const char *kWriteIds = "writeIds";
    static constexpr qsizetype kKeptWriteIds = 8;

    static QStringList writeIdsOf(const cloud::Document &doc)
    {
        QStringList ids;
        const Value value = doc.fields.value(QString(kWriteIds));
        if (value.type() == Value::Type::Array)
            for (const Value &id : value.toArray())
                ids.append(id.toString());
        return ids;
    }

    struct Intent {
        QString writeId;
        Fields fields;
    };
    QString m_operation = cloud::Firestore::newId();
    QList<Intent> m_intents;
};

void releaseLocks(Transaction &tx, const QString &uid, const QStringList &slotIds)
{
    for (const QString &path : slotPaths(uid, slotIds))
        tx.remove(path);
}

bool isCents(qint64 amount)
{
    return amount >= 1 && amount <= maxCents;
}

// The entries of `list` that `removed` does not hold, in their order.
QStringList without(const QStringList &list, const QStringList &removed)
{
    QStringList kept;
    for (const QString &entry : list)
        if (!removed.contains(entry))
            kept.append(entry);
    return kept;
}

// A new confirmed appointment holding the locks `slotIds`.
Fields confirmedAppointmentFields(const Customer &customer, const Resource &resource, Instant startsAt, Instant endsAt,
                                  const QString &description, const std::optional<Deposit> &deposit,
                                  const QStringList &slotIds, Instant now, Channel channel,
                                  const QList<ServiceItem> &services)
{
    Fields fields{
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
        {QStringLiteral("channel"), Value::fromString(channelName(channel))},
    };
    // A free description stores neither: older appointments read the same way.
    if (!services.isEmpty()) {
        fields.insert(QStringLiteral("services"), toValue(services));
        fields.insert(QStringLiteral("priceCents"), Value::fromInt(totalPriceCents(services)));
    }
    return fields;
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

qint64 totalPriceCents(const QList<ServiceItem> &services)
{
    qint64 total = 0;
    for (const ServiceItem &s : services)
        total += s.priceCents;
    return total;
}

Query appointmentsQuery(const QString &uid, const DayRange &range)
{
    // The store can bound only startsAt, and an appointment may have begun up to the longest
    // duration before the range and still run into it.
    Query q = businessQuery(uid, kAppointments);
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::GreaterThanOrEqual,
                            Value::fromInstant(range.start.plusMinutes(-maxDurationMinutes))});
    q.filters.append(Filter{QStringLiteral("startsAt"), Filter::LessThan, Value::fromInstant(range.end)});
    return q;
}

Query appointmentsCreatedSince(const QString &uid, Instant since)
{
    Query q = businessQuery(uid, kAppointments);
    q.filters.append(Filter{QStringLiteral("createdAt"), Filter::GreaterThanOrEqual, Value::fromInstant(since)});
    return q;
}

QList<Appointment> listAppointments(cloud::Firestore &db, const QString &uid, const DayRange &range,
                                    const std::optional<QString> &resourceId, CancelledAppointments cancelled)
{
    QList<Appointment> kept;
    for (Appointment &a : appointmentsOf(db.runQuery(appointmentsQuery(uid, range)))) {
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

bool holdsItsTime(const Appointment &appointment)
{
    return appointment.status == AppointmentStatus::Confirmed || !appointment.slotIds.isEmpty();
}

BookableDay bookableDayOf(const Resource &resource, const QString &dayKey, const QList<TimeOff> &timeOff,
                          const QList<Appointment> &appointments, const std::optional<QString> &excludeAppointmentId)
{
    const QLatin1String business(agendaResourceId);
    QList<Interval> closures;
    for (const TimeOff &t : timeOff) {
        if (t.resourceId == resource.id || t.resourceId == business)
            closures.append({t.startsAt, t.endsAt});
    }
    QList<Interval> busy;
    for (const Appointment &a : appointments) {
        if (a.resourceId == resource.id && holdsItsTime(a) && (!excludeAppointmentId || a.id != *excludeAppointmentId))
            busy.append({a.startsAt, a.endsAt});
    }
    return BookableDay::fromHours(dayKey, resource.weeklyHours, closures, busy);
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
    const DayRange range = dayRange(dayKey);
    // The resource and its day's two listings are independent: one wave of reads. The listings
    // of a resource that turns out to be missing or inactive are simply not used. Closures are
    // read for every resource: the business's own close this one too.
    const auto [timeOff, appointments, resource] =
        readInParallel([&] { return listTimeOff(db, uid, range); },
                       [&] { return listAppointments(db, uid, range, resourceId); },
                       [&] { return getResource(db, uid, resourceId); });
    if (!resource || !resource->active)
        return {};
    return bookableDayOf(*resource, dayKey, timeOff, appointments, excludeAppointmentId)
        .freeStarts(durationMinutes, now);
}

CreateAppointmentResult createAppointment(cloud::Firestore &db, const QString &uid, const Customer &customer,
                                          const Resource &resource, Instant startsAt, int durationMinutes,
                                          const QString &description, std::optional<qint64> depositCents,
                                          Instant now, Channel channel, const QList<ServiceItem> &services)
{
    if (depositCents && !isCents(*depositCents))
        throw AmountRangeError("createAppointment: abono fuera de rango");
    requireValidId(isValidDocumentId(resource.id), "resource", resource.id);
    const Instant endsAt = startsAt.plusMinutes(durationMinutes);
    const QStringList slotIds = slotIdsFor(resource.id, startsAt, endsAt);
    // Chosen once, so every attempt writes the same appointment and its locks name it.
    const QString id = cloud::Firestore::newId();
    const QString path = appointmentPath(uid, id);

    std::optional<Deposit> deposit;
    if (depositCents)
        deposit = Deposit{*depositCents, QString(DepositStatus::Paid), now};
    const Fields fields = confirmedAppointmentFields(customer, resource, startsAt, endsAt, description, deposit, slotIds, now,
                                                     channel, services);

    // One commit, no reads: every lock is written only if it does not exist yet, so a held
    // quarter hour refuses the whole commit and nothing is stored.
    return db.runTransaction([&](Transaction &tx) -> CreateAppointmentResult {
        tx.create(path, fields);
        takeLocks(tx, uid, slotIds, id);
        try {
            tx.commitNow();
        } catch (const cloud::StoreError &error) {
            if (!isRefusedCreate(error))
                throw;
            // After a lost reply the appointment may be there already: then the locks that
            // refused this commit are its own. Nobody else knows its id.
            if (tx.followsUnknownOutcome() && db.get(path))
                return {true, Reason::None, id};
            return {false, Reason::SlotTaken, {}};
        }
        return {true, Reason::None, id};
    });
}

CreateAppointmentResult bookWalkIn(cloud::Firestore &db, const QString &uid, const std::optional<Customer> &customer,
                                   const QString &name, const Resource &resource, Instant startsAt,
                                   int durationMinutes, const QString &description, Instant now)
{
    Customer booked = customer ? *customer : ensureWalkInCustomer(db, uid, now);
    // The appointment keeps the walk-in's own name; the shared record keeps its own.
    if (!customer && !name.trimmed().isEmpty())
        booked.name = name.trimmed();
    return createAppointment(db, uid, booked, resource, startsAt, durationMinutes, description, std::nullopt, now);
}

OnlineBookingResult bookOnline(cloud::Firestore &db, const QString &uid, const OnlineBooking &booking,
                               int maxUpcoming, Instant now)
{
    const Customer &customer = booking.customer;
    requireValidId(isValidDocumentId(booking.resource.id), "resource", booking.resource.id);
    requireValidId(isValidCustomerId(customer.nationalId), "customer", customer.nationalId);
    const Instant endsAt = booking.startsAt.plusMinutes(booking.durationMinutes);
    const QStringList slotIds = slotIdsFor(booking.resource.id, booking.startsAt, endsAt);
    // Chosen once, so every attempt writes the same appointment and its locks name it.
    const QString id = cloud::Firestore::newId();
    const QString path = appointmentPath(uid, id);
    const QString guardPath = paths::document(uid, kBookingGuards, customer.nationalId);
    const QString customerPath = paths::document(uid, kCustomers, customer.nationalId);
    const QString phonePath = paths::document(uid, kPhones, customer.phone);
    const auto refused = [](OnlineRefusal why) { return OnlineBookingResult{why, {}}; };
    const OnlineBookingResult booked{std::nullopt, id};

    return db.runTransaction([&](Transaction &tx) -> OnlineBookingResult {
        // One wave of reads: the guard, the customer and the phone entry (after a lost commit
        // reply also the appointment, which nobody else knows the id of), and beside them the
        // customer's appointments, so those booked at the front desk count too.
        QStringList reads{guardPath, customerPath, phonePath};
        if (tx.followsUnknownOutcome())
            reads.append(path);
        auto [appointments, docs] = readInParallel(
            [&] { return listCustomerAppointments(db, uid, customer.nationalId); },
            [&] { return tx.getAll(reads); });
        if (tx.followsUnknownOutcome() && docs[3])
            return booked;
        // The mobile may belong only to this cédula.
        if (docs[2] && docs[2]->fields.value(QStringLiteral("nationalId")).toString() != customer.nationalId)
            return refused(OnlineRefusal::PhoneTaken);

        // Upcoming appointments that hold their time, as the customer's appointments show them
        // now, and the online bookings the guard names that the list does not show yet: the
        // guard's version is what the commit is decided on, so a booking of the same person
        // committed meanwhile is either counted here or makes this commit fail and run again.
        const auto counts = [now](const Appointment &a) { return holdsItsTime(a) && now < a.endsAt; };
        QHash<QString, bool> listed;   // by id: whether it counts
        int upcoming = 0;
        for (const Appointment &a : appointments) {
            listed.insert(a.id, counts(a));
            if (counts(a))
                ++upcoming;
        }
        // The guard keeps the online bookings that may still count.
        QList<BookingGuard::Held> held;
        if (docs[0]) {
            for (const BookingGuard::Held &h : bookingGuardFrom(*docs[0]).held) {
                const auto seen = listed.constFind(h.appointmentId);
                if (!(now < h.endsAt) || (seen != listed.constEnd() && !*seen))
                    continue;
                held.append(h);
                if (seen == listed.constEnd())
                    ++upcoming;
            }
        }
        if (upcoming >= maxUpcoming)
            return refused(OnlineRefusal::TooMany);
        held.append({id, endsAt});

        // A known customer is booked under the name stored for them.
        const Customer bookedFor = docs[1] ? customerFrom(*docs[1]) : customer;
        tx.create(path, confirmedAppointmentFields(bookedFor, booking.resource, booking.startsAt, endsAt,
                                                   booking.description, std::nullopt, slotIds, now, Channel::Web,
                                                   booking.services));
        takeLocks(tx, uid, slotIds, id);
        tx.set(guardPath, bookingGuardFields({held}));
        if (!docs[1]) {
            tx.set(customerPath, customerFields(customer, now));
            if (!docs[2])
                tx.set(phonePath, phoneIndexFields(customer.nationalId));
        }
        try {
            tx.commitNow();
        } catch (const cloud::StoreError &error) {
            if (!isRefusedCreate(error))
                throw;
            // Refused for a document that exists: a quarter hour held by another appointment,
            // or the guard, customer or phone entry written meanwhile by another booking of the
            // same person, which a fresh attempt reads. One read tells them apart.
            const auto locks = db.batchGet(slotPaths(uid, slotIds) + QStringList{path});
            if (tx.followsUnknownOutcome() && locks.last())
                return booked;
            if (std::any_of(locks.begin(), locks.end() - 1, [](const auto &lock) { return lock.has_value(); }))
                return refused(OnlineRefusal::SlotTaken);
            throw;
        }
        return booked;
    });
}

OpResult moveAppointment(cloud::Firestore &db, const QString &uid, const QString &id, const Resource &target,
                         Instant startsAt)
{
    if (!isValidDocumentId(id))
        return OpResult::refused(Reason::NotFound);
    requireValidId(isValidDocumentId(target.id), "resource", target.id);
    const QString path = appointmentPath(uid, id);
    OwnWrites own;
    return db.runTransaction([&](Transaction &tx) -> OpResult {
        const auto doc = tx.get(path);
        if (!doc)
            return OpResult::refused(Reason::NotFound);
        const Appointment a = appointmentFrom(*doc);
        if (own.recognises(tx, *doc))
            return OpResult::success();
        if (a.status != AppointmentStatus::Confirmed || !target.active)
            return OpResult::refused(Reason::NotMovable);

        const Instant endsAt = startsAt.plusMs(msBetween(a.startsAt, a.endsAt));
        const QStringList newIds = slotIdsFor(target.id, startsAt, endsAt);
        const QStringList release = without(a.slotIds, newIds);
        const QStringList take = without(newIds, a.slotIds);

        const Fields fields{
            {QStringLiteral("resourceId"), Value::fromString(target.id)},
            {QStringLiteral("resourceName"), Value::fromString(target.name)},
            {QStringLiteral("startsAt"), Value::fromInstant(startsAt)},
            {QStringLiteral("endsAt"), Value::fromInstant(endsAt)},
            {QStringLiteral("slotIds"), toValue(newIds)},
        };
        const Fields written = own.intend(fields, *doc);
        // Locks in both lists already belong to this appointment and are left alone, so a move
        // by less than its own length never collides with itself. When both a lock and the
        // appointment's version fail, the store may report either; commitTakingLocks tells them
        // apart.
        takeLocks(tx, uid, take, id);
        releaseLocks(tx, uid, release);
        tx.update(path, written, written.keys());
        if (!commitTakingLocks(db, tx, uid, *doc, take))
            return OpResult::refused(Reason::SlotTaken);
        return OpResult::success();
    });
}

EventResult applyAppointmentEvent(cloud::Firestore &db, const QString &uid, const QString &id, const QString &event,
                                  Instant now)
{
    if (!isValidDocumentId(id))
        return {false, Reason::NotFound, {}};
    const QString path = appointmentPath(uid, id);
    OwnWrites own;
    return db.runTransaction([&](Transaction &tx) -> EventResult {
        const auto doc = tx.get(path);
        if (!doc)
            return {false, Reason::NotFound, {}};
        if (const auto written = own.recognised(tx, *doc))
            return {true, Reason::None, written->value(QStringLiteral("status")).toString()};
        const Appointment a = appointmentFrom(*doc);
        QString next;
        try {
            next = transition(a.status, event);
        } catch (const InvalidTransitionError &) {
            return {false, Reason::InvalidTransition, {}};
        }
        // Checked after the status, so a stale screen still learns first that the appointment
        // changed.
        if (!eventDue(event, a.startsAt, now))
            return {false, Reason::TooEarly, {}};

        // Events that bring an appointment back take every quarter hour of its interval anew.
        if (event == AppointmentEvent::Reopen || event == AppointmentEvent::LatePaymentReactivate) {
            const QStringList ids = slotIdsFor(a.resourceId, a.startsAt, a.endsAt);
            const Fields fields{
                {QStringLiteral("status"), Value::fromString(next)},
                {QStringLiteral("cancelReason"), Value::null()},
                {QStringLiteral("slotIds"), toValue(ids)},
            };
            const Fields written = own.intend(fields, *doc);
            takeLocks(tx, uid, ids, a.id);
            tx.update(path, written, written.keys());
            if (!commitTakingLocks(db, tx, uid, *doc, ids))
                return {false, Reason::SlotTaken, {}};
            return {true, Reason::None, next};
        }

        // A paid deposit confirms the booking on the quarter hours it already holds; any of them
        // that has gone missing is taken again, unless another appointment holds it by now.
        if (event == AppointmentEvent::DepositPaid) {
            const QStringList ids = slotIdsFor(a.resourceId, a.startsAt, a.endsAt);
            const auto locks = tx.getAll(slotPaths(uid, ids));
            QStringList missing;
            for (qsizetype i = 0; i < ids.size(); ++i) {
                if (!locks[i])
                    missing.append(ids[i]);
                else if (locks[i]->fields.value(QStringLiteral("appointmentId")).toString() != a.id)
                    return {false, Reason::SlotTaken, {}};
            }
            const Fields fields{
                {QStringLiteral("status"), Value::fromString(next)},
                {QStringLiteral("slotIds"), toValue(ids)},
            };
            const Fields written = own.intend(fields, *doc);
            tx.update(path, written, written.keys());
            QStringList release;
            for (const QString &s : a.slotIds)
                if (!ids.contains(s))
                    release.append(s);
            releaseLocks(tx, uid, release);
            takeLocks(tx, uid, missing, a.id);
            return {true, Reason::None, next};
        }

        // Every other event ends the appointment's hold on its time.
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
        const Fields written = own.intend(fields, *doc);
        tx.update(path, written, written.keys());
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
    const Fields fields{{QStringLiteral("deposit"),
                         toValue(std::optional<Deposit>(Deposit{amountCents, QString(DepositStatus::Paid), now}))}};
    OwnWrites own;
    return db.runTransaction([&](Transaction &tx) -> OpResult {
        const auto doc = tx.get(path);
        if (!doc)
            return OpResult::refused(Reason::NotFound);
        if (own.recognises(tx, *doc))
            return OpResult::success();
        const Appointment a = appointmentFrom(*doc);
        // Our deposit may have landed and been carried on since (a cancel turns it into a refund
        // due): its amount and the very instant it was noted still say it is ours.
        if (tx.followsUnknownOutcome() && a.deposit && a.deposit->amountCents == amountCents && a.deposit->paidAt == now)
            return OpResult::success();
        if (a.status != AppointmentStatus::Confirmed)
            return OpResult::refused(Reason::NotOpen);
        if (a.deposit)
            return OpResult::refused(Reason::AlreadyPaid);
        const Fields written = own.intend(fields, *doc);
        tx.update(path, written, written.keys());
        return OpResult::success();
    });
}

bool markRefunded(cloud::Firestore &db, const QString &uid, const QString &id)
{
    if (!isValidDocumentId(id))
        return false;
    const QString path = appointmentPath(uid, id);
    OwnWrites own;
    return db.runTransaction([&](Transaction &tx) -> bool {
        const auto doc = tx.get(path);
        if (!doc)
            return false;
        if (own.recognises(tx, *doc))
            return true;
        const Appointment a = appointmentFrom(*doc);
        if (!a.deposit || a.deposit->status != DepositStatus::RefundDue)
            return false;
        Deposit refunded = *a.deposit;
        refunded.status = QString(DepositStatus::Refunded);
        const Fields fields{{QStringLiteral("deposit"), toValue(std::optional<Deposit>(refunded))}};
        const Fields written = own.intend(fields, *doc);
        tx.update(path, written, written.keys());
        return true;
    });
}

OpResult markReminderSent(cloud::Firestore &db, const QString &uid, const QString &id, Instant now)
{
    if (!isValidDocumentId(id))
        return OpResult::refused(Reason::NotFound);
    // A partial update fails not-found instead of creating the document; writing the same field
    // again after a lost reply changes nothing that matters.
    const Fields fields{{QStringLiteral("reminderSentAt"), Value::fromInstant(now)}};
    try {
        db.commit({cloud::Write::update(appointmentPath(uid, id), fields, fields.keys())});
    } catch (const cloud::StoreError &error) {
        if (error.errorCode() == cloud::ErrorCode::NotFound)
            return OpResult::refused(Reason::NotFound);
        throw;
    }
    return OpResult::success();
}

QList<Appointment> listRefundsDue(cloud::Firestore &db, const QString &uid)
{
    const Query q = businessQuery(uid, kAppointments, QStringLiteral("deposit.status"),
                                  Value::fromString(QString(DepositStatus::RefundDue)));
    return sortedByStartDescending(appointmentsOf(db.runQuery(q)));
}

} // namespace vorna
