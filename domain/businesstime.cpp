/*
 * Converts between instants and the business's local calendar by adding the constant offsetMs, and
 * parses and formats the day keys, times of day and labels that go with it. Local day numbers come
 * from floor-dividing the shifted milliseconds by a day; localInstant goes the other way. Text
 * enters through readDayKey and parseTimeOfDay, and the public parsers raise TimeTextError on
 * anything malformed. Labels are Spanish: 12-hour times with a. m. or p. m., and weekday, day and
 * month names from the tables below.
 */
#include "businesstime.h"

#include "calendarmath.h"
#include "identity.h"
#include "textpatterns.h"

#include <cmath>

namespace vorna {

using namespace calendar;

namespace {

constexpr qint64 offsetMs = qint64(businessUtcOffsetSeconds) * 1000;

// The labels are built here rather than through QLocale so that they read the same on every
// platform, whatever locale data the installed Qt carries.
constexpr const char16_t *weekdayNames[] = {u"domingo", u"lunes",   u"martes", u"miércoles",
                                            u"jueves",  u"viernes", u"sábado"};
constexpr const char16_t *monthNames[] = {u"enero",  u"febrero", u"marzo",      u"abril",
                                          u"mayo",   u"junio",   u"julio",      u"agosto",
                                          u"septiembre", u"octubre", u"noviembre", u"diciembre"};

int digitsValue(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

bool hasDigitsAt(QStringView text, std::initializer_list<qsizetype> positions)
{
    for (qsizetype p : positions) {
        if (!isAsciiDigit(text[p]))
            return false;
    }
    return true;
}

std::optional<CalendarDate> readDayKey(QStringView text)
{
    // Exactly YYYY-MM-DD: ten characters, dashes at 4 and 7, digits elsewhere; then month 1 to 12
    // and the day within daysInMonth, so 2024-13-01 is refused.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-'
        || !hasDigitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9}))
        return std::nullopt;
    const CalendarDate date{digitsValue(text, 0, 4), digitsValue(text, 5, 2), digitsValue(text, 8, 2)};
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
        return std::nullopt;
    return date;
}

[[noreturn]] void throwBadDay(const QString &key)
{
    throw TimeTextError(QStringLiteral("Día inválido: ") + key);
}

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString formatDayKey(const Civil &date)
{
    // Years are written with at least four digits; a negative year keeps its sign in front.
    const QString year = QStringLiteral("%1").arg(date.year < 0 ? -date.year : date.year, 4, 10, QLatin1Char('0'));
    return (date.year < 0 ? QStringLiteral("-") : QString()) + year + u'-' + twoDigits(date.month) + u'-'
           + twoDigits(date.day);
}

qint64 localDayNumber(Instant instant)
{
    // Floor division keeps instants before a local midnight on the earlier day number, even before
    // the epoch.
    return floorDiv(instant.ms() + offsetMs, msPerDay);
}

qsizetype codePointCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair counts as one code point; a lone surrogate still counts as one.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

} // namespace

TimeTextError::TimeTextError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString TimeTextError::message() const
{
    return QString::fromUtf8(what());
}

QTimeZone businessTimeZone()
{
    return QTimeZone(QByteArray(businessTimeZoneId));
}

bool overlaps(const Interval &a, const Interval &b)
{
    // An interval with an invalid end point has no place on the time line and overlaps nothing.
    if (!a.start.isValid() || !a.end.isValid() || !b.start.isValid() || !b.end.isValid())
        return false;
    return a.start < b.end && b.start < a.end;
}

std::optional<QString> validDayKey(const QString &text)
{
    // Gives back the text itself once it reads, not a reformatted copy.
    if (!readDayKey(text))
        return std::nullopt;
    return text;
}

CalendarDate parseDayKey(const QString &key)
{
    const std::optional<CalendarDate> date = readDayKey(key);
    if (!date)
        throwBadDay(key);
    return *date;
}

QString addDays(const QString &key, int days)
{
    const CalendarDate date = parseDayKey(key);
    // Works through day numbers, so adding one day to 2024-12-31 gives 2025-01-01; a malformed key
    // throws from parseDayKey.
    return formatDayKey(civilFromDays(daysFromCivil(date.year, date.month, date.day) + days));
}

LocalDate localDateOf(Instant instant)
{
    Q_ASSERT(instant.isValid());
    const qint64 days = localDayNumber(instant);
    const Civil date = civilFromDays(days);
    return {int(date.year), date.month, date.day, weekdayOfDays(days)};
}

QString dayKeyOf(Instant instant)
{
    if (!instant.isValid())
        return QString();
    return formatDayKey(civilFromDays(localDayNumber(instant)));
}

QString todayKey(Instant now)
{
    return dayKeyOf(now);
}

int parseTimeOfDay(const QString &text)
{
    if (text.size() == 5 && text[2] == u':' && hasDigitsAt(text, {0, 1, 3, 4})) {
        const int hours = digitsValue(text, 0, 2);
        const int minutes = digitsValue(text, 3, 2);
        // Accepts 00:00 to 23:59 and exactly 24:00, the end of the day; 24:30 and 12:60 throw.
        // Example: 09:30 gives 570.
        if (minutes <= 59 && (hours < 24 || (hours == 24 && minutes == 0)))
            return hours * 60 + minutes;
    }
    throw TimeTextError(QStringLiteral("Hora inválida: ") + text);
}

Instant localInstant(int year, int month, int day, int minutes)
{
    // Months beyond December (or before January) move into neighbouring years; days and minutes
    // beyond their ranges simply count on, because day numbers and milliseconds are linear.
    const qint64 monthIndex = qint64(month) - 1;
    // Example: month 13 of 2024 becomes January 2025; the local midnight's milliseconds less the
    // offset give the instant.
    const qint64 days = daysFromCivil(year + floorDiv(monthIndex, 12), int(floorMod(monthIndex, 12)) + 1, 1)
                        + (qint64(day) - 1);
    return Instant::fromMs(days * msPerDay + qint64(minutes) * msPerMinute - offsetMs);
}

Instant localTime(const QString &dayKey, const QString &timeOfDay)
{
    const int minutes = parseTimeOfDay(timeOfDay);
    const CalendarDate date = parseDayKey(dayKey);
    return localInstant(date.year, date.month, date.day, minutes);
}

Instant dayStart(const QString &dayKey)
{
    return localTime(dayKey, QStringLiteral("00:00"));
}

DayRange dayRange(const QString &dayKey)
{
    return {dayStart(dayKey), dayStart(addDays(dayKey, 1))};
}

QString timeLabel(Instant instant)
{
    if (!instant.isValid())
        return QString();
    // floorMod keeps the local minute of day in 0 to 1439 for any instant. Example: local 13:05
    // gives hours 13 and hour12 1, so "1:05 p. m."; midnight gives "12:00 a. m.".
    const qint64 minuteOfDay = floorMod(instant.ms() + offsetMs, msPerDay) / msPerMinute;
    const qint64 hours = minuteOfDay / 60;
    const qint64 hour12 = hours % 12 == 0 ? 12 : hours % 12;
    return QString::number(hour12) + u':' + twoDigits(minuteOfDay % 60)
           + (hours < 12 ? QStringLiteral(" a. m.") : QStringLiteral(" p. m."));
}

QString dayLabel(const QString &dayKey)
{
    // Noon keeps the label away from the day's edges, whatever the zone's offset.
    const LocalDate date = localDateOf(localTime(dayKey, QStringLiteral("12:00")));
    return QString::fromUtf16(weekdayNames[date.weekday]) + u' ' + QString::number(date.day)
           + QStringLiteral(" de ") + QString::fromUtf16(monthNames[date.month - 1]);
}

QString durationLabel(int minutes)
{
    Q_ASSERT(minutes >= 0);
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    // Examples: 45 gives "45 min", 60 gives "1 h", 90 gives "1 h 30 min".
    if (hours == 0)
        return QString::number(rest) + QStringLiteral(" min");
    if (rest == 0)
        return QString::number(hours) + QStringLiteral(" h");
    return QString::number(hours) + QStringLiteral(" h ") + QString::number(rest) + QStringLiteral(" min");
}

bool isValidDuration(double minutes)
{
    // NaN and infinities are refused before the range test; then only whole multiples of 15 from
    // 15 up to maxDurationMinutes pass.
    if (!std::isfinite(minutes) || minutes != std::floor(minutes))
        return false;
    return minutes >= 15 && minutes <= maxDurationMinutes && std::fmod(minutes, 15.0) == 0.0;
}

DescriptionCheck validateDescription(const QString &text)
{
    // The trimmed text is what is checked and what is returned, in this order: empty, too many
    // code points, control characters.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {false, QString(), descriptionEmptyMessage.toString()};
    if (codePointCount(trimmed) > maxDescriptionLength)
        return {false, QString(), descriptionTooLongMessage.toString()};
    if (hasControlChars(trimmed, LineBreaks::Allowed))
        return {false, QString(), descriptionInvalidMessage.toString()};
    return {true, trimmed, QString()};
}

} // namespace vorna
