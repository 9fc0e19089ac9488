#pragma once
// One day of a business as the public booking page shows it, and the schedule grid drawn from
// it: one column per barber, one row per 30 minutes from the earliest opening of the day, each
// cell free, taken, gone by or outside working time. Pure: "now" comes with the day's data.

#include "domain/bookableday.h"
#include "domain/instant.h"
#include "store/records.h"

#include <QList>
#include <QString>

namespace vorna::booking {

// One schedule row, in milliseconds.
inline constexpr qint64 kRowMs = 30 * 60 * 1000;

struct BarberDay {
    QString id;              // sent back as the booking's resourceId
    QString name;
    BookableDay day;         // when the barber works that day and what is already taken
};

struct ShopDay {
    QString name;
    QString address;         // may be empty
    Instant now;             // the service's present: earlier cells are past
    QString day;             // the day shown, YYYY-MM-DD
    QList<BarberDay> barbers;
    QList<ServiceItem> services;
};

// Whether the barber can take `minutes` starting at `start` (the bookable day's fits).
bool fitsAt(const BarberDay &barber, Instant start, qint64 minutes, Instant now);

enum class CellState { Free, Busy, Past, Closed };

// The state of the barber's 30-minute cell starting at `start`, tested in this order: free when
// the barber fits there, busy when a taken interval overlaps it, past when it lies inside an
// open interval (so it only failed to fit because of `now`), closed otherwise.
CellState cellState(const BarberDay &barber, Instant start, Instant now);

// "Libre", "Ocupado", "Ya pasó", "Cerrado".
QString cellLabel(CellState state);

// One drawn cell of a barber's column: a free row on its own, or a run of consecutive rows with
// the same other state.
struct GridCell {
    CellState state = CellState::Closed;
    int firstRow = 0;
    int rowSpan = 1;
};

struct ScheduleGrid {
    QList<Instant> rows;              // the start of every row
    QList<QList<GridCell>> columns;   // one per barber, in the day's order
    bool isEmpty() const { return rows.isEmpty(); }   // nobody works that day
};

// Rows from the earliest open start of any barber, every 30 minutes while the row starts before
// the latest open end (not aligned to the clock), and each barber's column of joined cells.
// Empty when no barber has open time.
ScheduleGrid buildScheduleGrid(const ShopDay &day);

} // namespace vorna::booking
