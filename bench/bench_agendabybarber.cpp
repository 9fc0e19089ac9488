// The agenda's day by barber on a busy day: 10 barbers working 08:00 to 20:00 with 80
// appointments among them (attended, missed, deposits, online bookings), the lunch closure and a
// barber's own time off. Without the store it times the model, the layout and one full paint of
// a 1040 x 600 view, and one scroll step's paint; with the emulator it also counts the request
// waves of the day's load. Prints figures; never fails on speed.
//
//   QT_QPA_PLATFORM=offscreen FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_agendabybarber

#include "benchopening.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "ui/elements/theme.h"
#include "ui/workspace/agenda/daycolumns.h"
#include "ui/workspace/agenda/daygrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vorna;

namespace {

// Each of these fixed barbers gets exactly kBookings / kBarbers = 8 appointments, because busyDay
// assigns booking i to barber i % kBarbers.
constexpr int kBarbers = 10;
constexpr int kBookings = 80;
constexpr int kRuns = 60;

// Takes the vector by value and sorts the copy. With an even count it returns the upper of the two
// middle values: for kRuns = 60 that is index 30. An empty vector gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Builds the whole day in memory, with no store. Barber b takes bookings b, b+10, … and so gets
// eight starts 75 minutes apart. Each start is pushed 0, 15 or 30 minutes later by i % 3, and each
// booking lasts 45 to 90 minutes by i % 4.
AgendaDay busyDay(const QString &day)
{
    AgendaDay data;
    data.day = day;
    Resource station{QStringLiteral("agenda"), QStringLiteral("Agenda"), QStringLiteral("station"), true, {}, {}};
    data.station = station;
    for (int b = 0; b < kBarbers; ++b) {
        Resource r{QStringLiteral("barbero%1").arg(b), QStringLiteral("Barbero número %1 de la casa").arg(b + 1),
                   QStringLiteral("person"), true, {}, {}};
        for (int d = 0; d < 7; ++d)
            r.weeklyHours.append({d, QStringLiteral("08:00"), QStringLiteral("20:00")});
        data.staff.append(r);
    }
    const QStringList statuses{QString(AppointmentStatus::Confirmed), QString(AppointmentStatus::Completed),
                               QString(AppointmentStatus::NoShow), QString(AppointmentStatus::Confirmed)};
    for (int i = 0; i < kBookings; ++i) {
        // Taken by reference, which stays valid because data.staff is not appended to inside this
        // loop.
        const Resource &r = data.staff[i % kBarbers];
        Appointment a;
        a.id = QStringLiteral("cita%1").arg(i);
        a.customerId = QStringLiteral("8-100-%1").arg(i);
        a.customerName = QStringLiteral("María José Castillo de Sánchez %1").arg(i);
        a.resourceId = r.id;
        a.resourceName = r.name;
        a.description = QStringLiteral("Corte degradado, barba con toalla caliente y cejas");
        // Worked case, i = 23: barber 3, start 08:00 + 2·75 + 2·15 = 11:00, end 11:00 + 45 + 3·15
        // = 12:30. The latest booking of any barber ends by 18:45, inside the 08:00–20:00 hours.
        a.startsAt = localTime(day, QStringLiteral("08:00")).plusMinutes(qint64(i / kBarbers) * 75 + (i % 3) * 15);
        a.endsAt = a.startsAt.plusMinutes(45 + (i % 4) * 15);
        // Confirmed is listed twice, so half of the bookings are confirmed and a quarter each are
        // completed or no-show.
        a.status = statuses[i % statuses.size()];
        // Every fifth booking (16 of 80) carries a paid deposit of 1000, and every seventh (12 of
        // 80) comes through the web.
        if (i % 5 == 0)
            a.deposit = Deposit{1000, QString(DepositStatus::Paid), a.startsAt};
        if (i % 7 == 0)
            a.channel = Channel::Web;
        data.items.append(a);
    }
    data.timeOff.append({QStringLiteral("almuerzo"), station.id, localTime(day, QStringLiteral("13:00")),
                         localTime(day, QStringLiteral("13:45")), QStringLiteral("Almuerzo del equipo")});
    // Lies over booked time: barber 3's booking cita63 starts at 15:30, inside this 15:00–17:00
    // absence, so the grid has to draw both.
    data.staffTimeOff.append({QStringLiteral("medico"), data.staff[3].id, localTime(day, QStringLiteral("15:00")),
                              localTime(day, QStringLiteral("17:00")), QStringLiteral("Cita médica")});
    return data;
}

// The same day stored on the emulator, read as the agenda reads it.
bool loadWaves()
{
    const auto opening = vorna::testing::openBenchmark("agenda by barber, the day's load");
    // Without an opening the load is skipped and counted as a success, so main's exit code depends
    // only on the rows stored when a benchmark was opened.
    if (!opening)
        return true;
    const Instant now = opening->now;
    const QString uid = vorna::testing::freshUid();
    auto db = vorna::testing::ownerClient(uid, opening->counter);
    // Tomorrow, by the shop's local day key.
    const QString day = addDays(todayKey(now), 1);
    createBusiness(*db, uid, QStringLiteral("Barbería Benchmark"), now);
    ensureAgendaResource(*db, uid, now);
    QList<Resource> staff;
    for (int b = 0; b < kBarbers; ++b) {
        Resource r{QString(), QStringLiteral("Barbero %1").arg(b + 1), QStringLiteral("person"), true, {}, now};
        for (int d = 0; d < 7; ++d)
            r.weeklyHours.append({d, QStringLiteral("08:00"), QStringLiteral("20:00")});
        // The store assigns the id, and the bookings below need it through staff[i % kBarbers].
        r.id = saveResource(*db, uid, r, now);
        staff.append(r);
    }
    int booked = 0;
    for (int i = 0; i < kBookings; ++i) {
        const Customer c{QStringLiteral("8-100-%1").arg(1000 + i), QStringLiteral("Cliente %1").arg(i),
                         QStringLiteral("+50761234567"), std::nullopt};
        // No stagger here: 45-minute bookings 75 minutes apart never overlap for one barber, so
        // every create is expected to succeed.
        const Instant start = localTime(day, QStringLiteral("08:00")).plusMinutes(qint64(i / kBarbers) * 75);
        // The result's ok flag counts as 0 or 1 toward booked.
        booked += createAppointment(*db, uid, c, staff[i % kBarbers], start, 45, QStringLiteral("Corte"), std::nullopt,
                                    now)
                      .ok;
    }
    std::printf("agenda by barber: %d of %d appointments stored\n", booked, kBookings);
    // Five loads of the same day, whose request waves the opening's counter records.
    testsupport::measure("agenda by barber: the day's load (goal <= 2 waves)", *opening->counter, 5,
                         [&](int) { loadAgendaDay(db, uid, day, now); });
    return booked == kBookings;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    theme::install(application);
    // A fixed clock on the same day as the data, so the model's handling of past and future parts
    // of the day is the same each run.
    const Instant now = localTime(QStringLiteral("2026-03-10"), QStringLiteral("10:05"));
    const AgendaDay data = busyDay(QStringLiteral("2026-03-10"));

    DayGrid grid;
    grid.resize(1040, 600);
    grid.show();
    // Painted into offscreen, so a render costs the same whether or not a window system shows
    // anything.
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> full;
    std::vector<double> scroll;
    std::vector<double> modelOnly;
    std::vector<double> laidOut;
    int blocks = 0;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh day each run, as a change elsewhere brings: model, layout and a whole paint.
        AgendaDay changed = data;
        changed.items[run % kBookings].description += QStringLiteral(" ");
        QElapsedTimer timer;
        timer.start();
        DayGridModel model = buildDayGrid(changed, now);
        // Read before the model is moved into the grid.
        blocks = int(model.blocks.size());
        // The timer is never reset between these three reads, so laidOut includes the model and
        // full includes both. Layout alone is the difference of two medians.
        modelOnly.push_back(timer.nsecsElapsed() / 1e6);
        grid.setDay(changed, std::move(model));
        laidOut.push_back(timer.nsecsElapsed() / 1e6);
        {
            // The painter closes at the end of the block, before the timer is read, so the paint
            // is finished when timed.
            QPainter painter(&image);
            grid.render(&painter);
        }
        full.push_back(timer.nsecsElapsed() / 1e6);

        // One scroll step: the view moves and paints; nothing is laid out again.
        QScrollBar *bar = grid.verticalScrollBar();
        timer.restart();
        // Alternates down and up one row (down on even runs), so the view moves on every step yet
        // stays near where it started.
        bar->setValue(run % 2 ? bar->value() - DayGrid::kRow : bar->value() + DayGrid::kRow);
        {
            QPainter painter(&image);
            grid.render(&painter);
        }
        scroll.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The block count printed is the last run's.
    std::printf("agenda by barber: %d barbers, %d appointments: layout and paint %.1f ms\n", kBarbers, blocks,
                median(full));
    std::printf("agenda by barber: of which the day's model %.1f ms, model and layout %.1f ms\n", median(modelOnly),
                median(laidOut));
    std::printf("agenda by barber: one scroll step's paint %.2f ms (median of %d)\n", median(scroll), kRuns);
    // Exits with 1 only when the emulator load ran and stored fewer than kBookings appointments.
    return loadWaves() ? 0 : 1;
}
