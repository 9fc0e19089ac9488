// Round trips of the store operations against the Firestore emulator, counted by a counting
// transport, with their median and 95th percentile latency, and the same for the two sides of
// a booking race. Prints figures; never fails on speed. Goals: createAppointment 1 request,
// move and reopen 2, other events 2.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_operations

#include "testsupport/seed.h"
#include "testsupport/wavecounter.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <QElapsedTimer>

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <thread>

using namespace vorna;
using namespace vorna::testsupport;

namespace {

// An online booking waiting for its deposit, holding its locks, as the booking service writes it.
void seedPendingBooking(cloud::Firestore &db, const QString &uid, const QString &id, Instant start, Instant end,
                        Instant now)
{
    // slotIdsFor gives the slot ids the span covers on "agenda"; the appointment lists them in
    // slotIds and each gets its own slot document pointing back to the appointment id, so later
    // events find the locks as they would be held.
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
    // All writes go in one commit, so the appointment and its slot documents are stored together
    // or not at all.
    db.commit(writes);
}

} // namespace

int main()
{
    if (firestoreHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    // now is fixed at 06:00 of the day before, so every booking made below on day or later lies in
    // the future.
    const Instant now = localTime("2025-03-10", "06:00");
    const QString day = "2025-03-11";
    // The events are marked that evening, after every appointment of the day has started.
    const Instant evening = localTime(day, "23:00");
    auto counter = std::make_shared<WaveCounter>();
    // The seeded owner store reports its traffic to counter, so measure can read requests and
    // waves per call; one business and one customer are stored before anything is timed.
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
    // Ten 30-minute bookings, one per hour from 07:00 (i = 9 gives 16:00); their ids feed the
    // moves and events below.
    measure("createAppointment 30 min", *counter, n, [&](int i) {
        ids << createAppointment(*db, uid, ana, station, localTime(day, "07:00").plusMinutes(60 * i), 30, "Corte",
                                 std::nullopt, now).id;
    });
    QStringList long8h;
    // Each 8-hour booking is on its own later day (day+1 to day+3), so none overlaps another or
    // the hourly ones.
    measure("createAppointment 8 h", *counter, 3, [&](int i) {
        long8h << createAppointment(*db, uid, ana, station, localTime(addDays(day, 1 + i), "08:00"), 480, "Tinte",
                                    std::nullopt, now).id;
    });
    // Each move shifts a booking into 07:15–07:45 of its own hour, overlapping only its old time;
    // the next booking starts at the following hour.
    measure("moveAppointment (+15 min)", *counter, n, [&](int i) {
        moveAppointment(*db, uid, ids[i], station, localTime(day, "07:15").plusMinutes(60 * i));
    });
    // The deposits recorded here are what cancel and markRefunded act on for ids 5 to 9.
    measure("recordDeposit", *counter, n, [&](int i) { recordDeposit(*db, uid, ids[i], 500, now); });
    // The first five ids go through complete, reopen and mark_no_show in that order, each step
    // starting from the state the one before left.
    measure("applyAppointmentEvent complete", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "complete", evening); });
    measure("applyAppointmentEvent reopen", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "reopen", evening); });
    measure("applyAppointmentEvent mark_no_show", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[i], "mark_no_show", evening); });
    // The last five are cancelled, then refunded, so each refund follows a cancel of a booking
    // with a deposit.
    measure("applyAppointmentEvent cancel", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, ids[n / 2 + i], "cancel", evening); });
    measure("markRefunded", *counter, n / 2, [&](int i) { markRefunded(*db, uid, ids[n / 2 + i]); });

    // The deposit flow of online bookings.
    const QString pendingDay = addDays(day, 8);
    QStringList pending;
    // Ten pending bookings, hourly from 07:00 on day+8; the first five are paid, the last five
    // expire and are then reactivated.
    for (int i = 0; i < n; ++i) {
        pending << QStringLiteral("pendingBench%1").arg(i);
        const Instant start = localTime(pendingDay, "07:00").plusMinutes(60 * i);
        seedPendingBooking(*db, uid, pending.last(), start, start.plusMinutes(30), now);
    }
    measure("applyAppointmentEvent deposit_paid", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[i], "deposit_paid", evening); });
    measure("applyAppointmentEvent deposit_expired", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[n / 2 + i], "deposit_expired", evening); });
    measure("applyAppointmentEvent late_payment_reactivate", *counter, n / 2,
            [&](int i) { applyAppointmentEvent(*db, uid, pending[n / 2 + i], "late_payment_reactivate", evening); });

    // The counter is raised before use, so national ids run 8-900-1 to 8-900-10 with distinct
    // phones, each a new customer.
    int customer = 0;
    measure("createCustomer", *counter, n, [&](int) {
        ++customer;
        createCustomer(*db, uid, "Cliente", QStringLiteral("6%1").arg(2000000 + customer),
                       QStringLiteral("8-900-%1").arg(customer), now);
    });
    // The same customer each time, with a different note, so every run changes the stored
    // document.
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
    // Forty back-to-back 15-minute bookings, 07:00 to 16:45 (i = 39), on a day nothing else uses.
    measure("booking (createAppointment) latency", *counter, 40, [&](int i) {
        createAppointment(*db, uid, ana, station, localTime(bookingDay, "07:00").plusMinutes(15 * i), 15, "Corte",
                          std::nullopt, now);
    });

    // Two clients book overlapping times at once: how long until the loser learns slot_taken.
    struct Side {
        QList<int> waves, requests;
        QList<double> ms;
    } loser, winner;
    const int races = 30;
    // Race r uses day+5, day+6 or day+7 (r / 14) and hour r % 14 from 07:00; racer 0 asks
    // 07:00–07:30 and racer 1 07:15–07:45, so exactly one can hold the overlapping slots.
    for (int r = 0; r < races; ++r) {
        std::barrier start(2);
        double elapsed[2] = {0, 0};
        bool ok[2] = {false, false};
        int requests[2] = {0, 0}, waves[2] = {0, 0};
        auto run = [&](int i) {
            // Each racer has its own client and counter, so its figures hold only its own traffic.
            auto racerCounter = std::make_shared<WaveCounter>();
            auto client = ownerStore(uid, racerCounter);
            client->get(paths::document(uid, "resources", "agenda")); // warm the connection
            // The warm-up read is wiped from the count, so only the booking's requests and waves
            // are recorded.
            racerCounter->reset();
            // The barrier releases both threads together, so the two bookings overlap in time.
            start.arrive_and_wait();
            QElapsedTimer timer;
            timer.start();
            const Instant at = localTime(addDays(day, 5 + r / 14), "07:00").plusMinutes(60 * (r % 14) + 15 * i);
            ok[i] = createAppointment(*client, uid, ana, station, at, 30, "Corte", std::nullopt, now).ok;
            elapsed[i] = timer.nsecsElapsed() / 1e6;
            requests[i] = racerCounter->requests();
            waves[i] = racerCounter->waves();
        };
        std::thread a(run, 0), b(run, 1);
        a.join();
        b.join();
        // A race where both or neither booked says nothing about the loser; it is reported on
        // stderr and left out of the figures.
        if (ok[0] == ok[1]) {
            std::fprintf(stderr, "race %d: %s\n", r, ok[0] ? "both booked" : "neither booked");
            continue;
        }
        // l is the loser's index: if racer 0 booked, racer 1 lost.
        const int l = ok[0] ? 1 : 0;
        for (auto [side, i] : {std::pair{&loser, l}, std::pair{&winner, 1 - l}}) {
            side->ms.append(elapsed[i]);
            side->requests.append(requests[i]);
            side->waves.append(waves[i]);
        }
    }
    printFigures("race winner books", winner.waves, winner.requests, winner.ms);
    printFigures("race loser learns slot_taken", loser.waves, loser.requests, loser.ms);
    return 0;
}
