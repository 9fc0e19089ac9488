/*
 * Builds the DayGridModel that the grid paints from a single agenda load. First it chooses the
 * columns (staff working or booked that day, then possibly the station). It then sizes the rows to
 * cover every opening and every shown appointment, classifies each quarter hour of each column,
 * and places each appointment as a block clipped to the rows. The model's lookup helpers and the
 * texts read by assistive technology are defined here as well. dayWithout reuses the same
 * bookable-day rule to judge where a dragged appointment may land.
 */
#include "ui/workspace/agenda/daycolumns.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "domain/identity.h"
#include "store/appointmentops.h"

#include <algorithm>

namespace vorna {

namespace {

bool touchesDay(const Appointment &a, const DayRange &range)
{
    // A strict overlap test, so an appointment ending exactly at the day's start, or starting
    // exactly at its end, does not touch the day.
    return a.startsAt < range.end && a.endsAt > range.start;
}

// The closures that close `resource`: the business's and its own.
QList<TimeOff> closuresOf(const AgendaDay &data, const Resource &resource)
{
    // Business closures apply to every column; a staff closure applies only when its resourceId
    // matches.
    QList<TimeOff> out = data.timeOff;
    for (const TimeOff &t : data.staffTimeOff) {
        if (t.resourceId == resource.id)
            out.append(t);
    }
    return out;
}

QList<TimeOff> allClosures(const AgendaDay &data)
{
    // Every closure of the day, from both lists, without filtering. This is what bookableDayOf
    // receives for each column.
    return data.timeOff + data.staffTimeOff;
}

} // namespace

int DayGridModel::rowOf(Instant at) const
{
    // An empty model maps every instant to row 0.
    if (rows <= 0)
        return 0;
    const qint64 minutes = msBetween(first, at) / 60000;
    // With first at 9:00, 9:40 gives 40 minutes, which is row 2. An instant before first becomes
    // -1 and is clamped to 0; one past the end is clamped to rows-1.
    return int(std::clamp<qint64>(minutes >= 0 ? minutes / kQuarterMinutes : -1, 0, rows - 1));
}

int DayGridModel::blockAt(int column, int row) const
{
    // A linear scan that returns the first block in list order covering the row.
    for (int i = 0; i < blocks.size(); ++i) {
        const DayBlock &b = blocks[i];
        if (b.column == column && row >= b.firstRow && row < b.firstRow + b.rowCount)
            return i;
    }
    return -1;
}

int DayGridModel::columnOf(const QString &resourceId) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].resource.id == resourceId)
            return i;
    }
    return -1;
}

int DayGridModel::blockOf(const QString &appointmentId) const
{
    for (int i = 0; i < blocks.size(); ++i) {
        if (blocks[i].appointment.id == appointmentId)
            return i;
    }
    return -1;
}

DayGridModel buildDayGrid(const AgendaDay &data, Instant now)
{
    DayGridModel model;
    model.day = data.day;
    const DayRange range = dayRange(data.day);
    const QString today = todayKey(now);
    // Day keys are compared as strings, so this holds only while the keys sort as their dates do.
    // Both ends are inclusive: today and the horizon's last day are bookable.
    model.bookable = data.day >= today && data.day <= addDays(today, bookingHorizonDays);
    // now is set only for today; other days leave it empty, and the grid then draws no
    // present-moment line.
    if (data.day == today)
        model.now = now;

    const auto holdsAppointment = [&](const Resource &r) {
        return std::any_of(data.items.cbegin(), data.items.cend(),
                           [&](const Appointment &a) { return a.resourceId == r.id && touchesDay(a, range); });
    };
    struct Candidate {
        Resource resource;
        QList<Interval> hours;
    };
    QList<Candidate> chosen;
    bool anyActive = false;
    // anyActive counts every active person, even one with no hours on this weekday.
    for (const Resource &person : data.staff) {
        anyActive |= person.active;
        // Only the weekly hours are used here, with no closures or appointments, so this is the
        // plain opening time of the weekday.
        const QList<Interval> hours = BookableDay::fromHours(data.day, person.weeklyHours, {}, {}).open();
        // An inactive person holding an appointment still gets a column, but with no hours, so
        // their cells are Outside unless a closure covers them.
        if ((person.active && !hours.isEmpty()) || holdsAppointment(person))
            chosen.append({person, person.active ? hours : QList<Interval>{}});
    }
    if (data.station) {
        const QList<Interval> hours = BookableDay::fromHours(data.day, data.station->weeklyHours, {}, {}).open();
        // The station's hours count only when nobody on staff is active. If it appears only
        // because it holds an appointment while someone is active, its hours are dropped.
        if (holdsAppointment(*data.station) || (!anyActive && !hours.isEmpty()))
            chosen.append({*data.station, anyActive ? QList<Interval>{} : hours});
    }

    // The rows: from the earliest opening to the latest closing, and every appointment shown.
    Instant from;
    Instant to;
    // An invalid Instant stands for "not set yet", so the first interval sets both ends.
    const auto widen = [&](Instant a, Instant b) {
        if (!from.isValid() || a < from)
            from = a;
        if (!to.isValid() || b > to)
            to = b;
    };
    for (const Candidate &c : chosen) {
        for (const Interval &h : c.hours)
            widen(h.start, h.end);
    }
    for (const Appointment &a : data.items) {
        // Only appointments of chosen columns widen the rows, and each is clipped to the day's
        // range first.
        if (touchesDay(a, range) && std::any_of(chosen.cbegin(), chosen.cend(),
                                                [&](const Candidate &c) { return c.resource.id == a.resourceId; }))
            widen(std::max(a.startsAt, range.start), std::min(a.endsAt, range.end));
    }
    // If nobody works and nothing is booked, the agenda's default window is used.
    if (!from.isValid()) {
        from = localTime(data.day, QString(dayWindowStart));
        to = localTime(data.day, QString(dayWindowEnd));
    }
    // Rounding outward to whole quarters: an opening at 9:10 and a closing at 18:50 become 9:00
    // and 19:00, which is 600/15 = 40 rows. There is always at least one row.
    from = floorToQuarter(from);
    to = ceilToQuarter(to);
    model.first = from;
    model.rows = int(std::max<qint64>(1, msBetween(from, to) / 60000 / kQuarterMinutes));

    const QList<TimeOff> closures = allClosures(data);
    for (const Candidate &c : chosen) {
        DayColumn column;
        column.resource = c.resource;
        column.day = bookableDayOf(c.resource, data.day, closures, data.items);
        const QList<TimeOff> own = closuresOf(data, c.resource);
        column.cells.resize(model.rows);
        // The rules are checked in order: a closure of this column wins, then time outside its
        // hours, then free if the day is bookable, the resource active and its bookable day fits a
        // quarter hour at now. Anything else is Taken.
        for (int row = 0; row < model.rows; ++row) {
            const Instant start = model.rowStart(row);
            const Interval quarter{start, start.plusMinutes(kQuarterMinutes)};
            DayCell &cell = column.cells[row];
            const auto closure = std::find_if(own.cbegin(), own.cend(), [&](const TimeOff &t) {
                return overlaps({t.startsAt, t.endsAt}, quarter);
            });
            const bool working = std::any_of(c.hours.cbegin(), c.hours.cend(), [&](const Interval &h) {
                // The quarter must lie entirely inside one opening interval; a quarter that
                // straddles the closing time counts as outside.
                return h.start <= start && quarter.end <= h.end;
            });
            if (closure != own.cend()) {
                cell.kind = DayCellKind::Closed;
                cell.reason = closure->reason.value_or(QString());
            } else if (!working) {
                cell.kind = DayCellKind::Outside;
            } else if (model.bookable && c.resource.active && column.day.fits(start, kQuarterMinutes, now)) {
                // Free is decided by the column's bookable day, which was built with all of the
                // day's closures and appointments.
                cell.kind = DayCellKind::Free;
            } else {
                cell.kind = DayCellKind::Taken;
            }
        }
        model.columns.append(std::move(column));
    }

    for (int col = 0; col < model.columns.size(); ++col) {
        const QString id = model.columns[col].resource.id;
        // Blocks are appended column by column, and within a column in the order of data.items. An
        // appointment whose resource has no column gets no block.
        for (const Appointment &a : data.items) {
            if (a.resourceId != id || !touchesDay(a, range))
                continue;
            DayBlock block;
            block.appointment = a;
            block.column = col;
            // Example with first = 9:00: 10:05–10:50 floors to 10:00, which is row 4, and ceils to
            // 11:00, giving 4 rows. A start before first is moved to first.
            const Instant start = std::max(floorToQuarter(a.startsAt), model.first);
            const Instant end = std::max(ceilToQuarter(a.endsAt), start.plusMinutes(kQuarterMinutes));
            block.firstRow = model.rowOf(start);
            // rowCount is kept between 1 and the rows left below firstRow, so a block never runs
            // past the grid's end.
            block.rowCount = std::clamp(int(msBetween(start, end) / 60000 / kQuarterMinutes), 1,
                                        model.rows - block.firstRow);
            model.blocks.append(std::move(block));
        }
    }
    return model;
}

BookableDay dayWithout(const AgendaDay &data, const DayGridModel &model, int column, const QString &appointmentId)
{
    // An out-of-range column gives a default-constructed BookableDay.
    if (column < 0 || column >= model.columns.size())
        return {};
    // The appointment id passed here is the one left out, so the dragged block does not block its
    // own time.
    return bookableDayOf(model.columns[column].resource, data.day, allClosures(data), data.items, appointmentId);
}

QString blockStatusText(const Appointment &appointment)
{
    return appointment.status == AppointmentStatus::Confirmed ? QString() : appointmentStatusLabel(appointment.status);
}

QString blockDepositText(const Appointment &appointment)
{
    if (!appointment.deposit)
        return QString();
    return QStringLiteral("Abono ") + formatMoney(appointment.deposit->amountCents);
}

QString cellAccessibleName(const DayGridModel &model, int column, int row)
{
    // The column and row must be valid indices; nothing here checks them.
    const DayCell &cell = model.columns[column].cells[row];
    QStringList parts{model.columns[column].resource.name, timeLabel(model.rowStart(row))};
    switch (cell.kind) {
    case DayCellKind::Free:
        parts << QStringLiteral("libre");
        break;
    case DayCellKind::Taken:
        parts << QStringLiteral("no disponible");
        break;
    case DayCellKind::Closed:
        parts << QStringLiteral("cerrado");
        if (!cell.reason.isEmpty())
            parts << cell.reason;
        break;
    case DayCellKind::Outside:
        parts << QStringLiteral("fuera de horario");
        break;
    }
    return parts.join(QStringLiteral(", "));
}

QString blockAccessibleName(const DayGridModel &model, int block)
{
    const DayBlock &b = model.blocks[block];
    const Appointment &a = b.appointment;
    // The name lists resource, start time, customer and status, then adds the deposit and the
    // online-booking label only when they apply.
    QStringList parts{model.columns[b.column].resource.name, timeLabel(a.startsAt), a.customerName,
                      appointmentStatusLabel(a.status)};
    if (const QString deposit = blockDepositText(a); !deposit.isEmpty())
        parts << deposit;
    if (a.channel == Channel::Web)
        parts << onlineBookingLabel();
    return parts.join(QStringLiteral(", "));
}

} // namespace vorna
