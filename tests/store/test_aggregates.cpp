// Screen aggregates against the emulator: their reads run at the same time, counted in request
// waves by a transport that holds every request briefly so reads started together overlap.

#include "opsfixture.h"

#include "store/aggregates.h"
#include "store/businessops.h"
#include "store/cloud/http.h"

#include <QTest>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace vorna;
using namespace vorna::testing;

namespace {

// A wave starts when a request goes out while none is in flight. Requests whose body contains
// `failing` get no reply, as when the network drops.
class WaveCounter : public cloud::HttpTransport {
public:
    explicit WaveCounter(QByteArray failing = {})
        : m_real(cloud::makeCurlTransport())
        , m_failing(std::move(failing))
    {
    }

    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_inFlight == 0)
                ++m_waves;
            ++m_inFlight;
            ++m_requests;
            m_mostInFlight = std::max(m_mostInFlight, m_inFlight);
        }
        // Long enough that reads started together overlap even when a busy machine starts the pool
        // threads late; sequential reads never overlap however long the hold.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        cloud::HttpResponse response;
        if (!m_failing.isEmpty() && request.body.contains(m_failing))
            response.error = QStringLiteral("connection refused");
        else
            response = m_real->send(request);
        std::lock_guard lock(m_mutex);
        --m_inFlight;
        return response;
    }

    int waves() const { std::lock_guard lock(m_mutex); return m_waves; }
    int requests() const { std::lock_guard lock(m_mutex); return m_requests; }
    int mostInFlight() const { std::lock_guard lock(m_mutex); return m_mostInFlight; }
    int inFlight() const { std::lock_guard lock(m_mutex); return m_inFlight; }
    void reset()
    {
        std::lock_guard lock(m_mutex);
        m_waves = m_requests = m_mostInFlight = 0;
    }

private:
    std::shared_ptr<cloud::HttpTransport> m_real;
    QByteArray m_failing;
    mutable std::mutex m_mutex;
    int m_inFlight = 0;
    int m_waves = 0;
    int m_requests = 0;
    int m_mostInFlight = 0;
};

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

    auto counter = std::make_shared<WaveCounter>();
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
    auto counter = std::make_shared<WaveCounter>(QByteArray("person"));
    QString code;
    try {
        loadAgendaDay(ownerClient(uid, counter), uid, QStringLiteral("2025-03-14"), now);
    } catch (const cloud::StoreError &e) {
        code = e.code();
    }
    QCOMPARE(code, QStringLiteral("unavailable"));
    QCOMPARE(counter->inFlight(), 0);
}

QTEST_MAIN(AggregatesTest)
#include "test_aggregates.moc"
