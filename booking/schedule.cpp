/*
 * Turns a shop day into a grid of fixed-length rows for each barber. The rows run from the
 * earliest opening to the latest closing across all barbers. Each cell is Free, Busy, Past or
 * Closed. Within a column, adjacent cells with the same non-free state merge into one spanning
 * cell.
 */
#include "booking/schedule.h"

#include "domain/businesstime.h"

namespace vorna::booking {

namespace {

bool overlapsAny(const QList<Interval> &intervals, Instant start, Instant end)
{
    for (const Interval &i : intervals) {
        // A half-open test: an interval that ends exactly at start does not overlap.
        if (i.start < end && start < i.end)
            return true;
    }
    return false;
}

bool insideOne(const QList<Interval> &intervals, Instant start, Instant end)
{
    for (const Interval &i : intervals) {
        if (i.start <= start && end <= i.end)
            return true;
    }
    return false;
}

} // namespace

bool fitsAt(const BarberDay &barber, Instant start, qint64 minutes, Instant now)
{
    return minutes <= maxDurationMinutes && barber.day.fits(start, int(minutes), now);
}

CellState cellState(const BarberDay &barber, Instant start, Instant now)
{
    const Instant end = start.plusMs(kRowMs);
    // kRowMs / 60000 gives the row length in minutes. A row is Free when a booking of that length
    // fits there now, then Busy wins over Past, and Past over Closed.
    if (fitsAt(barber, start, kRowMs / 60000, now))
        return CellState::Free;
    if (overlapsAny(barber.day.busy(), start, end))
        return CellState::Busy;
    if (insideOne(barber.day.open(), start, end))
        return CellState::Past;
    return CellState::Closed;
}

QString cellLabel(CellState state)
{
    switch (state) {
    case CellState::Free:
        return QStringLiteral("Libre");
    case CellState::Busy:
        return QStringLiteral("Ocupado");
    case CellState::Past:
        return QStringLiteral("Ya pasó");
    case CellState::Closed:
        return QStringLiteral("Cerrado");
    }
    return QString();
}

ScheduleGrid buildScheduleGrid(const ShopDay &day)
{
    ScheduleGrid grid;
    Instant first;
    Instant last;
    bool any = false;
    for (const BarberDay &barber : day.barbers) {
        for (const Interval &open : barber.day.open()) {
            if (!open.start.isValid() || !open.end.isValid())
                continue;
            if (!any || open.start < first)
                first = open.start;
            if (!any || last < open.end)
                last = open.end;
            any = true;
        }
    }
    if (!any)
        return grid;
    // Example: an opening from 9:00 to 12:00 with 30-minute rows gives six rows. A span that is
    // not a multiple of the row length gets a last row that runs past closing.
    for (Instant row = first; row < last; row = row.plusMs(kRowMs))
        grid.rows.append(row);

    for (const BarberDay &barber : day.barbers) {
        QList<GridCell> column;
        for (int r = 0; r < grid.rows.size(); ++r) {
            const CellState state = cellState(barber, grid.rows[r], day.now);
            // Free cells always stay one row each. Any other cell extends the previous cell only
            // when it has the same state and directly follows it.
            if (state != CellState::Free && !column.isEmpty() && column.last().state == state
                && column.last().firstRow + column.last().rowSpan == r) {
                ++column.last().rowSpan;
                continue;
            }
            column.append({state, r, 1});
        }
        grid.columns.append(column);
    }
    return grid;
}

} // namespace vorna::booking
