#pragma once
// The agenda of one day as the owner reads it: a single time-ordered list that mixes the day's
// appointments, the business's closures, the stretches still free for booking and, on the
// current day, the present moment. Built on screen from what was loaded; never stored.

#include "store/aggregates.h"
#include "store/schema.h"

#include <QList>
#include <QString>

namespace vorna {

enum class AgendaRowKind { Now, Appointment, Block, Free };

struct AgendaRow {
    AgendaRowKind kind = AgendaRowKind::Now;
    Instant at;                     // orders the rows and fills the time column
    Appointment appointment;        // kind Appointment
    TimeOff block;                  // kind Block, as stored
    Interval span;                  // Block: clipped to the day; Free: the gap

    friend bool operator==(const AgendaRow &, const AgendaRow &) = default;
};

// The rows of `data.day` in display order, with `now` as the present moment: appointments,
// closures clipped to the day, the bookable resource's free stretches between 07:00 and 21:00
// (only for a business with at most one member of staff), and the present moment when the day
// is today. Equal instants put
// the present moment first, then appointments, closures and free stretches.
QList<AgendaRow> buildAgendaRows(const AgendaDay &data, Instant now);

// The day a `dia` value asks for: the value when it is a valid day key, else today.
QString agendaDayFor(const QString &dia, Instant now);

// "Hoy", "Mañana", or the capitalised weekday ("Miércoles").
QString agendaTitle(const QString &day, const QString &today);

// "1 cita", "3 citas", "0 citas", with " · hay horas libres" when a free row is shown.
QString agendaSummary(const QList<AgendaRow> &rows);

// Texts of the rows.
QString appointmentDetailText(const Appointment &appointment, bool byBarber);
QString blockDetailText(const AgendaRow &row, const QString &day);
QString freeRowText(const AgendaRow &row);
QString nowPillText(Instant now);

} // namespace vorna
