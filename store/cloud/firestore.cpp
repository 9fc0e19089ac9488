/*
 * Implements the document-store client: conversion of Value and Fields to and from the store's
 * proto3 JSON, timestamp text, document names and field paths, the batchGet, runQuery and commit
 * calls, and optimistic transactions. Every request goes through Firestore::call, which builds the
 * URL and headers, sends them with exchangeJson and renews a refused bearer token once. A
 * malformed reply is thrown as a StoreError with ErrorCode::Internal through malformed(). A
 * Transaction reads through Firestore::batchGet, keeps the version of each document it saw, turns
 * those versions into preconditions on its writes, and at commit adds verify writes for documents
 * it read but did not write.
 */
#include "store/cloud/firestore.h"

#include "store/cloud/jsonhttp.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <cmath>
#include <limits>

namespace vorna::cloud {

namespace {

// Timestamps are held as signed microseconds since 1970-01-01T00:00:00Z; these convert them to
// seconds and days.
constexpr qint64 microsPerSecond = 1000000;
constexpr qint64 secondsPerDay = 86400;

// Division that rounds toward negative infinity, so values before the epoch land on the earlier
// second or day: floorDiv(-1500, 1000) gives -1 from plain division, the remainder -500 is nonzero
// and the signs differ, so the result is -2.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Every parse failure of a reply goes through here, so callers can rely on a StoreError with
// ErrorCode::Internal and need no return value after it.
[[noreturn]] void malformed(const QString &what)
{
    throw StoreError(ErrorCode::Internal, QStringLiteral("malformed reply: ") + what);
}

// QJsonDocument serialises only an array or an object, so the value is wrapped in a one-element
// array (the text starts with "[") and cut to 200 characters to keep error messages short.
QString jsonSnippet(const QJsonValue &value)
{
    QJsonArray wrapper{value};
    return QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact)).left(200);
}

// A field path segment needs backticks unless it is a plain identifier.
QString encodeFieldPath(const QString &dotted)
{
    // Matches one plain identifier segment; anything else, including an empty segment or one
    // starting with a digit, gets quoted.
    static const QRegularExpression simple(QStringLiteral("^[_a-zA-Z][_a-zA-Z0-9]*$"));
    // The path is split at every dot, so "a.b-c" becomes the segments "a" and "b-c" and is encoded
    // as a.`b-c`.
    QStringList segments = dotted.split(u'.');
    for (QString &segment : segments) {
        if (simple.match(segment).hasMatch())
            continue;
        // Backslashes are escaped before backticks so the backslash added for a backtick is not
        // itself doubled.
        segment.replace(u'\\', QStringLiteral("\\\\")).replace(u'`', QStringLiteral("\\`"));
        segment = u'`' + segment + u'`';
    }
    return segments.join(u'.');
}

QJsonObject fieldReference(const QString &dotted)
{
    return QJsonObject{{QStringLiteral("fieldPath"), encodeFieldPath(dotted)}};
}

// Strips leading and trailing slashes only, so "/users/u1/" becomes "users/u1" and "///" becomes
// an empty string; inner slashes stay.
QString trimSlashes(const QString &path)
{
    qsizetype from = 0, to = path.size();
    while (from < to && path.at(from) == u'/')
        ++from;
    while (to > from && path.at(to - 1) == u'/')
        --to;
    return path.mid(from, to - from);
}

// Callers pass only a non-empty precondition; when no updateTime is set, exists must hold a value
// here.
QJsonObject preconditionToJson(const Precondition &precondition)
{
    // The store takes one condition; a version implies existence.
    if (!precondition.updateTime.isEmpty())
        return QJsonObject{{QStringLiteral("updateTime"), precondition.updateTime}};
    return QJsonObject{{QStringLiteral("exists"), *precondition.exists}};
}

// The path below `documentsRoot` ("projects/P/databases/(default)/documents/") of a name the
// store returned. A name of another project or database, or none of ours at all, makes the reply
// malformed: taking what follows "/documents/" would hand out another tree's document as ours.
QString relativePathOfName(const QString &name, const QString &documentsRoot)
{
    // For the root "projects/P/databases/(default)/documents/" the name root + "users/u1" gives
    // "users/u1"; a name equal to the root itself is rejected too, since it names no document.
    if (!name.startsWith(documentsRoot) || name.size() == documentsRoot.size())
        malformed(QStringLiteral("document name outside this database: ") + name.left(200));
    return name.mid(documentsRoot.size());
}

// Throws through malformed() on a non-object, a missing or non-string name, or a name outside this
// database.
Document documentFromJson(const QJsonValue &json, const QString &documentsRoot)
{
    if (!json.isObject())
        malformed(QStringLiteral("document is not an object"));
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isString())
        malformed(QStringLiteral("document without a name"));
    Document doc;
    doc.path = relativePathOfName(name.toString(), documentsRoot);
    const QJsonValue fields = object.value(QStringLiteral("fields"));
    // A document without a "fields" member keeps empty Fields; a member of the wrong type is an
    // error.
    if (!fields.isUndefined()) {
        if (!fields.isObject())
            malformed(QStringLiteral("document fields are not an object"));
        doc.fields = fieldsFromJson(fields.toObject());
    }
    // Missing createTime or updateTime leave empty strings rather than failing.
    doc.createTime = object.value(QStringLiteral("createTime")).toString();
    doc.updateTime = object.value(QStringLiteral("updateTime")).toString();
    return doc;
}

// Compares two versions by instant, not by text, so "2024-01-01T00:00:01.5Z" and
// "2024-01-01T00:00:01.500000Z" count as the same version.
bool sameVersion(const QString &a, const QString &b)
{
    // An empty version stands for a document that was missing; it matches only another empty
    // version.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // Both strings go through parseTimestampMicros, so a malformed version throws instead of
    // comparing unequal.
    return parseTimestampMicros(a) == parseTimestampMicros(b);
}

} // namespace

// ---- Value ----

Value Value::null()
{
    return Value();
}

Value Value::fromBool(bool value)
{
    Value v;
    v.m_type = Type::Boolean;
    v.m_bool = value;
    return v;
}

Value Value::fromInt(qint64 value)
{
    Value v;
    v.m_type = Type::Integer;
    v.m_int = value;
    return v;
}

Value Value::fromDouble(double value)
{
    Value v;
    v.m_type = Type::Double;
    v.m_double = value;
    return v;
}

Value Value::fromTimestampMicros(qint64 microsSinceEpoch)
{
    Value v;
    v.m_type = Type::Timestamp;
    v.m_int = microsSinceEpoch;
    return v;
}

// An invalid Instant becomes a null value, not a timestamp.
Value Value::fromInstant(Instant instant)
{
    if (!instant.isValid())
        return Value();
    // Milliseconds are scaled up to the store's microseconds.
    return fromTimestampMicros(instant.ms() * 1000);
}

Value Value::fromString(const QString &value)
{
    Value v;
    v.m_type = Type::String;
    v.m_string = value;
    return v;
}

// The list is held behind a shared pointer to const, so the array itself is not changed after it
// is built.
Value Value::fromArray(const QList<Value> &values)
{
    Value v;
    v.m_type = Type::Array;
    v.m_array = std::make_shared<const QList<Value>>(values);
    return v;
}

Value Value::fromMap(const Fields &fields)
{
    Value v;
    v.m_type = Type::Map;
    v.m_map = std::make_shared<const Fields>(fields);
    return v;
}

bool Value::toBool() const
{
    return m_type == Type::Boolean && m_bool;
}

qint64 Value::toInt() const
{
    return m_type == Type::Integer ? m_int : 0;
}

double Value::toDouble() const
{
    return m_type == Type::Double ? m_double : 0.0;
}

qint64 Value::toTimestampMicros() const
{
    return m_type == Type::Timestamp ? m_int : 0;
}

// Rounds down to whole milliseconds, so -1 microsecond becomes -1 ms rather than 0 and
// sub-millisecond digits are lost.
Instant Value::toInstant() const
{
    if (m_type != Type::Timestamp)
        return Instant::invalid();
    return Instant::fromMs(floorDiv(m_int, 1000));
}

QString Value::toString() const
{
    return m_type == Type::String ? m_string : QString();
}

QList<Value> Value::toArray() const
{
    return m_type == Type::Array && m_array ? *m_array : QList<Value>();
}

Fields Value::toMap() const
{
    return m_type == Type::Map && m_map ? *m_map : Fields();
}

// Values of different types never compare equal, so an Integer 1 differs from a Double 1.0 and
// from a Timestamp holding 1.
bool operator==(const Value &a, const Value &b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Value::Type::Null: return true;
    case Value::Type::Boolean: return a.m_bool == b.m_bool;
    case Value::Type::Integer:
    case Value::Type::Timestamp: return a.m_int == b.m_int;
    case Value::Type::Double:
        // NaN is treated as equal to NaN here, unlike plain double comparison, so a value that
        // holds NaN compares equal to itself.
        return a.m_double == b.m_double || (std::isnan(a.m_double) && std::isnan(b.m_double));
    case Value::Type::String: return a.m_string == b.m_string;
    // Arrays and maps compare element by element through this same operator.
    case Value::Type::Array: return a.toArray() == b.toArray();
    case Value::Type::Map: return a.toMap() == b.toMap();
    }
    Q_UNREACHABLE();
    return false;
}

QJsonObject Value::toJson() const
{
    switch (m_type) {
    case Type::Null: return QJsonObject{{QStringLiteral("nullValue"), QStringLiteral("NULL_VALUE")}};
    case Type::Boolean: return QJsonObject{{QStringLiteral("booleanValue"), m_bool}};
    // proto3 JSON carries 64-bit integers as strings, since a JSON number cannot hold every qint64
    // exactly.
    case Type::Integer: return QJsonObject{{QStringLiteral("integerValue"), QString::number(m_int)}};
    case Type::Double: {
        // JSON has no NaN or infinities; proto3 JSON spells them as strings.
        QJsonValue number(m_double);
        if (std::isnan(m_double))
            number = QStringLiteral("NaN");
        else if (std::isinf(m_double))
            number = m_double > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
        return QJsonObject{{QStringLiteral("doubleValue"), number}};
    }
    // Timestamps are written with exactly six fraction digits and a Z suffix by
    // formatTimestampMicros.
    case Type::Timestamp: return QJsonObject{{QStringLiteral("timestampValue"), formatTimestampMicros(m_int)}};
    case Type::String: return QJsonObject{{QStringLiteral("stringValue"), m_string}};
    case Type::Array: {
        QJsonArray values;
        for (const Value &value : toArray())
            values.append(value.toJson());
        return QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), values}}}};
    }
    case Type::Map:
        return QJsonObject{{QStringLiteral("mapValue"), QJsonObject{{QStringLiteral("fields"), fieldsToJson(toMap())}}}};
    }
    Q_UNREACHABLE();
    return {};
}

// Parses one proto3 JSON value and throws through malformed() for anything it does not accept;
// nested arrays and maps recurse through fromJson and fieldsFromJson.
Value Value::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        malformed(QStringLiteral("value is not an object: ") + jsonSnippet(json));
    const QJsonObject object = json.toObject();
    // A value names its type by its only member, so {"integerValue":"1","stringValue":"x"} or {}
    // is rejected.
    if (object.size() != 1)
        malformed(QStringLiteral("value must have exactly one member: ") + jsonSnippet(json));
    const QString kind = object.begin().key();
    const QJsonValue v = object.begin().value();

    // The null kind accepts both a JSON null and the enum name "NULL_VALUE".
    if (kind == u"nullValue") {
        if (v.isNull() || v.toString() == u"NULL_VALUE")
            return Value::null();
    } else if (kind == u"booleanValue") {
        if (v.isBool())
            return fromBool(v.toBool());
    } else if (kind == u"integerValue") {
        // Integers are accepted as decimal strings, and also as JSON numbers when those hold a
        // whole value.
        if (v.isString()) {
            bool ok = false;
            const qint64 number = v.toString().toLongLong(&ok);
            if (ok)
                return fromInt(number);
        } else if (v.isDouble()) {
            // Qt keeps a whole JSON number exactly when it fits in 64 bits.
            constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
            // toInteger gives the sentinel when the number is not a whole 64-bit value.
            const qint64 number = v.toInteger(sentinel);
            // The second test keeps the one genuine value equal to the sentinel, -2^63, which
            // would otherwise be taken for a failure.
            if (number != sentinel || v.toDouble() == double(sentinel))
                return fromInt(number);
        }
    } else if (kind == u"doubleValue") {
        if (v.isDouble())
            return fromDouble(v.toDouble());
        // Besides a JSON number, a double may come as one of the three special spellings or as a
        // numeric string such as "1.5".
        const QString text = v.toString();
        if (text == u"NaN")
            return fromDouble(std::numeric_limits<double>::quiet_NaN());
        if (text == u"Infinity")
            return fromDouble(std::numeric_limits<double>::infinity());
        if (text == u"-Infinity")
            return fromDouble(-std::numeric_limits<double>::infinity());
        if (v.isString()) {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (ok)
                return fromDouble(number);
        }
    } else if (kind == u"timestampValue") {
        if (v.isString())
            return fromTimestampMicros(parseTimestampMicros(v.toString()));
    } else if (kind == u"stringValue") {
        if (v.isString())
            return fromString(v.toString());
    } else if (kind == u"arrayValue") {
        if (v.isObject()) {
            const QJsonValue values = v.toObject().value(QStringLiteral("values"));
            // An empty array or map may be sent without its "values" or "fields" member; that
            // means empty, not malformed.
            if (values.isUndefined())
                return fromArray({});
            if (values.isArray()) {
                QList<Value> list;
                for (const QJsonValue &element : values.toArray())
                    list.append(fromJson(element));
                return fromArray(list);
            }
        }
    } else if (kind == u"mapValue") {
        if (v.isObject()) {
            const QJsonValue fields = v.toObject().value(QStringLiteral("fields"));
            if (fields.isUndefined())
                return fromMap({});
            if (fields.isObject())
                return fromMap(fieldsFromJson(fields.toObject()));
        }
    }
    // Reached by an unknown kind or a known kind with a payload of the wrong shape, such as
    // {"booleanValue":"true"}.
    malformed(QStringLiteral("unsupported value: ") + jsonSnippet(json));
}

// Any field whose value cannot be parsed makes the whole map fail.
Fields fieldsFromJson(const QJsonObject &fields)
{
    Fields result;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        result.insert(it.key(), Value::fromJson(it.value()));
    return result;
}

QJsonObject fieldsToJson(const Fields &fields)
{
    QJsonObject result;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        result.insert(it.key(), it.value().toJson());
    return result;
}

// ---- Timestamps ----

qint64 parseTimestampMicros(const QString &text)
{
    // RFC 3339 text: date, T, time, an optional fraction of one to nine digits, then Z or a +hh:mm
    // / -hh:mm offset; the letters T and Z may be lower case.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        malformed(QStringLiteral("bad timestamp: ") + text.left(60));
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    // QDate rejects impossible dates such as February 30; a leap second (second 60) is rejected as
    // well.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        malformed(QStringLiteral("bad timestamp: ") + text.left(60));
    qint64 offsetSeconds = 0;
    // Group 9 is the offset sign; with a Z suffix it is empty and the offset stays zero.
    if (m.capturedLength(9) > 0) {
        const int offsetHours = m.captured(10).toInt(), offsetMinutes = m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            malformed(QStringLiteral("bad timestamp offset: ") + text.left(60));
        // The offset is subtracted below, so "00:00:00+01:00" gives -3600 seconds, one hour before
        // midnight UTC.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (m.captured(9) == u"-" ? -1 : 1);
    }
    // Digits past the microsecond are dropped: the store keeps microseconds.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    // "1970-01-01T00:00:01.5Z" traces as: fraction "5" padded to "500000", days 0, seconds 1,
    // result 1500000 microseconds.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 seconds = days * secondsPerDay + hour * 3600 + minute * 60 + second - offsetSeconds;
    return seconds * microsPerSecond + fraction.toLongLong();
}

// Inverse of parseTimestampMicros, always in UTC.
QString formatTimestampMicros(qint64 microsSinceEpoch)
{
    const qint64 seconds = floorDiv(microsSinceEpoch, microsPerSecond);
    // Floor division keeps micros in 0..999999: -1 gives seconds -1 and micros 999999, then days
    // -1 and second 86399 of that day, which prints as 1969-12-31T23:59:59.999999Z.
    const qint64 micros = microsSinceEpoch - seconds * microsPerSecond;
    const qint64 days = floorDiv(seconds, secondsPerDay);
    const qint64 secondOfDay = seconds - days * secondsPerDay;
    const QDate date = QDate::fromJulianDay(QDate(1970, 1, 1).toJulianDay() + days);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", date.year(), date.month(), date.day(),
                             int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60),
                             int(micros));
}

// ---- Documents and errors ----

QString Document::id() const
{
    // The id is the last segment of the path, so "users/u1/orders/o7" gives "o7".
    return path.section(u'/', -1);
}

bool isRetryableInTransaction(ErrorCode code)
{
    switch (code) {
    // Contention: another writer got there first; a fresh read may decide differently.
    case ErrorCode::Aborted:
    case ErrorCode::FailedPrecondition:
    case ErrorCode::AlreadyExists:
    // Transient failures of the service or the network.
    case ErrorCode::Cancelled:
    case ErrorCode::Unknown:
    case ErrorCode::DeadlineExceeded:
    case ErrorCode::ResourceExhausted:
    case ErrorCode::Internal:
    case ErrorCode::Unavailable:
        return true;
    // Each request already renewed a refused token once; running the function again would
    // only repeat the refusal.
    case ErrorCode::Unauthenticated:
    case ErrorCode::InvalidArgument:
    case ErrorCode::NotFound:
    case ErrorCode::PermissionDenied:
    case ErrorCode::OutOfRange:
    case ErrorCode::Unimplemented:
    case ErrorCode::DataLoss:
        return false;
    }
    Q_UNREACHABLE();
    return false;
}

// ---- Writes ----

Write Write::set(const QString &path, const Fields &fields)
{
    Write write;
    write.kind = Kind::Set;
    write.path = path;
    write.fields = fields;
    return write;
}

Write Write::update(const QString &path, const Fields &fields, const QStringList &fieldPaths)
{
    Write write;
    write.kind = Kind::Update;
    write.path = path;
    write.fields = fields;
    write.fieldPaths = fieldPaths;
    // An update demands an existing document unless a caller replaces the precondition.
    write.precondition.exists = true;
    return write;
}

Write Write::remove(const QString &path)
{
    Write write;
    write.kind = Kind::Delete;
    write.path = path;
    return write;
}

Write Write::verify(const QString &path, const Precondition &precondition)
{
    Write write;
    write.kind = Kind::Verify;
    write.path = path;
    write.precondition = precondition;
    return write;
}

// ---- Firestore ----

Firestore::Firestore(std::shared_ptr<HttpTransport> transport, FirestoreOptions options)
    : m_transport(std::move(transport))
    , m_options(std::move(options))
    , m_databaseName(QStringLiteral("projects/%1/databases/(default)").arg(m_options.projectId))
{
    // Trailing slashes are removed so call() can append "/v1/" without doubling the slash.
    while (m_options.baseUrl.endsWith(u'/'))
        m_options.baseUrl.chop(1);
}

// Leading and trailing slashes of the caller's path are ignored: "/users/u1/" names
// ".../documents/users/u1".
QString Firestore::documentName(const QString &path) const
{
    return documentsRoot() + trimSlashes(path);
}

QString Firestore::documentsRoot() const
{
    return m_databaseName + QStringLiteral("/documents/");
}

QString Firestore::newId()
{
    // 62 characters, so each one carries just under six bits and a 20-character id about 119 bits.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr quint32 size = sizeof(alphabet) - 1;
    // Rejecting the top remainder of the 32-bit range keeps every character equally likely.
    constexpr quint32 limit = std::numeric_limits<quint32>::max() - std::numeric_limits<quint32>::max() % size;
    QString id;
    id.reserve(20);
    while (id.size() < 20) {
        const quint32 r = QRandomGenerator::system()->generate();
        // size is 62 and 4294967295 % 62 is 3, so limit is 4294967292 = 62 * 69273666; values from
        // limit up are drawn again and every character has exactly 69273666 accepted values.
        if (r < limit)
            id.append(QLatin1Char(alphabet[r % size]));
    }
    return id;
}

QJsonDocument Firestore::call(const QString &resource, const QString &rpc, const QJsonObject &body,
                              int *httpStatus)
{
    // The URL is baseUrl + "/v1/" + resource + ":" + rpc, with an optional ?key= query.
    QString url = m_options.baseUrl + QStringLiteral("/v1/");
    const QStringList segments = resource.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            url += u'/';
        // Each segment is percent-encoded on its own so the slashes between them stay; the
        // parentheses are kept, so "(default)" appears literally.
        url += QString::fromLatin1(QUrl::toPercentEncoding(segments[i], "()"));
    }
    url += u':' + rpc;
    if (!m_options.apiKey.isEmpty())
        url += QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(m_options.apiKey));

    HttpRequest request = jsonPost(url, body);
    request.timeoutMs = m_options.timeoutMs;
    // Both headers name this project and database; they are sent on every attempt, with or without
    // a token.
    request.headers.emplaceBack("google-cloud-resource-prefix", m_databaseName.toUtf8());
    request.headers.emplaceBack("x-goog-request-params", "project_id=" + m_options.projectId.toUtf8());
    // Kept so a renewed token replaces the Authorization header instead of adding a second one.
    const auto headersWithoutToken = request.headers;

    // With no bearerToken callback, or one that returns an empty string, the request goes without
    // Authorization and a refusal is not retried.
    QString token = m_options.bearerToken ? m_options.bearerToken() : QString();
    // The first pass runs with renewed false; when the catch falls through, the token is renewed
    // and the second pass runs with renewed true, so at most two requests are sent.
    for (bool renewed = false;; renewed = true) {
        request.headers = headersWithoutToken;
        if (!token.isEmpty())
            request.headers.emplaceBack("Authorization", "Bearer " + token.toUtf8());
        try {
            const JsonReply reply = exchangeJson(*m_transport, request);
            // The status is stored once a reply arrived and before storeAnswer judges it, so
            // commit() learns the status even when storeAnswer throws; if exchangeJson throws,
            // *httpStatus is left as it was.
            if (httpStatus)
                *httpStatus = reply.status;
            return storeAnswer(reply, rpc);
        } catch (const StoreError &error) {
            // A token the service no longer accepts (expired early, revoked, clock skew) is
            // renewed once and the request sent again; a second refusal is the answer.
            if (renewed || token.isEmpty() || !m_options.renewBearerToken
                || error.errorCode() != ErrorCode::Unauthenticated)
                throw;
        }
        // The callback gets the refused token to renew; its result is used as is on the second
        // pass.
        token = m_options.renewBearerToken(token);
    }
}

std::optional<Document> Firestore::get(const QString &path)
{
    // batchGet returns one entry per path asked, so first() is the answer for this path.
    return batchGet({path}).first();
}

QList<std::optional<Document>> Firestore::batchGet(const QStringList &paths)
{
    // No request is sent for an empty list.
    if (paths.isEmpty())
        return {};
    QJsonArray names;
    for (const QString &path : paths)
        names.append(documentName(path));
    const QString rpc = QStringLiteral("batchGet");
    const QJsonDocument reply = call(m_databaseName + QStringLiteral("/documents"), rpc,
                                     QJsonObject{{QStringLiteral("documents"), names}});
    if (!reply.isArray())
        malformed(QStringLiteral("batchGet reply is not an array"));

    // Entries are matched by name: the store does not promise to answer in the order asked.
    QMap<QString, std::optional<Document>> byPath;
    // Each element is passed to throwIfErrorElement before it is read; elements with neither
    // "found" nor a string "missing" are skipped here and caught by the lookup below.
    for (const QJsonValue &element : reply.array()) {
        throwIfErrorElement(element, 200, rpc);
        const QJsonObject entry = element.toObject();
        // A found document is keyed by the path parsed from its name, which is already free of
        // surrounding slashes.
        if (entry.contains(QStringLiteral("found"))) {
            Document doc = documentFromJson(entry.value(QStringLiteral("found")), documentsRoot());
            const QString path = doc.path;
            byPath.insert(path, std::move(doc));
        } else if (entry.value(QStringLiteral("missing")).isString()) {
            byPath.insert(relativePathOfName(entry.value(QStringLiteral("missing")).toString(), documentsRoot()),
                          std::nullopt);
        }
    }
    QList<std::optional<Document>> results;
    results.reserve(paths.size());
    // Results follow the order of paths; a path asked twice is answered twice from the same entry.
    for (const QString &path : paths) {
        // The key is trimmed the same way documentName() trimmed it for the request, so
        // "/users/u1" finds "users/u1".
        const auto it = byPath.constFind(trimSlashes(path));
        if (it == byPath.constEnd())
            malformed(QStringLiteral("batchGet reply lacks ") + path);
        results.append(*it);
    }
    return results;
}

QList<Document> Firestore::runQuery(const Query &query)
{
    // Indexed by filter.op, so these names must stay in the order of Filter's operators.
    static const char *const opNames[] = {"EQUAL", "LESS_THAN", "LESS_THAN_OR_EQUAL", "GREATER_THAN",
                                          "GREATER_THAN_OR_EQUAL"};
    QJsonArray filters;
    for (const Filter &filter : query.filters) {
        // Comparisons with null or NaN are unary filters in the store's query language.
        const bool isNull = filter.value.isNull();
        const bool isNaN = filter.value.type() == Value::Type::Double && std::isnan(filter.value.toDouble());
        // Only equality with null or NaN becomes a unary filter; any other operator with such a
        // value is sent as an ordinary field filter.
        if (filter.op == Filter::Equal && (isNull || isNaN)) {
            filters.append(QJsonObject{{QStringLiteral("unaryFilter"),
                                        QJsonObject{{QStringLiteral("field"), fieldReference(filter.fieldPath)},
                                                    {QStringLiteral("op"), isNull ? "IS_NULL" : "IS_NAN"}}}});
        } else {
            filters.append(QJsonObject{{QStringLiteral("fieldFilter"),
                                        QJsonObject{{QStringLiteral("field"), fieldReference(filter.fieldPath)},
                                                    {QStringLiteral("op"), opNames[filter.op]},
                                                    {QStringLiteral("value"), filter.value.toJson()}}}});
        }
    }
    QJsonObject structured{{QStringLiteral("from"),
                            QJsonArray{QJsonObject{{QStringLiteral("collectionId"), query.collectionId}}}}};
    // No filters means no "where"; one filter is sent as it is; two or more are joined by AND.
    if (filters.size() == 1) {
        structured.insert(QStringLiteral("where"), filters.first());
    } else if (filters.size() > 1) {
        structured.insert(QStringLiteral("where"),
                          QJsonObject{{QStringLiteral("compositeFilter"),
                                       QJsonObject{{QStringLiteral("op"), "AND"}, {QStringLiteral("filters"), filters}}}});
    }
    if (!query.orderBy.isEmpty()) {
        QJsonArray orders;
        for (const auto &[fieldPath, descending] : query.orderBy) {
            orders.append(QJsonObject{{QStringLiteral("field"), fieldReference(fieldPath)},
                                      {QStringLiteral("direction"), descending ? "DESCENDING" : "ASCENDING"}});
        }
        structured.insert(QStringLiteral("orderBy"), orders);
    }
    // A limit of zero or below means no limit.
    if (query.limit > 0)
        structured.insert(QStringLiteral("limit"), query.limit);

    // Without a parentPath the query runs on top-level collections; with one, on the collection
    // below that document.
    QString parent = m_databaseName + QStringLiteral("/documents");
    if (!trimSlashes(query.parentPath).isEmpty())
        parent += u'/' + trimSlashes(query.parentPath);
    const QString rpc = QStringLiteral("runQuery");
    const QJsonDocument reply = call(parent, rpc, QJsonObject{{QStringLiteral("structuredQuery"), structured}});
    if (!reply.isArray())
        malformed(QStringLiteral("runQuery reply is not an array"));
    QList<Document> documents;
    // Elements without a "document" member carry no result and are skipped, so an empty result is
    // an empty list.
    for (const QJsonValue &element : reply.array()) {
        throwIfErrorElement(element, 200, rpc);
        const QJsonValue document = element.toObject().value(QStringLiteral("document"));
        if (!document.isUndefined())
            documents.append(documentFromJson(document, documentsRoot()));
    }
    return documents;
}

void Firestore::commit(const QList<Write> &writes)
{
    // An empty list sends nothing.
    if (writes.isEmpty())
        return;
    QJsonArray array;
    for (const Write &write : writes) {
        QJsonObject object;
        const QString name = documentName(write.path);
        switch (write.kind) {
        // Set and update are both sent as an "update" write; only an update carries a field mask,
        // so a set replaces the whole document.
        case Write::Kind::Set:
        case Write::Kind::Update:
            object.insert(QStringLiteral("update"), QJsonObject{{QStringLiteral("name"), name},
                                                                {QStringLiteral("fields"), fieldsToJson(write.fields)}});
            // The mask uses the same backtick encoding as query field paths.
            if (write.kind == Write::Kind::Update) {
                QJsonArray mask;
                for (const QString &fieldPath : write.fieldPaths)
                    mask.append(encodeFieldPath(fieldPath));
                object.insert(QStringLiteral("updateMask"), QJsonObject{{QStringLiteral("fieldPaths"), mask}});
            }
            break;
        case Write::Kind::Delete:
            object.insert(QStringLiteral("delete"), name);
            break;
        case Write::Kind::Verify:
            object.insert(QStringLiteral("verify"), name);
            break;
        }
        // The precondition goes into "currentDocument" of this write only, so each write is
        // guarded on its own.
        if (!write.precondition.isEmpty())
            object.insert(QStringLiteral("currentDocument"), preconditionToJson(write.precondition));
        array.append(object);
    }
    // Stays -1 when call() throws before any reply arrived; such an error is rethrown unmarked.
    int status = -1; // not sent
    try {
        const QJsonDocument reply = call(m_databaseName + QStringLiteral("/documents"), QStringLiteral("commit"),
                                         QJsonObject{{QStringLiteral("writes"), array}}, &status);
        // A 2xx reply that is not an object is thrown inside the try, so the catch below marks it
        // as possibly applied.
        if (!reply.isObject())
            malformed(QStringLiteral("commit reply is not an object"));
    } catch (StoreError &error) {
        // A refusal (4xx) is the store's word that nothing was written. Anything else after the
        // request went out (no reply, an unreadable or contradictory success, a server failure)
        // leaves the outcome open.
        const bool refused = status >= 400 && status < 500;
        // So a 5xx or a malformed 2xx marks the write as possibly applied, while a 4xx refusal or
        // a missing status leaves the error as it was.
        if (status >= 0 && !refused)
            error.setWriteMayHaveApplied();
        throw;
    }
}

// Retries only while attempts remain, only for an error of the commit or of a failed transaction
// read, and only for codes isRetryableInTransaction accepts.
bool Firestore::shouldRetry(const StoreError &error, const Transaction &tx, bool fromCommit, int attempt) const
{
    // Only failures of the transaction's own traffic are retried: an error fn raised for its
    // own reasons is the caller's answer, not contention.
    return attempt < maxTransactionAttempts && (fromCommit || tx.m_readFailed)
        && isRetryableInTransaction(error.errorCode());
}

void Firestore::pauseBeforeRetry(int attempt)
{
    // 10, 20, 40, 80 ms, each jittered by +-50%: long enough to let the winning writer finish,
    // short enough that a loser learns its outcome at once.
    const double base = 10.0 * double(1 << (attempt - 1));
    // The jitter factor lies in [0.5, 1.5): attempt 1 sleeps 5 to 15 ms, attempt 3 has base 40 ms
    // and sleeps 20 to 60 ms.
    const double jitter = 0.5 + QRandomGenerator::global()->generateDouble();
    QThread::msleep(static_cast<unsigned long>(base * jitter));
}

// ---- Transaction ----

QList<std::optional<Document>> Transaction::read(const QStringList &paths)
{
    // Reads after a write would see state the pending writes do not yet include, so they are
    // refused.
    if (!m_writes.isEmpty())
        throw StoreError(ErrorCode::InvalidArgument, QStringLiteral("a transaction must do all its reads before its writes"));
    QList<std::optional<Document>> docs;
    try {
        docs = m_db.batchGet(paths);
    } catch (const StoreError &error) {
        // Marks the attempt retryable only when the read failed in a way a fresh attempt could
        // cure; shouldRetry checks this flag.
        m_readFailed = isRetryableInTransaction(error.errorCode());
        throw;
    }
    // Recorded under the trimmed path, the same key the writes and preconditions use.
    for (qsizetype i = 0; i < paths.size(); ++i)
        record(trimSlashes(paths[i]), docs[i]);
    return docs;
}

void Transaction::record(const QString &path, const std::optional<Document> &doc)
{
    // A missing document is recorded with an empty version.
    const QString version = doc ? doc->updateTime : QString();
    const auto it = m_readVersions.constFind(path);
    // A first read just records; reading the same document again must see the same version or the
    // attempt is aborted.
    if (it != m_readVersions.constEnd() && !sameVersion(*it, version)) {
        // Two reads saw different versions: the attempt cannot be consistent.
        m_readFailed = true;
        throw StoreError(ErrorCode::Aborted, QStringLiteral("document changed during the transaction: ") + path);
    }
    m_readVersions.insert(path, version);
}

std::optional<Document> Transaction::get(const QString &path)
{
    return read({path}).first();
}

QList<std::optional<Document>> Transaction::getAll(const QStringList &paths)
{
    return read(paths);
}

// Gives an empty precondition for a document never read or already written in this transaction;
// otherwise exists:false for a document read as missing, or the updateTime that was read.
Precondition Transaction::preconditionFor(const QString &path) const
{
    // Only the first write to a document is guarded; later ones follow it in the same commit.
    Precondition precondition;
    const auto it = m_readVersions.constFind(path);
    if (it == m_readVersions.constEnd() || m_written.contains(path))
        return precondition;
    if (it->isEmpty())
        precondition.exists = false;
    else
        precondition.updateTime = *it;
    return precondition;
}

void Transaction::set(const QString &path, const Fields &fields)
{
    const QString key = trimSlashes(path);
    Write write = Write::set(key, fields);
    write.precondition = preconditionFor(key);
    m_writes.append(write);
    m_written.append(key);
}

void Transaction::update(const QString &path, const Fields &fields, const QStringList &fieldPaths)
{
    const QString key = trimSlashes(path);
    Write write = Write::update(key, fields, fieldPaths); // exists:true unless a version was read
    const Precondition read = preconditionFor(key);
    // Holds only when the document was read as missing, so the update fails here without a
    // request.
    if (read.exists == false)
        throw StoreError(ErrorCode::NotFound, QStringLiteral("cannot update a missing document: ") + key);
    // A read version replaces the default exists:true with a stricter updateTime check; an unread
    // document keeps exists:true.
    if (!read.updateTime.isEmpty())
        write.precondition = read;
    m_writes.append(write);
    m_written.append(key);
}

void Transaction::remove(const QString &path)
{
    const QString key = trimSlashes(path);
    Write write = Write::remove(key);
    write.precondition = preconditionFor(key);
    m_writes.append(write);
    m_written.append(key);
}

void Transaction::create(const QString &path, const Fields &fields)
{
    const QString key = trimSlashes(path);
    Write write = Write::set(key, fields);
    write.precondition = preconditionFor(key);
    // For a path never read, exists:false makes the commit fail if the document is already there.
    if (!m_readVersions.contains(key))
        write.precondition.exists = false;
    m_writes.append(write);
    m_written.append(key);
}

void Transaction::commitNow()
{
    commit();
}

void Transaction::commit()
{
    // A transaction that only read sends nothing; m_committed stops a second commit from sending
    // the writes again.
    if (m_writes.isEmpty() || m_committed)
        return;
    // Set before the request, so a commit that throws is not sent again by a later call.
    m_committed = true;
    QList<Write> writes = m_writes;
    // Documents read but not written must still be unchanged when the writes apply.
    for (auto it = m_readVersions.constBegin(); it != m_readVersions.constEnd(); ++it) {
        if (!m_written.contains(it.key()))
            writes.append(Write::verify(it.key(), preconditionFor(it.key())));
    }
    // All writes and verifications go in one commit request, so any failed precondition fails them
    // together.
    m_db.commit(writes);
}

} // namespace vorna::cloud
