#pragma once
// Free time of one resource: the start times at which an appointment can be booked, and the free
// stretches of a day between busy intervals. Both work in the business time zone.

#include "instant.h"

#include <QLatin1String>
#include <QList>
#include <QString>

namespace vorna {

// One opening of a resource on one weekday, as stored with the resource.
struct WeeklyHours {
    int weekday = 0; // 0 = Sunday ... 6 = Saturday
    QString start;   // "HH:MM"
    QString end;     // "HH:MM", up to "24:00"

    friend bool operator==(const WeeklyHours &, const WeeklyHours &) = default;
};

// The agenda shows free rows between these times of the shown day.
inline constexpr QLatin1String dayWindowStart{"07:00"};
inline constexpr QLatin1String dayWindowEnd{"21:00"};
// Shorter free stretches are not worth a row.
inline constexpr int minGapMinutes = 30;
// Free stretches start on the quarter hour; it is also the default step between start times.
inline constexpr int slotMinutes = 15;

// Ascending start instants in [from, to), not before now, at which durationMinutes fit inside a
// weekly-hours entry without overlapping any time-off or busy interval. The candidates step by
// stepMinutes from each entry's opening time; overlapping entries give repeated starts, which
// are kept. Empty for a non-positive step or duration, an invalid or empty period, or no hours.
// Raises TimeTextError when a weekly-hours time is malformed.
QList<Instant> computeSlots(const QList<WeeklyHours> &weeklyHours, const QList<Interval> &timeOff,
                            const QList<Interval> &busy, int durationMinutes, Instant from, Instant to,
                            Instant now, int stepMinutes = slotMinutes);

// Ascending, disjoint free intervals of the window that last at least minimumMinutes, starting no
// earlier than now rounded up to the quarter hour. Busy intervals may come in any order and
// overlap; those with an invalid instant or ending before they start are ignored. An invalid now
// does not restrict the window; an invalid window gives nothing.
QList<Interval> freeGaps(const Interval &window, const QList<Interval> &busy, Instant now,
                         int minimumMinutes = minGapMinutes);

} // namespace vorna
