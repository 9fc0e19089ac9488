#pragma once
// Free time of the business: the stored form of opening hours, the day window of the agenda, and
// the free stretches of a window between busy intervals. Which starts of a resource are bookable
// is the bookable day's to say (bookableday.h).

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
// Slot locks, offered starts and free stretches all lie on the quarter hour.
inline constexpr int slotMinutes = 15;

// Ascending, disjoint free intervals of the window that last at least minimumMinutes, starting no
// earlier than now rounded up to the quarter hour. Busy intervals may come in any order and
// overlap; those with an invalid instant or ending before they start are ignored. An invalid now
// does not restrict the window; an invalid window gives nothing.
QList<Interval> freeGaps(const Interval &window, const QList<Interval> &busy, Instant now,
                         int minimumMinutes = minGapMinutes);

} // namespace vorna
