/*
 * Checks a barber card's input in a fixed order: name, days, clock format, quarter hours, then end
 * after start. It returns the first broken rule's message, or the barber with one WeeklyHours
 * entry per distinct day, ascending, all with the same start and end.
 */
#include "ui/workspace/staff/staffrules.h"

#include <QRegularExpression>

#include <algorithm>

namespace vorna {

namespace {

// 00:00 to 23:59: a day's schedule ends before midnight.
bool isClockTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return pattern.match(text).hasMatch();
}

// Minutes 00, 15, 30 or 45 of a clock time.
bool onQuarterHour(const QString &clockTime)
{
    // Relies on isClockTime having passed first, so characters 3–4 are always the minutes. For
    // example, "09:45" gives 45, a multiple of 15; "09:50" gives 50 and is refused.
    return QStringView(clockTime).mid(3, 2).toInt() % 15 == 0;
}

} // namespace

std::variant<StaffValue, StaffRefusal> parseStaffInput(const StaffInput &input)
{
    const auto refused = [](const QString &message, const QString &field = QString()) {
        return StaffRefusal{message, field};
    };
    const QString name = input.name.trimmed();
    if (name.isEmpty())
        return refused(QStringLiteral("Escribe el nombre"));
    if (name.size() > 60)
        return refused(QStringLiteral("Máximo 60 caracteres"));

    QList<int> days;
    for (const QString &text : input.days) {
        bool whole = false;
        const int day = text.toInt(&whole);
        // The round trip through QString::number refuses texts toInt would accept. For example,
        // "07" parses as 7, but "7" != "07", so it is refused; so is "+3". Days outside 0–6 are
        // refused too.
        if (!whole || day < 0 || day > 6 || text != QString::number(day))
            return refused(QStringLiteral("Revisa los datos"));
        // Duplicates are dropped, so {"1","1","3"} yields days 1 and 3 only.
        if (!days.contains(day))
            days.append(day);
    }
    if (days.isEmpty())
        return refused(QStringLiteral("Marca al menos un día"));

    if (!isClockTime(input.start) || !isClockTime(input.end))
        return refused(QStringLiteral("Hora no válida"));
    if (!onQuarterHour(input.start))
        return refused(offQuarterHourMessage.toString(), QStringLiteral("start"));
    if (!onQuarterHour(input.end))
        return refused(offQuarterHourMessage.toString(), QStringLiteral("end"));
    // Zero-padded HH:MM texts compare in the order of the times they write.
    if (input.end <= input.start)
        return refused(QStringLiteral("La hora de salida debe ser después de la de entrada"));

    // Sorting after deduplication gives the ascending order StaffValue promises. For example,
    // submitted "6","1" gives entries for 1 and then 6, each with the same start and end.
    std::sort(days.begin(), days.end());
    StaffValue value{name, input.active, {}};
    for (int day : days)
        value.weeklyHours.append(WeeklyHours{day, input.start, input.end});
    return value;
}

} // namespace vorna
