// Round-trip latency of the Firestore client's calls against the emulator, acting as an owner
// through a forged emulator ID token (so the access rules run as in production). Prints
// figures; never fails on speed.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_cloud [repeats]

#include "testsupport/emulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vorna;
using namespace vorna::cloud;

namespace {

// Ten untimed calls with indices 0..9 come first. The timed loop then starts its index at 0 again,
// so the timed calls touch the same documents the warm-up touched.
void measure(const char *name, int repeats, const std::function<void(int)> &call)
{
    for (int i = 0; i < 10; ++i) // warm the connection and the emulator's JIT
        call(i);
    std::vector<double> ms;
    ms.reserve(repeats);
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        call(i);
        ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    // The index is p·n, truncated and clamped to the last element. For n = 200, p99 is element 198
    // and the median is element 100. ms is never empty because main passes at least 1.
    const auto pct = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * ms.size()))]; };
    std::printf("%-28s n %4d  min %6.2f  median %6.2f  p90 %6.2f  p99 %6.2f  mean %6.2f ms\n", name, repeats,
                ms.front(), pct(0.5), pct(0.9), pct(0.99), sum / repeats);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (testsupport::firestoreHost().isEmpty()) {
        std::fprintf(stderr, "bench_cloud: FIRESTORE_EMULATOR_HOST is not set (scripts/bench.sh starts the emulators)\n");
        return 1;
    }
    // A non-numeric argument makes atoi return 0, which the max raises to 1.
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    // A new uid on each run gives a business path no earlier run has written.
    const QString uid = QStringLiteral("bench") + Firestore::newId();
    Firestore db(makeCurlTransport(), testsupport::firestoreOptions(testsupport::forgedIdToken(uid)));
    const QString business = QStringLiteral("businesses/") + uid;

    // Eight appointments of one day, as the agenda reads them.
    QList<Write> seed;
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        const QString path = business + QStringLiteral("/appointments/a%1").arg(i);
        paths.append(path);
        // The starts are one hour apart, so all eight fall inside the query's range below, which
        // is 86,400,000 ms (one day) long and starts at the first appointment.
        seed.append(Write::set(path, {{"resourceId", Value::fromString(i % 2 ? "ana" : "luis")},
                                      {"startsAt", Value::fromInstant(Instant::fromMs(1741604400000 + i * 3600000LL))},
                                      {"status", Value::fromString("confirmed")},
                                      {"customerName", Value::fromString("Cliente de prueba")}}));
    }
    db.commit(seed);

    std::printf("Firestore emulator at %s, uid %s\n", qPrintable(testsupport::firestoreHost()), qPrintable(uid));
    measure("get", repeats, [&](int i) { db.get(paths[i % 8]); });
    measure("batchGet of 8 documents", repeats, [&](int) { db.batchGet(paths); });
    Query day;
    day.parentPath = business;
    day.collectionId = QStringLiteral("appointments");
    day.filters = {{"startsAt", Filter::GreaterThanOrEqual, Value::fromInstant(Instant::fromMs(1741604400000))},
                   {"startsAt", Filter::LessThan, Value::fromInstant(Instant::fromMs(1741690800000))}};
    measure("query (one day, 8 results)", repeats, [&](int) { db.runQuery(day); });
    // Only 16 record documents exist, so after the first 16 calls each commit overwrites one of
    // them.
    measure("commit (one set)", repeats, [&](int i) {
        db.commit({Write::set(business + QStringLiteral("/records/r%1").arg(i % 16), {{"n", Value::fromInt(i)}})});
    });
    // The warm-up creates slots s0..s9, so the first ten timed transactions only read. From i = 10
    // on, each slot is new and gets written.
    measure("transaction (get + commit)", repeats, [&](int i) {
        const QString slot = business + QStringLiteral("/slots/s%1").arg(i);
        db.runTransaction([&](Transaction &tx) {
            if (!tx.get(slot))
                tx.set(slot, {{"appointmentId", Value::fromString("a0")}});
        });
    });
    return 0;
}
