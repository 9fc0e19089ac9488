// Figures for the two availability computations on the largest inputs a screen asks for:
// the new-appointment form's 31 bookable days, and a crowded agenda day.

#include "domain/availability.h"
#include "domain/bookableday.h"
#include "domain/businesstime.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace vorna;

namespace {

// A fixed first day, so every run computes the same dates.
const QString firstDay = QStringLiteral("2025-03-10");

// Seven weekdays with four entries each, 28 in all, leaving gaps at 10:00–10:30, 13:00–14:00 and
// 17:30–18:00.
QList<WeeklyHours> fourEntriesEveryDay()
{
    QList<WeeklyHours> hours;
    for (int weekday = 0; weekday < 7; ++weekday) {
        hours.append({weekday, QStringLiteral("07:00"), QStringLiteral("10:00")});
        hours.append({weekday, QStringLiteral("10:30"), QStringLiteral("13:00")});
        hours.append({weekday, QStringLiteral("14:00"), QStringLiteral("17:30")});
        hours.append({weekday, QStringLiteral("18:00"), QStringLiteral("21:00")});
    }
    return hours;
}

// Appointments of 15 to 90 minutes on the quarter hour between 07:00 and 21:00, spread over
// the period, in no particular order.
QList<Interval> randomAppointments(int count, int days, unsigned seed)
{
    // A fixed seed gives the same intervals on every run.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> day(0, days - 1);
    // Quarter 28 is 07:00 and quarter 83 is 20:45. With lengths of 1 to 6 quarters, the last
    // appointment can end as late as 22:15.
    std::uniform_int_distribution<int> quarter(7 * 4, 21 * 4 - 1);
    std::uniform_int_distribution<int> quarters(1, 6);
    QList<Interval> intervals;
    for (int i = 0; i < count; ++i) {
        const Instant start = dayStart(addDays(firstDay, day(rng))).plusMinutes(15 * quarter(rng));
        intervals.append({start, start.plusMinutes(15 * quarters(rng))});
    }
    return intervals;
}

void BM_bookableDays31(benchmark::State &state)
{
    const QList<WeeklyHours> hours = fourEntriesEveryDay();
    // Seed 1 gives 300 intervals over the 31 days: the first 20 serve as closures and the other
    // 280 as busy time.
    const QList<Interval> all = randomAppointments(300, 31, 1);
    const QList<Interval> closures = all.mid(0, 20);
    const QList<Interval> busy = all.mid(20);
    const Instant from = dayStart(firstDay);
    qsizetype starts = 0;
    for (auto _ : state) {
        // Reset on each iteration, so the counter reports the free starts of one pass over the 31
        // days, not a sum over all iterations.
        starts = 0;
        for (int d = 0; d < 31; ++d) {
            const QList<Instant> result =
                BookableDay::fromHours(addDays(firstDay, d), hours, closures, busy).freeStarts(30, from);
            starts += result.size();
            // Keeps the compiler from dropping the unused result, and with it the work being
            // timed.
            benchmark::DoNotOptimize(result.constData());
        }
    }
    state.counters["starts"] = double(starts);
}
BENCHMARK(BM_bookableDays31)->Unit(benchmark::kMicrosecond);

void BM_freeGaps500Busy(benchmark::State &state)
{
    // All 500 intervals fall on the one day (days = 1), so the busy times overlap heavily.
    const QList<Interval> busy = randomAppointments(500, 1, 2);
    const Interval window{localTime(firstDay, dayWindowStart), localTime(firstDay, dayWindowEnd)};
    const Instant now = dayStart(firstDay);
    qsizetype gaps = 0;
    for (auto _ : state) {
        const QList<Interval> result = freeGaps(window, busy, now);
        gaps = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["gaps"] = double(gaps);
}
BENCHMARK(BM_freeGaps500Busy)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies `main`, which runs both registered benchmarks.
BENCHMARK_MAIN();
