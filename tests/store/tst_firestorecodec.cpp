// Reading and writing Firestore values in their REST form, timestamps, and new document ids.

#include "store/cloud/firestore.h"
#include "cloudvalues.h"
#include "tests/testmain.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include <cmath>

using namespace vorna;
using namespace vorna::cloud;


namespace {

// Wrapping in brackets lets any JSON value, the bare string row included, be parsed as one array
// and taken back as its first element.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().first();
}

constexpr qint64 may6_2024_143000 = 1715005800LL * 1000000; // 2024-05-06T14:30:00Z in microseconds

} // namespace

class TestFirestoreCodec : public QObject {
    Q_OBJECT

private slots:
    void decodesStoreJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Value>("expected");

        // The reader accepts both spellings of null and both forms of integer, a string or a
        // number.
        QTest::newRow("null as JSON null") << QByteArray(R"({"nullValue":null})") << Value::null();
        QTest::newRow("null as NULL_VALUE") << QByteArray(R"({"nullValue":"NULL_VALUE"})") << Value::null();
        QTest::newRow("boolean") << QByteArray(R"({"booleanValue":true})") << Value::fromBool(true);
        QTest::newRow("integer as string") << QByteArray(R"({"integerValue":"42"})") << Value::fromInt(42);
        QTest::newRow("integer as number") << QByteArray(R"({"integerValue":7})") << Value::fromInt(7);
        // 9007199254740993 is 2^53 + 1, which no double holds exactly, so the row fails if
        // decoding goes through a double.
        QTest::newRow("integer above 2^53 as string")
            << QByteArray(R"({"integerValue":"9007199254740993"})") << Value::fromInt(9007199254740993LL);
        QTest::newRow("largest integer") << QByteArray(R"({"integerValue":"9223372036854775807"})")
                                         << Value::fromInt(std::numeric_limits<qint64>::max());
        QTest::newRow("negative integer as number") << QByteArray(R"({"integerValue":-15})") << Value::fromInt(-15);
        // A whole number under doubleValue keeps the double type; the type comparison in the test
        // checks this.
        QTest::newRow("whole double stays a double") << QByteArray(R"({"doubleValue":2})") << Value::fromDouble(2.0);
        QTest::newRow("double") << QByteArray(R"({"doubleValue":1.5})") << Value::fromDouble(1.5);
        // This row passes only if Value's equality holds NaN equal to NaN.
        QTest::newRow("NaN spelled out") << QByteArray(R"({"doubleValue":"NaN"})")
                                         << Value::fromDouble(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("minus infinity spelled out") << QByteArray(R"({"doubleValue":"-Infinity"})")
                                                    << Value::fromDouble(-std::numeric_limits<double>::infinity());
        QTest::newRow("timestamp without fraction") << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00Z"})")
                                                    << Value::fromTimestampMicros(may6_2024_143000);
        QTest::newRow("timestamp with milliseconds") << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00.123Z"})")
                                                     << Value::fromTimestampMicros(may6_2024_143000 + 123000);
        QTest::newRow("timestamp with microseconds")
            << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00.212636Z"})")
            << Value::fromTimestampMicros(may6_2024_143000 + 212636);
        // Digits past the sixth are dropped, not rounded: .123456789 gives 123456, not 123457.
        QTest::newRow("timestamp with nanoseconds keeps the microsecond")
            << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00.123456789Z"})")
            << Value::fromTimestampMicros(may6_2024_143000 + 123456);
        QTest::newRow("timestamp with one fraction digit") << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00.5Z"})")
                                                           << Value::fromTimestampMicros(may6_2024_143000 + 500000);
        // 09:30 at -05:00 is 14:30 UTC, so the result is the base time plus 1 µs.
        QTest::newRow("timestamp with a Panama offset")
            << QByteArray(R"({"timestampValue":"2024-05-06T09:30:00.000001-05:00"})")
            << Value::fromTimestampMicros(may6_2024_143000 + 1);
        // One microsecond before the epoch decodes to -1.
        QTest::newRow("timestamp before 1970") << QByteArray(R"({"timestampValue":"1969-12-31T23:59:59.999999Z"})")
                                               << Value::fromTimestampMicros(-1);
        QTest::newRow("string") << QByteArray(R"({"stringValue":"Peluquería Ñandú"})")
                                << Value::fromString(QStringLiteral("Peluquería Ñandú"));
        // Missing "values" or "fields" keys mean empty, not malformed.
        QTest::newRow("empty array without values") << QByteArray(R"({"arrayValue":{}})") << Value::fromArray({});
        QTest::newRow("empty map without fields") << QByteArray(R"({"mapValue":{}})") << Value::fromMap({});
        QTest::newRow("nested array of maps")
            << QByteArray(R"({"arrayValue":{"values":[{"mapValue":{"fields":{"weekday":{"integerValue":"1"},)"
                          R"("start":{"stringValue":"07:00"}}}},{"nullValue":null}]}})")
            << Value::fromArray({Value::fromMap({{"weekday", Value::fromInt(1)}, {"start", Value::fromString("07:00")}}),
                                 Value::null()});
    }

    void decodesStoreJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(Value, expected);
        // Types are compared first so that an int/double mix-up is reported as such before the
        // value check.
        const Value decoded = Value::fromJson(parse(json));
        QCOMPARE(int(decoded.type()), int(expected.type()));
        QVERIFY(decoded == expected);
        // What we write reads back as the same value.
        QVERIFY(Value::fromJson(expected.toJson()) == expected);
    }

    void refusesMalformedValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("integer that is not a number") << QByteArray(R"({"integerValue":"abc"})");
        QTest::newRow("integer with a fraction") << QByteArray(R"({"integerValue":1.5})");
        QTest::newRow("boolean as text") << QByteArray(R"({"booleanValue":"true"})");
        QTest::newRow("thirteenth month") << QByteArray(R"({"timestampValue":"2024-13-06T14:30:00Z"})");
        QTest::newRow("timestamp without zone") << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00"})");
        // Nine fraction digits are accepted (see the nanosecond row), and ten are refused.
        QTest::newRow("timestamp with ten fraction digits")
            << QByteArray(R"({"timestampValue":"2024-05-06T14:30:00.1234567891Z"})");
        // A value must carry exactly one kind key; both two kinds and none are refused.
        QTest::newRow("two kinds at once") << QByteArray(R"({"stringValue":"a","booleanValue":true})");
        QTest::newRow("empty value") << QByteArray(R"({})");
        QTest::newRow("kind we do not use") << QByteArray(R"({"bytesValue":"AQID"})");
        QTest::newRow("not an object") << QByteArray(R"("hola")");
        // A malformed leaf deep inside maps and arrays fails the whole value.
        QTest::newRow("bad value deep in a map")
            << QByteArray(R"({"mapValue":{"fields":{"a":{"arrayValue":{"values":[{"integerValue":"x"}]}}}}})");
    }

    void refusesMalformedValues()
    {
        QFETCH(QByteArray, json);
        try {
            Value::fromJson(parse(json));
            QFAIL("a malformed value was accepted");
        } catch (const StoreError &error) {
            // Every malformed row is reported with the code "internal".
            QCOMPARE(error.code(), QStringLiteral("internal"));
        }
    }

    void instantsKeepTheirMillisecond()
    {
        const Instant instant = Instant::fromMs(1715005800123);
        const Value value = Value::fromInstant(instant);
        // The writer always emits six fraction digits, so 123 ms is written as .123000.
        QCOMPARE(value.toJson().value("timestampValue").toString(), QStringLiteral("2024-05-06T14:30:00.123000Z"));
        QVERIFY(Value::fromJson(value.toJson()).toInstant() == instant);
        // A stored microsecond time reads as the millisecond it falls in, also before 1970.
        QCOMPARE(Value::fromTimestampMicros(-1).toInstant().ms(), qint64(-1));
        QCOMPARE(Value::fromTimestampMicros(may6_2024_143000 + 999).toInstant().ms(), may6_2024_143000 / 1000);
        // An invalid Instant is stored as null.
        QVERIFY(Value::fromInstant(Instant::invalid()).isNull());
        // A string that looks like a timestamp is still not an instant, and neither is null.
        QVERIFY(!Value::fromString("2024-05-06T14:30:00Z").toInstant().isValid());
        QVERIFY(!Value::null().toInstant().isValid());
    }

    void newIdsAreUniformAlphanumerics()
    {
        static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{20}$"));
        QHash<QChar, int> counts;
        QSet<QString> seen;
        const int ids = 10000;
        for (int i = 0; i < ids; ++i) {
            const QString id = Firestore::newId();
            QVERIFY2(pattern.match(id).hasMatch(), qPrintable(id));
            seen.insert(id);
            for (QChar c : id)
                ++counts[c];
        }
        // All 10000 ids must differ.
        QCOMPARE(seen.size(), ids);
        // 200000 characters over 62 symbols: about 3226 each with a spread near 57. A biased
        // draw (such as a byte taken modulo 62) puts some symbols 25% above the others.
        const double expected = ids * 20.0 / alphabet.size();
        for (QChar c : alphabet) {
            // A symbol never drawn counts 0 and fails. The bounds of ±10% are about ±322 draws,
            // roughly 5.6 spreads from the mean.
            const double share = counts.value(c) / expected;
            QVERIFY2(share > 0.9 && share < 1.1, qPrintable(QStringLiteral("%1 drawn %2 times").arg(c).arg(counts.value(c))));
        }
    }
};

VORNA_TEST_GUILESS_MAIN(TestFirestoreCodec)
#include "tst_firestorecodec.moc"
