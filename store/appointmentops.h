#pragma once
// Store operations on appointments, their slot locks and deposits. Every write is one store
// transaction that reads what it changes first; the slot locks make sure no quarter hour of a
// resource is ever held by two appointments, whoever writes.

#include "results.h"
#include "schema.h"

#include <stdexcept>

namespace vorna {

struct CreateAppointmentResult {
    bool ok = false;
    Reason reason = Reason::None;
    QString id;        // the new appointment's id, when ok
};

struct EventResult {
    bool ok = false;
    Reason reason = Reason::None;
    QString status;    // the new status, when ok
};

enum class CancelledAppointments { Exclude, Include };

// A caller passed an amount the form should have refused.
class AmountRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// The query listAppointments runs: every appointment that starts late enough to reach into the
// range and before its end (what it reads, and what a screen showing the range follows).
cloud::Query appointmentsQuery(const QString &uid, const DayRange &range);

// Appointments overlapping the range (of one resource when given), cancelled ones left out unless
// asked for; ordered by start, equal starts by id with the platform collation.
QList<Appointment> listAppointments(cloud::Firestore &db, const QString &uid, const DayRange &range,
                                    const std::optional<QString> &resourceId = std::nullopt,
                                    CancelledAppointments cancelled = CancelledAppointments::Exclude);

// Ids: an appointment or resource id is 1-40 ASCII letters and digits, a customer id a canonical
// national id. A malformed one is refused before any request: with the operation's not-found
// answer (nullopt, empty list, NotFound, false) where it has one, otherwise (an id inside a
// record passed in) with StoreError("invalid-argument").

// Every appointment of a customer, latest start first.
QList<Appointment> listCustomerAppointments(cloud::Firestore &db, const QString &uid, const QString &customerId);

// One appointment; nullopt without reading when the id is not 1-40 letters and digits.
std::optional<Appointment> getAppointment(cloud::Firestore &db, const QString &uid, const QString &id);

// Whether the appointment keeps its time from being booked: a confirmed one, and any other that
// still holds slot locks (an online booking waiting for its deposit).
bool holdsItsTime(const Appointment &appointment);

// Bookable starts of `durationMinutes` on the resource's day: inside its hours, outside its time
// off and the appointments that hold their time (except excludeAppointmentId), not before now;
// empty for a bad day, a day outside today..today+30, a duration outside 1..480, an inactive
// resource or a malformed id.
QList<Instant> availableSlots(cloud::Firestore &db, const QString &uid, const QString &resourceId,
                              const QString &dayKey, int durationMinutes, Instant now,
                              const std::optional<QString> &excludeAppointmentId = std::nullopt);

// Books a confirmed appointment holding every quarter hour of its interval, in one request;
// SlotTaken when one is held. A deposit, when given, must be 1..1000000 cents (AmountRangeError
// otherwise); a malformed resource id fails invalid-argument. Like every writing operation here,
// it reports its own success when a lost or unreadable commit reply had in fact been applied.
// The channel says where the booking was made (the booking service books Channel::Web).
CreateAppointmentResult createAppointment(cloud::Firestore &db, const QString &uid, const Customer &customer,
                                          const Resource &resource, Instant startsAt, int durationMinutes,
                                          const QString &description, std::optional<qint64> depositCents,
                                          Instant now, Channel channel = Channel::Desk);

// Moves a confirmed appointment to a start on an active resource, keeping its duration; only the
// quarter hours that change are released and taken. NotFound, NotMovable, SlotTaken.
OpResult moveAppointment(cloud::Firestore &db, const QString &uid, const QString &id, const Resource &target,
                         Instant startsAt);

// Applies a lifecycle event with its side effects on locks, cancel reason and deposit: reopen and
// late_payment_reactivate take the interval's locks, deposit_paid keeps them (taking any that is
// missing), every other event releases them. NotFound, InvalidTransition, SlotTaken (a quarter
// hour to take is held by another appointment).
EventResult applyAppointmentEvent(cloud::Firestore &db, const QString &uid, const QString &id, const QString &event);

// Records a paid deposit on a confirmed appointment without one. NotFound, NotOpen, AlreadyPaid;
// AmountRangeError for an amount outside 1..1000000 cents.
OpResult recordDeposit(cloud::Firestore &db, const QString &uid, const QString &id, qint64 amountCents, Instant now);

// Marks a deposit due for refund as refunded; false when there is none due.
bool markRefunded(cloud::Firestore &db, const QString &uid, const QString &id);

// Appointments whose deposit is due for refund, latest start first.
QList<Appointment> listRefundsDue(cloud::Firestore &db, const QString &uid);

} // namespace vorna
