/*
 * Builds a resource's day on the quarter-hour grid and answers questions against it. normalised is
 * the one path into a BookableDay: it keeps only valid spans, joins working time and pulls it
 * inward to whole quarters, widens closures and busy time outward, and subtracts the closures. The
 * queries then rely on m_open and m_busy being ascending, disjoint and on quarters: fits checks
 * one span, freeStarts walks both lists in step, and freeStretches hands each open interval to
 * freeGaps.
 */
#include "bookableday.h"

#include "businesstime.h"
#include "calendarmath.h"

#include <algorithm>
#include <cstdlib>

namespace vorna {

using namespace calendar;

namespace {

// Fifteen minutes in milliseconds, the step of every rounding here.
constexpr qint64 quarterMs = qint64(slotMinutes) * msPerMinute;

bool isSpan(const Interval &i)
{
    return i.start.isValid() && i.end.isValid() && i.start < i.end;
}

// Sorted by start, with touching or overlapping intervals joined into one.
QList<Interval> joined(QList<Interval> list)
{
    std::sort(list.begin(), list.end(), [](const Interval &a, const Interval &b) { return a.start < b.start; });
    QList<Interval> out;
    for (const Interval &i : std::as_const(list)) {
        // Merges when the next start is not after the current end, so 09:00-10:00 and 10:00-11:00
        // become 09:00-11:00; std::max keeps an interval nested inside from pulling the end back.
        if (!out.isEmpty() && !(out.last().end < i.start))
            out.last().end = std::max(out.last().end, i.end);
        else
            out.append(i);
    }
    return out;
}

// The valid, non-empty intervals of `list`, widened to the quarter hours they touch.
QList<Interval> widened(const QList<Interval> &list)
{
    QList<Interval> out;
    out.reserve(list.size());
    for (const Interval &i : list) {
        // Example: 10:05-10:20 becomes 10:00-10:30.
        if (isSpan(i))
            out.append({floorToQuarter(i.start), ceilToQuarter(i.end)});
    }
    return out;
}

// The parts of `open` (ascending, disjoint) that no interval of `cut` (ascending, disjoint)
// covers.
QList<Interval> without(const QList<Interval> &open, const QList<Interval> &cut)
{
    QList<Interval> out;
    qsizetype c = 0;
    for (Interval rest : open) {
        // Both lists ascend, so cuts ending at or before this interval's start can never touch a
        // later one and c never moves back.
        while (c < cut.size() && !(rest.start < cut[c].end))
            ++c;
        // Each cut starting before the interval's end keeps the piece before it and moves the rest
        // past it: 09:00-13:00 cut by 10:00-11:00 yields 09:00-10:00 here and 11:00-13:00 after
        // the loop.
        for (qsizetype k = c; k < cut.size() && cut[k].start < rest.end; ++k) {
            if (rest.start < cut[k].start)
                out.append({rest.start, cut[k].start});
            rest.start = std::max(rest.start, cut[k].end);
        }
        if (rest.start < rest.end)
            out.append(rest);
    }
    return out;
}

} // namespace

Instant floorToQuarter(Instant instant)
{
    if (!instant.isValid())
        return instant;
    // floorDiv rounds toward minus infinity, so instants before the epoch also move down to their
    // quarter.
    return Instant::fromMs(floorDiv(instant.ms(), quarterMs) * quarterMs);
}

Instant ceilToQuarter(Instant instant)
{
    if (!instant.isValid())
        return instant;
    // The ceiling as the negated floor of the negation: 10:05 gives 10:15, and 10:15 stays.
    return Instant::fromMs(-floorDiv(-instant.ms(), quarterMs) * quarterMs);
}

bool isOnQuarter(Instant instant)
{
    return instant.isValid() && floorMod(instant.ms(), quarterMs) == 0;
}

QList<Instant> nearestStarts(QList<Instant> starts, Instant target, int count)
{
    if (count <= 0)
        return {};
    // Orders by distance from the target, later first on a tie, keeps the first count, then
    // restores time order; with 09:45 and 10:15 around a 10:00 target and count 1, 10:15 is kept.
    std::stable_sort(starts.begin(), starts.end(), [target](Instant a, Instant b) {
        const qint64 da = std::abs(msBetween(target, a));
        const qint64 db = std::abs(msBetween(target, b));
        return da != db ? da < db : b < a;
    });
    starts = starts.mid(0, count);
    std::sort(starts.begin(), starts.end());
    return starts;
}

BookableDay BookableDay::normalised(QList<Interval> open, const QList<Interval> &closures, QList<Interval> busy)
{
    // Working time is joined first and cut to whole quarter hours afterwards: 09:00-10:05 and
    // 10:05-11:00 are one stretch, so the quarter hour from 10:00 is working time.
    QList<Interval> valid;
    for (const Interval &i : std::as_const(open)) {
        if (isSpan(i))
            valid.append(i);
    }
    QList<Interval> inward;
    for (const Interval &i : joined(valid)) {
        // Rounded inward after joining: 08:10-12:50 becomes 08:15-12:45, and a stretch inside one
        // quarter, like 08:05-08:10, disappears.
        const Interval cut{ceilToQuarter(i.start), floorToQuarter(i.end)};
        if (cut.start < cut.end)
            inward.append(cut);
    }
    BookableDay day;
    // Closures are widened outward before being taken away, so a closure from 10:05 also removes
    // the 10:00 quarter.
    day.m_open = without(inward, joined(widened(closures)));
    day.m_busy = joined(widened(busy));
    return day;
}

BookableDay BookableDay::fromHours(const QString &dayKey, const QList<WeeklyHours> &weeklyHours,
                                   const QList<Interval> &closures, const QList<Interval> &busy)
{
    const Instant midnight = dayStart(dayKey);
    const int weekday = localDateOf(midnight).weekday;
    QList<Interval> open;
    // Every entry is parsed, whatever its weekday, so malformed stored hours always show.
    for (const WeeklyHours &entry : weeklyHours) {
        const int start = parseTimeOfDay(entry.start);
        const int end = parseTimeOfDay(entry.end);
        // Both times count from that day's midnight, so an end of 24:00 reaches the next midnight.
        if (entry.weekday == weekday)
            open.append({midnight.plusMinutes(start), midnight.plusMinutes(end)});
    }
    return normalised(std::move(open), closures, busy);
}

BookableDay BookableDay::fromIntervals(const QList<Interval> &open, const QList<Interval> &busy)
{
    return normalised(open, {}, busy);
}

bool BookableDay::fits(Instant start, int minutes, Instant now) const
{
    // A start with no length, off the grid or before now never fits; an invalid start fails
    // isOnQuarter.
    if (minutes <= 0 || !isOnQuarter(start) || start < now)
        return false;
    const Interval span{start, start.plusMinutes(minutes)};
    const bool inside = std::any_of(m_open.begin(), m_open.end(), [&span](const Interval &o) {
        // The span must lie inside a single open interval; since open intervals never touch, a
        // span reaching across two is refused.
        return !(span.start < o.start) && !(o.end < span.end);
    });
    return inside && std::none_of(m_busy.begin(), m_busy.end(), [&span](const Interval &b) {
        // Only overlap of positive length blocks, so busy time ending exactly at the start still
        // lets it fit.
        return b.start < span.end && span.start < b.end;
    });
}

QList<Instant> BookableDay::freeStarts(int minutes, Instant now) const
{
    QList<Instant> starts;
    if (minutes <= 0)
        return starts;
    const qint64 length = qint64(minutes) * msPerMinute;
    qsizetype b = 0;
    for (const Interval &o : m_open) {
        // Candidates begin at the later of the opening and now, rounded up to a quarter.
        qint64 t = ceilToQuarter(std::max(o.start, now)).ms();
        const qint64 close = o.end.ms();
        while (t + length <= close) {
            // Candidates ascend across all open intervals, so b only moves forward.
            while (b < m_busy.size() && m_busy[b].end.ms() <= t)
                ++b;
            // Example: 30 minutes wanted with 10:15-10:45 busy: candidate 10:00 collides, since
            // 10:15 is before 10:30, and the next candidate is 10:45.
            if (b < m_busy.size() && m_busy[b].start.ms() < t + length) {
                // Held time ends on a quarter hour: the next candidate is where it ends.
                t = m_busy[b].end.ms();
                continue;
            }
            starts.append(Instant::fromMs(t));
            t += quarterMs;
        }
    }
    return starts;
}

QList<Instant> BookableDay::nearestFreeStarts(Instant target, int minutes, Instant now, int count) const
{
    return nearestStarts(freeStarts(minutes, now), target, count);
}

QList<Interval> BookableDay::freeStretches(Instant now, int minimumMinutes, const Interval &window) const
{
    // The default window has invalid instants, so nothing is clipped.
    const bool clipped = window.start.isValid() && window.end.isValid();
    QList<Interval> stretches;
    for (Interval o : m_open) {
        if (clipped) {
            o = {std::max(o.start, window.start), std::min(o.end, window.end)};
            if (!(o.start < o.end))
                continue;
        }
        // freeGaps applies now and the minimum length per open interval, so no stretch crosses
        // from one open interval into the next.
        stretches += freeGaps(o, m_busy, now, minimumMinutes);
    }
    return stretches;
}

} // namespace vorna
