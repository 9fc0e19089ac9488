#pragma once
// Store operations on appointments, their slot locks and deposits. Every write is one store
// transaction that reads what it changes first; the slot locks make sure no quarter hour of a
// resource is ever held by two appointments, whoever writes.

#include "domain/bookableday.h"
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
// Every appointment created from `since` on (by its stored createdAt), to follow new bookings.
cloud::Query appointmentsCreatedSince(const QString &uid, Instant since);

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

// The bookable day of `resource` on `dayKey` from what was read of that day: its weekly hours,
// closed by its own closures and the business's (the default station's, which close every
// resource), busy with its own appointments that hold their time, excludeAppointmentId left
// out. The one rule by which the front desk, the agenda and the booking service offer time.
// Raises TimeTextError for malformed stored hours.
BookableDay bookableDayOf(const Resource &resource, const QString &dayKey, const QList<TimeOff> &timeOff,
                          const QList<Appointment> &appointments,
                          const std::optional<QString> &excludeAppointmentId = std::nullopt);

// Bookable starts of `durationMinutes` on the resource's day (bookableDayOf), not before now;
// empty for a bad day, a day outside today..today+30, a duration outside 1..480, an inactive
// resource or a malformed id.
QList<Instant> availableSlots(cloud::Firestore &db, const QString &uid, const QString &resourceId,
                              const QString &dayKey, int durationMinutes, Instant now,
                              const std::optional<QString> &excludeAppointmentId = std::nullopt);

// Books a confirmed appointment holding every quarter hour of its interval, in one request;
// SlotTaken when one is held. A deposit, when given, must be 1..1000000 cents (AmountRangeError
// otherwise); a malformed resource id fails invalid-argument. Like every writing operation here,
// it reports its own success when a lost or unreadable commit reply had in fact been applied.
// The channel says where the booking was made (online bookings, see bookOnline, are Channel::Web).
// The services chosen, when any, are stored with the appointment together with their total price.
CreateAppointmentResult createAppointment(cloud::Firestore &db, const QString &uid, const Customer &customer,
                                          const Resource &resource, Instant startsAt, int durationMinutes,
                                          const QString &description, std::optional<qint64> depositCents,
                                          Instant now, Channel channel = Channel::Desk,
                                          const QList<ServiceItem> &services = {});

// The most services the desk books in one appointment (the access rules check as many).
inline constexpr int maxDeskServices = 10;

// The price of a set of services in cents: the sum of theirs.
qint64 totalPriceCents(const QList<ServiceItem> &services);

// A walk-in served at once, booked as the front desk books (createAppointment, one request): for
// `customer` when the walk-in is a known customer, otherwise on the business's walk-in record
// (ensured first), under `name` or walkInCustomerName when the name is empty. SlotTaken as
// createAppointment.
CreateAppointmentResult bookWalkIn(cloud::Firestore &db, const QString &uid, const std::optional<Customer> &customer,
                                   const QString &name, const Resource &resource, Instant startsAt,
                                   int durationMinutes, const QString &description, Instant now);

// A customer's own booking through the booking service.
struct OnlineBooking {
    Customer customer;          // canonical national id and mobile; the name used when new
    Resource resource;
    Instant startsAt;
    int durationMinutes = 0;
    QString description;
    QList<ServiceItem> services;   // what the customer chose, stored with their total price
};

enum class OnlineRefusal { SlotTaken, TooMany, PhoneTaken };

struct OnlineBookingResult {
    std::optional<OnlineRefusal> refusal;   // none when booked
    QString id;                             // the new appointment's id, when booked
};

// Books a confirmed appointment holding every quarter hour of its interval, creating the
// customer with their phone entry when new, in one wave of reads and one commit. The customer's
// booking guard (bookingGuards/{nationalId}) is read and rewritten in the same commit, so online
// bookings of one customer made at the same moment are decided one after the other: at most
// `maxUpcoming` appointments of the customer (the front desk's included, read beside the guard)
// that end after now and still hold their time. PhoneTaken when the mobile belongs to another
// national id, TooMany at the limit, SlotTaken when a quarter hour is held; a refusal writes
// nothing. The hours, closures and whether the resource is active are the caller's to check
// first.
OnlineBookingResult bookOnline(cloud::Firestore &db, const QString &uid, const OnlineBooking &booking,
                               int maxUpcoming, Instant now);

// Moves a confirmed appointment to a start on an active resource, keeping its duration; only the
// quarter hours that change are released and taken. NotFound, NotMovable, SlotTaken.
OpResult moveAppointment(cloud::Firestore &db, const QString &uid, const QString &id, const Resource &target,
                         Instant startsAt);

// Applies a lifecycle event with its side effects on locks, cancel reason and deposit: reopen and
// late_payment_reactivate take the interval's locks, deposit_paid keeps them (taking any that is
// missing), every other event releases them. NotFound, InvalidTransition, SlotTaken (a quarter
// hour to take is held by another appointment), TooEarly (complete before the appointment's own
// day, mark_no_show before its start, both at `now`).
EventResult applyAppointmentEvent(cloud::Firestore &db, const QString &uid, const QString &id, const QString &event,
                                  Instant now);

// Records a paid deposit on a confirmed appointment without one. NotFound, NotOpen, AlreadyPaid;
// AmountRangeError for an amount outside 1..1000000 cents.
OpResult recordDeposit(cloud::Firestore &db, const QString &uid, const QString &id, qint64 amountCents, Instant now);

// Marks a deposit due for refund as refunded; false when there is none due.
bool markRefunded(cloud::Firestore &db, const QString &uid, const QString &id);

// Notes that the reminder of the appointment was sent at `now` (only the field reminderSentAt
// is written; sending again moves it). NotFound for a missing appointment or a malformed id.
OpResult markReminderSent(cloud::Firestore &db, const QString &uid, const QString &id, Instant now);

// Appointments whose deposit is due for refund, latest start first.
QList<Appointment> listRefundsDue(cloud::Firestore &db, const QString &uid);

} // namespace vorna
