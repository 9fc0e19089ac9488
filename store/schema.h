#pragma once
// The document tree of a business and the conversion of its records (records.h) to and from
// Firestore documents. Every document of a business lives under businesses/{owner uid}; the
// slug index is the only collection outside that tree.

#include "cloud/firestore.h"
#include "records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorna {

// --- paths ------------------------------------------------------------------------------------------

namespace paths {
QString business(const QString &uid);                                   // businesses/{uid}
QString collection(const QString &uid, const QString &name);            // businesses/{uid}/{name}
QString document(const QString &uid, const QString &collection, const QString &id);
QString slug(const QString &slug);                                      // slugs/{slug}
} // namespace paths

// Collections of a business that more than one group of operations reads or writes: the
// appointments, a customer's card and the index of customers by mobile number.
inline const QString kAppointments = QStringLiteral("appointments");
inline const QString kCustomers = QStringLiteral("customers");
inline const QString kPhones = QStringLiteral("phones");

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
cloud::Value toValue(const QList<ServiceItem> &services);
Resource resourceFrom(const cloud::Document &doc);
cloud::Fields resourceFields(const Resource &resource);                 // without createdAt
cloud::Value toValue(const QList<WeeklyHours> &hours);
TimeOff timeOffFrom(const cloud::Document &doc);
Customer customerFrom(const cloud::Document &doc);
cloud::Fields customerFields(const Customer &customer, Instant createdAt);   // without the id
cloud::Fields phoneIndexFields(const QString &nationalId);
BookingGuard bookingGuardFrom(const cloud::Document &doc);
cloud::Fields bookingGuardFields(const BookingGuard &guard);
CustomerRecord customerRecordFrom(const cloud::Document &doc);
Appointment appointmentFrom(const cloud::Document &doc);
cloud::Value toValue(const std::optional<Deposit> &deposit);
cloud::Value toValue(const std::optional<QString> &text);               // null when absent
cloud::Value toValue(const QStringList &strings);

} // namespace vorna
