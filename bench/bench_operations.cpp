// Round trips of the store operations against the Firestore emulator, counted by a counting
// transport, with their median and 95th percentile latency, and the same for the two sides of
// a booking race. Prints figures; never fails on speed. Goals: createAppointment 1 request,
// move and reopen 2, other events 2.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_operations

#include "testsupport/seed.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdio>
#include <thread>

using namespace vorna;
using namespace vorna::testsupport;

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

struct Figures {
    QList<double> ms;
    int fewestRequests = 0, mostRequests = 0;
};

double percentile(QList<double> samples, double p)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype at = std::min<qsizetype>(samples.size() - 1, qsizetype(p * double(samples.size() - 1) + 0.5));
    return samples[at];
}

void print(const char *name, const Figures &f, int waves = -1)
{
    const QString requests = f.fewestRequests == f.mostRequests
                                 ? QString::number(f.fewestRequests)
                                 : QStringLiteral("%1-%2").arg(f.fewestRequests).arg(f.mostRequests);
    std::printf("%-46s requests %5s", name, qPrintable(requests));
    if (waves >= 0)
        std::printf("  waves %2d", waves);
    std::printf("  median %7.2f ms  p95 %7.2f ms  (n=%d)\n", percentile(f.ms, 0.5), percentile(f.ms, 0.95),
                int(f.ms.size()));
}

template<class F>
Figures measure(const char *name, CountingTransport &counter, int repeats, F fn)
{
    Figures f;
    int waves = 0;
    for (int i = 0; i < repeats; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        fn(i);
        f.ms.append(timer.nsecsElapsed() / 1e6);
        f.fewestRequests = i == 0 ? counter.requests() : std::min(f.fewestRequests, counter.requests());
        f.mostRequests = std::max(f.mostRequests, counter.requests());
        waves = counter.waves();
    }
    print(name, f, waves);
    return f;
}

// An online booking waiting for its deposit, holding its locks, as the booking service writes it.
void seedPendingBooking(cloud::Firestore &db, const QString &uid, const QString &id, Instant start, Instant end,
                        Instant now)
{
    const QStringList slotIds = slotIdsFor("agenda", start, end);
    QList<cloud::Write> writes{cloud::Write::set(paths::document(uid, "appointments", id), cloud::Fields{
        {"customerId", cloud::Value::fromString("8-123-4567")},
        {"customerName", cloud::Value::fromString("Ana Pérez")},
        {"resourceId", cloud::Value::fromString("agenda")},
        {"resourceName", cloud::Value::fromString("Agenda")},
        {"description", cloud::Value::fromString("Corte")},
        {"startsAt", cloud::Value::fromInstant(start)},
        {"endsAt", cloud::Value::fromInstant(end)},
        {"status", cloud::Value::fromString("pending_deposit")},
        {"cancelReason", cloud::Value::null()},
        {"deposit", cloud::Value::null()},
        {"slotIds", toValue(slotIds)},
        {"createdAt", cloud::Value::fromInstant(now)}})};
    for (const QString &slot : slotIds)
        writes.append(cloud::Write::set(paths::document(uid, "slots", slot),
                                        cloud::Fields{{"appointmentId", cloud::Value::fromString(id)}}));
    db.commit(writes);
}

} // namespace

int main()
{
    if (firestoreHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    const Instant now = localTime("2025-03-10", "06:00");
    const QString day = "2025-03-11";
    auto counter = std::make_shared<CountingTransport>();
    const Seeded seeded = Seed(forgedOwner(counter), now)
                              .business("Barbería Benchmark")
                              .customer("Ana Pérez", "6123-4567", "8-123-4567")
                              .apply();
    const QString uid = seeded.owner.uid;
    const auto db = seeded.owner.db;
    const Resource station = seeded.station;
    const Customer ana = seeded.customers.value("Ana Pérez");
    const int n = 10;

    QStringList ids;
    measure("createAppointment 30 min", *counter, n, [&](int i) {
        ids << createAppointment(*db, uid, ana, station, localTime(day, "07:00").plusMinutes(60 * i), 30, "Corte",
                                 std::nullopt, now).id;
    });
    QStringList long8h;
    measure("createAppointment 8 h", *counter, 3, [&](int i) {
        long8h << createAppointment(*db, uid, ana, station, localTime(addDays(day, 1 + i), "08:00"), 480, "Tinte",
                                    std::nullopt, now).id;
    });
    measure("moveAppointment (+15 min)", *counter, n, [&](int i) {
        moveAppointment(*db, uid, ids[i], station, localTime(day, "07:15").plusMinutes(60 * i));
    });
    measure("recordDeposit", *counter, n, [&](int i) { recordDeposit(*db, uid, ids[i], 500, now); });
    measure("applyAppointmentEvent complete", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "complete"); });
    measure("applyAppointmentEvent reopen", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "reopen"); });
    measure("applyAppointmentEvent mark_no_show", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "mark_no_show"); });
    measure("applyAppointmentEvent cancel", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[n / 2 + i], "cancel"); });
    measure("markRefunded", *counter, n / 2, [&](int i) { markRefunded(*db, uid, ids[n / 2 + i]); });

    // The deposit flow of online bookings.
    const QString pendingDay = addDays(day, 8);
    QStringList pending;
    for (int i = 0; i < n; ++i) {
        pending << QStringLiteral("pendingBench%1").arg(i);
        const Instant start = localTime(pendingDay, "07:00").plusMinutes(60 * i);
        seedPendingBooking(*db, uid, pending.last(), start, start.plusMinutes(30), now);
    }
    measure("applyAppointmentEvent deposit_paid", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[i], "deposit_paid"); });
    measure("applyAppointmentEvent deposit_expired", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[n / 2 + i], "deposit_expired"); });
    measure("applyAppointmentEvent late_payment_reactivate", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[n / 2 + i], "late_payment_reactivate"); });

    int customer = 0;
    measure("createCustomer", *counter, n, [&](int) {
        ++customer;
        createCustomer(*db, uid, "Cliente", QStringLiteral("6%1").arg(2000000 + customer),
                       QStringLiteral("8-900-%1").arg(customer), now);
    });
    measure("updateCustomer", *counter, n,
            [&](int i) { updateCustomer(*db, uid, "8-123-4567", "Ana Pérez", QStringLiteral("nota %1").arg(i)); });
    measure("addCustomerRecord", *counter, n,
            [&](int) { addCustomerRecord(*db, uid, "8-123-4567", std::nullopt, "Corte", std::nullopt, now); });
    measure("availableSlots", *counter, n,
            [&](int) { availableSlots(*db, uid, "agenda", day, 30, now); });
    measure("listAppointments (one day)", *counter, n,
            [&](int) { listAppointments(*db, uid, dayRange(day)); });

    // Booking latency over more samples, on a fresh day.
    const QString bookingDay = addDays(day, 9);
    measure("booking (createAppointment) latency", *counter, 40, [&](int i) {
        createAppointment(*db, uid, ana, station, localTime(bookingDay, "07:00").plusMinutes(15 * i), 15, "Corte",
                          std::nullopt, now);
    });

    // Two clients book overlapping times at once: how long until the loser learns slot_taken.
    Figures loser, winner;
    const int races = 30;
    for (int r = 0; r < races; ++r) {
        std::barrier start(2);
        double elapsed[2] = {0, 0};
        bool ok[2] = {false, false};
        int requests[2] = {0, 0};
        auto run = [&](int i) {
            auto racerCounter = std::make_shared<CountingTransport>();
            auto client = ownerStore(uid, racerCounter);
            client->get(paths::document(uid, "resources", "agenda")); // warm the connection
            racerCounter->reset();
            start.arrive_and_wait();
            QElapsedTimer timer;
            timer.start();
            const Instant at = localTime(addDays(day, 5 + r / 14), "07:00").plusMinutes(60 * (r % 14) + 15 * i);
            ok[i] = createAppointment(*client, uid, ana, station, at, 30, "Corte", std::nullopt, now).ok;
            elapsed[i] = timer.nsecsElapsed() / 1e6;
            requests[i] = racerCounter->requests();
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        if (ok[0] == ok[1]) {
            std::fprintf(stderr, "race %d: %s\n", r, ok[0] ? "both booked" : "neither booked");
            continue;
        }
        const int l = ok[0] ? 1 : 0;
        for (auto [figures, i] : {std::pair{&loser, l}, std::pair{&winner, 1 - l}}) {
            figures->ms.append(elapsed[i]);
            figures->fewestRequests = figures->ms.size() == 1 ? requests[i] : std::min(figures->fewestRequests, requests[i]);
            figures->mostRequests = std::max(figures->mostRequests, requests[i]);
        }
    }
    print("race winner books", winner);
    print("race loser learns slot_taken", loser);
    return 0;
}
