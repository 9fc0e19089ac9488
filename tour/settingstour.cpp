/*
 * Builds the settings-screen screenshots against the local emulators. It signs up a fresh owner
 * and seeds the business details, a station, two cancelled appointments that carried deposits, two
 * plain bookings for tomorrow and three time-off ranges. It then waits for the interface's auth
 * watcher to report the new uid. Every shot opens the settings route and waits until a visible
 * expander named "refund-…" appears. Some shots then act on the screen: expanding a refund,
 * closing tomorrow's hours or submitting invalid business data. renderShots saves each picture,
 * growing only the scroll areas inside SettingsScreen.
 */
#include "tour/settingstour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/datefield.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/settings/settingsscreen.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::settle;
using tour::waitFor;

// Returns the first visible SubmitButton whose label matches exactly, or nullptr. Buttons inside
// collapsed expanders are not visible, which is why the acts expand before searching.
SubmitButton *submitButton(QWidget *window, const QString &label)
{
    for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
        if (b->isVisible() && b->label() == label)
            return b;
    }
    return nullptr;
}

// Limits growing to scroll areas inside SettingsScreen instances rather than every scroll area of
// the window.
void growToContent(QWidget *window)
{
    for (auto *screen : window->findChildren<SettingsScreen *>())
        tour::growScrollsToContent(window, screen);
}

// Returns the first child of type T whose name() equals `name`, or nullptr when there is none.
template <typename T>
T *named(QWidget *window, const QString &name)
{
    for (T *w : window->findChildren<T *>()) {
        if (w->name() == name)
            return w;
    }
    return nullptr;
}

} // namespace

bool renderSettingsTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    // Without emulators the function returns true, so a run that skips these pictures is not
    // counted as a failure.
    if (!getCloud().config.emulator) {
        std::printf("settings screenshots skipped: they need the local emulators\n");
        return true;
    }
    // today and tomorrow come from one Instant, so every seeded day is relative to the same
    // moment. tomorrow is also captured by the close-hours act.
    const Instant now = systemNow();
    const QString today = todayKey(now);
    const QString tomorrow = addDays(today, 1);
    const CloudHandles &cloud = getCloud();
    // Any exception while seeding, including a refused booking, ends the tour with false before
    // any window opens.
    try {
        const QString uid = tour::signUpDemoOwner(QStringLiteral("ajustes")).uid;
        const auto &db = cloud.db;
        createBusiness(*db, uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"), now);
        updateBusinessSettings(*db, uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"),
                               QStringLiteral("+5072234567"),
                               QStringLiteral("Calle 50 y Vía España, edificio Plaza Obarrio, local 3"));
        const Resource station = ensureAgendaResource(*db, uid, now);
        const Customer maria{QStringLiteral("8-765-4321"), QStringLiteral("María José Castillo de Sánchez"),
                             QStringLiteral("+50761234567"), std::nullopt};
        const Customer luis{QStringLiteral("8-123-4567"), QStringLiteral("Luis Ábrego"), QStringLiteral("+50762223344"),
                            std::nullopt};
        // Books a 30-minute "Corte y barba" at the station on the given local day and time, with
        // an optional deposit. It throws on refusal so the catch below aborts, and returns the new
        // appointment's id.
        const auto book = [&](const Customer &c, const QString &day, const char *time, std::optional<qint64> deposit) {
            const CreateAppointmentResult made = createAppointment(*db, uid, c, station, localTime(day, QString::fromLatin1(time)),
                                                                   30, QStringLiteral("Corte y barba"), deposit, now);
            if (!made.ok)
                throw std::runtime_error("demo booking refused");
            return made.id;
        };
        // These two bookings, three and four days ahead, are the only seeded ones with a deposit,
        // and both are cancelled right after being made.
        applyAppointmentEvent(*db, uid, book(maria, addDays(today, 3), "10:00", 1500), AppointmentEvent::Cancel, now);
        applyAppointmentEvent(*db, uid, book(luis, addDays(today, 4), "15:30", 1000), AppointmentEvent::Cancel, now);
        // Two bookings tomorrow without deposits. The close-hours shot later closes tomorrow, so
        // its range falls on these appointments.
        book(maria, tomorrow, "09:30", std::nullopt);
        book(luis, tomorrow, "11:00", std::nullopt);
        // Three time-offs: a whole day nine days ahead with a reason, an overnight range from
        // 22:00 on day 15 to 02:00 on day 16 with no reason, and an afternoon on day 20 with a
        // long reason.
        createTimeOff(*db, uid, station.id, localTime(addDays(today, 9), QStringLiteral("00:00")),
                      localTime(addDays(today, 9), QStringLiteral("24:00")), QStringLiteral("Feriado nacional"), now);
        createTimeOff(*db, uid, station.id, localTime(addDays(today, 15), QStringLiteral("22:00")),
                      localTime(addDays(today, 16), QStringLiteral("02:00")), std::nullopt, now);
        createTimeOff(*db, uid, station.id, localTime(addDays(today, 20), QStringLiteral("13:00")),
                      localTime(addDays(today, 20), QStringLiteral("15:30")),
                      QStringLiteral("Capacitación del equipo en la academia de barbería de la ciudad"), now);
        // Waits up to 20 seconds for AuthWatch to report the new owner. On timeout the loop simply
        // ends and the shots still run.
        QElapsedTimer timer;
        timer.start();
        while (AuthWatch::shared()->state().uid != uid && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    } catch (const std::exception &e) {
        std::printf("FAILED settings demo data: %s\n", e.what());
        return false;
    }

    // Serves as the ready check for every shot, so each one waits for a visible refund row before
    // acting.
    const auto refundsShown = [](QWidget *window) {
        for (Expander *e : window->findChildren<Expander *>()) {
            if (e->isVisible() && e->objectName().startsWith(QLatin1String("refund-")))
                return true;
        }
        return false;
    };
    // Each entry gives a name, an address, a ready check, an act and a full-height flag. The
    // adjust member keeps its default of addWorkspaceScreens.
    const QList<tour::Shot> shots = {
        {QStringLiteral("ajustes-inicio"), routes::kSettings, refundsShown, {}, false},
        {QStringLiteral("ajustes-completa"), routes::kSettings, refundsShown, {}, true},
        {QStringLiteral("ajustes-devolver"), routes::kSettings, refundsShown,
         [](QWidget *window) {
             // "Marcar devuelto" asks before it records anything.
             for (Expander *e : window->findChildren<Expander *>()) {
                 // Only the first visible refund expander is opened. The act reports false when
                 // there is none.
                 if (e->isVisible() && e->objectName().startsWith(QLatin1String("refund-"))) {
                     e->setExpanded(true);
                     return true;
                 }
             }
             return false;
         },
         false},
        {QStringLiteral("ajustes-cerrar-horas"), routes::kSettings, refundsShown,
         [tomorrow](QWidget *window) {
             // All expanders are opened first so the date fields and the button are visible,
             // because submitButton only finds visible buttons.
             for (Expander *e : window->findChildren<Expander *>())
                 e->setExpanded(true);
             // Start and end day are both set to tomorrow, and the times keep whatever the form
             // already holds.
             named<DateField>(window, QStringLiteral("startDay"))->setDayKey(tomorrow);
             named<DateField>(window, QStringLiteral("endDay"))->setDayKey(tomorrow);
             SubmitButton *button = submitButton(window, QStringLiteral("Cerrar estas horas"));
             if (!button)
                 return false;
             button->click();
             // The act succeeds once any visible StatusLine text begins with "Listo". It gives
             // that 20 seconds after the click.
             return waitFor(
                 [window] {
                     for (StatusLine *s : window->findChildren<StatusLine *>()) {
                         if (s->isVisible() && s->text().startsWith(QStringLiteral("Listo")))
                             return true;
                     }
                     return false;
                 },
                 20000);
         },
         true},
        {QStringLiteral("ajustes-negocio-rechazado"), routes::kSettings, refundsShown,
         [](QWidget *window) {
             // Every expander is collapsed, then a one-letter name and a phone containing letters
             // are entered, so saving brings back the business form's errors.
             for (Expander *e : window->findChildren<Expander *>())
                 e->setExpanded(false);
             named<Field>(window, QStringLiteral("name"))->setText(QStringLiteral("B"));
             named<Field>(window, QStringLiteral("phone"))->setText(QStringLiteral("6123-abcd"));
             SubmitButton *button = submitButton(window, QStringLiteral("Guardar cambios"));
             if (!button)
                 return false;
             button->click();
             Field *name = named<Field>(window, QStringLiteral("name"));
             // A non-empty error on the name field is taken as the form's answer. Without it
             // within 20 seconds, the shot fails.
             if (!waitFor([name] { return !name->error().isEmpty(); }, 20000))
                 return false;
             // Scrolls the first SettingsScreen's scroll area so the save button and the errors
             // near it are in view for the picture.
             window->findChildren<SettingsScreen *>().first()->findChild<QScrollArea *>()->ensureWidgetVisible(
                 submitButton(window, QStringLiteral("Guardar cambios")));
             return true;
         },
         false},
    };

    // Pauses are 300 ms before acting, 400 ms before the picture and 300 ms after growing.
    // growToContent replaces the whole-window default.
    return tour::renderShots(folder, sizes, shots, makeWindow, growToContent, {300, 400, 300});
}

} // namespace vorna
