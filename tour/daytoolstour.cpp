/*
 * Screenshots three day-to-day tools with a clock frozen at 10:05 today: tomorrow's reminders, who
 * is free now, and the holiday settings. Outside the emulators it returns true without taking
 * pictures. It signs up an owner and seeds the shop and five customers. Tomorrow gets five
 * appointments (two already marked reminded) plus a walk-in; today gets two more, and the first
 * coming national holiday is closed. A NoBrowser lives across rendering so sending a reminder
 * never opens a browser. Each shot waits for a marker text on its screen, and every shot's scroll
 * areas are grown through growAll.
 */
#include "tour/daytoolstour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/holidays.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/clock.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/routes.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/agenda/freenowscreen.h"
#include "ui/workspace/agenda/remindersscreen.h"
#include "ui/workspace/settings/settingsscreen.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::waitFor;

// Swallows the chats the reminders open: a picture never starts a browser.
class NoBrowser : public QObject {
    Q_OBJECT

public:
    // Registers this object's `open` slot, by name, as the https handler, so QDesktopServices
    // calls it instead of the system browser. The destructor removes the handler again, so the
    // object must outlive every shot.
    NoBrowser() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~NoBrowser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

public slots:
    void open(const QUrl &) {}
};

// True when any screen of type T has a visible label containing `marker`. `template` is needed
// because findChildren is called on a dependent type.
template <typename T>
bool loaded(QWidget *window, const char *marker)
{
    for (T *screen : window->findChildren<T *>()) {
        for (QLabel *label : screen->template findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().contains(QString::fromUtf8(marker)))
                return true;
        }
    }
    return false;
}

// Passes the window as both arguments to tour::growScrollsToContent; it serves as renderShots'
// per-shot hook.
void growAll(QWidget *window)
{
    tour::growScrollsToContent(window, window);
}

} // namespace

bool renderDayToolsTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    if (!getCloud().config.emulator) {
        std::printf("day tools screenshots skipped: they need the local emulators\n");
        return true;
    }
    const QString today = todayKey(systemNow());
    const QString tomorrow = addDays(today, 1);
    const Instant now = localTime(today, QStringLiteral("10:05"));
    const Clock clock = [now] { return now; };
    const CloudHandles &cloud = getCloud();
    try {
        const QString uid = tour::signUpDemoOwner(QStringLiteral("dia")).uid;
        const auto &db = cloud.db;
        const QHash<QString, Resource> staff = tour::seedCastilloShop(*db, uid, now);
        const Resource station = ensureAgendaResource(*db, uid, now);
        // Creates the customer, throws on refusal, then reads the stored Customer back so
        // appointments get the saved record.
        const auto person = [&](const char *name, const char *phone, const char *id) {
            const CreateCustomerResult made = createCustomer(*db, uid, QString::fromUtf8(name), QString::fromLatin1(phone),
                                                             QString::fromLatin1(id), now);
            if (!made.ok)
                throw std::runtime_error("demo customer refused");
            return *getCustomer(*db, uid, made.nationalId);
        };
        const Customer maria = person("María José Castillo de Sánchez", "6123-4567", "8-765-4321");
        const Customer luis = person("Luis Ábrego", "6222-3344", "8-123-4567");
        const Customer ana = person("Ana Lucía Herrera", "6555-0101", "8-401-2020");
        const Customer pedro = person("Pedro Quintero", "6777-1212", "4-150-880");
        const Customer kevin = person("Kevin Rodríguez", "6888-3434", "8-900-1122");
        // The barber is looked up by name in the seeded staff. A name missing from the hash yields
        // a default Resource.
        const auto book = [&](const Customer &c, const QString &dayKey, const char *time, int minutes, const char *barber,
                              const char *work) {
            const CreateAppointmentResult made =
                createAppointment(*db, uid, c, staff.value(QString::fromUtf8(barber)), localTime(dayKey, QString::fromLatin1(time)),
                                  minutes, QString::fromUtf8(work), std::nullopt, now);
            if (!made.ok)
                throw std::runtime_error("demo booking refused");
            return made.id;
        };
        // Tomorrow: six to remind, two already reminded, and a walk-in without a mobile.
        markReminderSent(*db, uid, book(maria, tomorrow, "08:30", 45, "Carlos Mendoza", "Corte y barba"), now);
        markReminderSent(*db, uid, book(luis, tomorrow, "09:00", 30, "José Luis Pineda Arosemena", "Corte clásico"), now);
        book(ana, tomorrow, "10:00", 60, "Carlos Mendoza", "Tinte y peinado para evento");
        book(pedro, tomorrow, "11:30", 30, "José Luis Pineda Arosemena", "Barba con toalla caliente");
        book(kevin, tomorrow, "14:00", 45, "Ricardo Ábrego", "Corte degradado y diseño");
        // A walk-in with no customer record, only a first name, so it has no mobile to remind.
        bookWalkIn(*db, uid, std::nullopt, QStringLiteral("Roberto"), staff.value(QStringLiteral("Ricardo Ábrego")),
                   localTime(tomorrow, QStringLiteral("15:00")), 30, QStringLiteral("Corte"), now);
        // Today at 10:05: Carlos is busy until 11:00, José Luis free now, Ricardo from 13:00.
        book(kevin, today, "09:30", 90, "Carlos Mendoza", "Corte y barba");
        book(pedro, today, "11:45", 30, "José Luis Pineda Arosemena", "Barba");
        // One holiday already closed.
        const QList<Holiday> coming = comingHolidays(today);
        for (const Holiday &h : coming) {
            if (h.kind == HolidayKind::National) {
                closeWholeDays(*db, uid, station.id, {{h.day, h.name}}, now);
                break;
            }
        }
        // Polls events for up to 20000 ms until AuthWatch shows the new owner. A timeout here does
        // not stop the tour.
        QElapsedTimer timer;
        timer.start();
        while (AuthWatch::shared()->state().uid != uid && timer.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    } catch (const std::exception &e) {
        std::printf("FAILED day tools demo data: %s\n", e.what());
        return false;
    }

    NoBrowser noBrowser;
    const auto withClock = [clock](ScreenRegistry &registry) {
        registerWorkspaceScreens(registry, clock);
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    // Each shot counts as loaded once its screen shows the given text: "recordadas" on reminders,
    // "son las" on free now, "Navidad" in settings.
    const auto remindersShown = [](QWidget *w) { return loaded<RemindersScreen>(w, "recordadas"); };
    const auto freeShown = [](QWidget *w) { return loaded<FreeNowScreen>(w, "son las"); };
    const auto holidaysShown = [](QWidget *w) { return loaded<SettingsScreen>(w, "Navidad"); };
    const auto scrollToHolidays = [](QWidget *window) {
        for (SettingsScreen *screen : window->findChildren<SettingsScreen *>()) {
            for (QLabel *label : screen->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == QStringLiteral("Feriados nacionales")) {
                    auto *scroll = screen->findChild<QScrollArea *>();
                    // Maps the label into the scroll content's coordinates and scrolls so it sits
                    // 24 px below the top. For example, a label at y 900 sets the bar to 876.
                    scroll->verticalScrollBar()->setValue(label->mapTo(scroll->widget(), QPoint()).y() - 24);
                    return true;
                }
            }
        }
        return false;
    };
    const QList<tour::Shot> shots = {
        {QStringLiteral("dia-recordatorios"), routes::kReminders, remindersShown, {}, false, withClock},
        {QStringLiteral("dia-recordatorios-completa"), routes::kReminders, remindersShown, {}, true, withClock},
        {QStringLiteral("dia-recordatorios-enviado"), routes::kReminders, remindersShown,
         [](QWidget *window) {
             // Keeps the last visible button with that label, so with several pending reminders
             // the lowest one found is sent.
             SubmitButton *send = nullptr;
             for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
                 if (b->isVisible() && b->label() == QStringLiteral("Enviar por WhatsApp"))
                     send = b;
             }
             if (!send)
                 return false;
             // Sent once the current one offers to send again.
             send->click();
             // Waits up to 20000 ms for any visible button to offer sending again.
             return waitFor(
                 [window] {
                     for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
                         if (b->isVisible() && b->label() == QStringLiteral("Enviar otra vez"))
                             return true;
                     }
                     return false;
                 },
                 20000);
         },
         false, withClock},
        {QStringLiteral("dia-quien-libre"), routes::kFreeNow, freeShown, {}, false, withClock},
        {QStringLiteral("dia-atender-ahora"), routes::kFreeNow, freeShown,
         [](QWidget *window) {
             // Clicks the first visible button whose accessible name starts with the 30-minute
             // serve-now text. No such button fails the shot.
             for (QPushButton *b : window->findChildren<QPushButton *>()) {
                 if (b->isVisible() && b->accessibleName().startsWith(QStringLiteral("Atender ahora 30 min"))) {
                     b->click();
                     return true;
                 }
             }
             return false;
         },
         false, withClock},
        {QStringLiteral("dia-feriados"), routes::kSettings, holidaysShown, scrollToHolidays, false, withClock},
        {QStringLiteral("dia-feriados-completa"), routes::kSettings, holidaysShown, {}, true, withClock},
    };
    // growAll runs as the per-shot hook for every shot.
    return tour::renderShots(folder, sizes, shots, makeWindow, growAll, {300, 400, 300});
}

} // namespace vorna

#include "daytoolstour.moc"
