// Screen aggregates against the emulator: their reads run at the same time, counted in request
// waves by a transport that holds every request briefly so reads started together overlap.

#include "opsfixture.h"
#include "tests/testmain.h"

#include "store/aggregates.h"
#include "store/businessops.h"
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

VORNA_TEST_MAIN(AggregatesTest)
#include "test_aggregates.moc"
