// The business settings' data and actions against the Firestore emulator, counted by a
// counting transport: request waves and requests to the first full paint of the settings (one
// loadSettings; goal at most 2 waves), with and without the default station already stored, and
// those of closing hours and removing a block, with median and 95th percentile latency. Prints
// figures; never fails on speed.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_settings

#include "tests/store/opsfixture.h"

#include "domain/businesstime.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/settings/settingsactions.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>

using namespace vorna;
using namespace vorna::testing;

namespace {

// Counts requests and waves: a request started while another is in flight joins its wave. The
// local emulator answers so fast that two reads started together may not overlap at all; an
// added delay per request (a network's round trip) makes the overlap of parallel reads certain,
// so the count shows the order of the requests rather than the speed of the machine.
class CountingTransport : public cloud::HttpTransport {
public:
    void setAddedLatency(int ms) { m_latencyMs = ms; }

    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        ++m_requests;
        if (m_inFlight++ == 0)
            ++m_waves;
        if (m_latencyMs > 0)
            QThread::msleep(ulong(m_latencyMs));
        auto response = m_inner->send(request);
        --m_inFlight;
        return response;
    }
    void reset() { m_requests = 0; m_waves = 0; }
    int requests() const { return m_requests; }
    int waves() const { return m_waves; }

private:
    std::shared_ptr<cloud::HttpTransport> m_inner = cloud::makeCurlTransport();
    std::atomic<int> m_requests{0}, m_waves{0}, m_inFlight{0};
    std::atomic<int> m_latencyMs{0};
};

double percentile(QList<double> samples, double p)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype at = std::min<qsizetype>(samples.size() - 1, qsizetype(p * double(samples.size() - 1) + 0.5));
    return samples[at];
}

template <class F>
void measure(const char *name, CountingTransport &counter, int repeats, F fn)
{
    QList<double> ms;
    int fewestWaves = 1 << 30, mostWaves = 0, fewestRequests = 1 << 30, mostRequests = 0;
    for (int i = 0; i < repeats; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        fn(i);
        ms.append(double(timer.nsecsElapsed()) / 1e6);
        fewestWaves = std::min(fewestWaves, counter.waves());
        mostWaves = std::max(mostWaves, counter.waves());
        fewestRequests = std::min(fewestRequests, counter.requests());
        mostRequests = std::max(mostRequests, counter.requests());
    }
    const auto range = [](int a, int b) {
        return a == b ? QString::number(a) : QStringLiteral("%1-%2").arg(a).arg(b);
    };
    std::printf("%-44s waves %5s  requests %5s  median %7.2f ms  p95 %7.2f ms  (n=%d)\n", name,
                qPrintable(range(fewestWaves, mostWaves)), qPrintable(range(fewestRequests, mostRequests)),
                percentile(ms, 0.5), percentile(ms, 0.95), repeats);
}

} // namespace

int main()
{
    if (test::emulatorHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    const Instant now = Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
    const QString today = todayKey(now);
    auto counter = std::make_shared<CountingTransport>();
    const int n = 10;

    std::printf("business settings, emulator at %s\n", qPrintable(test::emulatorHost()));
    // A new business whose default station is not stored yet: the load writes it first.
    QStringList fresh;
    for (int i = 0; i < n; ++i) {
        fresh << freshUid();
        createBusiness(*ownerClient(fresh.last(), counter), fresh.last(), "Barbería Nueva", now);
    }
    measure("settings of a new business (station created)", *counter, n, [&](int i) {
        loadSettings(ownerClient(fresh[i], counter), fresh[i], now);
    });

    // A business in use: a dozen days off ahead and a few deposits to give back.
    const QString uid = freshUid();
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Benchmark", now);
    const Resource station = ensureAgendaResource(*db, uid, now);
    for (int i = 1; i <= 12; ++i)
        createTimeOff(*db, uid, station.id, at(addDays(today, 7 * i), "09:00"), at(addDays(today, 7 * i), "13:00"),
                      QStringLiteral("Feriado"), now);
    const auto made = createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", now);
    const Customer ana = *getCustomer(*db, uid, made.nationalId);
    for (int i = 0; i < 4; ++i) {
        const QString id = createAppointment(*db, uid, ana, station, at(addDays(today, 1), "09:00").plusMinutes(60 * i),
                                             30, "Corte", qint64(1000), now).id;
        applyAppointmentEvent(*db, uid, id, QStringLiteral("cancel"));
    }
    measure("settings to first full paint (goal <= 2 waves)", *counter, n, [&](int) { loadSettings(db, uid, now); });
    counter->setAddedLatency(30);
    measure("  same, each request 30 ms slower", *counter, n, [&](int) { loadSettings(db, uid, now); });
    counter->setAddedLatency(0);

    const std::optional<Session> session = Session{uid, db};
    measure("submitTimeOff (one hour)", *counter, n, [&](int i) {
        const QString day = addDays(today, 2 + i);
        submitTimeOff({{"resourceId", station.id}, {"startDay", day}, {"startTime", "15:00"}, {"endDay", day},
                       {"endTime", "16:00"}, {"reason", ""}},
                      session, now);
    });
    const QList<TimeOff> blocks = listTimeOff(*db, uid, {now, dayStart(addDays(today, 90))}, station.id);
    measure("removeTimeOff", *counter, n, [&](int i) {
        removeTimeOff({{"id", blocks[i].id}, {"resourceId", station.id}}, session);
    });
    return 0;
}
