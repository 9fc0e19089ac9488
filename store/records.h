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
};

struct BookingSettings {
    bool enabled = false;
    QString slug;
    QList<ServiceItem> services;
};

struct Business {
    QString name;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<BookingSettings> booking;
};

struct Resource {
    QString id;
    QString name;
    QString kind;            // "person" or "station"
    bool active = true;
    QList<WeeklyHours> weeklyHours;
    Instant createdAt;       // read only to order the staff list
};

struct TimeOff {
    QString id;
    QString resourceId;
    Instant startsAt;
    Instant endsAt;
    std::optional<QString> reason;
};

struct Customer {
    QString nationalId;      // the document id, canonical
    QString name;
    QString phone;           // "+507" and 8 digits
    std::optional<QString> notes;
};

struct PhoneIndexEntry {
    QString nationalId;
};

struct CustomerRecord {
    QString id;
    QString customerId;
    std::optional<QString> appointmentId;
    QString title;
    std::optional<QString> body;
    Instant createdAt;
};

struct Deposit {
    qint64 amountCents = 0;
    QString status;          // "paid", "refund_due", "refunded"
    Instant paidAt;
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
    // The shop's services chosen for it, as they were offered when it was booked (a copy: later
    // changes of the booking page do not reach it), and their total price. Empty and none for a
    // free description and on appointments booked before services were stored.
    QList<ServiceItem> services;
    std::optional<qint64> priceCents;
};

struct SlotLock {
    QString appointmentId;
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
};

} // namespace vorna
