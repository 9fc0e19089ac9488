/*
 * Converts between store documents and the domain types, and builds the paths and queries for data
 * kept under a business. Readers are strict about shape: a required field that is missing or of
 * the wrong type throws a DataLoss StoreError naming the document path and the field. Timestamp
 * fields are lenient and read as an invalid Instant instead. Writers build field maps with the
 * same keys the readers expect, so the two round-trip. slotIdsFor splits a resource's time range
 * into quarter-hour slot ids, and the id checks guard the ids used in paths.
 */
#include "schema.h"

#include "domain/identity.h"

#include <QDateTime>
#include <QRegularExpression>

namespace vorna {

using cloud::Document;
using cloud::Fields;
using cloud::StoreError;
using cloud::Value;

namespace paths {

// Every business-owned path hangs under the owner's uid. For example, document("u1", "customers",
// "x9") gives "businesses/u1/customers/x9". Parts are joined as given, with no check here.
QString business(const QString &uid)
{
    return QStringLiteral("businesses/") + uid;
}

QString collection(const QString &uid, const QString &name)
{
    return business(uid) + QLatin1Char('/') + name;
}

QString document(const QString &uid, const QString &collectionName, const QString &id)
{
    return collection(uid, collectionName) + QLatin1Char('/') + id;
}

// Slug documents sit in a top-level collection outside any business, so each slug text has exactly
// one document across all businesses.
QString slug(const QString &slugText)
{
    return QStringLiteral("slugs/") + slugText;
}

} // namespace paths

cloud::Query businessQuery(const QString &uid, const QString &collection)
{
    cloud::Query q;
    q.parentPath = paths::business(uid);
    q.collectionId = collection;
    return q;
}

cloud::Query businessQuery(const QString &uid, const QString &collection, const QString &field,
                           const Value &equals)
{
    // Adds one equality filter on top of the plain collection query under the business.
    cloud::Query q = businessQuery(uid, collection);
    q.filters.append(cloud::Filter{field, cloud::Filter::Equal, equals});
    return q;
}

bool isValidDocumentId(const QString &id)
{
    // Anchored to the whole text: "^...$" would also take a trailing line break.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,40}")));
    // The id must be 1 to 40 ASCII letters or digits. "a-b", "" and "abc\n" all fail.
    return pattern.match(id).hasMatch();
}

bool isValidCustomerId(const QString &id)
{
    // Only the canonical form passes: the id must normalize and come back unchanged, so a
    // differently formatted spelling of a valid national id is rejected.
    const auto canonical = normalizeNationalId(id);
    return canonical && *canonical == id;
}

void requireValidId(bool valid, const char *what, const QString &id)
{
    // A failed check becomes an InvalidArgument error. The message keeps only the id's first 60
    // characters.
    if (!valid) {
        throw cloud::StoreError(cloud::ErrorCode::InvalidArgument,
                                QStringLiteral("malformed %1 id: %2").arg(QLatin1String(what), id.left(60)));
    }
}

Instant readInstant(const Value &value)
{
    // A value of any type other than a timestamp, null included, reads as an invalid Instant
    // rather than throwing, so callers must check isValid.
    return value.type() == Value::Type::Timestamp ? value.toInstant() : Instant::invalid();
}

Instant readInstant(const Fields &fields, const QString &name)
{
    const auto it = fields.constFind(name);
    // A missing field also reads as an invalid Instant.
    return it == fields.constEnd() ? Instant::invalid() : readInstant(*it);
}

QStringList slotIdsFor(const QString &resourceId, Instant start, Instant end)
{
    QStringList ids;
    // An invalid bound, an empty range or an inverted range gives no ids.
    if (!start.isValid() || !end.isValid() || !(start < end))
        return ids;
    constexpr qint64 quarter = 15 * 60 * 1000;
    // Floors start down to the quarter hour. The double modulo keeps the remainder non-negative
    // for instants before the epoch, where % alone is negative and would move t forward. For
    // example, 10:07 to 10:40 UTC gives three ids ending in 1000, 1015 and 1030, while an end of
    // exactly 10:30 stops before the 1030 id.
    qint64 t = start.ms() - ((start.ms() % quarter) + quarter) % quarter;
    const QString prefix = resourceId + QLatin1Char('_');
    while (t < end.ms()) {
        // Slot ids are built in UTC, so they do not depend on the machine's time zone.
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(t, Qt::UTC);
        ids.append(prefix + utc.toString(QStringLiteral("yyyyMMddHHmm")));
        t += quarter;
    }
    return ids;
}

// --- field readers ------------------------------------------------------------------------------

namespace {

[[noreturn]] void missing(const QString &where, const QString &field)
{
    // Every read that breaks the schema ends here. The error names the document path, or the
    // section, and the field.
    throw StoreError(cloud::ErrorCode::DataLoss,
                     QStringLiteral("%1: field '%2' is missing or has the wrong type").arg(where, field));
}

const Value *find(const Fields &fields, const QString &name)
{
    const auto it = fields.constFind(name);
    return it == fields.constEnd() ? nullptr : &*it;
}

QString requiredString(const Fields &f, const QString &name, const QString &where)
{
    const Value *v = find(f, name);
    // There is no conversion between types: a value of any other type, such as text holding
    // digits, fails like an absent field.
    if (!v || v->type() != Value::Type::String)
        missing(where, name);
    return v->toString();
}

qint64 requiredInt(const Fields &f, const QString &name, const QString &where)
{
    const Value *v = find(f, name);
    if (!v || v->type() != Value::Type::Integer)
        missing(where, name);
    return v->toInt();
}

bool requiredBool(const Fields &f, const QString &name, const QString &where)
{
    const Value *v = find(f, name);
    if (!v || v->type() != Value::Type::Boolean)
        missing(where, name);
    return v->toBool();
}

// Absent or null reads as "none"; any other non-text value is outside the schema.
std::optional<QString> optionalString(const Fields &f, const QString &name, const QString &where)
{
    const Value *v = find(f, name);
    if (!v || v->isNull())
        return std::nullopt;
    if (v->type() != Value::Type::String)
        missing(where, name);
    return v->toString();
}

QList<WeeklyHours> weeklyHoursFrom(const Fields &f, const QString &where)
{
    QList<WeeklyHours> hours;
    const Value *v = find(f, QStringLiteral("weeklyHours"));
    // An absent or null weeklyHours is an empty list. A present value must be an array whose
    // entries are all maps with an integer weekday and text start and end, or the whole read
    // throws.
    if (!v || v->isNull())
        return hours;
    if (v->type() != Value::Type::Array)
        missing(where, QStringLiteral("weeklyHours"));
    for (const Value &entry : v->toArray()) {
        if (entry.type() != Value::Type::Map)
            missing(where, QStringLiteral("weeklyHours"));
        const Fields m = entry.toMap();
        WeeklyHours h;
        h.weekday = int(requiredInt(m, QStringLiteral("weekday"), where));
        h.start = requiredString(m, QStringLiteral("start"), where);
        h.end = requiredString(m, QStringLiteral("end"), where);
        hours.append(h);
    }
    return hours;
}

QList<ServiceItem> serviceItemsFrom(const Value &list, const QString &where)
{
    // Each item needs all four fields, so one bad item fails the entire read.
    if (list.type() != Value::Type::Array)
        missing(where, QStringLiteral("services"));
    QList<ServiceItem> items;
    for (const Value &item : list.toArray()) {
        if (item.type() != Value::Type::Map)
            missing(where, QStringLiteral("services"));
        const Fields m = item.toMap();
        ServiceItem s;
        s.id = requiredString(m, QStringLiteral("id"), where);
        s.name = requiredString(m, QStringLiteral("name"), where);
        s.minutes = requiredInt(m, QStringLiteral("minutes"), where);
        s.priceCents = requiredInt(m, QStringLiteral("priceCents"), where);
        items.append(s);
    }
    return items;
}

} // namespace

// --- conversions ---------------------------------------------------------------------------------

Value toValue(const std::optional<QString> &text)
{
    return text ? Value::fromString(*text) : Value::null();
}

Value toValue(const QStringList &strings)
{
    QList<Value> values;
    values.reserve(strings.size());
    for (const QString &s : strings)
        values.append(Value::fromString(s));
    return Value::fromArray(values);
}

BookingSettings bookingSettingsFrom(const Value &value)
{
    const QString where = QStringLiteral("booking");
    // The section name also serves as the field name in the error.
    if (value.type() != Value::Type::Map)
        missing(where, where);
    const Fields f = value.toMap();
    BookingSettings b;
    b.enabled = requiredBool(f, QStringLiteral("enabled"), where);
    b.slug = requiredString(f, QStringLiteral("slug"), where);
    // Here services is required: absent, null or non-array all throw before any item is read.
    const Value *services = find(f, QStringLiteral("services"));
    if (!services || services->type() != Value::Type::Array)
        missing(where, QStringLiteral("services"));
    b.services = serviceItemsFrom(*services, where);
    return b;
}

// Writes the same four keys serviceItemsFrom requires, so items survive a round trip.
Value toValue(const QList<ServiceItem> &services)
{
    QList<Value> items;
    for (const ServiceItem &s : services) {
        items.append(Value::fromMap(Fields{
            {QStringLiteral("id"), Value::fromString(s.id)},
            {QStringLiteral("name"), Value::fromString(s.name)},
            {QStringLiteral("minutes"), Value::fromInt(s.minutes)},
            {QStringLiteral("priceCents"), Value::fromInt(s.priceCents)},
        }));
    }
    return Value::fromArray(items);
}

Value toValue(const BookingSettings &booking)
{
    return Value::fromMap(Fields{
        {QStringLiteral("enabled"), Value::fromBool(booking.enabled)},
        {QStringLiteral("slug"), Value::fromString(booking.slug)},
        {QStringLiteral("services"), toValue(booking.services)},
    });
}

// Name is required, and phone and address may be absent or null. An absent or null booking leaves
// the default, but a present one must pass every booking check.
Business businessFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    Business b;
    b.name = requiredString(f, QStringLiteral("name"), doc.path);
    b.phone = optionalString(f, QStringLiteral("phone"), doc.path);
    b.address = optionalString(f, QStringLiteral("address"), doc.path);
    const Value *booking = find(f, QStringLiteral("booking"));
    if (booking && !booking->isNull())
        b.booking = bookingSettingsFrom(*booking);
    return b;
}

Value toValue(const QList<WeeklyHours> &hours)
{
    QList<Value> entries;
    for (const WeeklyHours &h : hours) {
        entries.append(Value::fromMap(Fields{
            {QStringLiteral("weekday"), Value::fromInt(h.weekday)},
            {QStringLiteral("start"), Value::fromString(h.start)},
            {QStringLiteral("end"), Value::fromString(h.end)},
        }));
    }
    return Value::fromArray(entries);
}

Resource resourceFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    Resource r;
    // The id comes from the document path, not from a field.
    r.id = doc.id();
    r.name = requiredString(f, QStringLiteral("name"), doc.path);
    r.kind = requiredString(f, QStringLiteral("kind"), doc.path);
    r.active = requiredBool(f, QStringLiteral("active"), doc.path);
    r.weeklyHours = weeklyHoursFrom(f, doc.path);
    // A missing or non-timestamp createdAt reads as invalid instead of failing the read.
    r.createdAt = readInstant(f, QStringLiteral("createdAt"));
    return r;
}

Fields resourceFields(const Resource &r)
{
    // Holds no createdAt, so these fields never carry one.
    return Fields{
        {QStringLiteral("name"), Value::fromString(r.name)},
        {QStringLiteral("kind"), Value::fromString(r.kind)},
        {QStringLiteral("active"), Value::fromBool(r.active)},
        {QStringLiteral("weeklyHours"), toValue(r.weeklyHours)},
    };
}

TimeOff timeOffFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    TimeOff t;
    t.id = doc.id();
    t.resourceId = requiredString(f, QStringLiteral("resourceId"), doc.path);
    // Both instants are lenient and may come back invalid; only resourceId is required.
    t.startsAt = readInstant(f, QStringLiteral("startsAt"));
    t.endsAt = readInstant(f, QStringLiteral("endsAt"));
    t.reason = optionalString(f, QStringLiteral("reason"), doc.path);
    return t;
}

Customer customerFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    Customer c;
    // The national id is the document's own id, not a stored field.
    c.nationalId = doc.id();
    c.name = requiredString(f, QStringLiteral("name"), doc.path);
    c.phone = requiredString(f, QStringLiteral("phone"), doc.path);
    c.notes = optionalString(f, QStringLiteral("notes"), doc.path);
    return c;
}

Fields customerFields(const Customer &customer, Instant createdAt)
{
    // Missing notes are written as an explicit null, which optionalString reads back as none.
    return Fields{
        {QStringLiteral("name"), Value::fromString(customer.name)},
        {QStringLiteral("phone"), Value::fromString(customer.phone)},
        {QStringLiteral("notes"), toValue(customer.notes)},
        {QStringLiteral("createdAt"), Value::fromInstant(createdAt)},
    };
}

Fields phoneIndexFields(const QString &nationalId)
{
    // The index document's single field is the national id it points to.
    return Fields{{QStringLiteral("nationalId"), Value::fromString(nationalId)}};
}

BookingGuard bookingGuardFrom(const Document &doc)
{
    BookingGuard guard;
    const Value *held = find(doc.fields, QStringLiteral("held"));
    // A document without held gives a guard with an empty list.
    if (!held)
        return guard;
    for (const Value &entry : held->toArray()) {
        const Fields f = entry.toMap();
        // Each entry needs a text appointmentId, while its endsAt is lenient.
        guard.held.append({requiredString(f, QStringLiteral("appointmentId"), doc.path),
                           readInstant(f, QStringLiteral("endsAt"))});
    }
    return guard;
}

Fields bookingGuardFields(const BookingGuard &guard)
{
    QList<Value> held;
    for (const BookingGuard::Held &h : guard.held)
        held.append(Value::fromMap({{QStringLiteral("appointmentId"), Value::fromString(h.appointmentId)},
                                    {QStringLiteral("endsAt"), Value::fromInstant(h.endsAt)}}));
    // The whole list is written each time. An empty guard writes an empty array rather than
    // leaving held out.
    return Fields{{QStringLiteral("held"), Value::fromArray(held)}};
}

CustomerRecord customerRecordFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    CustomerRecord r;
    r.id = doc.id();
    r.customerId = requiredString(f, QStringLiteral("customerId"), doc.path);
    r.appointmentId = optionalString(f, QStringLiteral("appointmentId"), doc.path);
    r.title = requiredString(f, QStringLiteral("title"), doc.path);
    r.body = optionalString(f, QStringLiteral("body"), doc.path);
    r.createdAt = readInstant(f, QStringLiteral("createdAt"));
    return r;
}

Value toValue(const std::optional<Deposit> &deposit)
{
    // No deposit is written as null, which appointmentFrom skips.
    if (!deposit)
        return Value::null();
    return Value::fromMap(Fields{
        {QStringLiteral("amountCents"), Value::fromInt(deposit->amountCents)},
        {QStringLiteral("status"), Value::fromString(deposit->status)},
        {QStringLiteral("paidAt"), Value::fromInstant(deposit->paidAt)},
    });
}

QLatin1String channelName(Channel channel)
{
    switch (channel) {
    case Channel::Desk: return QLatin1String("desk");
    case Channel::Web: return QLatin1String("web");
    }
    // Reached only for a value outside the enum, which is named "desk".
    return QLatin1String("desk");
}

Appointment appointmentFrom(const Document &doc)
{
    const Fields &f = doc.fields;
    Appointment a;
    a.id = doc.id();
    a.customerId = requiredString(f, QStringLiteral("customerId"), doc.path);
    a.customerName = requiredString(f, QStringLiteral("customerName"), doc.path);
    a.resourceId = requiredString(f, QStringLiteral("resourceId"), doc.path);
    a.resourceName = requiredString(f, QStringLiteral("resourceName"), doc.path);
    a.description = requiredString(f, QStringLiteral("description"), doc.path);
    a.startsAt = readInstant(f, QStringLiteral("startsAt"));
    a.endsAt = readInstant(f, QStringLiteral("endsAt"));
    a.status = requiredString(f, QStringLiteral("status"), doc.path);
    a.cancelReason = optionalString(f, QStringLiteral("cancelReason"), doc.path);
    // A present, non-null deposit must be a map with an integer amountCents and a text status;
    // paidAt is lenient.
    if (const Value *d = find(f, QStringLiteral("deposit")); d && !d->isNull()) {
        if (d->type() != Value::Type::Map)
            missing(doc.path, QStringLiteral("deposit"));
        const Fields m = d->toMap();
        Deposit dep;
        dep.amountCents = requiredInt(m, QStringLiteral("amountCents"), doc.path);
        dep.status = requiredString(m, QStringLiteral("status"), doc.path);
        dep.paidAt = readInstant(m, QStringLiteral("paidAt"));
        a.deposit = dep;
    }
    if (const Value *s = find(f, QStringLiteral("slotIds")); s && !s->isNull()) {
        if (s->type() != Value::Type::Array)
            missing(doc.path, QStringLiteral("slotIds"));
        for (const Value &id : s->toArray())
            a.slotIds.append(id.toString());
    }
    const std::optional<QString> channel = optionalString(f, QStringLiteral("channel"), doc.path);
    // "web" sets Web, while absent, null or "desk" leave the channel at its default. Any other
    // text throws, so an unknown channel is never read as a desk booking.
    if (channel == channelName(Channel::Web))
        a.channel = Channel::Web;
    else if (channel && *channel != channelName(Channel::Desk))
        missing(doc.path, QStringLiteral("channel"));
    if (const Value *sent = find(f, QStringLiteral("reminderSentAt")); sent && !sent->isNull()) {
        // Unlike startsAt, a present reminderSentAt of the wrong type fails the read instead of
        // reading as invalid.
        if (sent->type() != Value::Type::Timestamp)
            missing(doc.path, QStringLiteral("reminderSentAt"));
        a.reminderSentAt = readInstant(*sent);
    }
    // Services are optional on an appointment, but once present they pass the same strict item
    // checks as booking services.
    if (const Value *services = find(f, QStringLiteral("services")); services && !services->isNull())
        a.services = serviceItemsFrom(*services, doc.path);
    if (const Value *price = find(f, QStringLiteral("priceCents")); price && !price->isNull()) {
        // A present price must be an integer; absent or null leaves priceCents untouched.
        if (price->type() != Value::Type::Integer)
            missing(doc.path, QStringLiteral("priceCents"));
        a.priceCents = price->toInt();
    }
    return a;
}

} // namespace vorna
