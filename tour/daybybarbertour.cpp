/*
 * Screenshots the agenda's day-by-barber view with a clock frozen at 10:05 today. Outside the
 * emulators it returns true without taking pictures. It signs up a demo owner and seeds four
 * barbers with every-day hours, plus appointments today and tomorrow in several events and with
 * deposits. It also seeds a team closure, one barber's closure, and an online booking made through
 * bookOnline. After the sign-in reaches the interface, three shots are rendered. Each uses a
 * screen registry that forces the by-barber layout and the fixed clock. The drag shot uses
 * synthetic mouse events to leave a block mid-drag.
 */
#include "tour/daybybarbertour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/runtime.h"
#include "testsupport/seed.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/routes.h"
#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/agenda/daygrid.h"
#include "ui/workspace/workspacescreens.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using testsupport::Booking;
using tour::everyDay;

// Grids that are hidden or have no blocks are skipped, so the shot waits until a grid has drawn
// the seeded day.
DayGrid *shownGrid(QWidget *window)
{
    for (DayGrid *grid : window->findChildren<DayGrid *>()) {
        if (grid->isVisible() && !grid->model().blocks.isEmpty())
            return grid;
    }
    return nullptr;
}

// Sent synchronously to the target. Moves carry no changing button but report the left button as
// held, which is how a drag looks. Press and release change the left button.
void mouse(QWidget *target, QEvent::Type type, QPoint pos)
{
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Picks up a confirmed block and carries it to where it fits, as far as the ghost: the picture
// is taken before it is let go.
bool dragInProgress(QWidget *window)
{
    // Tries each confirmed block in turn, pressing 24,6 px inside its top-left corner. It returns
    // true with the button still down as soon as the ghost fits, so the picture shows the ghost.
    DayGrid *grid = shownGrid(window);
    if (!grid)
        return false;
    const DayGridModel &model = grid->model();
    const int columns = int(model.columns.size());
    for (const DayBlock &block : model.blocks) {
        if (block.appointment.status != AppointmentStatus::Confirmed)
            continue;
        // An empty rect means the block is not in view, so it cannot be pressed.
        const QRect from = grid->blockRect(block.appointment.id);
        if (from.isEmpty())
            continue;
        const QPoint start = from.topLeft() + QPoint(24, 6);
        mouse(grid->viewport(), QEvent::MouseButtonPress, start);
        for (int shift = 1; shift <= columns; ++shift) {
            // With shownColumns empty, targets cycle through the other columns starting from the
            // next one. For example, with 4 columns and a block in column 3, shifts 1 to 4 give 0,
            // 1, 2 and 3. Otherwise every attempt stays in the block's own column.
            const int column = grid->shownColumns().isEmpty() ? (block.column + shift) % columns : block.column;
            // Offsets are tried in the order 3, 2, 4, 6 rows below the block's first row. Any
            // offset that would reach row model.rows or beyond is skipped.
            for (int rows : {3, 2, 4, 6}) {
                if (block.firstRow + rows >= model.rows)
                    continue;
                // The block and the target both in view before the pointer goes there.
                const QRect to = grid->cellRect(column, block.firstRow + rows);
                // A different rect means the grid moved since the press, so the pressed point no
                // longer sits on the block.
                const QRect again = grid->blockRect(block.appointment.id);
                if (to.isEmpty() || again != from)
                    continue;
                const QPoint end = to.topLeft() + QPoint(24, 6);
                // Four moves, at a quarter, half, three quarters and the end of the way, so the
                // grid sees a gradual drag rather than a jump.
                for (int step = 1; step <= 4; ++step)
                    mouse(grid->viewport(), QEvent::MouseMove, start + (end - start) * step / 4);
                // A target where the ghost exists but does not fit is not accepted, and the search
                // continues.
                if (grid->ghost() && grid->ghost()->fits)
                    return true;
            }
        }
        // When no target fits, the pointer goes back to the start and is released before the next
        // block is tried.
        mouse(grid->viewport(), QEvent::MouseMove, start);
        mouse(grid->viewport(), QEvent::MouseButtonRelease, start);
    }
    return false;
}

} // namespace

bool renderDayByBarberTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    if (!getCloud().config.emulator) {
        std::printf("day by barber screenshots skipped: they need the local emulators\n");
        return true;
    }
    const QString today = todayKey(systemNow());
    const QString tomorrow = addDays(today, 1);
    // Fixing now at 10:05 places the present-moment line and the seeded states the same way on
    // every run.
    const Instant now = localTime(today, QStringLiteral("10:05"));
    const Clock clock = [now] { return now; };
    QString uid;
    try {
        const testsupport::Owner owner = tour::signUpDemoOwner(QStringLiteral("columnas"));
        uid = owner.uid;
        // Booking takes the deposit and event before the barber, so the helper reorders its
        // arguments. Omitted ones default to no deposit and no event.
        const auto booking = [](const QString &day, const char *time, int minutes, const char *customer,
                                const char *work, const char *barber, std::optional<qint64> deposit = std::nullopt,
                                QString event = QString()) {
            return Booking{day, time, minutes, customer, work, deposit, event, barber};
        };
        const testsupport::Seeded shop =
            testsupport::Seed(owner, now)
                .business(QStringLiteral("Barbería Vía España"))
                .staff(QStringLiteral("Carlos Pérez"), everyDay("08:00", "17:00"))
                .staff(QStringLiteral("Yaritza Córdoba de León"), everyDay("09:00", "18:00"))
                .staff(QStringLiteral("José Luis Pineda"), everyDay("10:00", "19:00"))
                .staff(QStringLiteral("Tito Ábrego"), everyDay("12:00", "20:00"))
                .customer(QStringLiteral("María José Castillo de Sánchez"), QStringLiteral("6123-4567"),
                          QStringLiteral("8-765-4321"))
                .appointment(booking(today, "08:00", 45, "Rubén Darío Castillo", "Corte clásico", "Carlos Pérez",
                                     std::nullopt, AppointmentEvent::Complete))
                .appointment(booking(today, "09:00", 30, "Tomás Guardia", "Corte infantil", "Carlos Pérez", std::nullopt,
                                     AppointmentEvent::MarkNoShow))
                .appointment(booking(today, "10:30", 60, "Eduardo Arias Quiroz", "Corte degradado y barba", "Carlos Pérez",
                                     1000))
                .appointment(booking(today, "13:00", 45, "Andrés Felipe Gómez", "Corte y cejas", "Carlos Pérez"))
                .appointment(booking(today, "09:00", 90, "María José Castillo de Sánchez",
                                     "Tinte y corte en capas con lavado", "Yaritza Córdoba de León", 2000))
                .appointment(booking(today, "14:00", 60, "Gabriela Sofía Navarro", "Alisado con keratina",
                                     "Yaritza Córdoba de León"))
                .appointment(booking(today, "10:00", 30, "Luis Alberto Batista", "Corte", "José Luis Pineda"))
                .appointment(booking(today, "11:15", 45, "Roberto Méndez", "Corte y barba", "José Luis Pineda"))
                .appointment(booking(today, "16:00", 30, "Pedro Pablo Pérez", "Barba con toalla caliente",
                                     "José Luis Pineda"))
                .appointment(booking(today, "12:30", 60, "Jorge Luis Samaniego", "Diseño y corte", "Tito Ábrego"))
                .appointment(booking(today, "17:00", 30, "Kevin Rodríguez", "Corte", "Tito Ábrego"))
                .closure({today, "13:00", "13:45", QStringLiteral("Almuerzo del equipo")})
                .closure({today, "15:00", "16:30", QStringLiteral("Cita médica"), "Yaritza Córdoba de León"})
                .appointment(booking(tomorrow, "09:00", 45, "Ana Lucía Herrera Solís", "Corte y lavado",
                                     "Yaritza Córdoba de León", 1500))
                .appointment(booking(tomorrow, "11:30", 30, "Marcos Vega", "Arreglo de barba", "Carlos Pérez"))
                .appointment(booking(tomorrow, "15:00", 60, "Daniela Pinzón de Herrera", "Corte y peinado",
                                     "Tito Ábrego"))
                .apply();
        // A customer's own booking on the booking page, marked "En línea".
        OnlineBooking online;
        // Tito's 12:30 hour-long appointment ends at 13:30, so the 45 minutes from 14:30 fall in
        // his free time before his 17:00 appointment.
        online.resource = shop.staff.value(QStringLiteral("Tito Ábrego"));
        online.customer = Customer{QStringLiteral("8-222-3344"), QStringLiteral("María Peña"),
                                   QStringLiteral("+50762223344"), std::nullopt};
        online.startsAt = localTime(today, QStringLiteral("14:30"));
        online.durationMinutes = 45;
        online.description = QStringLiteral("Corte y barba");
        // Goes through the admin store rather than the owner's database. Any refusal turns into
        // the exception that fails the tour.
        if (bookOnline(*testsupport::adminStore(), uid, online, 3, now).refusal)
            throw std::runtime_error("the demo online booking was refused");
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the day by barber screenshots: %s\n", failure.what());
        return false;
    }
    // Requires both the In status and the new uid, not just a matching uid.
    if (!tour::waitFor(
            [&uid] {
                const SignInState &state = AuthWatch::shared()->state();
                return state.status == SignInState::In && state.uid == uid;
            },
            20000)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }

    // Every scene on the day by barber, whatever the width would choose by itself.
    const auto byBarber = [clock](ScreenRegistry &registry) {
        storeAgendaLayout(AgendaLayout::ByBarber);
        registerWorkspaceScreens(registry, clock);
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    const auto shown = [](QWidget *window) { return shownGrid(window) != nullptr; };
    const QString prefix = QStringLiteral("agenda-por-barbero");
    // Only the drag shot has a prepare step. The other two just wait for a grid with blocks.
    return tour::renderShots(folder, sizes,
                             {{prefix + QStringLiteral("-hoy"), routes::kAgenda, shown, {}, false, byBarber},
                              {prefix + QStringLiteral("-manana"), routes::agendaDay(tomorrow), shown, {}, false, byBarber},
                              {prefix + QStringLiteral("-arrastre"), routes::kAgenda, shown, dragInProgress, false, byBarber}},
                             makeWindow, {}, {250, 300, 300});
}

} // namespace vorna
