#include "availability.h"

#include "businesstime.h"
#include "calendarmath.h"

#include <algorithm>
#include <vector>

namespace vorna {

using namespace calendar;

namespace {

struct Span {
    qint64 start;
    qint64 end;
};

qint64 ceilDiv(qint64 a, qint64 b)
{
    return -floorDiv(-a, b);
}

} // namespace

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
