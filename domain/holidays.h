#pragma once
// Panama's national days of obligatory rest (days of national celebration and of national
// mourning) for one calendar year, as the labour law sets them: fixed dates, the ones that follow
// Easter (Carnival Tuesday, Good Friday), the presidential inauguration every five years, and
// the rule that a day falling on a Sunday is rested on the Monday after. Carnival Monday is not
// in the law but most shops close on it; it is listed as customary so the owner can choose.

#include "businesstime.h"

#include <QList>
#include <QString>

namespace vorna {

enum class HolidayKind {
    National,    // a day of rest by law
    Customary,   // closed by custom only (Carnival Monday)
};

struct Holiday {
    QString day;         // the day key on which it is rested (a Sunday's moved to the Monday)
    QString name;        // Spanish, as the owner reads it
    HolidayKind kind = HolidayKind::National;
    bool movedFromSunday = false;

    friend bool operator==(const Holiday &, const Holiday &) = default;
};

// Easter Sunday of a Gregorian year (the anonymous Gregorian computus); years 1583 and later.
CalendarDate easterSunday(int year);

// The days of rest of `year` (1583..9999), ascending by day, Carnival Monday included as
// customary. The 20 December mourning day counts from 2022 on; the inauguration is on 1 July of
// the years 2024 + 5n.
QList<Holiday> panamaHolidays(int year);

// The holidays from `fromDay` (a day key, included) up to the day before the same date a year
// later, across the turn of the year; raises TimeTextError for a malformed key.
QList<Holiday> comingHolidays(const QString &fromDay);

// Whether `closures` (intervals in any order, overlapping or not) together cover the whole day
// `dayKey`, from its 00:00 to the next day's; raises TimeTextError for a malformed key.
bool closesWholeDay(const QString &dayKey, QList<Interval> closures);

} // namespace vorna
