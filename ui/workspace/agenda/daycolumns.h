#pragma once
// The day by barber as the owner reads it: one column per barber working that day, rows of a
// quarter hour from the earliest opening to the latest closing, each quarter hour free, closed
// (a closure, with its reason), outside the barber's hours or otherwise not bookable, and each
// appointment a block over the quarter hours it spans. Built on screen from one load of the
// agenda; never stored. Free quarter hours come from the bookable-day model, the same rule the
// new-appointment form and the booking page offer times by.

#include "domain/bookableday.h"
#include "store/aggregates.h"
#include "store/schema.h"

#include <QList>
#include <QString>

#include <optional>

namespace vorna {

inline constexpr int kQuarterMinutes = 15;

enum class DayCellKind {
    Free,      // a booking can start here now
    Taken,     // working time that cannot be booked: held, or already past
    Closed,    // a closure of the business or of the barber
    Outside,   // outside the barber's hours that day
};

struct DayCell {
    DayCellKind kind = DayCellKind::Outside;
    QString reason;   // Closed: the closure's reason, empty when it has none
};

struct DayColumn {
    Resource resource;
    BookableDay day;          // its bookable day, as the new-appointment form offers times
    QList<DayCell> cells;     // one per row
};

struct DayBlock {
    Appointment appointment;
    int column = 0;     // index into DayGridModel::columns
    int firstRow = 0;   // the quarter hour it starts in (clipped to the rows)
    int rowCount = 1;   // quarter hours it touches (clipped to the rows), at least one
};

struct DayGridModel {
    QString day;
    Instant first;                  // the first row's start
    int rows = 0;                   // quarter hours shown
    QList<DayColumn> columns;
    QList<DayBlock> blocks;         // by column, then start
    std::optional<Instant> now;     // the present moment, when the day is today
    bool bookable = false;          // the day lies from today to the last day that can be booked

    Instant rowStart(int row) const { return first.plusMinutes(qint64(row) * kQuarterMinutes); }
    // The row holding `at`, clipped to the rows.
    int rowOf(Instant at) const;
    // The block covering `row` of `column`, or -1.
    int blockAt(int column, int row) const;
    int columnOf(const QString &resourceId) const;
    int blockOf(const QString &appointmentId) const;
};

// The day by barber of `data` at `now`. Columns: the members of staff working that day (active
// with hours on its weekday) or holding an appointment on it, in the staff list's order, then
// the default station when it holds an appointment or, with nobody active, when it has hours.
// Rows from the earliest opening to the latest closing, widened to the appointments; the
// agenda's 07:00 to 21:00 when nobody works. Raises TimeTextError for malformed stored hours.
DayGridModel buildDayGrid(const AgendaDay &data, Instant now);

// The bookable day of column `column` with appointment `appointmentId` left out: where that
// appointment could be moved to.
BookableDay dayWithout(const AgendaDay &data, const DayGridModel &model, int column, const QString &appointmentId);

// "Por pagar abono", "Atendida", "No vino" or, for a confirmed one, empty.
QString blockStatusText(const Appointment &appointment);
// The deposit pill's text ("Abono $10.00") or empty.
QString blockDepositText(const Appointment &appointment);

// What assistive technology reads for a quarter hour and for a block:
// "Tito, 3:00 p. m., libre"; "Tito, 3:00 p. m., cerrado, Almuerzo";
// "Tito, 3:00 p. m., María Pérez, Confirmada, Abono $10.00, En línea".
QString cellAccessibleName(const DayGridModel &model, int column, int row);
QString blockAccessibleName(const DayGridModel &model, int block);

} // namespace vorna
