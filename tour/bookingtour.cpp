/*
 * Screenshots the public booking page, scene by scene, against a local booking service run as a
 * separate executable. Outside the emulators it prints a notice and reports success without taking
 * any picture. Otherwise it seeds a demo business: three barbers, three appointments and a lunch
 * closure tomorrow, and four services under a fresh random slug. It then starts the service and
 * points the app at it through an environment variable. For each size and each scene it opens a
 * new window, navigates to the scene's slug, lets the scene's `prepare` drive the page, and saves
 * the shot. The helpers wait for the page to settle, step the shown day, and open free schedule
 * cells.
 */
#include "tour/bookingtour.h"
#include "tour/scenes.h"

#include "booking/bookingdialog.h"
#include "booking/bookingpage.h"
#include "booking/chatpanel.h"
#include "booking/detailsform.h"
#include "booking/schedulepanel.h"
#include "domain/businesstime.h"
#include "host/mainwindow.h"
#include "store/businessops.h"
#include "store/runtime.h"
#include "testsupport/bookingservice.h"
#include "testsupport/seed.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/checkbox.h"
#include "ui/elements/clock.h"
#include "ui/elements/field.h"
#include "ui/elements/modaldialog.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/tabbar.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace vorna {

namespace {

using booking::BookingPage;
using tour::settle;
using tour::waitFor;

// Null when no BookingPage exists yet under the window, so callers that dereference it call
// pageSettled first.
BookingPage *pageIn(QWidget *window)
{
    return window->findChild<BookingPage *>();
}

// Polls for up to 20000 ms until a page exists, has no day fetches pending and has left Loading.
// NotFound or any other non-loading state also counts as settled, so callers check state()
// themselves.
bool pageSettled(QWidget *window)
{
    return waitFor(
        [window] {
            BookingPage *page = pageIn(window);
            return page && page->pendingDays() == 0 && page->state() != BookingPage::State::Loading;
        },
        20000);
}

// Moves the schedule to `day`.
bool showDay(QWidget *window, const QString &day)
{
    // Only a page that settles into Ready can be stepped. A missing slug or a timeout makes the
    // scene fail here.
    if (!pageSettled(window) || pageIn(window)->state() != BookingPage::State::Ready)
        return false;
    BookingPage *page = pageIn(window);
    // Steps one day at a time, forward or back depending on how the shown key orders against the
    // target, for at most 8 steps. Tomorrow is one step from today, so a target more than 8 steps
    // away returns false.
    for (int i = 0; i < 8 && page->shown()->day != day; ++i) {
        page->requestDay(page->shown()->day < day ? addDays(page->shown()->day, 1) : addDays(page->shown()->day, -1));
        if (!pageSettled(window))
            return false;
    }
    return page->shown()->day == day;
}

// Clicks the second tab only while the tab bar is visible. When the tabs are hidden it just waits
// 100 ms, and the schedule is assumed to be on screen already.
void chooseSchedule(QWidget *window)
{
    BookingPage *page = pageIn(window);
    if (page->tabs()->isVisible())
        page->tabs()->tab(1)->click();
    settle(100);
}

// Matches the free cell's accessible name, built from the same local time through timeLabel so the
// format always agrees. For example, María at 10:00 gives "María José Castillo de Sánchez, <label
// of 10:00>, libre". A taken or hidden slot yields null.
QPushButton *freeCell(QWidget *window, const QString &barber, const QString &day, const char *time)
{
    const QString name = QStringLiteral("%1, %2, libre").arg(barber, timeLabel(localTime(day, QString::fromLatin1(time))));
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->accessibleName() == name)
            return b;
    }
    return nullptr;
}

// Returns null when the slot has no free cell. The dialog content can also be null if the click
// opened nothing within the 100 ms settle.
booking::BookingDialogContent *openCell(QWidget *window, const QString &barber, const QString &day, const char *time)
{
    chooseSchedule(window);
    QPushButton *cell = freeCell(window, barber, day, time);
    if (!cell)
        return nullptr;
    cell->click();
    settle(100);
    return window->findChild<booking::BookingDialogContent *>();
}

// Checks every box whose text equals `service` exactly and leaves the others as they are. A name
// that matches no box does nothing.
void tick(booking::BookingDialogContent *content, const QString &service)
{
    for (CheckBox *box : content->serviceBoxes()) {
        if (box->text() == service)
            box->setChecked(true);
    }
}

// Only fills the three fields; submitting is left to the caller.
void fillDetails(booking::DetailsForm *form, const QString &name, const QString &cedula, const QString &phone)
{
    form->nameField()->setText(name);
    form->cedulaField()->setText(cedula);
    form->phoneField()->setText(phone);
}

// Sends one message and waits up to 20000 ms for the panel to stop awaiting its reply. It
// dereferences the page, so it must follow a successful showDay.
bool chat(QWidget *window, const QString &message)
{
    booking::ChatPanel *panel = pageIn(window)->chat();
    panel->input()->setText(message);
    panel->sendButton()->click();
    return waitFor([panel] { return !panel->isAwaiting(); }, 20000);
}

// `name` prefixes the file, `slug` picks the booking route, and `prepare` gets the window plus the
// index of the current size as `round`.
struct Scene {
    QString name;
    QString slug;
    std::function<bool(QWidget *window, int round)> prepare;
};

} // namespace

bool renderBookingTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    // A skip returns true so that a run without emulators is not counted as a failure.
    if (!getCloud().config.emulator) {
        std::printf("booking page screenshots skipped: they need the local emulators\n");
        return true;
    }
    const Instant now = systemNow();
    const QString day = addDays(todayKey(now), 1);
    // Noon on tomorrow's key gives tomorrow's weekday.
    const int weekday = localDateOf(localTime(day, QStringLiteral("12:00"))).weekday;
    // Nobody works the day after tomorrow.
    const int restDay = (weekday + 1) % 7;
    QList<int> working;
    for (int d = 0; d < 7; ++d) {
        if (d != restDay)
            working.append(d);
    }
    // Gives every working day the same start and end, so each barber's hours are identical across
    // the week.
    const auto week = [&working](const char *start, const char *end) {
        QList<WeeklyHours> hours;
        for (int d : working)
            hours.append({d, QString::fromLatin1(start), QString::fromLatin1(end)});
        return hours;
    };
    // A six-character random suffix keeps slugs from clashing when the tour runs again against the
    // same emulator data.
    const QString slug = QStringLiteral("los-hermanos-castillo-") + cloud::Firestore::newId().toLower().left(6);
    std::unique_ptr<testsupport::BookingService> service;
    try {
        testsupport::Seed seed(testsupport::forgedOwner(), now);
        seed.business(QStringLiteral("Barbería y Estética Los Hermanos Castillo"))
            .staff(QStringLiteral("María José Castillo de Sánchez"), week("09:00", "17:00"))
            .staff(QStringLiteral("Carlos Pérez"), week("10:30", "19:00"))
            .staff(QStringLiteral("Luis"), week("09:15", "13:15"))
            .appointment({.day = day, .time = QStringLiteral("09:00"), .minutes = 60, .customer = QStringLiteral("Rubén Blades"),
                          .description = QStringLiteral("Corte y barba"), .staff = QStringLiteral("María José Castillo de Sánchez")})
            .appointment({.day = day, .time = QStringLiteral("11:30"), .minutes = 30, .customer = QStringLiteral("Ana Sofía Ríos"),
                          .description = QStringLiteral("Corte"), .staff = QStringLiteral("Carlos Pérez")})
            .appointment({.day = day, .time = QStringLiteral("10:45"), .minutes = 45, .customer = QStringLiteral("Pedro Díaz"),
                          .description = QStringLiteral("Corte clásico"), .staff = QStringLiteral("Luis")})
            .closure({.day = day, .from = QStringLiteral("13:00"), .to = QStringLiteral("14:00"),
                      .reason = QStringLiteral("Almuerzo"), .staff = QStringLiteral("María José Castillo de Sánchez")});
        // Seeding errors throw and are caught below, which aborts the whole tour with false.
        const testsupport::Seeded shop = seed.apply();
        updateBusinessSettings(*shop.owner.db, shop.owner.uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"),
                               std::nullopt, QStringLiteral("Vía España, edificio Plaza Real, local 4, Ciudad de Panamá"));
        // The service names here are the exact texts the scenes tick in the booking dialog.
        const BookingSettings booking{
            true, slug,
            {{QStringLiteral("5f1c2a90"), QStringLiteral("Corte clásico"), 30, 800},
             {QStringLiteral("7d3e8b21"), QStringLiteral("Corte y barba con toalla caliente"), 60, 1500},
             {QStringLiteral("0a9f4c6e"), QStringLiteral("Perfilado de cejas"), 15, 300},
             {QStringLiteral("c2b7e513"), QStringLiteral("Alisado con keratina"), 150, 4500}}};
        // A refused save is turned into an exception so it takes the same failure path as seeding.
        if (!saveBooking(*shop.owner.db, shop.owner.uid, booking, std::nullopt).ok)
            throw std::runtime_error("demo booking settings refused");
        // Starts the service with VORNA_DAY_CACHE_MS set to 0.
        service = std::make_unique<testsupport::BookingService>(QMap<QString, QString>{{"VORNA_DAY_CACHE_MS", "0"}});
    } catch (const std::exception &failure) {
        std::printf("FAILED preparing the booking page screenshots: %s\n", failure.what());
        return false;
    }
    // Set after the service has started and before the first window is made.
    qputenv("NEXT_PUBLIC_VORNA_API", service->baseUrl().toString().toUtf8());

    const QString maria = QStringLiteral("María José Castillo de Sánchez");
    const QList<Scene> scenes = {
        {QStringLiteral("reservar"), slug, [day](QWidget *w, int) { return showDay(w, day); }},
        {QStringLiteral("reservar-horario"), slug,
         [day](QWidget *w, int) {
             if (!showDay(w, day))
                 return false;
             chooseSchedule(w);
             return true;
         }},
        {QStringLiteral("reservar-chat"), slug,
         [day](QWidget *w, int) {
             // The second message is sent only after the reply to the first has arrived, so both
             // exchanges appear in the shot.
             return showDay(w, day) && chat(w, QStringLiteral("Hola, buenas tardes"))
                 && chat(w, QStringLiteral("Quiero un corte clásico mañana a las 10"));
         }},
        {QStringLiteral("reservar-opciones"), slug,
         [day](QWidget *w, int) {
             return showDay(w, day) && chat(w, QStringLiteral("Quiero un corte clásico mañana a las 9 con María"));
         }},
        {QStringLiteral("reservar-dialogo"), slug,
         [day, maria](QWidget *w, int) {
             if (!showDay(w, day))
                 return false;
             // María's seeded 09:00 appointment runs 60 minutes, so 10:00 is her first free slot
             // after it.
             booking::BookingDialogContent *content = openCell(w, maria, day, "10:00");
             if (!content)
                 return false;
             tick(content, QStringLiteral("Corte clásico"));
             tick(content, QStringLiteral("Perfilado de cejas"));
             // The scene counts as reached only when the details form shows after ticking both
             // services, the case where the choice fits.
             return content->detailsForm()->isVisible();
         }},
        {QStringLiteral("reservar-no-cabe"), slug,
         [day](QWidget *w, int) {
             if (!showDay(w, day))
                 return false;
             // Carlos has the seeded 30-minute appointment at 11:30. The scene counts as reached
             // only when the details form stays hidden after ticking this service, the opposite of
             // reservar-dialogo.
             booking::BookingDialogContent *content = openCell(w, QStringLiteral("Carlos Pérez"), day, "11:00");
             if (!content)
                 return false;
             tick(content, QStringLiteral("Corte y barba con toalla caliente"));
             return !content->detailsForm()->isVisible();
         }},
        {QStringLiteral("reservar-apartada"), slug,
         [day](QWidget *w, int round) {
             if (!showDay(w, day))
                 return false;
             // A real booking is made at every size, so `round` moves the slot and the identity.
             // Round 0 books 15:00 with 8-765-1230 and 6612-4567; round 1 books 16:00 with
             // 8-765-1231 and 6613-4567. Every round above 0 uses 16:00.
             booking::BookingDialogContent *content =
                 openCell(w, QStringLiteral("Carlos Pérez"), day, round == 0 ? "15:00" : "16:00");
             if (!content)
                 return false;
             tick(content, QStringLiteral("Corte clásico"));
             fillDetails(content->detailsForm(), QStringLiteral("Ana Sofía Ríos"), QStringLiteral("8-765-%1").arg(1230 + round),
                         QStringLiteral("6%1-4567").arg(612 + round));
             content->detailsForm()->submitButton()->click();
             BookingPage *page = pageIn(w);
             // The banner appearing marks the booking as accepted. The page must then settle again
             // before the picture is taken.
             return waitFor([page] { return page->banner()->isVisible(); }, 20000) && pageSettled(w);
         }},
        {QStringLiteral("reservar-sin-atencion"), slug,
         [day](QWidget *w, int) {
             // Shows the day after tomorrow, which is the rest day.
             if (!showDay(w, addDays(day, 1)))
                 return false;
             chooseSchedule(w);
             return true;
         }},
        {QStringLiteral("reservar-no-existe"), QStringLiteral("nadie-tiene-este-nombre"),
         [](QWidget *w, int) { return pageSettled(w) && pageIn(w)->state() == BookingPage::State::NotFound; }},
    };

    bool ok = true;
    int round = 0;
    for (const QSize &size : sizes) {
        for (const Scene &scene : scenes) {
            // Each scene gets a fresh window, so nothing carries over in the interface. Data does
            // carry over, though, such as bookings made by earlier rounds.
            std::unique_ptr<QWidget> window(makeWindow(nullptr));
            window->resize(size);
            window->show();
            // Navigation happens after show() so the route loads into the window that is already
            // visible.
            navigateTo(routes::bookingPage(scene.slug));
            const QString name = QStringLiteral("%1-%2x%3").arg(scene.name).arg(size.width()).arg(size.height());
            // A scene that fails is logged and skipped, with no shot saved, and the remaining
            // scenes still run.
            if (!scene.prepare(window.get(), round)) {
                std::printf("FAILED %s: the page did not reach its state\n", qPrintable(name));
                ok = false;
                continue;
            }
            settle(400);
            // `&=` keeps ok false once any save has failed.
            ok &= tour::saveShot(window.get(), folder, name);
        }
        // `round` counts sizes, not scenes, so every scene within one size shares the same value.
        ++round;
    }
    // The service is stopped only after every size and scene is done. The early returns above
    // happen before it exists.
    service->stop();
    return ok;
}

} // namespace vorna
