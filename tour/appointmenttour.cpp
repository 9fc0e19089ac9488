/*
 * Renders screenshots of the appointment detail screen. Without the emulators it prints a note and
 * returns true. Otherwise it signs up a demo owner and writes a business, two staff, one stored
 * customer and bookings in several states straight through the store operations, keeping the ids
 * the shots need. It then waits until AuthWatch reports that owner. Last, it hands
 * tour::renderShots a list of shots, each with a name, a route, the readiness check, an optional
 * action and optional screen registration.
 */
#include "tour/appointmenttour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/pill.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/appointment/appointmentdetail.h"
#include "ui/workspace/workspacescreens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::settle;
using tour::waitFor;

QAbstractButton *buttonWithText(QWidget *window, const QString &text)
{
    // Hidden buttons are skipped, so widgets that are not on screen never match. Returns nullptr
    // when no visible button has exactly this text.
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->text() == text)
            return b;
    }
    return nullptr;
}

// The readiness check for every shot: either a visible Pill, or the not-found label, which the
// missing-id shot needs.
bool loaded(QWidget *window)
{
    for (Pill *pill : window->findChildren<Pill *>()) {
        if (pill->isVisible())
            return true;
    }
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == QStringLiteral("No encontramos esta página"))
            return true;
    }
    return false;
}

void growToContent(QWidget *window)
{
    // Passed to renderShots, where it grows the scroll areas of every detail screen in the window
    // to fit their content.
    for (auto *screen : window->findChildren<AppointmentDetailScreen *>())
        tour::growScrollsToContent(window, screen);
}

// Throws when either the booking or its status change is refused, and returns the new id. An empty
// event leaves the appointment as created.
QString book(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const Customer &customer,
             const Resource &resource, const QString &day, const char *time, int minutes, const char *description,
             std::optional<qint64> deposit, Instant now, QLatin1String event = QLatin1String())
{
    const CreateAppointmentResult made = createAppointment(*db, uid, customer, resource,
                                                           localTime(day, QString::fromLatin1(time)), minutes,
                                                           QString::fromUtf8(description), deposit, now);
    if (!made.ok)
        throw std::runtime_error("demo booking refused: " + reasonText(made.reason).toStdString());
    // The demo marks an appointment as the owner would: once it has started at the latest.
    if (!event.isEmpty()
        && !applyAppointmentEvent(*db, uid, made.id, event, std::max(now, localTime(day, QString::fromLatin1(time)))).ok)
        throw std::runtime_error("demo status change refused");
    return made.id;
}

} // namespace

bool renderAppointmentTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    // Returning true means a run without emulators is not counted as a failure.
    if (!getCloud().config.emulator) {
        std::printf("appointment screenshots skipped: they need the local emulators\n");
        return true;
    }
    const Instant now = systemNow();
    const QString today = todayKey(now);
    const QString tomorrow = addDays(today, 1);
    const CloudHandles &cloud = getCloud();
    // These are filled inside the try block and read by the shot routes afterwards.
    QString upcoming, paid, cancelled, attended, taken, underway, servedEarly;
    QString uid;
    try {
        uid = tour::signUpDemoOwner(QStringLiteral("cita")).uid;
        const auto &db = cloud.db;
        createBusiness(*db, uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"), now);
        ensureAgendaResource(*db, uid, now);
        Resource yaritza;
        // Both staff members copy the default station's weekly hours.
        yaritza.weeklyHours = defaultStation().weeklyHours;
        yaritza.name = QStringLiteral("Yaritza Córdoba de León");
        yaritza.kind = QStringLiteral("person");
        yaritza.id = saveResource(*db, uid, yaritza, now);
        Resource carlos;
        carlos.weeklyHours = defaultStation().weeklyHours;
        carlos.name = QStringLiteral("Carlos Pérez");
        carlos.kind = QStringLiteral("person");
        carlos.id = saveResource(*db, uid, carlos, now);

        const CreateCustomerResult made = createCustomer(*db, uid, QStringLiteral("María José Castillo de Sánchez"),
                                                         QStringLiteral("6781-2345"), QStringLiteral("8-714-1234"), now);
        if (!made.ok)
            throw std::runtime_error("demo customer refused");
        // Maria is read back from the store. Luis and José are built in memory only and passed
        // straight to createAppointment.
        const Customer maria = *getCustomer(*db, uid, made.nationalId);
        const Customer luis{QStringLiteral("8-222-3344"), QStringLiteral("Luis Alberto Batista"),
                            QStringLiteral("+50762223344"), std::nullopt};
        const Customer jose{QStringLiteral("8-555-6677"), QStringLiteral("José Ángel Quintero Rodríguez"),
                            QStringLiteral("+50765556677"), std::nullopt};

        // Earlier visits: attended ones show, the missed one does not.
        book(db, uid, maria, yaritza, today, "07:00", 45, "Tinte y corte en capas", std::nullopt, now,
             AppointmentEvent::Complete);
        book(db, uid, maria, carlos, today, "08:00", 30, "Corte y peinado para evento, con lavado y secado",
             std::nullopt, now, AppointmentEvent::Complete);
        book(db, uid, maria, yaritza, today, "08:30", 30, "Cejas", std::nullopt, now, AppointmentEvent::MarkNoShow);
        // Booked for tomorrow with no event, so it stays upcoming. Several shots reuse it.
        upcoming = book(db, uid, maria, yaritza, tomorrow, "10:00", 45,
                        "Corte degradado con diseño y perfilado de barba\nTraer foto de referencia", std::nullopt, now);
        // A deposit of 1000 cents on this one feeds the "cita-abono" shot.
        paid = book(db, uid, luis, carlos, tomorrow, "15:30", 30, "Corte y barba", 1000, now);
        cancelled = book(db, uid, jose, carlos, tomorrow, "17:00", 60, "Alisado con keratina", 1500, now,
                         AppointmentEvent::Cancel);
        attended = book(db, uid, luis, carlos, today, "09:00", 30, "Corte clásico", std::nullopt, now,
                        AppointmentEvent::Complete);
        // Its quarter hours are booked again, so reopening it is refused.
        book(db, uid, jose, carlos, today, "09:00", 30, "Barba", std::nullopt, now);
        // The completed booking whose slot is taken again, used for the refused reopen.
        taken = attended;
        // Under way when the picture is taken (the screens' clock says 10:20): attended and
        // no-show are both offered.
        underway = book(db, uid, maria, carlos, today, "10:00", 45, "Corte degradado y barba", std::nullopt, now);
        // Served before its time on its own day, marked from the keyboard in the picture.
        servedEarly = book(db, uid, luis, yaritza, today, "11:00", 30, "Perfilado de barba", std::nullopt, now);
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the appointment screenshots: %s\n", failure.what());
        return false;
    }
    // Waits up to 20 s for this uid to appear in AuthWatch, so the screens load this owner's data
    // and not an earlier one's.
    if (!waitFor([&] { return AuthWatch::shared()->state().uid == uid; }, 20000)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }

    // Builds an action for one button text. The action clicks that button, or returns false when
    // it is not visible.
    const auto press = [](const QString &text) {
        return [text](QWidget *window) {
            QAbstractButton *b = buttonWithText(window, text);
            if (!b)
                return false;
            b->click();
            return true;
        };
    };
    // 10:20 today falls inside the 10:00 to 10:45 booking. duringIt registers the workspace
    // screens with this fixed clock, plus a blank root screen.
    const Instant underwayAt = localTime(today, QStringLiteral("10:20"));
    const auto duringIt = [underwayAt](ScreenRegistry &registry) {
        registerWorkspaceScreens(registry, [underwayAt] { return underwayAt; });
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    const QList<tour::Shot> shots = {
        {QStringLiteral("cita-confirmada"), routes::appointment(upcoming), loaded, {}, false},
        {QStringLiteral("cita-en-curso"), routes::appointment(underway), loaded, {}, false, duringIt},
        {QStringLiteral("cita-atendida-foco"), routes::appointment(servedEarly), loaded,
         [](QWidget *window) {
             // Marked attended with Tab and Space; the focus goes on to "Reabrir", where the
             // ring shows. (An earlier size left it attended: it is reopened first.)
             if (QAbstractButton *reopen = buttonWithText(window, QStringLiteral("Reabrir"))) {
                 reopen->click();
                 // Reopening must first bring the "Ya lo atendí" button back before it can be
                 // pressed again.
                 if (!waitFor([window] { return buttonWithText(window, QStringLiteral("Ya lo atendí")); }, 20000))
                     return false;
             }
             QAbstractButton *attended = buttonWithText(window, QStringLiteral("Ya lo atendí"));
             if (!attended)
                 return false;
             // Focus is given as if by Tab, and then a Space press and release are sent, just as
             // the keyboard would deliver them.
             attended->setFocus(Qt::TabFocusReason);
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
             QApplication::sendEvent(attended, &press);
             QApplication::sendEvent(attended, &release);
             // Succeeds only when focus lands on a "Reabrir" button inside this window within 20
             // s.
             return waitFor(
                 [window] {
                     QWidget *f = QApplication::focusWidget();
                     auto *b = qobject_cast<QAbstractButton *>(f);
                     return b && window->isAncestorOf(b) && b->text() == QStringLiteral("Reabrir");
                 },
                 20000);
         },
         false, duringIt},
        {QStringLiteral("cita-confirmada-completa"), routes::appointment(upcoming), loaded, {}, true},
        {QStringLiteral("cita-mover"), routes::appointment(upcoming), loaded, [press](QWidget *window) {
             if (!press(QStringLiteral("Cambiar fecha u hora"))(window))
                 return false;
             // Fails when no SlotPicker appears, or when it does not reach Ready within 20 s.
             auto *picker = window->findChild<SlotPicker *>();
             return picker && waitFor([picker] { return picker->state() == SlotPicker::State::Ready; }, 20000);
         },
         true},
        {QStringLiteral("cita-abono"), routes::appointment(paid), loaded, {}, false},
        {QStringLiteral("cita-anotar-abono"), routes::appointment(upcoming), loaded, [press](QWidget *window) {
             if (!press(QStringLiteral("Anotar abono"))(window))
                 return false;
             // Clicks the visible submit button labelled "Anotar abono", with the form as it
             // opened. Succeeds when a plain button with that text is visible again within 2 s,
             // and fails when no such submit button exists.
             for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
                 if (b->isVisible() && b->label() == QStringLiteral("Anotar abono")) {
                     b->click();
                     return waitFor([window] { return buttonWithText(window, QStringLiteral("Anotar abono")) != nullptr; },
                                    2000);
                 }
             }
             return false;
         },
         false},
        {QStringLiteral("cita-cancelada"), routes::appointment(cancelled), loaded, {}, false},
        {QStringLiteral("cita-reabrir-ocupado"), routes::appointment(taken), loaded, [press](QWidget *window) {
             // Reopening this appointment collides with the José booking, so the shot waits for
             // the "slot taken" message.
             if (!press(QStringLiteral("Reabrir"))(window))
                 return false;
             return waitFor(
                 [window] {
                     for (QLabel *l : window->findChildren<QLabel *>()) {
                         if (l->isVisible() && l->text() == QStringLiteral("Ese horario ya está ocupado"))
                             return true;
                     }
                     return false;
                 },
                 20000);
         },
         false},
        {QStringLiteral("cita-no-encontrada"), routes::appointment(QStringLiteral("noexiste0000000000000")), loaded, {}, false},
    };

    // The result reports whether every shot was rendered.
    return tour::renderShots(folder, sizes, shots, makeWindow, growToContent);
}

} // namespace vorna
