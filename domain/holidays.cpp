#include "domain/holidays.h"

#include <algorithm>

namespace vorna {

namespace {

QString keyOf(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

struct FixedDay {
    int month;
    int day;
    const char16_t *name;
};

// The dates the law fixes every year; 20 December is added from 2022 below.
constexpr FixedDay kFixedDays[] = {
    {1, 1, u"Año Nuevo"},
    {1, 9, u"Día de los Mártires"},
    {5, 1, u"Día del Trabajador"},
    {11, 3, u"Separación de Panamá de Colombia"},
    {11, 5, u"Consolidación de la Separación (Colón)"},
    {11, 10, u"Primer Grito de Independencia"},
    {11, 28, u"Independencia de Panamá de España"},
    {12, 8, u"Día de las Madres"},
    {12, 25, u"Navidad"},
};

constexpr int kMourningFrom = 2022;        // 20 December became a day of rest that year
constexpr int kInaugurationYear = 2024;    // and every five years after: the presidential term
constexpr int kTermYears = 5;

// A day of rest on a fixed date; on a Sunday it is rested on the following Monday.
Holiday fixedHoliday(int year, int month, int day, const QString &name)
{
    const QString key = keyOf(year, month, day);
    const bool sunday = localDateOf(dayStart(key)).weekday == 0;
    return {sunday ? addDays(key, 1) : key, name, HolidayKind::National, sunday};
}

} // namespace

CalendarDate easterSunday(int year)
{
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return {year, month, day};
}

QList<Holiday> panamaHolidays(int year)
{
    QList<Holiday> days;
    for (const FixedDay &fixed : kFixedDays)
        days.append(fixedHoliday(year, fixed.month, fixed.day, QString::fromUtf16(fixed.name)));
    if (year >= kMourningFrom)
        days.append(fixedHoliday(year, 12, 20, QStringLiteral("Día de Duelo Nacional")));
    if (year >= kInaugurationYear && (year - kInaugurationYear) % kTermYears == 0)
        days.append(fixedHoliday(year, 7, 1, QStringLiteral("Toma de posesión presidencial")));

    // Carnival and Holy Week never fall on a Sunday.
    const CalendarDate easter = easterSunday(year);
    const QString easterKey = keyOf(easter.year, easter.month, easter.day);
    days.append({addDays(easterKey, -48), QStringLiteral("Lunes de Carnaval"), HolidayKind::Customary, false});
    days.append({addDays(easterKey, -47), QStringLiteral("Martes de Carnaval"), HolidayKind::National, false});
    days.append({addDays(easterKey, -2), QStringLiteral("Viernes Santo"), HolidayKind::National, false});

    // Day keys sort as text; no two days of rest share a day.
    std::sort(days.begin(), days.end(), [](const Holiday &x, const Holiday &y) { return x.day < y.day; });
    return days;
}

QList<Holiday> comingHolidays(const QString &fromDay)
{
    const CalendarDate from = parseDayKey(fromDay);
    // The same date a year later, 29 February going to 1 March.
    const QString end = addDays(keyOf(from.year + 1, from.month, 1), from.day - 1);
    QList<Holiday> coming;
    for (int year : {from.year, from.year + 1}) {
        for (const Holiday &h : panamaHolidays(year)) {
            if (h.day >= fromDay && h.day < end)
                coming.append(h);
        }
    }
    return coming;
}

bool closesWholeDay(const QString &dayKey, QList<Interval> closures)
{
    const DayRange day = dayRange(dayKey);
    std::sort(closures.begin(), closures.end(), [](const Interval &a, const Interval &b) { return a.start < b.start; });
    // Walk the closures in start order, pushing forward how far the day is covered so far.
    Instant covered = day.start;
    for (const Interval &c : closures) {
        if (!(c.start < c.end))
            continue;
        if (covered < c.start)
            break;
        if (covered < c.end)
            covered = c.end;
        if (!(covered < day.end))
            return true;
    }
    return !(covered < day.end);
}

} // namespace vorna
