// Request waves of the new-appointment form against the Firestore emulator, counted by a
// counting transport: to the first full paint (who can be booked, then the free times), for the
// free times after a change of day, barber or duration, and the requests of a booking sent from
// the form for a known and for a new customer. Prints figures; never fails on speed.
// Goals: the free times 1 wave after a change; a booking = the re-check + the one-request
// booking, plus one transaction when the customer is new.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_newappointment

#include "tests/store/opsfixture.h"
#include "testsupport/wavecounter.h"

#include "domain/businesstime.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/workspace/appointment/newappointmentaction.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace vorna;
using namespace vorna::testing;

using testsupport::median;
using testsupport::WaveCounter;

namespace {

struct Count {
    int requests = 0;
    int waves = 0;
    double ms = 0;
};

template <class F>
Count count(WaveCounter &counter, F fn)
{
    counter.reset();
    QElapsedTimer timer;
    timer.start();
    fn();
    return {counter.requests(), counter.waves(), timer.nsecsElapsed() / 1e6};
}

void print(const char *name, const QList<Count> &runs)
{
    int fewest = runs.first().requests, most = fewest, wavesMost = 0;
    QList<double> ms;
    for (const Count &c : runs) {
        fewest = std::min(fewest, c.requests);
        most = std::max(most, c.requests);
        wavesMost = std::max(wavesMost, c.waves);
        ms.append(c.ms);
    }
    const QString requests =
        fewest == most ? QString::number(fewest) : QStringLiteral("%1-%2").arg(fewest).arg(most);
    std::printf("%-52s requests %5s  waves %2d  median %7.2f ms  (n=%d)\n", name, qPrintable(requests), wavesMost,
                median(ms), int(ms.size()));
}

Instant now()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

FormData bookingForm(const QString &nationalId, const QString &name, const QString &phone, const QString &resourceId,
                     const QString &day, Instant start)
{
    return {{"nationalId", nationalId}, {"name", name},
            {"phone", phone},           {"description", QStringLiteral("Corte y barba")},
            {"durationMinutes", "30"},  {"resourceId", resourceId},
            {"day", day},               {"startsAt", start.toIsoString()},
            {"deposit", "10.00"}};
}

} // namespace

int main()
{
    if (test::emulatorHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    auto counter = std::make_shared<WaveCounter>();
    const QString uid = freshUid();
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Benchmark", now());
    const Resource station = ensureAgendaResource(*db, uid, now());
    const QString today = todayKey(now());
    const int n = 10;

    // First full paint: who can be booked, then the free times of the first of them.
    QList<Count> paint, paintFirst, paintTimes;
    for (int i = 0; i < n; ++i) {
        QList<Resource> resources;
        const Count first = count(*counter, [&] { resources = loadNewAppointment(db, uid, now()); });
        const Count times =
            count(*counter, [&] { availableSlots(*db, uid, resources.first().id, addDays(today, 1), 30, now()); });
        paintFirst << first;
        paintTimes << times;
        paint << Count{first.requests + times.requests, first.waves + times.waves, first.ms + times.ms};
    }
    print("form data (loadNewAppointment)", paintFirst);
    print("first free times", paintTimes);
    print("first full paint (sum)", paint);

    // Free times after a change of day, of barber and of duration.
    Resource ana{QString(), QStringLiteral("Ana"), QStringLiteral("person"), true, {}, {}};
    ana.id = saveResource(*db, uid, ana, now());
    QList<Count> dayChange, barberChange, durationChange;
    for (int i = 0; i < n; ++i) {
        dayChange << count(*counter, [&] { availableSlots(*db, uid, station.id, addDays(today, 1 + i % 5), 30, now()); });
        barberChange << count(*counter, [&] { availableSlots(*db, uid, ana.id, addDays(today, 1), 30, now()); });
        durationChange << count(*counter, [&] { availableSlots(*db, uid, station.id, addDays(today, 1), 45 + 15 * (i % 4), now()); });
    }
    print("free times after a change of day", dayChange);
    print("free times after a change of barber", barberChange);
    print("free times after a change of duration", durationChange);

    // Bookings from the form, one at each free half hour of a day.
    const Session session{uid, db};
    const QString day = addDays(today, 2);
    createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", now());
    QList<Count> known, fresh;
    bool allBooked = true;
    for (int i = 0; i < n; ++i) {
        const Instant start = localTime(day, QStringLiteral("08:00")).plusMinutes(30 * i);
        known << count(*counter, [&] {
            const NewAppointmentResult r =
                createPanelAppointment(bookingForm("8-123-4567", "", "", station.id, day, start), session, now());
            allBooked &= r.next.has_value();
        });
        const Instant later = localTime(day, QStringLiteral("14:00")).plusMinutes(30 * i);
        fresh << count(*counter, [&] {
            const NewAppointmentResult r = createPanelAppointment(
                bookingForm(QStringLiteral("8-950-%1").arg(100 + i), QStringLiteral("Cliente %1").arg(i),
                            QStringLiteral("6%1").arg(3000000 + i), station.id, day, later),
                session, now());
            allBooked &= r.next.has_value();
        });
    }
    print("booking from the form, known customer", known);
    print("booking from the form, new customer", fresh);
    if (!allBooked)
        std::printf("NOTE: some bookings were refused; the figures above are not of bookings\n");
    return 0;
}
