#pragma once
// The Firestore value model: values, the field trees of documents, documents themselves, and
// their REST (proto3 JSON) form, timestamps included.

#include "domain/instant.h"
#include "store/cloud/storeerror.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>

namespace vorna::cloud {

class Value;
using Fields = QMap<QString, Value>;

// One Firestore value. Integers and doubles stay distinct; timestamps carry microseconds
// since the Unix epoch (UTC), which is the store's own precision.
class Value {
public:
    enum class Type { Null, Boolean, Integer, Double, Timestamp, String, Array, Map };

    Value() = default; // null
    static Value null();
    static Value fromBool(bool value);
    static Value fromInt(qint64 value);
    static Value fromDouble(double value);
    static Value fromTimestampMicros(qint64 microsSinceEpoch);
    // The same millisecond as a timestamp; the invalid instant becomes null.
    static Value fromInstant(Instant instant);
    static Value fromString(const QString &value);
    static Value fromArray(const QList<Value> &values);
    static Value fromMap(const Fields &fields);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Typed accessors give the value when the type matches and an empty value (false, 0, "",
    // empty list or map) otherwise.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    qint64 toTimestampMicros() const;
    // The timestamp rounded down to its millisecond; the invalid instant for any other type.
    Instant toInstant() const;
    QString toString() const;
    QList<Value> toArray() const;
    Fields toMap() const;

    // The REST (proto3 JSON) form, e.g. {"integerValue":"42"}.
    QJsonObject toJson() const;
    // Reads the REST form. Accepts integerValue as string or number, nullValue as null or
    // "NULL_VALUE", timestamps with 0 to 9 fraction digits and a Z or numeric offset (digits past
    // the microsecond are dropped), and maps/arrays without their "fields"/"values" key.
    // Throws StoreError("internal") on anything else (including bytes, references, geo points).
    static Value fromJson(const QJsonValue &json);

    friend bool operator==(const Value &a, const Value &b);

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    qint64 m_int = 0;  // Integer, or microseconds for Timestamp
    double m_double = 0;
    QString m_string;
    std::shared_ptr<const QList<Value>> m_array;
    std::shared_ptr<const Fields> m_map;
};

// Timestamps as RFC 3339 text. parseTimestampMicros throws StoreError("internal") on bad text.
qint64 parseTimestampMicros(const QString &text);
QString formatTimestampMicros(qint64 microsSinceEpoch); // always UTC, 6 fraction digits, "Z"

// Reads the store's value tree (decodes the "fields" of a REST document).
Fields fieldsFromJson(const QJsonObject &fields);
QJsonObject fieldsToJson(const Fields &fields);

struct Document {
    QString path;       // relative to the database root, e.g. "businesses/u1/resources/agenda"
    QString id() const; // the last segment of path
    Fields fields;
    QString createTime; // RFC 3339 as the store sent it
    QString updateTime; // RFC 3339 as the store sent it; the version transactions check
};

} // namespace vorna::cloud
