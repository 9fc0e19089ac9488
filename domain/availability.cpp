#include "availability.h"

#include "businesstime.h"
#include "calendarmath.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace vorna {

using namespace calendar;

namespace {

struct Span {
    qint64 start;
    qint64 end;
};

// Answers "does [start, end) overlap any blocked interval?" in logarithmic time. An interval
// b overlaps exactly when b.start < end and start < b.end, so among the intervals that begin
// before `end` it is enough to know the latest end. Sorting by start and keeping a running
// maximum of the ends gives that answer with one binary search, and gives the same answer as
// testing every interval, reversed or empty ones included.
class BlockedIndex {
public:
    void add(const Interval &interval)
    {
        // An interval with an invalid instant overlaps nothing, so it never blocks.
        if (interval.start.isValid() && interval.end.isValid())
            m_spans.push_back({interval.start.ms(), interval.end.ms()});
    }

    void finish()
    {
        std::sort(m_spans.begin(), m_spans.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
        m_latestEnd.resize(m_spans.size());
        qint64 latest = std::numeric_limits<qint64>::min();
        for (size_t i = 0; i < m_spans.size(); ++i) {
            latest = std::max(latest, m_spans[i].end);
            m_latestEnd[i] = latest;
        }
    }

    bool blocks(qint64 start, qint64 end) const
    {
        const auto firstNotBefore = std::lower_bound(m_spans.begin(), m_spans.end(), end,
                                                     [](const Span &s, qint64 value) { return s.start < value; });
        const size_t beginningBefore = size_t(firstNotBefore - m_spans.begin());
        return beginningBefore > 0 && m_latestEnd[beginningBefore - 1] > start;
    }

private:
    std::vector<Span> m_spans;
    std::vector<qint64> m_latestEnd;
};

struct Opening {
    qint64 startMs; // after local midnight
    qint64 endMs;
};

qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

} // namespace

QList<Instant> computeSlots(const QList<WeeklyHours> &weeklyHours, const QList<Interval> &timeOff,
                            const QList<Interval> &busy, int durationMinutes, Instant from, Instant to,
                            Instant now, int stepMinutes)
{
    if (stepMinutes <= 0 || durationMinutes <= 0)
        return {};
    if (!from.isValid() || !to.isValid() || !(from < to) || weeklyHours.isEmpty())
        return {};

    BlockedIndex blocked;
    for (const Interval &interval : timeOff)
        blocked.add(interval);
    for (const Interval &interval : busy)
        blocked.add(interval);
    blocked.finish();

    // Every entry is parsed, whatever its weekday, so malformed stored hours always fail the
    // computation. Entries keep their list order within a weekday.
    std::array<std::vector<Opening>, 7> openingsByWeekday;
    for (const WeeklyHours &entry : weeklyHours) {
        const qint64 start = parseTimeOfDay(entry.start) * msPerMinute;
        const qint64 end = parseTimeOfDay(entry.end) * msPerMinute;
        if (entry.weekday >= 0 && entry.weekday <= 6)
            openingsByWeekday[size_t(entry.weekday)].push_back({start, end});
    }

    const qint64 offsetMs = qint64(businessUtcOffsetSeconds) * 1000;
    const qint64 durationMs = qint64(durationMinutes) * msPerMinute;
    const qint64 stepMs = qint64(stepMinutes) * msPerMinute;
    const qint64 toMs = to.ms();
    // Candidates before `from` or before now are dropped; an invalid now restricts nothing.
    const qint64 earliest = now.isValid() ? std::max(from.ms(), now.ms()) : from.ms();

    QList<Instant> starts;
    for (qint64 day = floorDiv(from.ms() + offsetMs, msPerDay);; ++day) {
        const qint64 midnight = day * msPerDay - offsetMs;
        if (midnight >= toMs)
            break;
        for (const Opening &opening : openingsByWeekday[size_t(weekdayOfDays(day))]) {
            const qint64 open = midnight + opening.startMs;
            const qint64 close = midnight + opening.endMs;
            // The grid stays anchored at the opening time; only the candidates that would be
            // dropped as too early are skipped arithmetically.
            qint64 candidate = open;
            if (candidate < earliest)
                candidate += ceilDiv(earliest - open, stepMs) * stepMs;
            for (; candidate + durationMs <= close && candidate < toMs; candidate += stepMs) {
                if (!blocked.blocks(candidate, candidate + durationMs))
                    starts.append(Instant::fromMs(candidate));
            }
        }
    }
    std::sort(starts.begin(), starts.end(), [](Instant a, Instant b) { return a.ms() < b.ms(); });
    return starts;
}

QList<Interval> freeGaps(const Interval &window, const QList<Interval> &busy, Instant now, int minimumMinutes)
{
    if (!window.start.isValid() || !window.end.isValid())
        return {};

    const qint64 quarterMs = qint64(slotMinutes) * msPerMinute;
    qint64 cursor = window.start.ms();
    if (now.isValid())
        cursor = std::max(cursor, ceilDiv(now.ms(), quarterMs) * quarterMs);
    const qint64 limit = window.end.ms();

    // Malformed busy intervals are left out: one with an invalid instant has no place in the
    // order, and one that ends before it starts would let the gaps overlap each other.
    std::vector<Span> sorted;
    sorted.reserve(size_t(busy.size()));
    for (const Interval &interval : busy) {
        if (interval.start.isValid() && interval.end.isValid() && interval.start <= interval.end)
            sorted.push_back({interval.start.ms(), interval.end.ms()});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Span &a, const Span &b) { return a.start < b.start; });

    const qint64 minimumMs = qint64(minimumMinutes) * msPerMinute;
    QList<Interval> gaps;
    const auto offer = [&](qint64 start, qint64 end) {
        const qint64 length = end - start;
        if (length > 0 && length >= minimumMs)
            gaps.append({Instant::fromMs(start), Instant::fromMs(end)});
    };
    for (const Span &span : sorted) {
        if (span.start >= limit)
            break;
        offer(cursor, std::min(span.start, limit));
        cursor = std::max(cursor, span.end);
    }
    offer(cursor, limit);
    return gaps;
}

} // namespace vorna
