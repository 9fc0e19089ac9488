/*
 * Seeds and shoots the staff and booking-settings screens against the local emulators. Two owners
 * are made: one whose business claims a booking slug with a random suffix, and the demo owner, who
 * gets three barbers (one inactive) and four services under another slug. Once the interface
 * reports the demo owner signed in, each shot's act waits for three staff cards or any booking
 * row. Some acts then submit the add-barber form empty, change a barber's closing time and press
 * Enter, or try the other owner's slug. Each of these waits for the screen's answer.
 */
#include "tour/stafftour.h"
#include "tour/scenes.h"

#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/clock.h"
#include "ui/elements/expander.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/timefield.h"
#include "ui/workspace/bookingsettings/bookingsettingsscreen.h"
#include "ui/workspace/staff/staffscreen.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::settle;
using tour::waitFor;

// Adds one entry per listed day, all with the same start and end. The day numbers are not checked
// here.
QList<WeeklyHours> week(std::initializer_list<int> days, const char *start, const char *end)
{
    QList<WeeklyHours> hours;
    for (int day : days)
        hours.append({day, QString::fromLatin1(start), QString::fromLatin1(end)});
    return hours;
}

// The resource starts without an id, and the id that saveResource returns is not kept, so callers
// cannot refer back to the barber.
void addBarber(cloud::Firestore &db, const QString &uid, const QString &name, QList<WeeklyHours> hours, bool active,
               Instant now)
{
    Resource r;
    r.kind = QStringLiteral("person");
    r.name = name;
    r.active = active;
    r.weeklyHours = std::move(hours);
    saveResource(db, uid, r, now);
}

} // namespace

bool renderStaffTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    if (!getCloud().config.emulator) {
        std::printf("staff screenshots skipped: they need the local emulators\n");
        return true;
    }
    const Instant now = systemNow();
    const CloudHandles &cloud = getCloud();
    // Six lowercase characters of a fresh id, so repeated runs against the same emulator use new
    // slugs. Both businesses' slugs share this suffix.
    const QString suffix = cloud::Firestore::newId().toLower().left(6);
    const QString takenSlug = QStringLiteral("barberia-central-") + suffix;
    QString uid;
    try {
        // Another business already holds the slug the refusal scene tries.
        const QString other = tour::signUpDemoOwner(QStringLiteral("otra")).uid;
        createBusiness(*cloud.db, other, QStringLiteral("Barbería Central"), now);
        // The other business is enabled with the taken slug and a single service. A refused save
        // aborts the seeding through the catch below.
        if (!saveBooking(*cloud.db, other, {true, takenSlug, {{QStringLiteral("a1b2c3d4"), QStringLiteral("Corte"), 30, 700}}},
                         std::nullopt)
                 .ok)
            throw std::runtime_error("demo slug refused");

        // The demo owner signs up last, and the wait below checks for this uid specifically.
        uid = tour::signUpDemoOwner(QStringLiteral("barberos")).uid;
        const auto &db = cloud.db;
        createBusiness(*db, uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"), now);
        // Day lists follow the same 0-to-6 numbering as everyDay. The third barber is saved
        // inactive.
        addBarber(*db, uid, QStringLiteral("Yaritza Córdoba de León"), week({1, 2, 3, 4, 5, 6}, "09:00", "18:00"), true,
                  now);
        addBarber(*db, uid, QStringLiteral("Carlos Pérez"), week({0, 2, 4, 6}, "10:30", "20:00"), true, now);
        addBarber(*db, uid, QStringLiteral("José Ángel Quintero"), week({5, 6}, "08:00", "13:00"), false, now);
        const BookingSettings booking{
            true,
            QStringLiteral("los-hermanos-castillo-") + suffix,
            {{QStringLiteral("5f1c2a90"), QStringLiteral("Corte clásico"), 30, 800},
             {QStringLiteral("7d3e8b21"), QStringLiteral("Corte y barba con toalla caliente"), 60, 1500},
             {QStringLiteral("0a9f4c6e"), QStringLiteral("Perfilado de cejas"), 15, 300},
             {QStringLiteral("c2b7e513"), QStringLiteral("Alisado con keratina"), 150, 4500}}};
        // The demo owner's slug differs from the taken one only in its prefix, so this save is
        // expected to go through.
        if (!saveBooking(*db, uid, booking, std::nullopt).ok)
            throw std::runtime_error("demo booking settings refused");
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the staff screenshots: %s\n", failure.what());
        return false;
    }
    // Unlike a plain loop, a timeout here ends the tour with false before any window opens.
    if (!waitFor([&] { return AuthWatch::shared()->state().uid == uid; }, 20000)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }

    // Waits up to 20 seconds for exactly three staff cards. It is used as the act, with ready left
    // empty, so renderShots starts acting at once and the act does the waiting.
    const auto staffLoaded = [](QWidget *window) {
        return waitFor(
            [window] {
                auto *screen = window->findChild<StaffScreen *>();
                return screen && screen->cards().size() == 3;
            },
            20000);
    };
    // Waits up to 20 seconds for the booking screen to show at least one service row.
    const auto bookingShown = [](QWidget *window) {
        return waitFor(
            [window] {
                auto *screen = window->findChild<BookingSettingsScreen *>();
                return screen && !screen->rows().isEmpty();
            },
            20000);
    };
    const QList<tour::Shot> shots = {
        {QStringLiteral("barberos"), routes::kStaff, {}, staffLoaded, false},
        {QStringLiteral("barberos-completa"), routes::kStaff, {}, staffLoaded, true},
        {QStringLiteral("barberos-agregar"), routes::kStaff, {},
         [staffLoaded](QWidget *window) {
             if (!staffLoaded(window))
                 return false;
             auto *screen = window->findChild<StaffScreen *>();
             // Opening the "addBarber" expander makes the add card and its button visible before
             // the click.
             screen->findChild<Expander *>(QStringLiteral("addBarber"))->setExpanded(true);
             BarberCard *add = screen->addCard();
             add->submitButton()->click();   // no name yet: the card's message shows when its form answers
             // Succeeds only when the add card's error reads exactly "Escribe el nombre".
             return waitFor([add] { return add->formError()->message() == QStringLiteral("Escribe el nombre"); }, 20000);
         },
         true},
        {QStringLiteral("barberos-guardado"), routes::kStaff, {},
         [staffLoaded](QWidget *window) {
             if (!staffLoaded(window))
                 return false;
             // A barber's hours changed and saved with Enter from "Sale".
             BarberCard *card = window->findChild<StaffScreen *>()->cards().first();
             // Edits the first card's closing-time field, then gives its input focus so the Return
             // key arrives as if typed there.
             card->endField()->setText(QStringLiteral("1900"));
             card->endField()->input()->setFocus(Qt::TabFocusReason);
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             // sendEvent delivers the key press to the input immediately, before the wait below
             // starts.
             QApplication::sendEvent(card->endField()->input(), &enter);
             // Succeeds once the card's saved status reads exactly "Guardado.".
             return waitFor([card] { return card->savedStatus()->text() == QStringLiteral("Guardado."); }, 20000);
         },
         false},
        {QStringLiteral("reservas"), routes::kBookingSettings, {}, bookingShown, false},
        {QStringLiteral("reservas-completa"), routes::kBookingSettings, {}, bookingShown, true},
        {QStringLiteral("reservas-enlace-tomado"), routes::kBookingSettings, {},
         [bookingShown, takenSlug](QWidget *window) {
             if (!bookingShown(window))
                 return false;
             auto *screen = window->findChild<BookingSettingsScreen *>();
             // Submits the other owner's slug. Any non-empty form error counts as the refusal this
             // picture needs.
             screen->slugField()->setText(takenSlug);
             screen->submitButton()->click();
             return waitFor([screen] { return !screen->formError()->message().isEmpty(); }, 20000);
         },
         false},
    };

    // Default growing over every scroll area and the default pauses apply to these shots.
    return tour::renderShots(folder, sizes, shots, makeWindow);
}

} // namespace vorna
