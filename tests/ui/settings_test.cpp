// The business settings in the real window against the emulators: the business form's
// refusals and what it stores, closing hours over appointments (reported, never cancelled), the
// labels of blocks that end at or after midnight, and a refund marked done leaving the list.
// Every test signs up its own new owner.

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
#include "store/runtime.h"
#include "ui/elements/async.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/settings/settingsactions.h"
#include "ui/workspace/workspacescreens.h"
#include "workspacetest.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::findByAccessibleName;
using testsupport::Owner;
using test::click;
using test::kWait;
using test::nowInstant;
using test::submitButton;
using test::tomorrow;

namespace {

Owner newSettingsOwner()
{
    // Signs up a fresh owner for each test, so no test reads another's bookings, blocks or
    // refunds.
    return test::signedInOwner(QStringLiteral("ajustes"), QStringLiteral("Barbería Ñandú"));
}

// Books a 30-minute cut tomorrow at the given local time on the default station for one fixed
// customer, with an optional deposit in cents (1500 shows as $15.00), and returns the new
// appointment's id.
QString bookSettingsVisit(const Owner &owner, const char *time, std::optional<qint64> depositCents = {})
{
    // Each booking first ensures the owner's agenda resource, then books against it.
    ensureAgendaResource(*owner.db, owner.uid, nowInstant());
    const Customer customer{QStringLiteral("8-123-4567"), QStringLiteral("Carlos Ábrego"),
                            QStringLiteral("+50761234567"), std::nullopt};
    const CreateAppointmentResult result =
        createAppointment(*owner.db, owner.uid, customer, defaultStation(), localTime(tomorrow(), QString::fromLatin1(time)),
                          30, QStringLiteral("Corte"), depositCents, nowInstant());
    // QVERIFY can only return from a void function, so this QString helper throws instead and
    // callers turn the exception into QFAIL inside a try block.
    if (!result.ok)
        throw std::runtime_error("the seeded booking was refused");
    return result.id;
}

std::unique_ptr<MainWindow> openSettings()
{
    return test::openWorkspace(QStringLiteral("/app/ajustes/"));
}

int visibleButtons(QWidget *window, const QString &label)
{
    int n = 0;
    // isVisibleTo leaves out buttons under a hidden ancestor such as a closed expander, so only
    // buttons the owner could see are counted.
    for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
        if (b->isVisibleTo(window) && b->label() == label)
            ++n;
    }
    return n;
}

// Returns the first child of type T whose name() matches, or nullptr; closeHours dereferences the
// result unchecked, so the form must already be built.
template <typename T>
T *named(QWidget *window, const QString &name)
{
    for (T *w : window->findChildren<T *>()) {
        if (w->name() == name)
            return w;
    }
    return nullptr;
}

bool showsText(QWidget *window, const QString &text)
{
    // Exact text match on visible WrapLabels only; a partial or hidden text does not count.
    for (WrapLabel *l : window->findChildren<WrapLabel *>()) {
        if (l->isVisibleTo(window) && l->text() == text)
            return true;
    }
    return false;
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void timeOffRules_data();
    void timeOffRules();
    void businessForm_data();
    void businessForm();
    void blockOverAppointments();
    void blockLabels_data();
    void blockLabels();
    void refundLeavesTheList();
    void arrivingFocusesTheScreen_data();
    void arrivingFocusesTheScreen();
    void signOut();   // last: it ends the session the other tests share
};

void SettingsTest::initTestCase()
{
    // The emulator requirement is checked first; the workspace is then pointed at the emulators
    // and the theme installed before any window opens.
    WORKSPACE_REQUIRE_EMULATORS();
    QVERIFY(test::useWorkspaceEmulators());
    test::installTheme();
}

void SettingsTest::cleanupTestCase()
{
    // Waits for the I/O pool's queued jobs, so none is still running when the test application
    // shuts down.
    ioPool().waitForDone();
}

// Worked bounds: 2026-03-01 to 2027-03-01 is 365 days, so ending 2027-03-02 09:00 is exactly 366
// days and passes, while 09:15 goes a quarter hour over. Equal start and end is refused on the end
// field; 24:00 is accepted as a day's end, 24:15 is no time, and February 30 is no day.
void SettingsTest::timeOffRules_data()
{
    QTest::addColumn<QString>("startDay");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QString>("endDay");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("366 days accepted") << "2026-03-01" << "09:00" << "2027-03-02" << "09:00" << "" << "";
    QTest::newRow("366 days and a quarter hour") << "2026-03-01" << "09:00" << "2027-03-02" << "09:15" << "end"
                                                 << "Un bloqueo puede durar como máximo 366 días";
    QTest::newRow("equal start and end") << "2026-03-01" << "09:00" << "2026-03-01" << "09:00" << "end"
                                         << "El fin debe ser después del inicio";
    QTest::newRow("24:00 ends the day") << "2026-03-01" << "09:00" << "2026-03-01" << "24:00" << "" << "";
    QTest::newRow("no such start day") << "2026-02-30" << "09:00" << "2026-03-01" << "10:00" << "startDay"
                                                    << "Elige un día válido";
    QTest::newRow("24:15 is no time") << "2026-03-01" << "09:00" << "2026-03-01" << "24:15" << "endTime"
                                      << "Elige una hora válida";
}

void SettingsTest::timeOffRules()
{
    QFETCH(QString, startDay);
    QFETCH(QString, startTime);
    QFETCH(QString, endDay);
    QFETCH(QString, endTime);
    QFETCH(QString, field);
    QFETCH(QString, message);
    // The reason is two spaces; accepted rows require an empty optional reason, so a blank reason
    // counts as none.
    const auto parsed = parseTimeOffInput(startDay, startTime, endDay, endTime, QStringLiteral("  "));
    if (field.isEmpty()) {
        QVERIFY(std::holds_alternative<TimeOffInput>(parsed));
        QVERIFY(!std::get<TimeOffInput>(parsed).reason);
        return;
    }
    QVERIFY(std::holds_alternative<TimeOffFieldErrors>(parsed));
    const TimeOffFieldErrors &e = std::get<TimeOffFieldErrors>(parsed);
    // Only end and startDay are named; any other field, here endTime, reads the endTime message.
    const std::optional<QString> got = field == QLatin1String("end")       ? e.end
                                       : field == QLatin1String("startDay") ? e.startDay
                                                                            : e.endTime;
    QCOMPARE(got.value_or(QString()), message);
}

// Phone examples: the 7-digit landline 223-4567 is stored as +5072234567 and the 8-digit mobile
// 61234567 as +50761234567. The name and address are trimmed, and an address of only spaces is
// stored as no address.
void SettingsTest::businessForm_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("field");     // the refused field, empty when saved
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedPhone");
    QTest::addColumn<QString>("storedAddress");
    QTest::newRow("one-character name") << "B" << "" << "" << "name" << "El nombre debe tener de 2 a 80 caracteres"
                                        << "" << "";
    QTest::newRow("telephone with letters") << "Barbería Ñandú" << "6123-abcd" << "" << "phone"
                                            << "Escribe un teléfono de Panamá de 7 u 8 dígitos" << "" << "";
    QTest::newRow("address with a tab") << "Barbería Ñandú" << "" << "Calle 50\tlocal 3" << "address"
                                        << "Tiene caracteres no válidos" << "" << "";
    QTest::newRow("landline stored canonical, blank address none")
        << "  Barbería Ñandú  " << "223-4567" << "   " << "" << "" << "+5072234567" << "";
    QTest::newRow("mobile and address") << "Barbería Ñandú" << "61234567" << " Calle 50, local 3 " << "" << ""
                                        << "+50761234567" << "Calle 50, local 3";
}

void SettingsTest::businessForm()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, address);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(QString, storedPhone);
    QFETCH(QString, storedAddress);
    const Owner owner = newSettingsOwner();
    // Known values are stored first so refusal rows can prove nothing changed; the stored
    // +5072000000 appears in the form as 200-0000.
    updateBusinessSettings(*owner.db, owner.uid, QStringLiteral("Barbería Ñandú"), QStringLiteral("+5072000000"),
                           QStringLiteral("Vía España"));
    auto window = openSettings();
    // The fields are read right after, so the test waits for the form's submit button first.
    QTRY_VERIFY_WITH_TIMEOUT(submitButton(window.get(), QStringLiteral("Guardar cambios")), kWait);
    Field *nameField = named<Field>(window.get(), QStringLiteral("name"));
    Field *phoneField = named<Field>(window.get(), QStringLiteral("phone"));
    Field *addressField = named<Field>(window.get(), QStringLiteral("address"));
    QVERIFY(nameField && phoneField && addressField);
    QCOMPARE(phoneField->text(), QStringLiteral("200-0000"));
    nameField->setText(name);
    phoneField->setText(phone);
    addressField->setText(address);
    click(submitButton(window.get(), QStringLiteral("Guardar cambios")));

    // A refused save shows the error on that field, no saved notice, and leaves the stored phone
    // and address as seeded.
    if (!field.isEmpty()) {
        Field *refused = named<Field>(window.get(), field);
        QTRY_COMPARE_WITH_TIMEOUT(refused->error(), message, kWait);
        QVERIFY(!showsText(window.get(), QStringLiteral("Cambios guardados")));
        const std::optional<Business> kept = getBusiness(*owner.db, owner.uid);
        QVERIFY(kept);
        QCOMPARE(kept->phone.value_or(QString()), QStringLiteral("+5072000000"));
        QCOMPARE(kept->address.value_or(QString()), QStringLiteral("Vía España"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(showsText(window.get(), QStringLiteral("Cambios guardados")), kWait);
    const std::optional<Business> saved = getBusiness(*owner.db, owner.uid);
    QVERIFY(saved);
    QCOMPARE(saved->name, name.trimmed());
    QCOMPARE(saved->phone.value_or(QString()), storedPhone);
    // An empty expected address means the stored address must be absent, not an empty string.
    QCOMPARE(saved->address.has_value(), !storedAddress.isEmpty());
    QCOMPARE(saved->address.value_or(QString()), storedAddress);
    // What the owner typed stays in the fields.
    QCOMPARE(phoneField->text(), phone);
}

// Fills the close-hours form and submits it.
static void closeHours(QWidget *window, const QString &startDay, const QString &startTime, const QString &endDay,
                       const QString &endTime)
{
    // Every expander is opened so the close-hours fields and button inside are shown before they
    // are set and pressed.
    for (Expander *e : window->findChildren<Expander *>())
        e->setExpanded(true);
    named<DateField>(window, QStringLiteral("startDay"))->setDayKey(startDay);
    named<DateField>(window, QStringLiteral("endDay"))->setDayKey(endDay);
    // setValue reports whether the value was taken; a false result fails the test here.
    QVERIFY(named<SelectField>(window, QStringLiteral("startTime"))->setValue(startTime));
    QVERIFY(named<SelectField>(window, QStringLiteral("endTime"))->setValue(endTime));
    click(submitButton(window, QStringLiteral("Cerrar estas horas")));
}

void SettingsTest::blockOverAppointments()
{
    // Four bookings tomorrow: 10:00 and 11:00 stay confirmed, 12:00 is cancelled and 13:00
    // completed. Closing 09:00 to 18:00 covers all four, yet the status counts 2, so only the
    // confirmed ones are reported.
    const Owner owner = newSettingsOwner();
    QStringList ids;
    QString cancelled;
    try {
        ids << bookSettingsVisit(owner, "10:00") << bookSettingsVisit(owner, "11:00");
        cancelled = bookSettingsVisit(owner, "12:00");
        QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, cancelled, AppointmentEvent::Cancel, nowInstant()).ok);
        const QString attended = bookSettingsVisit(owner, "13:00");
        QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, attended, AppointmentEvent::Complete,
                                          localTime(tomorrow(), QStringLiteral("13:00"))).ok);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openSettings();
    // Waiting for the empty-list text means the block list starts empty, so the later single
    // Quitar belongs to this block.
    QTRY_VERIFY_WITH_TIMEOUT(showsText(window.get(), QStringLiteral("No hay días libres en los próximos 90 días.")),
                             kWait);
    closeHours(window.get(), tomorrow(), QStringLiteral("09:00"), tomorrow(), QStringLiteral("18:00"));
    StatusLine *status = nullptr;
    // The lambda is called inside the macro, so the search runs again on every poll; it keeps the
    // last visible status line starting with Listo.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (StatusLine *s : window->findChildren<StatusLine *>()) {
                if (s->isVisibleTo(window.get()) && s->text().startsWith(QStringLiteral("Listo")))
                    status = s;
            }
            return status != nullptr;
        }(),
        kWait);
    QCOMPARE(status->text(),
             QStringLiteral("Listo: esas horas quedan cerradas. Ya hay 2 citas en esas horas; revísalas en la agenda"));
    // Overlapping appointments give the status the Danger tone even though the block was saved.
    QCOMPARE(status->tone(), StatusTone::Danger);
    // The block is listed and the appointments inside it are untouched.
    QTRY_VERIFY_WITH_TIMEOUT(visibleButtons(window.get(), QStringLiteral("Quitar")) == 1, kWait);
    // The block is only reported over these appointments; both keep their Confirmed status.
    for (const QString &id : ids)
        QCOMPARE(getAppointment(*owner.db, owner.uid, id)->status, QString(AppointmentStatus::Confirmed));
    // The form is back to its defaults for the next block.
    QCOMPARE(named<SelectField>(window.get(), QStringLiteral("startTime"))->value(), QStringLiteral("09:00"));
    QCOMPARE(named<DateField>(window.get(), QStringLiteral("startDay"))->dayKey(), todayKey(nowInstant()));

    // Removing the only block brings back the empty-list text and leaves no time off stored for
    // tomorrow.
    click(submitButton(window.get(), QStringLiteral("Quitar")));
    QTRY_VERIFY_WITH_TIMEOUT(showsText(window.get(), QStringLiteral("No hay días libres en los próximos 90 días.")),
                             kWait);
    QVERIFY(listTimeOff(*owner.db, owner.uid, dayRange(tomorrow())).isEmpty());
}

// Each endLabel follows the start day's label and a comma; %2 stands for the day after the start.
// A block ending 24:00 on day 1 is labelled as ending 12:00 a. m. of day 2, like one from 22:00 to
// 02:00 the next day; a block within one day joins its times with a and names no second day.
void SettingsTest::blockLabels_data()
{
    QTest::addColumn<int>("startOffset");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<int>("endOffset");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QString>("endLabel");   // after the start day's label and ", "
    QTest::newRow("ending 24:00") << 1 << "09:00" << 1 << "24:00" << "9:00 a. m. al %2, 12:00 a. m.";
    QTest::newRow("across midnight") << 1 << "22:00" << 2 << "02:00" << "10:00 p. m. al %2, 2:00 a. m.";
    QTest::newRow("within one day") << 1 << "13:00" << 1 << "15:30" << "1:00 p. m. a 3:30 p. m.";
}

void SettingsTest::blockLabels()
{
    QFETCH(int, startOffset);
    QFETCH(QString, startTime);
    QFETCH(int, endOffset);
    QFETCH(QString, endTime);
    QFETCH(QString, endLabel);
    const Owner owner = newSettingsOwner();
    auto window = openSettings();
    QTRY_VERIFY_WITH_TIMEOUT(submitButton(window.get(), QStringLiteral("Guardar cambios")), kWait);
    const QString today = todayKey(nowInstant());
    const QString d1 = addDays(today, startOffset);
    closeHours(window.get(), d1, startTime, addDays(today, endOffset), endTime);
    // Only the first character of the start day's label is uppercased; the expected text is that
    // label, a comma and space, then endLabel with %2 replaced by the label of d1 plus one day.
    QString first = dayLabel(d1);
    first[0] = first[0].toUpper();
    const QString expected =
        first + QStringLiteral(", ") + QString(endLabel).replace(QStringLiteral("%2"), dayLabel(addDays(d1, 1)));
    QTRY_VERIFY_WITH_TIMEOUT(showsText(window.get(), expected), kWait);
}

void SettingsTest::refundLeavesTheList()
{
    // Two cancelled bookings with deposits of 1500 and 1000 cents give two refunds due; the 17:00
    // one is marked first, the 10:00 one second.
    const Owner owner = newSettingsOwner();
    QString id, later;
    try {
        id = bookSettingsVisit(owner, "17:00", 1500);
        later = bookSettingsVisit(owner, "10:00", 1000);
        for (const QString &cancelled : {id, later})
            QVERIFY(applyAppointmentEvent(*owner.db, owner.uid, cancelled, AppointmentEvent::Cancel, nowInstant()).ok);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openSettings();
    // Waiting for the mark-refunded text means the refunds section has been drawn before it is
    // looked up by accessible name.
    QTRY_VERIFY_WITH_TIMEOUT(test::findByText(window.get(), QStringLiteral("Marcar devuelto")), kWait);
    QWidget *section = findByAccessibleName(window.get(), QStringLiteral("Abonos por devolver"));
    QVERIFY(section);
    LinkCard *link = nullptr;
    // The link card targeting this appointment's page identifies the first refund's row; its 1500
    // cents show as $15.00 beside the customer's name.
    for (LinkCard *c : window->findChildren<LinkCard *>()) {
        if (c->target() == QStringLiteral("/app/agenda/cita/?id=") + id)
            link = c;
    }
    QVERIFY(link);
    QVERIFY(showsText(window.get(), QStringLiteral("$15.00 · Carlos Ábrego")));

    // Marking money as given back asks first; opening the question records nothing.
    const auto refundOf = [&](const QString &appointment) {
        // Looked up on every call because the section is redrawn after the list is read again;
        // once that refund is done it returns nullptr.
        return window->findChild<Expander *>(QStringLiteral("refund-") + appointment);
    };
    QVERIFY(refundOf(id));
    // Opened the keyboard way: focus on the summary, then Space.
    refundOf(id)->summary()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(refundOf(id)->summary(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(showsText(window.get(), QStringLiteral("¿Ya le devolviste $15.00 a Carlos Ábrego?")), kWait);
    QCOMPARE(getAppointment(*owner.db, owner.uid, id)->deposit->status, QString(DepositStatus::RefundDue));
    SubmitButton *yes = nullptr;
    // Keeps the last button in this refund's expander with the confirming label.
    for (SubmitButton *b : refundOf(id)->findChildren<SubmitButton *>())
        yes = b->label() == QStringLiteral("Sí, ya lo devolví") ? b : yes;
    QVERIFY(yes && yes->isVisible());
    yes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(yes, Qt::Key_Space);
    // Confirming removes this refund's expander; the store then shows it Refunded while the other
    // deposit stays due.
    QTRY_VERIFY_WITH_TIMEOUT(!refundOf(id), kWait);
    QCOMPARE(getAppointment(*owner.db, owner.uid, id)->deposit->status, QString(DepositStatus::Refunded));
    QCOMPARE(getAppointment(*owner.db, owner.uid, later)->deposit->status, QString(DepositStatus::RefundDue));
    // The focus goes on to the refund still due, in the same section; never to the side panel.
    // The section is drawn anew once the list is read again.
    const auto focusInSection = [&window] {
        // Found again on every poll, since the section read before confirming is replaced when the
        // list is redrawn.
        QWidget *drawn = findByAccessibleName(window.get(), QStringLiteral("Abonos por devolver"));
        return drawn && drawn->isAncestorOf(QApplication::focusWidget());
    };
    QTRY_VERIFY_WITH_TIMEOUT(focusInSection(), kWait);

    // The last one gone, the section goes with it and the focus rests on the screen's title.
    refundOf(later)->setExpanded(true);
    for (SubmitButton *b : refundOf(later)->findChildren<SubmitButton *>())
        yes = b->label() == QStringLiteral("Sí, ya lo devolví") ? b : yes;
    yes->setFocus(Qt::TabFocusReason);
    QTest::keyClick(yes, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!findByAccessibleName(window.get(), QStringLiteral("Abonos por devolver")), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(a11y::name(QApplication::focusWidget()), QStringLiteral("Ajustes"), kWait);
    QCOMPARE(getAppointment(*owner.db, owner.uid, later)->deposit->status, QString(DepositStatus::Refunded));
}

// Each row starts on a route, presses a control found by accessible name, and expects the route
// reached, the control that takes focus and, when named, the header's back link one Shift+Tab
// before it; the side-panel row has none.
void SettingsTest::arrivingFocusesTheScreen_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("press");    // accessible name of the control pressed with the keyboard
    QTest::addColumn<QString>("arrived");  // the route it leads to
    QTest::addColumn<QString>("focused");  // accessible name of the control focus lands on
    QTest::addColumn<QString>("back");     // the header's back link, one Shift+Tab before it, or none
    QTest::newRow("side panel to Ajustes") << "/app/agenda/" << "Ajustes" << "/app/ajustes/" << "Cerrar un día u horas" << "";
    QTest::newRow("Ajustes to Barberos") << "/app/ajustes/" << "Barberos" << "/app/ajustes/barberos/" << "Agregar barbero"
                                          << "Volver a ajustes";
    QTest::newRow("Ajustes to Página de reservas") << "/app/ajustes/" << "Página de reservas" << "/app/ajustes/reservas/"
                                                    << "Recibir reservas por internet" << "Volver a ajustes";
    QTest::newRow("agenda to Nueva cita") << "/app/agenda/" << "Nueva cita" << "/app/agenda/nueva/" << "Cédula"
                                          << "Volver a la agenda";
}

void SettingsTest::arrivingFocusesTheScreen()
{
    QFETCH(QString, from);
    QFETCH(QString, press);
    QFETCH(QString, arrived);
    QFETCH(QString, focused);
    QFETCH(QString, back);
    // Only the fresh signed-in owner matters here; the returned value is not needed.
    newSettingsOwner();
    auto window = test::openWorkspace(from);
    window->activateWindow();
    // The window must be active for keyboard clicks and focus changes to reach it.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // A link card is named by its title and then its other texts.
    const auto findTrigger = [&]() -> QWidget * {
        // Takes the first visible, Tab-focusable child whose name equals press or starts with
        // press followed by a comma and space.
        for (QWidget *w : window->findChildren<QWidget *>()) {
            const QString name = a11y::name(w);
            if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                (name == press || name.startsWith(press + QStringLiteral(", "))))
                return w;
        }
        return nullptr;
    };
    QWidget *trigger = nullptr;
    // The assignment sits inside the macro so the search is retried until the trigger appears.
    QTRY_VERIFY_WITH_TIMEOUT((trigger = findTrigger()), kWait);
    // The way a keyboard user goes: Tab to it, then Space.
    trigger->setFocus(Qt::TabFocusReason);
    QTest::keyClick(trigger, Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(window->router().current().route, arrived, kWait);
    // The screen the router now shows, used to check that focus landed inside it.
    QWidget *screen = window->router().currentScreen();
    QVERIFY(screen);

    // Focus goes on with the owner into the new screen, never back to the side panel.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() && a11y::name(QApplication::focusWidget()) == focused, kWait);
    QWidget *first = QApplication::focusWidget();
    QVERIFY(screen->isAncestorOf(first));
    // Tab moving away and Shift+Tab coming back shows the focused control sits in the screen's tab
    // chain.
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != first);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), first);
    if (!back.isEmpty()) {
        // One more Shift+Tab from the first control must reach the back link named in the row.
        QTest::keyClick(first, Qt::Key_Backtab);
        QCOMPARE(a11y::name(QApplication::focusWidget()), back);
    }
}

void SettingsTest::signOut()
{
    newSettingsOwner();
    auto window = openSettings();
    QTRY_VERIFY_WITH_TIMEOUT(submitButton(window.get(), QStringLiteral("Guardar cambios")), kWait);
    QPushButton *button = nullptr;
    // Keeps the last visible push button with the sign-out text.
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->isVisibleTo(window.get()) && b->text() == QStringLiteral("Cerrar sesión"))
            button = b;
    }
    QVERIFY(button);
    click(button);
    // value() on the last index gives an empty string rather than failing while the history is
    // empty, so the macro can poll until the sign-in route is last.
    QTRY_COMPARE_WITH_TIMEOUT(window->router().history().value(window->router().history().size() - 1),
                              QStringLiteral("/ingresar/"), kWait);
    // After sign-out the shared cloud has no current user.
    QVERIFY(!getCloud().auth->currentUser());
}

VORNA_TEST_MAIN(SettingsTest)
#include "settings_test.moc"
