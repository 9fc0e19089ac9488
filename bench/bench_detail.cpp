// The appointment detail's data and actions against the Firestore emulator, counted by a
// counting transport: request waves and requests to the first full paint of the detail (one
// loadAppointmentDetail; goal at most 2 waves), and those of each action the screen offers, with
// median and 95th percentile latency. Prints figures; never fails on speed.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_detail

#include "benchopening.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/appointment/appointmentactions.h"

#include <QDateTime>

#include <cstdio>

using namespace vorna;
using namespace vorna::testing;

using testsupport::measure;
using testsupport::WaveCounter;

// Builds one owner's business with one customer, her past visits and the appointments the actions
// work on, then times loading the detail and each action through `measure` on the opening's
// counter; it returns 1 only when `openBenchmark` fails.
int main()
{
    const auto opening = openBenchmark("appointment detail");
    if (!opening)
        return 1;
    const Instant now = opening->now;
    const auto counter = opening->counter;
    const QString day = addDays(todayKey(now), 1);
    const QString uid = freshUid();
    // The owner's client sends through the opening's counter, so every `measure` below counts the
    // waves and requests of this client alone.
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Benchmark", now);
    const Resource station = ensureAgendaResource(*db, uid, now);
    const auto made = createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", now);
    const Customer ana = *getCustomer(*db, uid, made.nationalId);
    const int n = 10;

    // A regular customer: four attended visits, then the appointments the actions work on.
    for (int i = 0; i < 4; ++i) {
        // Four visits of 15 minutes, at 07:00, 07:15, 07:30 and 07:45 tomorrow, each marked
        // complete; they end before 09:00, so they never overlap the appointments the actions use.
        const QString id = createAppointment(*db, uid, ana, station, at(day, "07:00").plusMinutes(15 * i), 15,
                                             "Corte", std::nullopt, now).id;
        applyAppointmentEvent(*db, uid, id, AppointmentEvent::Complete);
    }
    QStringList ids;
    // Ten appointments of 30 minutes, one an hour apart (09:00, 10:00, … 18:00). A move of +15
    // minutes ends at :45, still before the next one starts.
    for (int i = 0; i < n; ++i)
        ids << createAppointment(*db, uid, ana, station, at(day, "09:00").plusMinutes(60 * i), 30, "Corte y barba",
                                 std::nullopt, now).id;

    // `measure` calls the lambda once for each index below its count, so every run loads a
    // different appointment.
    measure("detail to first full paint (goal <= 2 waves)", *counter, n,
            [&](int i) { loadAppointmentDetail(db, uid, ids[i]); });
    counter->setAddedLatency(30);
    measure("  same, each request 30 ms slower", *counter, n, [&](int i) { loadAppointmentDetail(db, uid, ids[i]); });
    // Latency goes back to 0 here, so the added 30 ms slows no later figure.
    counter->setAddedLatency(0);
    // Neither lambda uses the index: every run asks for the same absent or ill-formed id.
    measure("detail of a missing id", *counter, n,
            [&](int) { loadAppointmentDetail(db, uid, QStringLiteral("noexiste0000000000000")); });
    measure("detail of a malformed id", *counter, n, [&](int) { loadAppointmentDetail(db, uid, QStringLiteral("a-b")); });

    const std::optional<Session> session = Session{uid, db};
    measure("move form free times (availableSlots)", *counter, n,
            [&](int i) { availableSlots(*db, uid, station.id, day, 30, now, ids[i]); });
    // Appointment i moves from 09:00 + 60·i to 09:15 + 60·i on the same station.
    measure("submitAppointmentMove (+15 min)", *counter, n, [&](int i) {
        submitAppointmentMove({{"id", ids[i]}, {"resourceId", station.id},
                               {"startsAt", at(day, "09:15").plusMinutes(60 * i).toIsoString()}},
                              session, now);
    });
    measure("submitDeposit", *counter, n,
            [&](int i) { submitDeposit({{"appointmentId", ids[i]}, {"amount", "10"}}, session, now); });
    // Complete and reopen both act on ids[0..4], in that order. Cancel and refund take ids[5..9],
    // so they never touch an appointment the first two changed.
    measure("appointmentEvent complete", *counter, n / 2,
            [&](int i) { appointmentEvent({{"id", ids[i]}, {"event", "complete"}}, session); });
    measure("appointmentEvent reopen", *counter, n / 2,
            [&](int i) { appointmentEvent({{"id", ids[i]}, {"event", "reopen"}}, session); });
    measure("appointmentEvent cancel", *counter, n / 2,
            [&](int i) { appointmentEvent({{"id", ids[n / 2 + i]}, {"event", "cancel"}}, session); });
    measure("submitRefundDone", *counter, n / 2,
            [&](int i) { submitRefundDone({{"paymentId", ids[n / 2 + i]}}, session); });
    return 0;
}
