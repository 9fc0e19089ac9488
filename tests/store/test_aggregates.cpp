// Screen aggregates against the emulator: their reads run at the same time, counted in request
// waves by a transport that holds every request briefly so reads started together overlap.

#include "opsfixture.h"
#include "tests/testmain.h"

#include "store/aggregates.h"
#include "store/businessops.h"
#include "domain/lifecycle.h"
#include "store/cloud/http.h"
#include "testsupport/wavecounter.h"

#include <QTest>

using namespace vorna;
using namespace vorna::testing;

using testsupport::WaveCounter;

namespace {

// A wave starts when a request goes out while none is in flight. Each request is held long enough
// that reads started together overlap even when a busy machine starts the pool threads late;
// sequential reads never overlap however long the hold.
std::shared_ptr<WaveCounter> holdingCounter()
{
    auto counter = std::make_shared<WaveCounter>();
    counter->setAddedLatency(250);
    return counter;
}

} // namespace

class AggregatesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { REQUIRE_EMULATOR(); }
    void agendaDayReadsInParallel_data();
    void agendaDayReadsInParallel();
    void agendaDayRaisesAfterEveryReadAnswered();
    void agendaWeekByDay_data();
    void agendaWeekByDay();
};

void AggregatesTest::agendaDayReadsInParallel_data()
{
    QTest::addColumn<bool>("stationStored");
    QTest::addColumn<int>("waves");
    QTest::addColumn<int>("requests");

    // Reading the station, then the appointments, closures and staff together.
    QTest::newRow("station stored") << true << 2 << 4;
    // Reading the station, writing it, then the three reads together.
    QTest::newRow("station written on first open") << false << 3 << 5;
}

void AggregatesTest::agendaDayReadsInParallel()
{
    QFETCH(bool, stationStored);
    QFETCH(int, waves);
    QFETCH(int, requests);

    const testsupport::Owner owner = testsupport::forgedOwner();
    const QString &uid = owner.uid;
    const QString day = QStringLiteral("2025-03-14");
    const Instant now = at(day, QStringLiteral("10:05"));
    testsupport::Seed(owner, now).business(QStringLiteral("Barbería El Cangrejo")).apply();
    if (!stationStored)
        owner.db->commit({cloud::Write::remove(QStringLiteral("businesses/") + uid + QStringLiteral("/resources/agenda"))});

    auto counter = holdingCounter();
    const AgendaDay data = loadAgendaDay(ownerClient(uid, counter), uid, day, now);

    QCOMPARE(counter->waves(), waves);
    QCOMPARE(counter->requests(), requests);
    QCOMPARE(counter->mostInFlight(), 3);
    QCOMPARE(data.day, day);
    QVERIFY(data.items.isEmpty());
    QVERIFY(data.timeOff.isEmpty());
    QVERIFY(!data.byBarber);
}

void AggregatesTest::agendaDayRaisesAfterEveryReadAnswered()
{
    const testsupport::Owner owner = testsupport::forgedOwner();
    const QString &uid = owner.uid;
    const Instant now = at(QStringLiteral("2025-03-14"), QStringLiteral("10:05"));
    testsupport::Seed(owner, now).business(QStringLiteral("Barbería Sin Red")).apply();

    // The staff query (the only one filtering on "person") gets no reply.
    auto counter = holdingCounter();
    counter->failWhenBodyContains(QByteArray("person"));
    QString code;
    try {
        loadAgendaDay(ownerClient(uid, counter), uid, QStringLiteral("2025-03-14"), now);
    } catch (const cloud::StoreError &e) {
        code = e.code();
    }
    QCOMPARE(code, QStringLiteral("unavailable"));
    QCOMPARE(counter->inFlight(), 0);
}

void AggregatesTest::agendaWeekByDay_data()
{
    // The week of Monday 2025-03-10 seen at `now` for one barber or all: per day Monday..Sunday
    // the appointments counted, the free minutes left and the closures listed.
    QTest::addColumn<QString>("dayAsked");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("barber");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("free");
    QTest::addColumn<QList<int>>("closures");

    // Ana works Monday to Friday 9-17, Beto Monday to Saturday 10-14. Monday: Ana 9:00-9:30 and
    // Beto 10:00-11:00; Tuesday Ana's 11:00 was cancelled; Wednesday the shop is closed;
    // Thursday Beto 13:00-13:30 leaves him 10-13 and a half hour; Friday Beto is at the dentist
    // 10-12.
    QTest::newRow("every barber, before the week") << QStringLiteral("2025-03-13") << QStringLiteral("2025-03-05 10:00")
                                                   << QString() << QList<int>{2, 0, 0, 1, 0, 0, 0}
                                                   << QList<int>{630, 720, 0, 690, 600, 240, 0}
                                                   << QList<int>{0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("one barber, his own closure listed")
        << QStringLiteral("2025-03-16") << QStringLiteral("2025-03-05 10:00") << QStringLiteral("Beto")
        << QList<int>{1, 0, 0, 1, 0, 0, 0} << QList<int>{180, 240, 0, 210, 120, 240, 0} << QList<int>{0, 0, 1, 0, 1, 0, 0};
    QTest::newRow("other barber") << QStringLiteral("2025-03-10") << QStringLiteral("2025-03-05 10:00")
                                  << QStringLiteral("Ana") << QList<int>{1, 0, 0, 0, 0, 0, 0}
                                  << QList<int>{450, 480, 0, 480, 480, 0, 0} << QList<int>{0, 0, 1, 0, 0, 0, 0};
    // On Thursday at 11:20 the days gone have no time left and Thursday only what follows 11:30.
    QTest::newRow("within the week, time left from now")
        << QStringLiteral("2025-03-12") << QStringLiteral("2025-03-13 11:20") << QString()
        << QList<int>{2, 0, 0, 1, 0, 0, 0} << QList<int>{0, 0, 0, 330 + 90 + 30, 600, 240, 0}
        << QList<int>{0, 0, 1, 0, 0, 0, 0};
}

void AggregatesTest::agendaWeekByDay()
{
    QFETCH(QString, dayAsked);
    QFETCH(QString, now);
    QFETCH(QString, barber);
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, free);
    QFETCH(QList<int>, closures);

    const testsupport::Owner owner = testsupport::forgedOwner();
    const Instant seededAt = at(QStringLiteral("2025-03-05"), QStringLiteral("09:00"));
    const auto hours = [](QList<int> weekdays, const char *from, const char *to) {
        QList<WeeklyHours> out;
        for (int d : weekdays)
            out.append({d, QString::fromLatin1(from), QString::fromLatin1(to)});
        return out;
    };
    using testsupport::Booking;
    using testsupport::Closure;
    const auto shop = testsupport::Seed(owner, seededAt)
                          .business(QStringLiteral("Barbería La Semana"))
                          .staff(QStringLiteral("Ana"), hours({1, 2, 3, 4, 5}, "09:00", "17:00"))
                          .staff(QStringLiteral("Beto"), hours({1, 2, 3, 4, 5, 6}, "10:00", "14:00"))
                          .staff(QStringLiteral("Ciro"), hours({0, 1, 2, 3, 4, 5, 6}, "08:00", "20:00"),
                                 testsupport::StaffStatus::Inactive)
                          .customer(QStringLiteral("Carla Díaz"), QStringLiteral("6333-4444"), QStringLiteral("8-333-444"))
                          .appointment({.day = QStringLiteral("2025-03-10"), .time = QStringLiteral("09:00"), .minutes = 30,
                                        .customer = QStringLiteral("Carla Díaz"), .description = QStringLiteral("Corte"),
                                        .staff = QStringLiteral("Ana")})
                          .appointment({.day = QStringLiteral("2025-03-10"), .time = QStringLiteral("10:00"), .minutes = 60, .customer = QString(),
                                        .description = QStringLiteral("Corte y barba"), .staff = QStringLiteral("Beto")})
                          .appointment({.day = QStringLiteral("2025-03-11"), .time = QStringLiteral("11:00"), .minutes = 45, .customer = QString(),
                                        .description = QStringLiteral("Tinte"), .event = QString(AppointmentEvent::Cancel),
                                        .staff = QStringLiteral("Ana")})
                          .appointment({.day = QStringLiteral("2025-03-13"), .time = QStringLiteral("13:00"), .minutes = 30, .customer = QString(),
                                        .description = QStringLiteral("Barba"), .staff = QStringLiteral("Beto")})
                          // The week before and after are not this week's.
                          .appointment({.day = QStringLiteral("2025-03-09"), .time = QStringLiteral("23:30"), .minutes = 60, .customer = QString(),
                                        .description = QStringLiteral("Corte"), .staff = QStringLiteral("Ciro")})
                          .appointment({.day = QStringLiteral("2025-03-17"), .time = QStringLiteral("09:00"), .minutes = 30, .customer = QString(),
                                        .description = QStringLiteral("Corte"), .staff = QStringLiteral("Ana")})
                          .closure({.day = QStringLiteral("2025-03-12"), .from = QStringLiteral("00:00"), .to = QStringLiteral("00:00"),
                                    .reason = QStringLiteral("Feriado"), .toDay = QStringLiteral("2025-03-13")})
                          .closure({.day = QStringLiteral("2025-03-14"), .from = QStringLiteral("10:00"), .to = QStringLiteral("12:00"),
                                    .reason = QStringLiteral("Dentista"), .staff = QStringLiteral("Beto")})
                          .apply();

    auto counter = holdingCounter();
    const QStringList parts = now.split(u' ');
    const Instant instant = at(parts[0], parts[1]);
    const AgendaWeek week = loadAgendaWeek(ownerClient(owner.uid, counter), owner.uid, dayAsked, instant);
    // The staff, the station, the appointments and the closures: one wave.
    QCOMPARE(counter->waves(), 1);
    QCOMPARE(counter->requests(), 4);
    QCOMPARE(week.monday, QStringLiteral("2025-03-10"));
    // The inactive barber takes no bookings.
    QStringList bookable;
    for (const Resource &r : week.bookable)
        bookable << r.name;
    QCOMPARE(bookable, (QStringList{QStringLiteral("Ana"), QStringLiteral("Beto")}));

    const QList<WeekDaySummary> days = summarizeWeek(week, barber.isEmpty() ? QString() : shop.resource(barber), instant);
    QCOMPARE(days.size(), 7);
    QList<int> gotCounts, gotFree, gotClosures;
    for (const WeekDaySummary &d : days) {
        gotCounts << int(d.appointments.size());
        gotFree << d.freeMinutes;
        gotClosures << int(d.closures.size());
    }
    QCOMPARE(days.first().day, QStringLiteral("2025-03-10"));
    QCOMPARE(days.last().day, QStringLiteral("2025-03-16"));
    QCOMPARE(gotCounts, counts);
    QCOMPARE(gotFree, free);
    QCOMPARE(gotClosures, closures);
}

VORNA_TEST_MAIN(AggregatesTest)
#include "test_aggregates.moc"
