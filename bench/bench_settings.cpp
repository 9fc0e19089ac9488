// The business settings' data and actions against the Firestore emulator, counted by a
// counting transport: request waves and requests to the first full paint of the settings (one
// loadSettings; goal at most 2 waves), with and without the default station already stored, and
// those of closing hours and removing a block, with median and 95th percentile latency. Prints
// figures; never fails on speed.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_settings

#include "benchopening.h"

#include "domain/businesstime.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/settings/settingsactions.h"

#include <QDateTime>

#include <cstdio>

using namespace vorna;
using namespace vorna::testing;

using testsupport::measure;
using testsupport::WaveCounter;

int main()
{
    const auto opening = openBenchmark("business settings");
    if (!opening)
        return 1;
    const Instant now = opening->now;
    const auto counter = opening->counter;
    const QString today = todayKey(now);
    const int n = 10;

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
