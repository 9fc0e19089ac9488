#pragma once
// One resource's bookable day: when it works (its weekly hours of that weekday, less its own
// closures and the business's), which quarter hours appointments already hold, and from these
// whether a booking fits and which starts are free. The front desk, the agenda, the booking
// service, its assistant and the booking pages all ask this one model, so a start offered
// anywhere is a start the slot locks can take.
//
// Everything lies on the quarter-hour grid on which the slot locks are taken: working time is
// cut inwards to whole quarter hours (an opening at 08:10 opens at 08:15, a closing at 12:50
// closes at 12:45, a closure from 10:05 closes from 10:00), and busy time is widened outwards to
// the quarter hours it touches, as its locks hold them. Entries of one day that touch or overlap
// are one stretch. A start is free when it lies on a quarter hour, is not before now, and every
// quarter hour it needs is working time that nothing holds.

#include "availability.h"
#include "instant.h"

#include <QList>
#include <QString>

namespace vorna {

// Quarter hours are counted from the epoch; the business time zone's whole-hour offset makes
// them the local quarter hours. The invalid instant stays invalid.
Instant floorToQuarter(Instant instant);
Instant ceilToQuarter(Instant instant);
bool isOnQuarter(Instant instant);

// Up to `count` of the ascending `starts` closest to `target`, in time order; of two equally
// close, the later is taken first, so an offer reaches past the wished time too.
QList<Instant> nearestStarts(QList<Instant> starts, Instant target, int count);

class BookableDay {
public:
    // Closed all day.
    BookableDay() = default;

    // The day `dayKey` (business time) of a resource with these weekly hours, closed by
    // `closures` and busy with `busy` (both in any order, overlapping or not; intervals with an
    // invalid instant or ending before they start are left out). Raises TimeTextError for a
    // malformed day key or a malformed time in any weekly-hours entry, whatever its weekday.
    static BookableDay fromHours(const QString &dayKey, const QList<WeeklyHours> &weeklyHours,
                                 const QList<Interval> &closures, const QList<Interval> &busy);

    // A day whose working and busy time are already known (a day as the booking service sends
    // it), put on the grid the same way.
    static BookableDay fromIntervals(const QList<Interval> &open, const QList<Interval> &busy);

    // Working time: ascending, disjoint, not touching, on the grid.
    const QList<Interval> &open() const { return m_open; }
    // Held time: ascending, disjoint, not touching, on the grid.
    const QList<Interval> &busy() const { return m_busy; }

    // Whether a booking of `minutes` (more than zero) can start at `start`.
    bool fits(Instant start, int minutes, Instant now) const;

    // Every start at which `minutes` fit, ascending.
    QList<Instant> freeStarts(int minutes, Instant now) const;

    // Up to `count` free starts for `minutes` closest to `target`, in time order (nearestStarts).
    QList<Instant> nearestFreeStarts(Instant target, int minutes, Instant now, int count) const;

    // The free stretches of working time from now (rounded up to the quarter hour) that last at
    // least `minimumMinutes`, ascending; only the part inside `window` when one is given.
    QList<Interval> freeStretches(Instant now, int minimumMinutes = minGapMinutes,
                                  const Interval &window = {}) const;

private:
    static BookableDay normalised(QList<Interval> open, const QList<Interval> &closures, QList<Interval> busy);

    QList<Interval> m_open;
    QList<Interval> m_busy;
};

} // namespace vorna
