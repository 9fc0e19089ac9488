// The agenda's day by barber in the real window against the emulators: a free quarter hour
// opens the new-appointment form on that barber, day and time; the arrows move between quarter
// hours and blocks and Enter opens the appointment, through a change made on another computer;
// a dragged block is moved in the store, or goes back with the refusal when its new time is
// taken; on a phone one barber shows at a time, and the switch to the list is kept.

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "testsupport/seed.h"
#include "tests/testmain.h"
#include "ui/elements/routes.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/statusline.h"
#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/daybybarber.h"
#include "ui/workspace/agenda/daygrid.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "workspacetest.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace vorna;
using test::kWait;
using test::nowInstant;
using test::tomorrow;

namespace {

// Two barbers working 09:00 to 18:00 every day; Ana with Tito at 10:00 tomorrow and Luis with
// Beto at 11:00.
struct Team {
    testsupport::Seeded seeded;
    std::shared_ptr<cloud::Firestore> other;   // another computer of the same owner
    QString tito;
    QString beto;
    QString ana;
    QString luis;

    explicit Team(const QString &tag)
    {
        const testsupport::Owner owner = test::signedInOwner(tag, QStringLiteral("Barbería Los Tres"));
        QList<WeeklyHours> hours;
        for (int d = 0; d < 7; ++d)
            hours.append({d, QStringLiteral("09:00"), QStringLiteral("18:00")});
        seeded = testsupport::Seed(owner, nowInstant())
                     .staff(QStringLiteral("Tito"), hours)
                     .staff(QStringLiteral("Beto"), hours)
                     .customer(QStringLiteral("Ana Ríos"), QStringLiteral("6111-2222"), QStringLiteral("8-111-1111"))
                     .customer(QStringLiteral("Luis Paz"), QStringLiteral("6333-4444"), QStringLiteral("8-222-2222"))
                     .appointment({tomorrow(), "10:00", 30, "Ana Ríos", "Corte", std::nullopt, QString(), "Tito"})
                     .appointment({tomorrow(), "11:00", 30, "Luis Paz", "Barba", std::nullopt, QString(), "Beto"})
                     .apply();
        other = testsupport::ownerStore(owner.uid);
        tito = seeded.staff.value(QStringLiteral("Tito")).id;
        beto = seeded.staff.value(QStringLiteral("Beto")).id;
        ana = seeded.appointments.value(0);
        luis = seeded.appointments.value(1);
    }

    Appointment stored(const QString &id) const { return getAppointment(*other, seeded.owner.uid, id).value(); }
};

Instant barberAt(const char *time)
{
    return localTime(tomorrow(), QString::fromLatin1(time));
}

// The day by barber on show with both barbers' columns and `blocks` appointments.
DayGrid *shownGrid(QWidget *window, int blocks)
{
    for (DayGrid *grid : window->findChildren<DayGrid *>()) {
        if (grid->isVisibleTo(window) && grid->model().columns.size() == 2 && grid->model().blocks.size() == blocks)
            return grid;
    }
    return nullptr;
}

void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Presses on `from`, moves in steps to `to` and, unless told to hold, lets go there.
void drag(DayGrid *grid, QPoint from, QPoint to)
{
    QWidget *viewport = grid->viewport();
    mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        mouse(viewport, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
}

void drop(DayGrid *grid, QPoint to)
{
    mouse(grid->viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
}

QString accessibleFocus(DayGrid *grid)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface *focus = iface ? iface->focusChild() : nullptr;
    return focus ? focus->text(QAccessible::Name) : QString();
}

} // namespace

class DayByBarberTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WORKSPACE_REQUIRE_EMULATORS();
        QVERIFY(test::useWorkspaceEmulators());
        test::installTheme();
    }
    void init() { storeAgendaLayout(AgendaLayout::ByBarber); }
    void cleanupTestCase() { ioPool().waitForDone(); }

    void freeQuarterHourOpensTheFormOnIt()
    {
        const Team team(QStringLiteral("columnas"));
        auto window = test::openWorkspace(routes::agendaDay(tomorrow()));
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 2), kWait);
        DayGrid *grid = shownGrid(window.get(), 2);
        const DayGridModel &model = grid->model();
        // In the staff list's order: created at the same moment, by name.
        QCOMPARE(model.columns[0].resource.name, QStringLiteral("Beto"));
        QCOMPARE(model.columns[1].resource.name, QStringLiteral("Tito"));
        // Rows from the opening to the closing.
        QCOMPARE(model.first, barberAt("09:00"));
        QCOMPARE(model.rows, 36);
        const int row = model.rowOf(barberAt("15:00"));
        QVERIFY(grid->itemNames().contains(QStringLiteral("Beto, 3:00 p. m., libre")));
        QVERIFY(grid->itemNames().contains(QStringLiteral("Tito, 10:00 a. m., Ana Ríos, Confirmada")));

        const QRect cell = grid->cellRect(model.columnOf(team.beto), row);
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE_WITH_TIMEOUT(window->router().current().address,
                                  newAppointmentAt(tomorrow(), team.beto, barberAt("15:00")), kWait);
        QVERIFY(window->router().current().address.contains(QStringLiteral("&hora=15:00")));
        NewAppointmentForm *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = window->findChild<NewAppointmentForm *>()) && form->isVisible(), kWait);
        QCOMPARE(form->day(), tomorrow());
        QCOMPARE(form->resourceId(), team.beto);
        QTRY_COMPARE_WITH_TIMEOUT(form->picker()->value(), barberAt("15:00").toIsoString(), kWait);
    }

    void keyboardMovesBetweenQuarterHoursAndBlocks()
    {
        const Team team(QStringLiteral("teclado"));
        auto window = test::openWorkspace(routes::agendaDay(tomorrow()));
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 2), kWait);
        DayGrid *grid = shownGrid(window.get(), 2);
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(grid->hasFocus(), kWait);
        QVERIFY(grid->focusedName().startsWith(QStringLiteral("Beto, ")));

        // Up to the opening, over to Tito, then down to Ana's block.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->focusedName(), QStringLiteral("Beto, 9:00 a. m., libre"));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->focusedName(), QStringLiteral("Tito, 9:00 a. m., libre"));
        const QString block = QStringLiteral("Tito, 10:00 a. m., Ana Ríos, Confirmada");
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->focusedName(), block);
        QCOMPARE(accessibleFocus(grid), block);
        // The block is one stop: the next one down is the quarter hour after it.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->focusedName(), QStringLiteral("Tito, 10:30 a. m., libre"));
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(grid->focusedName(), block);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->focusedName(), QStringLiteral("Beto, 10:00 a. m., libre"));
        QCOMPARE(accessibleFocus(grid), QStringLiteral("Beto, 10:00 a. m., libre"));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->focusedName(), block);

        // A booking made on another computer shows without moving the focus or the view.
        const int scrolled = grid->verticalScrollBar()->value();
        const Customer walkIn{QStringLiteral("8-333-3333"), QStringLiteral("Marta Gil"), QStringLiteral("+50765556666"),
                              std::nullopt};
        QVERIFY(createAppointment(*team.other, team.seeded.owner.uid, walkIn, team.seeded.staff.value("Beto"),
                                  barberAt("12:00"),
                                  45, QStringLiteral("Tinte"), std::nullopt, nowInstant())
                    .ok);
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 3), kWait);
        QCOMPARE(grid->focusedName(), block);
        QVERIFY(grid->hasFocus());
        QCOMPARE(grid->verticalScrollBar()->value(), scrolled);

        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(window->router().current().address, routes::appointment(team.ana), kWait);
    }

    void dragMovesTheAppointment()
    {
        const Team team(QStringLiteral("arrastre"));
        auto window = test::openWorkspace(routes::agendaDay(tomorrow()));
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 2), kWait);
        DayGrid *grid = shownGrid(window.get(), 2);
        const int beto = grid->model().columnOf(team.beto);
        const QRect target = grid->cellRect(beto, grid->model().rowOf(barberAt("11:30")));
        const QRect block = grid->blockRect(team.ana);
        QVERIFY(!block.isEmpty());

        // Held by its first quarter hour and carried to Beto at 11:30; Escape calls a first try off.
        const QPoint from = block.topLeft() + QPoint(20, 6);
        const QPoint to = target.topLeft() + QPoint(20, 6);
        drag(grid, from, to);
        QVERIFY(grid->ghost().has_value());
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!grid->ghost());
        drop(grid, to);
        QVERIFY(!grid->isMovePending());
        QCOMPARE(team.stored(team.ana).resourceId, team.tito);
        drag(grid, from, to);
        QVERIFY(grid->ghost().has_value());
        QCOMPARE(grid->ghost()->column, beto);
        QCOMPARE(grid->ghost()->row, grid->model().rowOf(barberAt("11:30")));
        QVERIFY(grid->ghost()->fits);
        drop(grid, to);
        QVERIFY(!grid->ghost());

        QTRY_COMPARE_WITH_TIMEOUT(team.stored(team.ana).resourceId, team.beto, kWait);
        const Appointment moved = team.stored(team.ana);
        QCOMPARE(moved.startsAt, barberAt("11:30"));
        QCOMPARE(moved.endsAt, barberAt("12:00"));
        // The grid follows: the block stands in Beto's column and nothing is left pending.
        QTRY_VERIFY_WITH_TIMEOUT(grid->itemNames().contains(QStringLiteral("Beto, 11:30 a. m., Ana Ríos, Confirmada")),
                                 kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isMovePending(), kWait);
        QCOMPARE(window->findChild<DayByBarber *>()->message()->text(), QString());
    }

    void refusedDragSpringsBack()
    {
        const Team team(QStringLiteral("rechazo"));
        auto window = test::openWorkspace(routes::agendaDay(tomorrow()));
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 2), kWait);
        DayGrid *grid = shownGrid(window.get(), 2);
        auto *view = window->findChild<DayByBarber *>();
        const Appointment before = team.stored(team.ana);
        const Appointment luisBefore = team.stored(team.luis);
        const auto blockPlace = [&] {
            const int b = grid->model().blockOf(team.ana);
            return b < 0 ? std::pair{-1, -1} : std::pair{grid->model().blocks[b].column, grid->model().blocks[b].firstRow};
        };
        const auto home = blockPlace();

        // Onto Luis's time with Beto: the ghost refuses it, the drop brings Ana back.
        const int beto = grid->model().columnOf(team.beto);
        QRect target = grid->cellRect(beto, grid->model().rowOf(barberAt("11:00")));
        QRect block = grid->blockRect(team.ana);
        drag(grid, block.topLeft() + QPoint(20, 6), target.topLeft() + QPoint(20, 6));
        QVERIFY(grid->ghost().has_value());
        QVERIFY(!grid->ghost()->fits);
        drop(grid, target.topLeft() + QPoint(20, 6));
        QCOMPARE(view->message()->text(), QStringLiteral("Ese horario ya está ocupado"));
        QVERIFY(!grid->isMovePending());
        QCOMPARE(blockPlace(), home);

        // Beto's 1:00 p. m. is taken on another computer while the owner drags: whether the grid
        // has heard of it or the store refuses the move, Ana goes back with the same words.
        target = grid->cellRect(beto, grid->model().rowOf(barberAt("13:00")));
        block = grid->blockRect(team.ana);
        drag(grid, block.topLeft() + QPoint(20, 6), target.topLeft() + QPoint(20, 6));
        const Customer other{QStringLiteral("8-444-4444"), QStringLiteral("Pedro Ruiz"), QStringLiteral("+50767778888"),
                             std::nullopt};
        QVERIFY(createAppointment(*team.other, team.seeded.owner.uid, other, team.seeded.staff.value("Beto"),
                                  barberAt("13:00"),
                                  30, QStringLiteral("Corte"), std::nullopt, nowInstant())
                    .ok);
        view->message()->setText(QString());
        QVERIFY(grid->ghost().has_value());
        drop(grid, target.topLeft() + QPoint(20, 6));
        QTRY_COMPARE_WITH_TIMEOUT(view->message()->text(), QStringLiteral("Ese horario ya está ocupado"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isMovePending(), kWait);
        QCOMPARE(blockPlace(), home);
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 3), kWait);
        QCOMPARE(blockPlace(), home);

        // Nothing stored changed.
        QCOMPARE(team.stored(team.ana), before);
        QCOMPARE(team.stored(team.luis), luisBefore);
    }

    void phoneShowsOneBarberAndTheListStaysChosen()
    {
        const Team team(QStringLiteral("telefono"));
        auto window = test::openWorkspace(routes::agendaDay(tomorrow()), {390, 844});
        QTRY_VERIFY_WITH_TIMEOUT(shownGrid(window.get(), 2), kWait);
        DayGrid *grid = shownGrid(window.get(), 2);
        auto *view = window->findChild<DayByBarber *>();
        QCOMPARE(view->chips().size(), 2);
        QVERIFY(view->chips()[0]->isVisibleTo(window.get()));
        QCOMPARE(grid->shownColumns(), QList<int>{0});
        QVERIFY(view->chips()[0]->isChecked());
        for (const QString &name : grid->itemNames())
            QVERIFY2(name.startsWith(QStringLiteral("Beto, ")), qPrintable(name));

        test::click(view->chips()[1]);
        QCOMPARE(grid->shownColumns(), QList<int>{1});
        QVERIFY(view->chips()[1]->isChecked() && !view->chips()[0]->isChecked());
        QVERIFY(grid->itemNames().contains(QStringLiteral("Tito, 10:00 a. m., Ana Ríos, Confirmada")));
        for (const QString &name : grid->itemNames())
            QVERIFY2(name.startsWith(QStringLiteral("Tito, ")), qPrintable(name));

        // The list instead, kept for the next time the agenda opens.
        auto *layoutSwitch = window->findChild<AgendaLayoutSwitch *>();
        QVERIFY(layoutSwitch);
        test::click(layoutSwitch->button(QStringLiteral("lista")));
        QCOMPARE(storedAgendaLayout(), std::optional<AgendaLayout>(AgendaLayout::List));
        QTRY_VERIFY_WITH_TIMEOUT(!grid->isVisibleTo(window.get()), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(test::findByText(window.get(), QStringLiteral("Ana Ríos")), kWait);
        window.reset();
        auto again = test::openWorkspace(routes::agendaDay(tomorrow()), {1280, 820});
        QTRY_VERIFY_WITH_TIMEOUT(test::findByText(again.get(), QStringLiteral("Luis Paz")), kWait);
        auto *agenda = again->findChild<AgendaScreen *>();
        QCOMPARE(agenda->agendaLayout(), AgendaLayout::List);
        QVERIFY(!agenda->byBarber()->isVisibleTo(again.get()));
    }
};

VORNA_TEST_MAIN(DayByBarberTest)
#include "daybybarber_test.moc"
