// TCP connections the store opens, counted by libcurl (CURLINFO_NUM_CONNECTS summed over the
// requests of one transport), against the Firestore emulator. Prints figures; never fails on
// speed or counts.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_connections

#include "testsupport/seed.h"
#include "testsupport/wavecounter.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <QDateTime>

#include <cstdio>
#include <thread>

using namespace vorna;
using namespace vorna::testsupport;

namespace {

struct Shop {
    QString uid;
    Customer customer;
    Resource station;
};

// A business with its station and one customer, seeded on a transport of its own so that the
// figures below count only the operations measured.
Shop seed(Instant now)
{
    const Seeded seeded = Seed(forgedOwner(), now)
                              .business(QStringLiteral("Barbería Conexiones"))
                              .customer(QStringLiteral("Ana Pérez"), QStringLiteral("6123-4567"),
                                        QStringLiteral("8-123-4567"))
                              .apply();
    return {seeded.owner.uid, seeded.customers.value(QStringLiteral("Ana Pérez")), seeded.station};
}

// One of ten operations a screen session does, in turn: reads, an availability query (two
// parallel listings), a booking and a cancel.
void operation(cloud::Firestore &db, const Shop &o, int i, Instant now, const QString &day)
{
    switch (i % 10) {
    case 0: getBusiness(db, o.uid); break;
    case 1: listStaff(db, o.uid); break;
    case 2: availableSlots(db, o.uid, o.station.id, day, 30, now); break;
    case 3: listAppointments(db, o.uid, dayRange(day)); break;
    case 4: listCustomers(db, o.uid); break;
    case 5: {
        const auto made = createAppointment(db, o.uid, o.customer, o.station,
                                            localTime(day, QStringLiteral("09:00")).plusMinutes(15 * (i % 20)), 15,
                                            QStringLiteral("Corte"), std::nullopt, now);
        if (made.ok)
            applyAppointmentEvent(db, o.uid, made.id, QStringLiteral("cancel"), now);
        break;
    }
    case 6: listTimeOff(db, o.uid, dayRange(day)); break;
    case 7: getResource(db, o.uid, o.station.id); break;
    case 8: availableSlots(db, o.uid, o.station.id, day, 45, now); break;
    case 9: listRefundsDue(db, o.uid); break;
    }
}

} // namespace

int main()
{
    if (firestoreHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set\n");
        return 1;
    }
    const Instant now = Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
    const QString day = addDays(todayKey(now), 1);

    {
        const Shop o = seed(now);
        auto counter = std::make_shared<WaveCounter>();
        auto db = ownerStore(o.uid, counter);
        for (int i = 0; i < 5; ++i)
            availableSlots(*db, o.uid, o.station.id, day, 30, now);
        std::printf("5 availableSlots calls, one after another:  requests %3d  connections opened %lld\n",
                    counter->requests(), static_cast<long long>(counter->connections()));
    }

    {
        const Shop o = seed(now);
        auto counter = std::make_shared<WaveCounter>();
        auto db = ownerStore(o.uid, counter);
        std::thread threads[2];
        for (int t = 0; t < 2; ++t) {
            threads[t] = std::thread([&, t] {
                for (int i = 0; i < 10; ++i)
                    operation(*db, o, t * 5 + i, now, day);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        std::printf("20 mixed operations on two threads:         requests %3d  connections opened %lld (goal: at most 2)\n",
                    counter->requests(), static_cast<long long>(counter->connections()));
    }

    {
        // Threads that end after each operation, as pool threads come and go: the connections
        // stay with the transport, not with the threads.
        const Shop o = seed(now);
        auto counter = std::make_shared<WaveCounter>();
        auto db = ownerStore(o.uid, counter);
        for (int round = 0; round < 2; ++round) {
            std::thread threads[2];
            for (int t = 0; t < 2; ++t)
                threads[t] = std::thread([&, t] { operation(*db, o, t * 3 + round, now, day); });
            for (std::thread &thread : threads)
                thread.join();
        }
        std::printf("4 operations on four short-lived threads:   requests %3d  connections opened %lld\n",
                    counter->requests(), static_cast<long long>(counter->connections()));
    }
    return 0;
}
