// Round trips of the store operations against the Firestore emulator, counted by a counting
// transport, with their latency. Prints figures; never fails on speed.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_operations

#include "tests/store/opsfixture.h"

#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <QElapsedTimer>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <thread>

using namespace vorna;
using namespace vorna::testing;

namespace {

// Counts requests and, for overlapping requests, "waves": requests started while another was
// already in flight join its wave.
class CountingTransport : public cloud::HttpTransport {
public:
    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        ++m_requests;
        if (m_inFlight++ == 0)
            ++m_waves;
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
};

template<class F>
void measure(const char *name, CountingTransport &counter, int repeats, F fn)
{
    double totalMs = 0;
    int requests = 0, waves = 0;
    for (int i = 0; i < repeats; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        fn(i);
        totalMs += timer.nsecsElapsed() / 1e6;
        requests = counter.requests();
        waves = counter.waves();
    }
    std::printf("%-34s requests %2d  waves %2d  mean %7.2f ms\n", name, requests, waves, totalMs / repeats);
}

} // namespace

int main()
{
    if (test::emulatorHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    const Instant now = at("2025-03-10", "06:00");
    const QString day = "2025-03-11";
    auto counter = std::make_shared<CountingTransport>();
    const QString uid = freshUid();
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Benchmark", now);
    const Resource station = ensureAgendaResource(*db, uid, now);
    const auto made = createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", now);
    const Customer ana = *getCustomer(*db, uid, made.nationalId);
    const int n = 10;

    QStringList ids;
    measure("createAppointment 30 min", *counter, n, [&](int i) {
        ids << createAppointment(*db, uid, ana, station, at(day, "07:00").plusMinutes(60 * i), 30, "Corte",
                                 std::nullopt, now).id;
    });
    QStringList long8h;
    measure("createAppointment 8 h", *counter, 3, [&](int i) {
        long8h << createAppointment(*db, uid, ana, station, localTime(addDays(day, 1 + i), "08:00"), 480, "Tinte",
                                    std::nullopt, now).id;
    });
    measure("moveAppointment (+15 min)", *counter, n, [&](int i) {
        moveAppointment(*db, uid, ids[i], station, at(day, "07:15").plusMinutes(60 * i));
    });
    measure("recordDeposit", *counter, n, [&](int i) { recordDeposit(*db, uid, ids[i], 500, now); });
    measure("applyAppointmentEvent complete", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "complete"); });
    measure("applyAppointmentEvent reopen", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "reopen"); });
    measure("applyAppointmentEvent cancel", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[n / 2 + i], "cancel"); });
    measure("markRefunded", *counter, n / 2, [&](int i) { markRefunded(*db, uid, ids[n / 2 + i]); });
    measure("availableSlots", *counter, n,
            [&](int) { availableSlots(*db, uid, "agenda", day, 30, now); });
    measure("listAppointments (one day)", *counter, n,
            [&](int) { listAppointments(*db, uid, dayRange(day)); });

    // The loser of a booking race: how long until it learns slot_taken.
    double worstLoserMs = 0, sumLoserMs = 0;
    const int races = 10;
    for (int r = 0; r < races; ++r) {
        std::barrier start(2);
        double elapsed[2] = {0, 0};
        bool ok[2] = {false, false};
        auto run = [&](int i) {
            auto client = ownerClient(uid);
            start.arrive_and_wait();
            QElapsedTimer timer;
            timer.start();
            ok[i] = createAppointment(*client, uid, ana, station, localTime(addDays(day, 5), "07:00").plusMinutes(60 * r + 15 * i),
                                      30, "Corte", std::nullopt, now).ok;
            elapsed[i] = timer.nsecsElapsed() / 1e6;
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        const double loser = ok[0] ? elapsed[1] : elapsed[0];
        worstLoserMs = std::max(worstLoserMs, loser);
        sumLoserMs += loser;
    }
    std::printf("%-34s mean %7.2f ms  worst %7.2f ms (over %d races)\n", "race loser learns slot_taken",
                sumLoserMs / races, worstLoserMs, races);
    return 0;
}
