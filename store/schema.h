#pragma once
// The document tree of a business, its records, and their conversion to and from Firestore
// documents. Every document of a business lives under businesses/{owner uid}; the slug index
// is the only collection outside that tree.

#include "cloud/firestore.h"
#include "domain/availability.h"
#include "domain/instant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorna {

// --- records --------------------------------------------------------------------------------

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
};

struct SlotLock {
    QString appointmentId;
};

struct SlugClaim {
    QString uid;
};

// --- constants and paths ------------------------------------------------------------------------

inline constexpr auto agendaResourceId = "agenda";

namespace paths {
QString business(const QString &uid);                                   // businesses/{uid}
QString collection(const QString &uid, const QString &name);            // businesses/{uid}/{name}
QString document(const QString &uid, const QString &collection, const QString &id);
QString slug(const QString &slug);                                      // slugs/{slug}
} // namespace paths

// A query over one collection of the owner's business, optionally limited to documents whose
// field equals a value.
cloud::Query businessQuery(const QString &uid, const QString &collection);
cloud::Query businessQuery(const QString &uid, const QString &collection, const QString &field,
                           const cloud::Value &equals);

// Ids arriving from routes or forms: the whole text is 1 to 40 ASCII letters and digits.
bool isValidDocumentId(const QString &id);
// A customer's id: a national id exactly in its canonical form ("8-123-4567").
bool isValidCustomerId(const QString &id);
// Throws cloud::StoreError("invalid-argument") naming `what` unless `valid`. For operations
// whose result has no refusal to answer a malformed id with; it runs before any request.
void requireValidId(bool valid, const char *what, const QString &id);

// A stored timestamp as an instant; anything else (absent, null, text, number) is the invalid instant.
Instant readInstant(const cloud::Value &value);
Instant readInstant(const cloud::Fields &fields, const QString &name);

// The slot-lock ids covering [start, end) on a resource: every UTC quarter hour the interval
// touches, as "{resourceId}_YYYYMMDDHHMM", ascending. Empty when end is not after start.
QStringList slotIdsFor(const QString &resourceId, Instant start, Instant end);

// --- conversions ---------------------------------------------------------------------------------
// Reading a document that lacks a field with no default throws cloud::StoreError with code
// "data-loss": such a document is outside the schema, and guessing would hide the fault.

Business businessFrom(const cloud::Document &doc);
BookingSettings bookingSettingsFrom(const cloud::Value &value);
cloud::Value toValue(const BookingSettings &booking);
Resource resourceFrom(const cloud::Document &doc);
cloud::Fields resourceFields(const Resource &resource);                 // without createdAt
cloud::Value toValue(const QList<WeeklyHours> &hours);
TimeOff timeOffFrom(const cloud::Document &doc);
Customer customerFrom(const cloud::Document &doc);
CustomerRecord customerRecordFrom(const cloud::Document &doc);
Appointment appointmentFrom(const cloud::Document &doc);
cloud::Value toValue(const std::optional<Deposit> &deposit);
cloud::Value toValue(const std::optional<QString> &text);               // null when absent
cloud::Value toValue(const QStringList &strings);

} // namespace vorna
