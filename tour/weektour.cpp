/*
 * Produces the week screen's screenshots and the printed day sheet against the local emulators.
 * renderWeekTour signs up a demo owner and seeds a shop, eight customers and a week of
 * appointments. It applies a recorded event only once it is due, then adds an online booking, a
 * cancellation, a closed Sunday and an afternoon off, and waits for the owner's sign-in. The shots
 * run with the clock pinned to 10:05 today. After them, renderSheet builds today's sheet from the
 * same cloud data, without the window, writes it as a PDF and turns its first page into a PNG with
 * the external pdftoppm.
 */
#include "tour/weektour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/clock.h"
#include "ui/elements/routes.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/daysheet.h"
#include "ui/workspace/agenda/weekscreen.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

// The sheet of `day` as "Imprimir" hands it to the printer, saved as <folder>/hoja-del-dia.pdf,
// and its first page as hoja-del-dia.png (pdftoppm, from poppler-utils).
bool renderSheet(const QString &folder, const CloudHandles &cloud, const QString &uid, const QString &day)
{
    // The sheet is built from the day's loaded appointments and the business's name. Any exception
    // while loading, building or painting is reported and gives false.
    const QString pdf = folder + QStringLiteral("/hoja-del-dia.pdf");
    try {
        const DaySheet sheet = buildDaySheet(loadDaySheet(cloud.db, uid, day), getBusiness(*cloud.db, uid)->name);
        // The writer exists only inside the try block, so it has been destroyed before pdftoppm
        // reads the file.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::Letter));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(sheet.title);
        // A result of 0 from paintDaySheet is turned into a failure, so an empty PDF is not
        // reported as written.
        if (paintDaySheet(sheet, writer) == 0)
            throw std::runtime_error("nothing painted");
    } catch (const std::exception &e) {
        std::printf("FAILED %s: %s\n", qPrintable(pdf), e.what());
        return false;
    }
    std::printf("wrote %s\n", qPrintable(pdf));
    const QString png = folder + QStringLiteral("/hoja-del-dia");
    // When pdftoppm is absent the PNG counts as a failure, even though the PDF was written.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) {
        std::printf("FAILED %s.png: pdftoppm is missing (scripts/deps.sh installs poppler-utils)\n", qPrintable(png));
        return false;
    }
    // The options render only page 1 at 90 dpi. -singlefile makes pdftoppm write <png>.png without
    // a page-number suffix, which is the name checked next.
    const int rc = QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                                                                 QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                                 pdf, png});
    // Needs both a zero exit code and the file on disk; either alone is not taken as success.
    const bool ok = rc == 0 && QFile::exists(png + QStringLiteral(".png"));
    std::printf("%s %s.png\n", ok ? "wrote" : "FAILED", qPrintable(png));
    return ok;
}

} // namespace

bool renderWeekTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    // Returns true, so the full tour still succeeds when the emulators are not configured.
    if (!getCloud().config.emulator) {
        std::printf("week screenshots skipped: they need the local emulators\n");
        return true;
    }
    // Visits are placed by offset from this Monday, so the seeded week is always the current one.
    const QString today = todayKey(systemNow());
    const QString monday = weekMonday(today);
    // At 10:05, Monday's visits and any earlier ones in the week lie in the past, and today's
    // later ones are upcoming.
    const Instant now = localTime(today, QStringLiteral("10:05"));
    const Clock clock = [now] { return now; };
    const CloudHandles &cloud = getCloud();
    QString uid;
    QString carlosId;
    try {
        uid = tour::signUpDemoOwner(QStringLiteral("semana")).uid;
        const auto &db = cloud.db;
        const QHash<QString, Resource> staff = tour::seedCastilloShop(*db, uid, now);
        const Resource station = ensureAgendaResource(*db, uid, now);
        // Kept outside the try block for the per-barber week route in the third shot.
        carlosId = staff.value(QStringLiteral("Carlos Mendoza")).id;
        QList<Customer> people;
        // n builds each customer's phone and national id. For n = 2 that gives "6122-4074" and
        // "8-702-1206".
        int n = 0;
        for (const char *name : {"María José Castillo de Sánchez", "Luis Ábrego", "Ana Lucía Herrera", "Pedro Quintero",
                                 "Kevin Rodríguez", "Roberto Méndez", "Daniela Sáenz", "Jorge Batista"}) {
            const CreateCustomerResult made =
                createCustomer(*db, uid, QString::fromUtf8(name), QStringLiteral("6%1-%2").arg(100 + 11 * n).arg(4000 + 37 * n),
                               QStringLiteral("8-%1-%2").arg(700 + n).arg(1200 + 3 * n), now);
            if (!made.ok)
                throw std::runtime_error("demo customer refused");
            // Reads the stored customer back by the national id that createCustomer returned, so
            // appointments get the saved record.
            people.append(*getCustomer(*db, uid, made.nationalId));
            ++n;
        }
        // Each day of the week a different load: who, when, how long, what.
        struct Visit {
            // Offset in days from Monday: 0 is Monday and 5 is Saturday.
            int day;
            const char *time;
            int minutes;
            const char *barber;
            const char *work;
            const char *event;
            // 0 means no deposit; the loop turns it into nullopt.
            qint64 deposit;
        };
        const QList<Visit> visits = {
            {0, "08:30", 45, "Carlos Mendoza", "Corte y barba", "complete", 0},
            {0, "10:00", 30, "José Luis Pineda Arosemena", "Corte clásico", "complete", 0},
            {0, "14:00", 60, "Ricardo Ábrego", "Tinte y peinado para evento", "mark_no_show", 0},
            {1, "09:00", 30, "Carlos Mendoza", "Corte", "", 0},
            {1, "11:30", 45, "José Luis Pineda Arosemena", "Barba con toalla caliente", "", 0},
            {1, "15:00", 30, "Ricardo Ábrego", "Corte degradado", "", 1000},
            {1, "17:00", 60, "Ricardo Ábrego", "Corte y diseño", "", 0},
            {2, "10:00", 30, "Carlos Mendoza", "Corte", "", 0},
            {3, "09:30", 45, "Carlos Mendoza", "Corte y barba", "", 0},
            {3, "12:00", 30, "José Luis Pineda Arosemena", "Corte clásico", "", 0},
            {3, "16:00", 30, "Ricardo Ábrego", "Barba", "", 0},
            {4, "08:00", 30, "Carlos Mendoza", "Corte", "", 0},
            {4, "09:00", 30, "Carlos Mendoza", "Corte", "", 0},
            {4, "10:00", 60, "José Luis Pineda Arosemena", "Tinte", "", 2500},
            {4, "14:00", 45, "Ricardo Ábrego", "Corte y barba", "", 0},
            {4, "18:00", 30, "Ricardo Ábrego", "Corte", "", 0},
            {5, "09:00", 45, "Carlos Mendoza", "Corte y barba", "", 0},
            {5, "10:00", 45, "José Luis Pineda Arosemena", "Corte y barba", "", 0},
            {5, "11:00", 30, "Carlos Mendoza", "Corte de niño", "", 0},
        };
        // Customers are assigned in turn, cycling through the eight people: the ninth visit goes
        // back to the first.
        int who = 0;
        for (const Visit &v : visits) {
            // The visit's day is its offset added to the Monday of this week.
            const QString day = addDays(monday, v.day);
            const Instant start = localTime(day, QString::fromLatin1(v.time));
            const std::optional<qint64> deposit = v.deposit > 0 ? std::optional<qint64>(v.deposit) : std::nullopt;
            const CreateAppointmentResult made =
                createAppointment(*db, uid, people.at(who++ % people.size()), staff.value(QString::fromUtf8(v.barber)), start,
                                  v.minutes, QString::fromUtf8(v.work), deposit, now);
            if (!made.ok)
                throw std::runtime_error("demo booking refused");
            // Marks only where the day has come: attended from its day, missed from its start.
            const QString event = QString::fromLatin1(v.event);
            // A visit whose event is not yet due under the pinned clock keeps the status
            // createAppointment gave it.
            if (!event.isEmpty() && eventDue(event, start, now))
                applyAppointmentEvent(*db, uid, made.id, event, now);
        }
        // Booked by a customer on the booking page, later today.
        OnlineBooking online;
        online.customer = Customer{QStringLiteral("8-765-4321"), QStringLiteral("María Peña"), QStringLiteral("+50762223344"),
                                   std::nullopt};
        online.resource = staff.value(QStringLiteral("Ricardo Ábrego"));
        // At 19:00 today, after the pinned 10:05, so the booking shows as still to come.
        online.startsAt = localTime(today, QStringLiteral("19:00"));
        online.durationMinutes = 30;
        online.description = QStringLiteral("Corte y barba");
        // Made the evening before, so the window does not announce it as new over the scenes.
        if (bookOnline(*testsupport::adminStore(), uid, online, 3, localTime(addDays(today, -1), QStringLiteral("18:00"))).refusal)
            throw std::runtime_error("demo online booking refused");
        // A cancelled one that the week and the sheet leave out.
        const CreateAppointmentResult cancelled =
            createAppointment(*db, uid, people.at(7), staff.value(QStringLiteral("Carlos Mendoza")),
                              localTime(today, QStringLiteral("16:00")), 30, QStringLiteral("Corte"), std::nullopt, now);
        // The cancellation is applied right after creation with the same pinned now.
        applyAppointmentEvent(*db, uid, cancelled.id, QString(AppointmentEvent::Cancel), now);
        // Sunday the shop rests; Wednesday afternoon Ricardo is away.
        closeWholeDays(*db, uid, station.id, {{addDays(monday, 6), QStringLiteral("Descanso")}}, now);
        createTimeOff(*db, uid, staff.value(QStringLiteral("Ricardo Ábrego")).id, localTime(addDays(monday, 2), QStringLiteral("13:00")),
                      localTime(addDays(monday, 2), QStringLiteral("16:00")), QStringLiteral("Cita médica"), now);
        // Waits up to 20 s for the owner's sign-in to reach AuthWatch. On timeout the loop just
        // ends and rendering goes ahead anyway.
        QElapsedTimer timer;
        timer.start();
        while (AuthWatch::shared()->state().uid != uid && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    } catch (const std::exception &e) {
        std::printf("FAILED week demo data: %s\n", e.what());
        return false;
    }

    // Registers the workspace screens with the pinned clock and maps the root route to an empty
    // widget.
    const auto withClock = [clock](ScreenRegistry &registry) {
        registerWorkspaceScreens(registry, clock);
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    // Ready once the week screen is visible and has all seven days.
    const auto weekShown = [](QWidget *w) {
        auto *screen = w->findChild<WeekScreen *>();
        return screen && screen->isVisible() && screen->days().size() == 7;
    };
    // Ready once the agenda screen is visible and has at least one row.
    const auto agendaShown = [](QWidget *w) {
        auto *screen = w->findChild<AgendaScreen *>();
        return screen && screen->isVisible() && !screen->rows().isEmpty();
    };
    const auto growAll = [](QWidget *window) { tour::growScrollsToContent(window, window); };
    // The third shot opens the week filtered to Carlos Mendoza through routes::week(today,
    // carlosId).
    const QList<tour::Shot> shots = {
        {QStringLiteral("semana"), routes::kWeek, weekShown, {}, false, withClock},
        {QStringLiteral("semana-completa"), routes::kWeek, weekShown, {}, true, withClock},
        {QStringLiteral("semana-barbero"), routes::week(today, carlosId), weekShown, {}, false, withClock},
        {QStringLiteral("agenda-imprimir"), routes::kAgenda, agendaShown, {}, false, withClock},
    };
    bool ok = tour::renderShots(folder, sizes, shots, makeWindow, growAll, {300, 400, 300});
    // The sheet is rendered after the shots. A failure in either one makes the result false.
    ok &= renderSheet(folder, cloud, uid, today);
    return ok;
}

} // namespace vorna
