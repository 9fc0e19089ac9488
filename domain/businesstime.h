#pragma once
// Time as the business sees it: the one business time zone, day keys (YYYY-MM-DD), times of day
// (HH:MM, 00:00 to 24:00), their conversion to instants, and the Spanish (Panama) labels.
// Nothing here reads the clock; "now" is always a parameter.

#include "instant.h"

#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <array>
#include <optional>
#include <stdexcept>

namespace vorna {

// Every business runs in this zone. It keeps UTC-5 all year with no daylight-saving time, so
// the conversions below use the fixed offset directly; a test checks it against the zone data.
inline constexpr char businessTimeZoneId[] = "America/Panama";
inline constexpr int businessUtcOffsetSeconds = -5 * 3600;

// The business zone as Qt zone data, for code that needs a QDateTime.
QTimeZone businessTimeZone();

inline constexpr int maxDurationMinutes = 480;
inline constexpr int maxDescriptionLength = 500; // code points
// The last bookable day is today plus this many days, so 31 days are bookable.
inline constexpr int bookingHorizonDays = 30;

// The durations offered by the forms: every multiple of 15 minutes from 15 to 480.
inline constexpr std::array<int, 32> durationChoices = [] {
    std::array<int, 32> choices{};
    for (int i = 0; i < 32; ++i)
        choices[i] = 15 * (i + 1);
    return choices;
}();

inline constexpr QStringView descriptionEmptyMessage = u"Describe el trabajo de la cita";
inline constexpr QStringView descriptionTooLongMessage = u"La descripción puede tener como máximo 500 caracteres";
inline constexpr QStringView descriptionInvalidMessage = u"La descripción tiene caracteres no válidos";

// Raised for a malformed day key ("Día inválido: <key>") or time of day ("Hora inválida: <time>").
// Screens validate first, so this surfaces only from malformed stored data.
class TimeTextError : public std::runtime_error {
public:
    explicit TimeTextError(const QString &message);
    QString message() const;
};

struct CalendarDate {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
};

struct LocalDate {
    int year = 0;
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int weekday = 0; // 0 = Sunday ... 6 = Saturday
};

// True when the half-open intervals share an instant; touching intervals do not overlap.
bool overlaps(const Interval &a, const Interval &b);

// The same text when it is YYYY-MM-DD (ASCII digits) naming a real Gregorian date, else nullopt.
std::optional<QString> validDayKey(const QString &text);

// Year, month and day of a day key; raises TimeTextError "Día inválido: <key>" on an invalid key.
CalendarDate parseDayKey(const QString &key);

// The key moved by whole calendar days (negative goes back); raises as parseDayKey.
QString addDays(const QString &key, int days);

// Business-time calendar date and weekday of a valid instant.
LocalDate localDateOf(Instant instant);

// Day key of the instant's business-time date; empty for the invalid instant.
QString dayKeyOf(Instant instant);

// Day key of today in business time, given the current instant.
QString todayKey(Instant now);

// Minutes after midnight (0..1440) of "HH:MM"; raises TimeTextError "Hora inválida: <text>".
int parseTimeOfDay(const QString &text);

// The instant at which the business clock shows that date and minutes after midnight; days past
// the month's end, months past 12 and minutes of 1440 or more roll over as on a calendar.
Instant localInstant(int year, int month, int day, int minutes);

// Business-time instant of a day key and time of day; the time is checked first, then the key,
// each raising TimeTextError. "24:00" gives the next day's midnight.
Instant localTime(const QString &dayKey, const QString &timeOfDay);

// Local midnight at the start of the day; raises as parseDayKey.
Instant dayStart(const QString &dayKey);

// From the day's local midnight to the next day's (exactly 24 hours); raises as parseDayKey.
DayRange dayRange(const QString &dayKey);

// Business-time time of day on a 12-hour clock: "9:05 a. m.", "12:00 p. m."; empty for the
// invalid instant.
QString timeLabel(Instant instant);

// "lunes 10 de marzo": lower-case weekday, day number and month name; raises as parseDayKey.
QString dayLabel(const QString &dayKey);

// "45 min", "1 h", "1 h 30 min" for a non-negative number of minutes.
QString durationLabel(int minutes);

// True exactly for the members of durationChoices (a whole number, 15..480, multiple of 15).
bool isValidDuration(double minutes);

struct DescriptionCheck {
    bool ok = false;
    QString value;   // the trimmed description when ok
    QString message; // what the form shows when not ok
};

// Trims the description of the work; refuses it empty, over 500 code points, or with control
// characters other than line breaks and tabs.
DescriptionCheck validateDescription(const QString &text);

} // namespace vorna
