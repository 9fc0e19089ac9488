#pragma once
// The records of a business as the store operations read and write them: plain values with no
// tie to the cloud client, so the rules that work on them (the booking service's assistant, the
// booking page) need nothing of the store. Their stored form is the schema's (schema.h).

#include "domain/availability.h"
#include "domain/instant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorna {

// The default station: the business's own column, whose closures close every member of staff.
inline constexpr auto agendaResourceId = "agenda";

struct ServiceItem {
    QString id;
    QString name;
    qint64 minutes = 0;
    qint64 priceCents = 0;

    friend bool operator==(const ServiceItem &, const ServiceItem &) = default;
};

struct BookingSettings {
    bool enabled = false;
    QString slug;
    QList<ServiceItem> services;

    friend bool operator==(const BookingSettings &, const BookingSettings &) = default;
};

struct Business {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<BookingSettings> booking;

    friend bool operator==(const Business &, const Business &) = default;
};

struct Resource {
    QString id;
    QString name;
    QString kind;            // "person" or "station"
    bool active = true;
    QList<WeeklyHours> weeklyHours;
    Instant createdAt;       // read only to order the staff list

    friend bool operator==(const Resource &, const Resource &) = default;
};

struct TimeOff {
    QString id;
    QString resourceId;
    Instant startsAt;
    Instant endsAt;
    std::optional<QString> reason;

    friend bool operator==(const TimeOff &, const TimeOff &) = default;
};

// Walk-ins who give no cédula are booked on one customer record of the business kept for them:
// the document customers/{walkInCustomerId}, named walkInCustomerName, with an empty `phone` and
// no phone index entry. Its id is no national id (normalizeNationalId refuses it), so no typed
// cédula ever finds it, no customer's mobile is taken by it, and the customer list and the
// export leave it out. Each of its appointments keeps the name the walk-in gave, if any, as its
// own `customerName`.
inline constexpr auto walkInCustomerId = "de-paso";
inline constexpr auto walkInCustomerName = "Cliente de paso";

struct Customer {
    QString nationalId;      // the document id, canonical
    QString name;
    QString phone;           // "+507" and 8 digits
    std::optional<QString> notes;

    friend bool operator==(const Customer &, const Customer &) = default;
};

struct PhoneIndexEntry {
    QString nationalId;

    friend bool operator==(const PhoneIndexEntry &, const PhoneIndexEntry &) = default;
};

struct CustomerRecord {
    QString id;
    QString customerId;
    std::optional<QString> appointmentId;
    QString title;
    std::optional<QString> body;
    Instant createdAt;

    friend bool operator==(const CustomerRecord &, const CustomerRecord &) = default;
};

struct Deposit {
    qint64 amountCents = 0;
    QString status;          // "paid", "refund_due", "refunded"
    Instant paidAt;

    friend bool operator==(const Deposit &, const Deposit &) = default;
};

// Where a booking was made: at the counter (the desk app) or by the customer on the booking page
// (the booking service). Stored as `channel`, "desk" or "web"; absent on older documents, which
// were all made at the desk.
enum class Channel { Desk, Web };
QLatin1String channelName(Channel channel);

struct Appointment {
    QString id;
    QString customerId;
    QString customerName;
    QString resourceId;
    QString resourceName;
    QString description;
    Instant startsAt;
    Instant endsAt;
    QString status;
    std::optional<QString> cancelReason;
    std::optional<Deposit> deposit;
    QStringList slotIds;
    Channel channel = Channel::Desk;
    // When the owner last sent the reminder (stored as the timestamp `reminderSentAt`, written
    // only by markReminderSent); absent on appointments never reminded and on older documents.
    std::optional<Instant> reminderSentAt;
    // The shop's services chosen for it, as they were offered when it was booked (a copy: later
    // changes of the booking page do not reach it), and their total price. Empty and none for a
    // free description and on appointments booked before services were stored.
    QList<ServiceItem> services;
    std::optional<qint64> priceCents;

    friend bool operator==(const Appointment &, const Appointment &) = default;
};

struct SlotLock {
    QString appointmentId;

    friend bool operator==(const SlotLock &, const SlotLock &) = default;
};

// One customer's bookings made online (through the booking service) that may still hold time:
// every online booking of the customer rewrites it, so bookings of one customer made at the same
// moment are decided one after the other, and the number they hold stays within the limit.
struct BookingGuard {
    struct Held {
        QString appointmentId;
        Instant endsAt;
    };
    QList<Held> held;
};

struct SlugClaim {
    QString uid;

    friend bool operator==(const SlugClaim &, const SlugClaim &) = default;
};

} // namespace vorna
