// The appointment detail in the real window against the emulators: what each status offers, the
// lifecycle events, the deposit, the move by a quarter hour, the refusals when the stored state
// moved on meanwhile, and the not-found view. Every test signs up its own new owner and books
// on the default station tomorrow, so the free times are real ones.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "domain/lifecycle.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/cloud/auth.h"
#include "store/cloud/credentialstore.h"
#include "store/cloud/listen.h"
#include "store/runtime.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/formerror.h"
#include "ui/elements/pill.h"
#include "ui/elements/routelink.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/appointment/appointmentactions.h"
#include "ui/workspace/workspacescreens.h"
#include "workspacetest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::findByAccessibleName;
using vorna::test::findByText;
using testsupport::Owner;
using test::banners;
using test::click;
using test::kWait;
using test::nowInstant;
using test::submitButton;
using test::tomorrow;

namespace {

// Signs up a fresh owner and then ensures its agenda resource exists as of the real current time,
// so that book() has a station to book on.
Owner newDetailOwner()
{
    const Owner owner = test::signedInOwner(QStringLiteral("cita"), QStringLiteral("Barbería Ñandú"));
    ensureAgendaResource(*owner.db, owner.uid, nowInstant());
    return owner;
}

// Books a 30-minute "Corte y barba" on the default station tomorrow at the given time. Bookings
// meant for a different customer pass their own national id. Repeated bookings with the default id
// share one customer, which is how confirmedShowsEverything gives its customer an earlier visit.
QString book(const Owner &owner, const QString &name, const char *time, std::optional<qint64> depositCents = {},
             const QString &nationalId = QStringLiteral("8-123-4567"))
{
    const Customer customer{nationalId, name, QStringLiteral("+50761234567"), std::nullopt};
    const CreateAppointmentResult result =
        createAppointment(*owner.db, owner.uid, customer, defaultStation(), localTime(tomorrow(), QString::fromLatin1(time)),
                          30, QStringLiteral("Corte y barba"), depositCents, nowInstant());
    // QFAIL can only end the test function it is written in, so helpers throw instead and each
    // caller's catch turns the exception into a QFAIL.
    if (!result.ok)
        throw std::runtime_error("the seeded booking was refused: " + reasonText(result.reason).toStdString());
    return result.id;
}

// The id is percent-encoded into the query string, so an empty id still opens the route with a
// bare "?id=". The default clock is the real one, and tests that judge offers by time pass a
// PinnedClock's clock instead.
std::unique_ptr<MainWindow> openDetail(const QString &id, QSize size = {1280, 820}, const Clock &clock = systemNow)
{
    return test::openWorkspace(QStringLiteral("/app/agenda/cita/?id=") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                               size, clock);
}

// Tomorrow at a time of day, where every test books.
Instant tomorrowAt(const char *time)
{
    // The same instant book() computes from the same time string, so pinned clocks and store
    // events line up exactly with the seeded bookings.
    return localTime(tomorrow(), QString::fromLatin1(time));
}

// The status pill of the summary card.
QString statusPill(QWidget *window)
{
    // Answers an empty string while the summary card is not built yet, so QTRY_COMPARE keeps
    // polling instead of failing on a null pointer.
    QWidget *summary = findByAccessibleName(window, QStringLiteral("Resumen de la cita"));
    if (!summary)
        return QString();
    // Only a pill visible within the window counts; hidden pills inside the card are skipped, and
    // the first visible one is taken as the status.
    for (Pill *pill : summary->findChildren<Pill *>()) {
        if (pill->isVisibleTo(window))
            return pill->text();
    }
    return QString();
}

// Reads straight from the store, past the screen, so assertions check what was really saved rather
// than what the window shows.
Appointment stored(const Owner &owner, const QString &id)
{
    const std::optional<Appointment> a = getAppointment(*owner.db, owner.uid, id);
    if (!a)
        throw std::runtime_error("the appointment is gone");
    return *a;
}

} // namespace

// Each private slot is a QtTest test function; a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class AppointmentDetailTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void confirmedShowsEverything();
    void attendedAndNoShowWaitForTheirTime();
    void lifecycleEvents_data();
    void lifecycleEvents();
    void staleStatusIsRefused();
    void reopenRefusedWhenTimeWasTaken();
    void moveByAQuarterHour();
    void moveToAStartTakenMeanwhile();
    void deposit_data();
    void deposit();
    void refundDone();
    void notFound_data();
    void notFound();
};

// Runs once before the first test; every test talks to the emulated workspace backends set up
// here.
void AppointmentDetailTest::initTestCase()
{
    WORKSPACE_REQUIRE_EMULATORS();
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

// Waits for the work queued on ioPool to finish before qExec returns and the test object and
// application are torn down.
void AppointmentDetailTest::cleanupTestCase()
{
    ioPool().waitForDone();
}

void AppointmentDetailTest::confirmedShowsEverything()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        // The customer record gives the call link its number, 6123-4567; lifecycleEvents books
        // without a record and expects no call link.
        const CreateCustomerResult customer = createCustomer(*owner.db, owner.uid, QStringLiteral("José Ángel Núñez"),
                                                             QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"), nowInstant());
        QVERIFY(customer.ok);
        const QString first = book(owner, QStringLiteral("José Ángel Núñez"), "08:00");
        // The 08:00 visit completed at 08:30 gives the 10:00 appointment a same-day history, so
        // "Es su primera visita." must not appear.
        QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, first, AppointmentEvent::Complete, tomorrowAt("08:30")).ok);
        id = book(owner, QStringLiteral("José Ángel Núñez"), "10:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Early on the appointment's day: it can be attended already, not missed yet.
    const test::PinnedClock clock(tomorrowAt("09:00"));
    // The window judges its offers by the pinned 09:00, before the 10:00 start; "Ya lo atendí" is
    // therefore offered and "No vino" is not.
    auto window = openDetail(id, {1280, 820}, clock.clock());
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("Cita")));
    QVERIFY(findByAccessibleName(window.get(), QStringLiteral("Volver a la agenda")));
    QVERIFY(findByText(window.get(), QStringLiteral("José Ángel Núñez")));
    QVERIFY(findByText(window.get(), QStringLiteral("¿Qué pasó con la cita?")));
    QVERIFY(submitButton(window.get(), QStringLiteral("Ya lo atendí")));
    QVERIFY(!submitButton(window.get(), QStringLiteral("No vino")));
    for (const char *text : {"Cambiar fecha u hora", "Cancelar la cita", "Anotar abono", "Llamar · 6123-4567",
                             "Ver ficha del cliente"})
        QVERIFY2(findByText(window.get(), QString::fromUtf8(text)), text);
    // The earlier visit is on the same day, so it is not "before" in days but it is in time.
    QVERIFY(findByText(window.get(), dayLabel(tomorrow())));
    QVERIFY(!findByText(window.get(), QStringLiteral("Es su primera visita.")));

    auto *reminder = qobject_cast<RouteLink *>(findByText(window.get(), QStringLiteral("Recordar por WhatsApp")));
    QVERIFY(reminder);
    // Only the prefix of the link is compared: the number is the booking's +50761234567 without
    // its plus sign, and the message opens with a greeting to the first name.
    QVERIFY2(reminder->route().startsWith(QStringLiteral("https://wa.me/50761234567?text=%C2%A1Hola%2C%20Jos%C3%A9%21%0A")),
             qPrintable(reminder->route()));
}

void AppointmentDetailTest::attendedAndNoShowWaitForTheirTime()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        QVERIFY(createCustomer(*owner.db, owner.uid, QStringLiteral("Yaritza Quintero"), QStringLiteral("6123-4567"),
                               QStringLiteral("8-123-4567"), nowInstant())
                    .ok);
        id = book(owner, QStringLiteral("Yaritza Quintero"), "10:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // The slot locks are kept so the test can later show that the refused events released nothing.
    const QStringList locks = stored(owner, id).slotIds;
    // Collects the labels in a fixed order, whether each shows as a submit button or as plain
    // text. The lists compared below depend on that order.
    const auto offered = [](QWidget *window) {
        QStringList out;
        for (const char *label : {"Ya lo atendí", "No vino", "Recordar por WhatsApp"}) {
            if (submitButton(window, QString::fromUtf8(label)) || findByText(window, QString::fromUtf8(label)))
                out << QString::fromUtf8(label);
        }
        return out;
    };
    // The day before: neither can be true yet, and the store refuses both with its own reason.
    test::PinnedClock clock(localTime(todayKey(nowInstant()), QStringLiteral("18:00")));
    auto window = openDetail(id, {1280, 820}, clock.clock());
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("¿Qué pasó con la cita?")));
    QVERIFY(findByText(window.get(), QStringLiteral("Podrás marcarla como atendida desde el día de la cita.")));
    QCOMPARE(offered(window.get()), QStringList{QStringLiteral("Recordar por WhatsApp")});
    // A session built by hand lets the test call appointmentEvent directly, which checks the
    // refusals of the action itself rather than what the screen chooses to hide.
    const std::optional<Session> session = Session{owner.uid, owner.db};
    // Pairs each event's wire name with the refusal message expected at 18:00 on the day before
    // the appointment.
    const struct {
        const char *event;
        const char *message;
    } early[] = {{"complete", "Todavía no es el día de esta cita."}, {"mark_no_show", "Esta cita todavía no empieza."}};
    for (const auto &e : early) {
        const AppointmentActionResult refused =
            appointmentEvent({{QStringLiteral("id"), id}, {QStringLiteral("event"), QString::fromLatin1(e.event)}},
                             session, clock.clock()());
        QVERIFY(!refused.ok);
        QCOMPARE(refused.error, std::optional<QString>(QString::fromUtf8(e.message)));
    }
    // Both refusals leave the stored appointment untouched: still confirmed, holding the same
    // slots.
    QCOMPARE(stored(owner, id).status, QString(AppointmentStatus::Confirmed));
    QCOMPARE(stored(owner, id).slotIds, locks);

    // While the screen stays open, each offer appears when its moment comes.
    clock.moveTo(tomorrowAt("00:00"));
    // QTRY is needed because the open screen has to notice the new time by itself; at midnight
    // only "Ya lo atendí" joins the reminder.
    QTRY_COMPARE_WITH_TIMEOUT(offered(window.get()),
                              (QStringList{QStringLiteral("Ya lo atendí"), QStringLiteral("Recordar por WhatsApp")}), kWait);
    QVERIFY(!findByText(window.get(), QStringLiteral("Podrás marcarla como atendida desde el día de la cita.")));
    clock.moveTo(tomorrowAt("09:59"));
    // A plain QCOMPARE suffices here: at 09:59, one minute before the start, the offers must not
    // have changed yet.
    QCOMPARE(offered(window.get()), (QStringList{QStringLiteral("Ya lo atendí"), QStringLiteral("Recordar por WhatsApp")}));
    clock.moveTo(tomorrowAt("10:00"));
    // At the 10:00 start "No vino" appears and the reminder drops out.
    QTRY_COMPARE_WITH_TIMEOUT(offered(window.get()),
                              (QStringList{QStringLiteral("Ya lo atendí"), QStringLiteral("No vino")}), kWait);
    click(submitButton(window.get(), QStringLiteral("No vino")));
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("No vino"), kWait);
    QCOMPARE(stored(owner, id).status, QString(AppointmentStatus::NoShow));
}

void AppointmentDetailTest::lifecycleEvents_data()
{
    QTest::addColumn<QString>("expander");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pill");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<QStringList>("goneAfter");
    QTest::addColumn<QString>("focusAfter"); // where the focus goes once the pressed button is gone
    // The first two rows press their button straight away (their expander is empty). The cancel
    // row first opens "Cancelar la cita" and then confirms. After a cancel, the $10.00 deposit
    // booked by the test becomes due for refund, and the focus falls back to the "Cita" heading.
    QTest::newRow("attended") << QString() << "Ya lo atendí" << "Atendida" << QStringList{"Reabrir", "Abono pagado"}
                              << QStringList{"Cambiar fecha u hora"} << "Reabrir";
    QTest::newRow("no-show") << QString() << "No vino" << "No vino" << QStringList{"Reabrir"}
                             << QStringList{"Cancelar la cita"} << "Reabrir";
    QTest::newRow("cancelled with a deposit")
        << "Cancelar la cita" << "Sí, cancelar la cita" << "Cancelada"
        << QStringList{"Abono por devolver", "La canceló el negocio", "$10.00"}
        << QStringList{"Reabrir", "Abono pagado", "Cambiar fecha u hora"} << "Cita";
}

void AppointmentDetailTest::lifecycleEvents()
{
    QFETCH(QString, expander);
    QFETCH(QString, button);
    QFETCH(QString, pill);
    QFETCH(QStringList, shownAfter);
    QFETCH(QStringList, goneAfter);
    QFETCH(QString, focusAfter);

    const Owner owner = newDetailOwner();
    QString id;
    try {
        // 1000 cents is the $10.00 that the cancelled row expects to see. No customer record is
        // created for this name.
        id = book(owner, QStringLiteral("María José Castillo de Sánchez"), "11:00", 1000);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Half an hour into the appointment: every event is due.
    const test::PinnedClock clock(tomorrowAt("11:30"));
    auto window = openDetail(id, {1280, 820}, clock.clock());
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("Abono pagado")));
    // The customer has no record of its own: no call link and no reminder.
    QVERIFY(!findByText(window.get(), QStringLiteral("Llamar · 6123-4567")));
    QVERIFY(!findByText(window.get(), QStringLiteral("Recordar por WhatsApp")));
    // A paid deposit leaves no entry for another one.
    QVERIFY(!findByText(window.get(), QStringLiteral("Anotar abono")));
    // Only rows whose button sits behind an expander click it first.
    if (!expander.isEmpty())
        click(findByText(window.get(), expander));
    // Pressed from the keyboard: Tab to it, then Space.
    SubmitButton *pressed = submitButton(window.get(), button);
    QVERIFY(pressed);
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), pill, kWait);
    // The pressed button's block is gone; the focus stays in the screen, never on the side panel.
    QTRY_COMPARE_WITH_TIMEOUT(a11y::name(QApplication::focusWidget()), focusAfter, kWait);
    for (const QString &text : shownAfter)
        QVERIFY2(findByText(window.get(), text) || submitButton(window.get(), text), qPrintable(text));
    for (const QString &text : goneAfter)
        QVERIFY2(!findByText(window.get(), text) && !submitButton(window.get(), text), qPrintable(text));
    // A successful event leaves no banner behind.
    QVERIFY(banners(window.get()).isEmpty());
}

void AppointmentDetailTest::staleStatusIsRefused()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Luis Batista"), "12:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // Half an hour after the 12:00 start, "No vino" is offered, which is the button this test
    // presses against a stale state.
    const test::PinnedClock clock(tomorrowAt("12:30"));
    auto window = openDetail(id, {1280, 820}, clock.clock());
    QTRY_VERIFY_WITH_TIMEOUT(submitButton(window.get(), QStringLiteral("No vino")), kWait);
    // This screen stops hearing the store (a dropped connection), and the appointment is attended
    // on another device while it still shows it confirmed.
    getCloud().live->endAll();
    // The wait confirms the stream really dropped before the store is changed behind the screen's
    // back.
    QTRY_VERIFY_WITH_TIMEOUT(!getCloud().live->isConnected(), kWait);
    // A load the stream asked for before it dropped (its first news of a just-booked
    // appointment) ends before the change below, so this screen cannot learn of it.
    QCoreApplication::processEvents();
    // Waits until no loader in the window is running, so no load still in flight can report the
    // change made next.
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::none_of(window->findChildren<AsyncLoaderBase *>(),
                                                  [](const AsyncLoaderBase *l) { return l->isRunning(); }),
                             kWait);
    // The button is still there, which shows the screen still believes the appointment is
    // confirmed.
    QVERIFY(submitButton(window.get(), QStringLiteral("No vino")));
    // Completes the appointment directly in the store; the screen does not hear of it.
    QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, id, AppointmentEvent::Complete, tomorrowAt("12:30")).ok);
    click(submitButton(window.get(), QStringLiteral("No vino")));
    QTRY_COMPARE_WITH_TIMEOUT(banners(window.get()),
                              QStringList{QStringLiteral("Esta cita ya cambió de estado. Recarga la página.")}, kWait);
    // The refused no-show leaves the stored completion in place.
    QCOMPARE(stored(owner, id).status, QString(AppointmentStatus::Completed));
}

void AppointmentDetailTest::reopenRefusedWhenTimeWasTaken()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Roberto Méndez"), "09:00");
        // Marking the 09:00–09:30 booking as a no-show frees its time: the 09:15 booking for
        // another customer is accepted only because of that.
        QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, id, AppointmentEvent::MarkNoShow, tomorrowAt("09:00")).ok);
        book(owner, QStringLiteral("Andrés Gómez"), "09:15", std::nullopt, QStringLiteral("8-765-4321"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openDetail(id);
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("No vino"), kWait);
    // Reopening needs 09:00–09:30 back, which overlaps the 09:15 booking, so it is refused.
    click(submitButton(window.get(), QStringLiteral("Reabrir")));
    QTRY_COMPARE_WITH_TIMEOUT(banners(window.get()), QStringList{QStringLiteral("Ese horario ya está ocupado")}, kWait);
    // The refusal does not change the status shown on screen.
    QCOMPARE(statusPill(window.get()), QStringLiteral("No vino"));
    QCOMPARE(stored(owner, id).status, QString(AppointmentStatus::NoShow));
}

void AppointmentDetailTest::moveByAQuarterHour()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Pedro Pérez"), "14:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // A phone-sized window, so the picker is also exercised in the narrow layout.
    auto window = openDetail(id, {390, 844});
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    click(findByText(window.get(), QStringLiteral("Cambiar fecha u hora")));
    auto *picker = window->findChild<SlotPicker *>();
    QVERIFY(picker);
    // The free times are read only after the picker reports Ready.
    QTRY_COMPARE_WITH_TIMEOUT(picker->state(), SlotPicker::State::Ready, kWait);
    // Its own quarter hours count as free: the current start is offered.
    const Instant from = localTime(tomorrow(), QStringLiteral("14:00"));
    const Instant to = localTime(tomorrow(), QStringLiteral("14:15"));
    QVERIFY(findByText(picker, timeLabel(from)));

    // Saving without a choice asks for one under the free times.
    click(submitButton(window.get(), QStringLiteral("Guardar el cambio")));
    QTRY_COMPARE_WITH_TIMEOUT(picker->error(), QStringLiteral("Elige un horario"), kWait);

    // The picker's value is the chosen start as an ISO string, the same form the store's times are
    // compared in.
    click(findByText(picker, timeLabel(to)));
    QCOMPARE(picker->value(), to.toIsoString());
    click(submitButton(window.get(), QStringLiteral("Guardar el cambio")));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Cita movida.")), kWait);
    // The tile shows start and end; with the 30-minute length kept, 14:15 gives "14:15 – 14:45" in
    // the locale's time labels.
    const QString tile = timeLabel(to) + QStringLiteral(" – ") + timeLabel(to.plusMinutes(30));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), tile), kWait);
    // The form stays with its success text after the reload.
    QVERIFY(findByText(window.get(), QStringLiteral("Cita movida.")));
    QVERIFY(picker->error().isEmpty());
    const Appointment moved = stored(owner, id);
    // The move keeps the 30-minute length: 14:15 to 14:45.
    QCOMPARE(moved.startsAt, to);
    QCOMPARE(moved.endsAt, to.plusMinutes(30));
}

void AppointmentDetailTest::moveToAStartTakenMeanwhile()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Pedro Pérez"), "14:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openDetail(id);
    // The window is made active first because the save is later pressed from the keyboard.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    click(findByText(window.get(), QStringLiteral("Cambiar fecha u hora")));
    auto *picker = window->findChild<SlotPicker *>();
    QVERIFY(picker);
    QTRY_COMPARE_WITH_TIMEOUT(picker->state(), SlotPicker::State::Ready, kWait);
    const Instant wanted = localTime(tomorrow(), QStringLiteral("16:00"));
    // The times may still be laid out again (or refreshed) after the first answer: click until
    // the choice holds.
    const auto choose = [&] {
        auto *chip = qobject_cast<QAbstractButton *>(findByText(picker, timeLabel(wanted)));
        // A chip with zero width is not laid out yet, so it is left unclicked until the next try.
        if (chip && chip->width() > 0)
            QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        return picker->value() == wanted.toIsoString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(choose(), kWait);

    // Someone else books 16:00 after the times were shown; the owner saves from the keyboard.
    try {
        // A different national id makes this booking another customer's, taking 16:00 after the
        // picker offered it.
        book(owner, QStringLiteral("Luis Batista"), "16:00", {}, QStringLiteral("8-222-3344"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    SubmitButton *save = submitButton(window.get(), QStringLiteral("Guardar el cambio"));
    save->setFocus(Qt::TabFocusReason);
    // Tab focus followed by Space presses the button, as a keyboard user would.
    QTest::keyClick(save, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(banners(window.get()), QStringList{QStringLiteral("Ese horario se acaba de ocupar")}, kWait);

    // Fresh times without it, and focus on them, where the owner picks again.
    QTRY_VERIFY_WITH_TIMEOUT(picker->state() == SlotPicker::State::Ready && !picker->choices().isEmpty() &&
                                 qobject_cast<SlotChoice *>(window->focusWidget()),
                             kWait);
    // The refreshed times no longer include the taken 16:00.
    for (const FreeTime &t : picker->choices())
        QVERIFY(t.value != wanted.toIsoString());
    // The window's own focus widget: offscreen, the window is not always still the active one here.
    auto *focused = static_cast<SlotChoice *>(window->focusWidget());
    QVERIFY(picker->isAncestorOf(focused));
    // Space on a focused time chooses it, and the picker's value follows.
    QTest::keyClick(focused, Qt::Key_Space);
    QCOMPARE(picker->value(), focused->value());
    // The refused move left the appointment at its original 14:00.
    QCOMPARE(stored(owner, id).startsAt, localTime(tomorrow(), QStringLiteral("14:00")));
}

void AppointmentDetailTest::deposit_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<qint64>("storedCents");
    // The amount is typed in dollars: "10" is stored as 1000 cents. "0" and "diez" are refused
    // with the same banner, and nothing is stored.
    QTest::newRow("10 dollars") << "10" << QString() << qint64(1000);
    QTest::newRow("zero") << "0" << "Escribe el abono en dólares, por ejemplo 10.00" << qint64(0);
    QTest::newRow("letters") << "diez" << "Escribe el abono en dólares, por ejemplo 10.00" << qint64(0);
}

void AppointmentDetailTest::deposit()
{
    QFETCH(QString, amount);
    QFETCH(QString, banner);
    QFETCH(qint64, storedCents);

    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Ana Lucía Ríos"), "16:00");
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openDetail(id);
    QTRY_COMPARE_WITH_TIMEOUT(statusPill(window.get()), QStringLiteral("Confirmada"), kWait);
    // The same words open the deposit form here and then label its submit button.
    click(findByText(window.get(), QStringLiteral("Anotar abono")));
    // The amount field is found by its object name, "amount".
    auto *input = window->findChild<QLineEdit *>(QStringLiteral("amount"));
    QVERIFY(input);
    QTest::keyClicks(input, amount);
    click(submitButton(window.get(), QStringLiteral("Anotar abono")));
    if (banner.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Abono pagado")), kWait);
        QVERIFY(findByText(window.get(), QStringLiteral("$10.00")));
        QVERIFY(!findByText(window.get(), QStringLiteral("Anotar abono")));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(banners(window.get()), QStringList{banner}, kWait);
        // A refused amount stays in the field as typed, so the owner can correct it.
        QCOMPARE(input->text(), amount);
    }
    const Appointment a = stored(owner, id);
    // An appointment without a deposit counts as 0 cents, which is what the refused rows expect.
    QCOMPARE(a.deposit ? a.deposit->amountCents : 0, storedCents);
}

void AppointmentDetailTest::refundDone()
{
    const Owner owner = newDetailOwner();
    QString id;
    try {
        id = book(owner, QStringLiteral("Carlos Ábrego"), "17:00", 1500);
        // Cancelling the appointment makes its 1500-cent deposit due for refund, the state
        // submitRefundDone acts on.
        QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, id, AppointmentEvent::Cancel, nowInstant()).ok);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    const std::optional<Session> session = Session{owner.uid, owner.db};
    // The form field named paymentId carries the appointment's id.
    const FormData form{{QStringLiteral("paymentId"), id}};
    const AppointmentActionResult first = submitRefundDone(form, session);
    QVERIFY(first.ok);
    QCOMPARE(stored(owner, id).deposit->status, QString(DepositStatus::Refunded));
    // Marked once; a second press (another window) is told it is no longer due.
    const AppointmentActionResult second = submitRefundDone(form, session);
    QVERIFY(!second.ok);
    QCOMPARE(second.error.value_or(QString()), QStringLiteral("Este abono ya no está por devolver."));
    // An id with no such deposit gets the same answer as one already refunded.
    QCOMPARE(submitRefundDone({{QStringLiteral("paymentId"), QStringLiteral("a-b")}}, session).error.value_or(QString()),
             QStringLiteral("Este abono ya no está por devolver."));
    // Without a session, the action answers with the session-ended message instead of touching the
    // store.
    QCOMPARE(submitRefundDone(form, std::nullopt).error.value_or(QString()), sessionEndedMessage());
}

void AppointmentDetailTest::notFound_data()
{
    QTest::addColumn<QString>("id");
    // Each row is an id the screen must answer with the not-found view: no id at all, an id with
    // no stored appointment, a 41-character id, and an id containing a hyphen.
    QTest::newRow("missing") << QString();
    QTest::newRow("no such appointment") << QStringLiteral("abcdefghij0123456789");
    QTest::newRow("41 characters") << QString(41, QLatin1Char('a'));
    QTest::newRow("with a hyphen") << QStringLiteral("abc-def");
}

void AppointmentDetailTest::notFound()
{
    QFETCH(QString, id);
    // Signs in a fresh owner with no appointments; the returned owner is not needed.
    newDetailOwner();
    auto window = openDetail(id);
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("No encontramos esta página")), kWait);
    // The not-found view replaces the detail, so even the "Cita" heading is absent.
    QVERIFY(!findByText(window.get(), QStringLiteral("Cita")));
}

// Registers this class's runner under the name AppointmentDetailTest. The runner builds the
// application at 96 DPI before the test object, and main() runs it when the first argument names
// this class.
VORNA_TEST_MAIN(AppointmentDetailTest)
#include "appointmentdetail_test.moc"
