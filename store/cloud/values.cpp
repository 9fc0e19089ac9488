/*
 * Implements the Firestore value model: Value factories and typed accessors, equality, conversion
 * to and from the REST JSON form, and RFC 3339 timestamp text held as microseconds. fromJson and
 * fieldsFromJson call each other for maps, as toJson and fieldsToJson do, and arrays recurse into
 * fromJson and toJson directly. Timestamp values pass through parseTimestampMicros and
 * formatTimestampMicros. Every JSON shape that fromJson or parseTimestampMicros refuses ends in
 * throwMalformedReply, so a caller sees a StoreError with the internal code.
 */
#include "store/cloud/values.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace vorna::cloud {

namespace {

constexpr qint64 microsPerSecond = 1000000;
constexpr qint64 secondsPerDay = 86400;

// Divides rounding toward negative infinity rather than toward zero: floorDiv(-1500, 1000) is -2,
// where plain C++ division gives -1, and floorDiv(1500, 1000) is 1. Times before the epoch need
// this so that the remainder taken from the quotient stays non-negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString jsonSnippet(const QJsonValue &value)
{
    // QJsonDocument serialises only an array or an object, so the value is wrapped to let scalars
    // print too; the text is cut to 200 characters to keep error messages short.
    QJsonArray wrapper{value};
    return QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact)).left(200);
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

Value Value::fromInstant(Instant instant)
{
    // An invalid instant becomes null; a valid one is scaled from milliseconds to microseconds, so
    // 1500 ms becomes 1500000.
    if (!instant.isValid())
        return Value();
    return fromTimestampMicros(instant.ms() * 1000);
}

Value Value::fromString(const QString &value)
{
    Value v;
    v.m_type = Type::String;
    v.m_string = value;
    return v;
}

Value Value::fromArray(const QList<Value> &values)
{
    Value v;
    v.m_type = Type::Array;
    // The list is held through a shared pointer to const, so copies of a Value share it and none
    // can change it; fromMap does the same for fields.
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
    // Every non-Boolean type reads as false, so a missing or mistyped field looks like false; the
    // other accessors follow the same rule with their own empty value.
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

Instant Value::toInstant() const
{
    if (m_type != Type::Timestamp)
        return Instant::invalid();
    // Rounds toward negative infinity: -1500 microseconds becomes -2 ms, not -1, so the instant
    // never lies after the stored time.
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

bool operator==(const Value &a, const Value &b)
{
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Value::Type::Null: return true;
    case Value::Type::Boolean: return a.m_bool == b.m_bool;
    case Value::Type::Integer:
    // Timestamps share m_int with integers, but the type check above keeps Integer 5 from
    // equalling a Timestamp of 5 microseconds.
    case Value::Type::Timestamp: return a.m_int == b.m_int;
    case Value::Type::Double:
        // NaN equals NaN here, unlike a plain double comparison, so a NaN read back equals the NaN
        // written; 0.0 and -0.0 compare equal.
        return a.m_double == b.m_double || (std::isnan(a.m_double) && std::isnan(b.m_double));
    case Value::Type::String: return a.m_string == b.m_string;
    // QList and QMap compare element by element through this same operator, so nested arrays and
    // maps are compared deeply.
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
    // Integers are written as decimal strings, as proto3 JSON does for 64-bit numbers, so values
    // above 2^53 keep every digit.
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

Value Value::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        throwMalformedReply(QStringLiteral("value is not an object: ") + jsonSnippet(json));
    const QJsonObject object = json.toObject();
    // A value object names its kind by its single key, so an empty object or one with two kinds is
    // refused.
    if (object.size() != 1)
        throwMalformedReply(QStringLiteral("value must have exactly one member: ") + jsonSnippet(json));
    const QString kind = object.begin().key();
    const QJsonValue v = object.begin().value();

    if (kind == u"nullValue") {
        // toString() of a JSON null is empty, so a null passes the first test and only the exact
        // text NULL_VALUE passes the second.
        if (v.isNull() || v.toString() == u"NULL_VALUE")
            return Value::null();
    } else if (kind == u"booleanValue") {
        if (v.isBool())
            return fromBool(v.toBool());
    } else if (kind == u"integerValue") {
        if (v.isString()) {
            bool ok = false;
            // toLongLong fails on a fractional or out-of-range string, which then falls through to
            // the unsupported-value throw below.
            const qint64 number = v.toString().toLongLong(&ok);
            if (ok)
                return fromInt(number);
        } else if (v.isDouble()) {
            // Qt keeps a whole JSON number exactly when it fits in 64 bits.
            constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
            const qint64 number = v.toInteger(sentinel);
            // toInteger returns the sentinel for a number that is not whole or does not fit in
            // qint64, so the sentinel is accepted only when the number really is -2^63: 42 becomes
            // 42, while 3.5 or 1e30 are refused.
            if (number != sentinel || v.toDouble() == double(sentinel))
                return fromInt(number);
        }
    } else if (kind == u"doubleValue") {
        if (v.isDouble())
            return fromDouble(v.toDouble());
        // toString() of a non-string is empty, so the special names match only real strings; an
        // ordinary numeric string such as "1.5" is tried last.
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
            // A missing values key reads as an empty array; a values key holding anything but an
            // array is refused.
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
    // Reached when the kind is unknown or its payload has the wrong JSON type, for example
    // {"integerValue": true} or a bytesValue.
    throwMalformedReply(QStringLiteral("unsupported value: ") + jsonSnippet(json));
}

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
    // The static pattern is compiled once. Groups 1 to 6 are date and time, 7 the fraction of 1 to
    // 9 digits, 8 the Z, and 9 to 11 the offset sign, hours and minutes.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[Tt](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?(?:([Zz])|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        throwMalformedReply(QStringLiteral("bad timestamp: ") + text.left(60));
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
    // The pattern only counts digits, so ranges are checked here: month 13, day 30 of February or
    // hour 24 throw, and so does a leap second of 60.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        throwMalformedReply(QStringLiteral("bad timestamp: ") + text.left(60));
    qint64 offsetSeconds = 0;
    // Group 9 is empty when the text ends in Z, leaving the offset at zero.
    if (m.capturedLength(9) > 0) {
        const int offsetHours = m.captured(10).toInt(), offsetMinutes = m.captured(11).toInt();
        if (offsetHours > 23 || offsetMinutes > 59)
            throwMalformedReply(QStringLiteral("bad timestamp offset: ") + text.left(60));
        // The offset is subtracted below to reach UTC: +02:00 gives 7200, so 12:00+02:00 becomes
        // 10:00 UTC, and -05:30 gives -19800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (m.captured(9) == u"-" ? -1 : 1);
    }
    // Digits past the microsecond are dropped: the store keeps microseconds.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    // Julian day numbers give days since the epoch, negative for earlier dates: the day before the
    // epoch gives -1.
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    const qint64 seconds = days * secondsPerDay + hour * 3600 + minute * 60 + second - offsetSeconds;
    // The fraction was padded with zeros and cut to six digits, so ".5" adds 500000 microseconds
    // and ".123456789" adds 123456.
    return seconds * microsPerSecond + fraction.toLongLong();
}

QString formatTimestampMicros(qint64 microsSinceEpoch)
{
    // floorDiv keeps micros within 0 to 999999 for negative input: -1 microsecond gives seconds -1
    // and micros 999999.
    const qint64 seconds = floorDiv(microsSinceEpoch, microsPerSecond);
    const qint64 micros = microsSinceEpoch - seconds * microsPerSecond;
    const qint64 days = floorDiv(seconds, secondsPerDay);
    // secondOfDay stays within 0 to 86399 for any sign, so -1 second prints as 23:59:59 on the day
    // before the epoch.
    const qint64 secondOfDay = seconds - days * secondsPerDay;
    const QDate date = QDate::fromJulianDay(QDate(1970, 1, 1).toJulianDay() + days);
    // For four-digit years the output matches the pattern that parseTimestampMicros accepts and
    // reads back to the same microsecond.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%06dZ", date.year(), date.month(), date.day(),
                             int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60),
                             int(micros));
}

// ---- Documents ----

QString Document::id() const
{
    // section(-1) takes the text after the last slash; a path with no slash yields the whole path,
    // and an empty path yields an empty id.
    return path.section(u'/', -1);
}

} // namespace vorna::cloud
