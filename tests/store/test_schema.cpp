// Conversions between stored documents and records, slot ids and paths. No network.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "store/schema.h"

#include <QTest>

using namespace vorna;
using cloud::Document;
using cloud::Fields;
using cloud::Value;

namespace {

// Wraps localTime for C-string literals. The slot rows show that local 09:00 on this day becomes
// 14:00 UTC.
Instant panama(const char *day, const char *time)
{
    return localTime(QString::fromLatin1(day), QString::fromLatin1(time));
}

// A confirmed 30-minute appointment with no deposit, channel, services or slot ids. Tests add,
// replace or remove one field at a time.
Fields appointmentFields()
{
    return Fields{
        {"customerId", Value::fromString("8-123-4567")},
        {"customerName", Value::fromString("Ana")},
        {"resourceId", Value::fromString("agenda")},
        {"resourceName", Value::fromString("Agenda")},
        {"description", Value::fromString("Corte")},
        {"startsAt", Value::fromInstant(panama("2025-03-10", "09:00"))},
        {"endsAt", Value::fromInstant(panama("2025-03-10", "09:30"))},
        {"status", Value::fromString("confirmed")},
    };
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private slots:
    void slotIds_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("expected");
        // A slot id is the resource id, an underscore, then the UTC start of the quarter hour as
        // yyyyMMddHHmm: local 09:00 becomes 14:00 UTC, giving agenda_202503101400.
        QTest::newRow("quarter hour in Panama is 14:00 UTC")
            << "09:00" << "09:15" << QStringList{"agenda_202503101400"};
        QTest::newRow("45 minutes on a quarter give three")
            << "09:00" << "09:45" << QStringList{"agenda_202503101400", "agenda_202503101415", "agenda_202503101430"};
        // 09:10 to 09:40 touches the quarters starting at 09:00, 09:15 and 09:30, so it gives the
        // same three ids as 09:00 to 09:45.
        QTest::newRow("partly touched quarters at both ends count")
            << "09:10" << "09:40" << QStringList{"agenda_202503101400", "agenda_202503101415", "agenda_202503101430"};
        // The end is exclusive: 09:30 closes the 09:15 quarter and does not claim the one starting
        // at 09:30.
        QTest::newRow("exact half hour covers two") << "09:00" << "09:30"
                                                    << QStringList{"agenda_202503101400", "agenda_202503101415"};
        // Local 23:45 is 04:45 UTC on the next day, so the date part reads 20250311; the "24:00"
        // end still yields the one quarter.
        QTest::newRow("23:45 in Panama is the next UTC day") << "23:45" << "24:00"
                                                              << QStringList{"agenda_202503110445"};
        // When start equals end, and when end comes before start, no ids are produced.
        QTest::newRow("empty interval") << "09:00" << "09:00" << QStringList{};
        QTest::newRow("negative interval") << "10:00" << "09:00" << QStringList{};
    }
    void slotIds()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QStringList, expected);
        // Both ends fall on the same day, on the resource "agenda".
        QCOMPARE(slotIdsFor("agenda", localTime("2025-03-10", start), localTime("2025-03-10", end)), expected);
    }

    void slotIdsOfInvalidInstantsAreEmpty()
    {
        // An invalid start gives an empty list rather than an exception.
        QVERIFY(slotIdsFor("agenda", Instant::invalid(), panama("2025-03-10", "09:00")).isEmpty());
    }

    void readInstantOnlyAcceptsTimestamps()
    {
        const Instant t = panama("2025-03-10", "09:00");
        QCOMPARE(readInstant(Value::fromInstant(t)), t);
        // Only a stored timestamp is read; null, an ISO text and a plain number all read as an
        // invalid instant.
        for (const Value &v : {Value::null(), Value::fromString("2025-03-10T14:00:00Z"), Value::fromInt(1741615200000)})
            QVERIFY(!readInstant(v).isValid());
        // The field-lookup form gives an invalid instant when the field is missing.
        QVERIFY(!readInstant(Fields{}, "startsAt").isValid());
    }

    void appointmentDefaults()
    {
        // The id is taken from the last segment of the document path, "A1".
        const Appointment a = appointmentFrom(Document{"businesses/u/appointments/A1", appointmentFields(), {}, {}});
        QCOMPARE(a.id, QString("A1"));
        QVERIFY(!a.deposit);
        QVERIFY(!a.cancelReason);
        QVERIFY(a.slotIds.isEmpty());
        QCOMPARE(a.startsAt, panama("2025-03-10", "09:00"));
    }

    void appointmentWithDepositAndLocks()
    {
        Fields f = appointmentFields();
        const Instant paid = panama("2025-03-09", "18:00");
        // The deposit is stored as a map holding its amount in cents, its status and the time it
        // was paid.
        f.insert("deposit", Value::fromMap(Fields{{"amountCents", Value::fromInt(1000)},
                                                  {"status", Value::fromString("paid")},
                                                  {"paidAt", Value::fromInstant(paid)}}));
        f.insert("slotIds", toValue(QStringList{"agenda_202503101400", "agenda_202503101415"}));
        // A null cancel reason reads as absent, the same as a missing one.
        f.insert("cancelReason", Value::null());
        const Appointment a = appointmentFrom(Document{"businesses/u/appointments/A1", f, {}, {}});
        QVERIFY(a.deposit);
        QCOMPARE(a.deposit->amountCents, 1000);
        QCOMPARE(a.deposit->paidAt, paid);
        QCOMPARE(a.slotIds.size(), 2);
    }

    // Where a booking was made: older documents have no channel and were made at the desk.
    void appointmentChannel_data()
    {
        QTest::addColumn<std::optional<Value>>("stored");
        QTest::addColumn<int>("expected");   // a Channel, or -1: outside the schema
        // Absent and null both read as Desk. Only the lower-case texts are accepted: "Web" and a
        // number must throw data-loss with "channel" named in the message.
        QTest::newRow("absent on an older document") << std::optional<Value>() << int(Channel::Desk);
        QTest::newRow("null") << std::optional<Value>(Value::null()) << int(Channel::Desk);
        QTest::newRow("desk") << std::optional<Value>(Value::fromString("desk")) << int(Channel::Desk);
        QTest::newRow("web") << std::optional<Value>(Value::fromString("web")) << int(Channel::Web);
        QTest::newRow("unknown text") << std::optional<Value>(Value::fromString("Web")) << -1;
        QTest::newRow("not a text") << std::optional<Value>(Value::fromInt(1)) << -1;
    }
    void appointmentChannel()
    {
        QFETCH(std::optional<Value>, stored);
        QFETCH(int, expected);
        Fields f = appointmentFields();
        // A row with no stored value leaves the field out entirely, which is a different case from
        // storing null.
        if (stored)
            f.insert("channel", *stored);
        const Document doc{"businesses/u/appointments/A1", f, {}, {}};
        // -1 marks the rows that must throw instead of reading a channel.
        if (expected >= 0) {
            QCOMPARE(int(appointmentFrom(doc).channel), expected);
            return;
        }
        try {
            appointmentFrom(doc);
            QFAIL("a channel outside the schema must not be read");
        } catch (const cloud::StoreError &e) {
            QCOMPARE(e.code(), QString("data-loss"));
            QVERIFY(e.message().contains("channel"));
        }
    }

    // What an appointment was booked for: absent on older documents and free descriptions.
    void appointmentServices_data()
    {
        QTest::addColumn<std::optional<Value>>("services");
        QTest::addColumn<std::optional<Value>>("price");
        QTest::addColumn<int>("count");      // services read, or -1: outside the schema
        QTest::addColumn<qint64>("cents");   // the price read, or -1 for none
        const Value cut = Value::fromMap({{"id", Value::fromString("corte")}, {"name", Value::fromString("Corte")},
                                          {"minutes", Value::fromInt(30)}, {"priceCents", Value::fromInt(800)}});
        const Value beard = Value::fromMap({{"id", Value::fromString("barba")}, {"name", Value::fromString("Barba")},
                                            {"minutes", Value::fromInt(15)}, {"priceCents", Value::fromInt(500)}});
        using V = std::optional<Value>;
        // A missing or null price reads as none, and a price may stand without services. A price
        // stored as text, a service without its own priceCents, and a single map in place of a
        // list are all refused with data-loss.
        QTest::newRow("absent on an older document") << V() << V() << 0 << qint64(-1);
        QTest::newRow("two services and their price")
            << V(Value::fromArray({cut, beard})) << V(Value::fromInt(1300)) << 2 << qint64(1300);
        QTest::newRow("null price") << V(Value::fromArray({cut})) << V(Value::null()) << 1 << qint64(-1);
        QTest::newRow("price alone") << V() << V(Value::fromInt(2500)) << 0 << qint64(2500);
        QTest::newRow("price as text") << V(Value::fromArray({cut})) << V(Value::fromString("8.00")) << -1 << qint64(-1);
        QTest::newRow("a service without its price")
            << V(Value::fromArray({Value::fromMap({{"id", Value::fromString("corte")}, {"name", Value::fromString("Corte")},
                                                   {"minutes", Value::fromInt(30)}})}))
            << V(Value::fromInt(800)) << -1 << qint64(-1);
        QTest::newRow("services not a list") << V(cut) << V(Value::fromInt(800)) << -1 << qint64(-1);
    }
    void appointmentServices()
    {
        QFETCH(std::optional<Value>, services);
        QFETCH(std::optional<Value>, price);
        QFETCH(int, count);
        QFETCH(qint64, cents);
        Fields f = appointmentFields();
        if (services)
            f.insert("services", *services);
        if (price)
            f.insert("priceCents", *price);
        const Document doc{"businesses/u/appointments/A1", f, {}, {}};
        if (count < 0) {
            try {
                appointmentFrom(doc);
                QFAIL("services or a price outside the schema must not be read");
            } catch (const cloud::StoreError &e) {
                QCOMPARE(e.code(), QString("data-loss"));
            }
            return;
        }
        const Appointment a = appointmentFrom(doc);
        QCOMPARE(a.services.size(), count);
        // -1 in the cents column means no price, so it is compared against an empty optional.
        QCOMPARE(a.priceCents, cents < 0 ? std::optional<qint64>() : std::optional<qint64>(cents));
        // Only the two-service row checks the entries: their order is kept and each service's own
        // fields are read.
        if (count == 2) {
            QCOMPARE(a.services[1].id, QString("barba"));
            QCOMPARE(a.services[1].minutes, qint64(15));
            QCOMPARE(a.services[0].priceCents, qint64(800));
        }
    }

    void invalidStoredInstantReadsInvalid()
    {
        Fields f = appointmentFields();
        // A text start time is not refused: it reads as an invalid instant, unlike a missing
        // customerName, which throws.
        f.insert("startsAt", Value::fromString("mañana"));
        QVERIFY(!appointmentFrom(Document{"businesses/u/appointments/A1", f, {}, {}}).startsAt.isValid());
    }

    void missingRequiredFieldIsReported()
    {
        Fields f = appointmentFields();
        f.remove("customerName");
        try {
            appointmentFrom(Document{"businesses/u/appointments/A1", f, {}, {}});
            QFAIL("a document without customerName must not be read");
        } catch (const cloud::StoreError &e) {
            QCOMPARE(e.code(), QString("data-loss"));
            // The message names the missing field, so a maintainer can see which one is gone.
            QVERIFY(e.message().contains("customerName"));
        }
    }

    void resourceWithoutHoursIsNeverOpen()
    {
        // With no weeklyHours field stored, the resource reads with empty hours.
        const Resource r = resourceFrom(Document{"businesses/u/resources/R1",
                                                 Fields{{"name", Value::fromString("Luis")},
                                                        {"kind", Value::fromString("person")},
                                                        {"active", Value::fromBool(true)}},
                                                 {}, {}});
        QCOMPARE(r.id, QString("R1"));
        QVERIFY(r.weeklyHours.isEmpty());
    }

    void businessAndBookingRoundTrip()
    {
        // The settings are written with toValue and read back through businessFrom. The fields the
        // document does not store, phone and address, read as absent.
        BookingSettings booking{true, "barberia-ana", {ServiceItem{"a1b2c3d4", "Corte", 30, 800}}};
        const Business b = businessFrom(Document{"businesses/u",
                                                 Fields{{"name", Value::fromString("Barbería Ana")},
                                                        {"booking", toValue(booking)}},
                                                 {}, {}});
        QCOMPARE(b.name, QString("Barbería Ana"));
        QVERIFY(!b.phone && !b.address);
        QVERIFY(b.booking);
        QCOMPARE(b.booking->slug, QString("barberia-ana"));
        QCOMPARE(b.booking->services.size(), 1);
        QCOMPARE(b.booking->services[0].priceCents, 800);
    }

    void documentIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default station") << "agenda" << true;
        // A 20-character mixed-case id of letters and digits is accepted.
        QTest::newRow("store generated") << "aB3dE5gH7jK9mN1pQ3sT" << true;
        QTest::newRow("40 characters") << QString(40, 'a') << true;
        QTest::newRow("41 characters") << QString(41, 'a') << false;
        QTest::newRow("empty") << "" << false;
        // Dots with a slash are refused, as are a lone slash and a non-ASCII letter.
        QTest::newRow("path traversal") << "../slugs" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("non-ASCII letter") << "cañón" << false;
    }
    void documentIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(isValidDocumentId(id), valid);
    }
};

VORNA_TEST_GUILESS_MAIN(SchemaTest)
#include "test_schema.moc"
