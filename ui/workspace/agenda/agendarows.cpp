#include "ui/workspace/agenda/agendarows.h"

#include "domain/availability.h"
#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"

#include <algorithm>

namespace vorna {

namespace {

Instant later(Instant a, Instant b)
{
    return a < b ? b : a;
}

Instant earlier(Instant a, Instant b)
{
    return b < a ? b : a;
}

} // namespace

QList<AgendaRow> buildAgendaRows(const AgendaDay &data, Instant now)
{
    const DayRange range = dayRange(data.day);
    QList<AgendaRow> rows;

    // The present moment goes in first so that the stable sort keeps it ahead of anything that
    // starts in the same instant.
    if (data.day == todayKey(now))
        rows.append({AgendaRowKind::Now, now, {}, {}, {}});

    for (const Appointment &a : data.items)
        rows.append({AgendaRowKind::Appointment, a.startsAt, a, {}, {a.startsAt, a.endsAt}});
    for (const TimeOff &t : data.timeOff) {
        const Interval clipped{later(t.startsAt, range.start), earlier(t.endsAt, range.end)};
        rows.append({AgendaRowKind::Block, clipped.start, {}, t, clipped});
    }
    // The free rows are the free time of the one bookable resource, as the new-appointment form
    // offers it; with several barbers a free stretch of the shop says nothing about any of them.
    if (!data.byBarber && data.bookable) {
        const Interval window{localTime(data.day, dayWindowStart), localTime(data.day, dayWindowEnd)};
        try {
            const BookableDay day =
                bookableDayOf(*data.bookable, data.day, data.timeOff + data.bookableTimeOff, data.items);
            for (const Interval &gap : day.freeStretches(now, minGapMinutes, window))
                rows.append({AgendaRowKind::Free, gap.start, {}, {}, gap});
        } catch (const TimeTextError &) {
            // Malformed stored hours offer no free time; the rest of the day still shows.
        }
    }

    std::stable_sort(rows.begin(), rows.end(), [](const AgendaRow &a, const AgendaRow &b) { return a.at < b.at; });
    return rows;
}

QString agendaDayFor(const QString &dia, Instant now)
{
    if (const auto key = validDayKey(dia))
        return *key;
    return todayKey(now);
}

QString agendaTitle(const QString &day, const QString &today)
{
    if (day == today)
        return QStringLiteral("Hoy");
    if (day == addDays(today, 1))
        return QStringLiteral("Mañana");
    QString weekday = dayLabel(day).section(QLatin1Char(' '), 0, 0);
    if (!weekday.isEmpty())
        weekday[0] = weekday[0].toUpper();
    return weekday;
}

QString agendaSummary(const QList<AgendaRow> &rows)
{
    qsizetype appointments = 0;
    bool free = false;
    for (const AgendaRow &row : rows) {
        if (row.kind == AgendaRowKind::Appointment)
            ++appointments;
        else if (row.kind == AgendaRowKind::Free)
            free = true;
    }
    QString text = appointments == 1 ? QStringLiteral("1 cita") : QStringLiteral("%1 citas").arg(appointments);
    if (free)
        text += QStringLiteral(" · hay horas libres");
    return text;
}

QString appointmentDetailText(const Appointment &appointment, bool byBarber)
{
    QString text;
    if (byBarber)
        text = appointment.resourceName + QStringLiteral(" · ");
    const int minutes = int(msBetween(appointment.startsAt, appointment.endsAt) / 60000);
    // Line breaks of a long description would cost the card its two-line limit.
    text += appointment.description.simplified() + QStringLiteral(" · ") + durationLabel(qMax(0, minutes));
    return text;
}

QString blockDetailText(const AgendaRow &row, const QString &day)
{
    const Instant dayEnd = dayRange(day).end;
    QString text = QStringLiteral("Hasta las ")
        + (row.span.end == dayEnd ? QStringLiteral("medianoche") : timeLabel(row.span.end));
    if (row.block.reason && !row.block.reason->isEmpty())
        text += QStringLiteral(" · ") + *row.block.reason;
    return text;
}

QString freeRowText(const AgendaRow &row)
{
    return QStringLiteral("Libre hasta las ") + timeLabel(row.span.end);
}

QString nowPillText(Instant now)
{
    return QStringLiteral("Ahora ") + timeLabel(now);
}

} // namespace vorna
