/*
 * Renders the workspace screenshot tour against the local emulators. It signs up two demo owners
 * and seeds them with data around today: one with a busy one-chair day plus the days before and
 * after it, the other with a three-barber team. It then hands batches of scenes to
 * tour::renderShots. Each Scene gives an address to open, a readiness poll, an optional action
 * taken before the picture, and a registry adjustment that pins the clock and the list layout. The
 * windows follow whichever owner AuthWatch reports, so each sign-in is awaited before its batch.
 * The form actions drive NewAppointmentForm widgets directly and wait on its slot picker.
 */
#include "tour/workspacetour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/cloud/auth.h"
#include "store/runtime.h"
#include "testsupport/emulator.h"
#include "testsupport/seed.h"
#include "ui/elements/authwatch.h"
#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "ui/workspace/appointment/servicechooser.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/slotpicker.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/textarea.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/frame/agendaerrorview.h"
#include "ui/workspace/frame/onlinenotices.h"
#include "ui/workspace/workspacescreens.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"

#include <QDateTime>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using testsupport::Booking;
using testsupport::Owner;
using testsupport::Seed;

using tour::kDemoPassword;
using tour::settle;
using tour::waitFor;

// One picture's recipe, copied field for field into a tour::Shot by the render lambda. `adjust`
// builds the window's screen registry, `ready` is the loaded check, and `fullHeight` is passed to
// the shot, whose batch uses growToContent to enlarge the window.
struct Scene {
    QString name;
    QString address;
    std::function<void(ScreenRegistry &)> adjust;
    std::function<bool(QWidget *window)> ready;
    bool fullHeight = false;
    // What a person does on the loaded screen before the picture; false when it did not work.
    std::function<bool(QWidget *window)> act = {};
};

// The Seed gets the pinned `now` rather than the wall clock, so the business is written at the
// same moment the screens are told it is.
Owner signUpOwner(const QString &businessName, Instant now)
{
    const Owner owner = tour::signUpDemoOwner(QStringLiteral("demo"));
    Seed(owner, now).business(businessName).apply();
    return owner;
}

// A full day at a one-chair shop, and a lighter tomorrow.
void seedShop(const Owner &owner, const QString &today, Instant now)
{
    // Both keys come from addDays on today's key, so the three days stay consecutive whatever
    // today is.
    const QString yesterday = addDays(today, -1);
    const QString tomorrow = addDays(today, 1);
    // Booking fields in order: day, start, minutes, customer, description, optional deposit, then
    // an optional event applied to the new appointment. Complete, MarkNoShow and Cancel give the
    // attended, missed and cancelled rows. The 10:30 booking of 45 minutes ends at 11:15, which
    // leaves a free stretch before the 12:00–13:00 closure.
    Seed(owner, now)
        .appointment({today, "07:30", 30, "Carlos Alberto Jiménez", "Corte clásico", std::nullopt,
                      AppointmentEvent::Complete})
        .appointment({today, "08:00", 45, "María José Castillo de Sánchez",
                      "Corte y peinado para evento, con lavado y secado", std::nullopt, AppointmentEvent::Complete})
        .appointment({today, "09:00", 60, "José Ángel Quintero Rodríguez", "Tinte, corte degradado y perfilado de barba",
                      std::nullopt, AppointmentEvent::MarkNoShow})
        .appointment({today, "10:00", 30, "Luis Alberto Batista", "Corte y barba", 1000})
        .appointment({today, "10:30", 45, "Roberto Méndez", "Corte degradado"})
        .appointment({today, "13:00", 30, "Andrés Felipe Gómez", "Corte infantil", 500})
        .appointment({today, "13:30", 60, "Ricardo Arosemena Valdés", "Alisado y corte"})
        .appointment({today, "15:00", 45, "Daniela Pinzón de Herrera", "Corte y diseño de cejas"})
        .appointment({today, "16:30", 30, "Pedro Pablo Pérez", "Barba con toalla caliente"})
        .appointment({today, "18:00", 30, "Jorge Luis Samaniego", "Corte", std::nullopt, AppointmentEvent::Cancel})
        .closure({today, "12:00", "13:00", QStringLiteral("Almuerzo del equipo")})
        .appointment({yesterday, "09:00", 30, "Rubén Darío Castillo", "Corte clásico", std::nullopt,
                      AppointmentEvent::Complete})
        .appointment({yesterday, "11:00", 45, "Eduardo Arias Quiroz", "Corte y barba", 1000, AppointmentEvent::Complete})
        .appointment({yesterday, "15:30", 30, "Tomás Guardia", "Corte infantil", std::nullopt,
                      AppointmentEvent::MarkNoShow})
        .appointment({yesterday, "17:00", 60, "Gabriela Sofía Navarro", "Alisado con keratina", std::nullopt,
                      AppointmentEvent::Complete})
        .appointment({tomorrow, "09:00", 45, "Ana Lucía Herrera Solís", "Corte y lavado", 1500})
        .appointment({tomorrow, "11:30", 30, "Marcos Vega", "Arreglo de barba"})
        .apply();
}

// A shop with three barbers (one on leave): no free rows, every booking names its barber.
void seedTeam(const Owner &owner, const QString &today, Instant now)
{
    // Same field order as seedShop's bookings, with the barber's name appended. Deposit and event
    // default to empty, so most calls pass only five arguments. Each booking falls on today.
    const auto booking = [&today](const char *time, int minutes, const char *customer, const char *description,
                                  const char *barber, std::optional<qint64> deposit = std::nullopt,
                                  QString event = QString()) {
        return Booking{today, time, minutes, customer, description, deposit, event, barber};
    };
    // Barber names in the bookings must match these staff names exactly. The third member is added
    // with Inactive status, yet the 11:00 booking still names them.
    Seed(owner, now)
        .staff(QStringLiteral("Carlos Pérez"))
        .staff(QStringLiteral("Yaritza Córdoba de León"))
        .staff(QStringLiteral("Diego Ruiz"), {}, testsupport::StaffStatus::Inactive)
        .appointment(booking("08:30", 30, "Rubén Darío Castillo", "Corte clásico", "Carlos Pérez", std::nullopt,
                             AppointmentEvent::Complete))
        .appointment(booking("09:00", 60, "María José Castillo de Sánchez", "Tinte y corte en capas",
                             "Yaritza Córdoba de León", 2000))
        .appointment(booking("10:15", 45, "Eduardo Arias", "Corte y barba", "Carlos Pérez"))
        .appointment(booking("11:00", 30, "Tomás Guardia", "Corte infantil", "Diego Ruiz"))
        .appointment(booking("14:00", 90, "Gabriela Sofía Navarro", "Alisado con keratina", "Yaritza Córdoba de León"))
        .apply();
}

// Sign-ins reach the interface as posted reports; a window opened before the report arrived
// would still see the previous owner.
bool waitForSignIn(const QString &uid)
{
    // Both conditions are needed: while a switch is in flight, the state can still read In for the
    // previous owner's uid. The poll is limited by 20000.
    return waitFor(
        [&uid] {
            const SignInState &state = AuthWatch::shared()->state();
            return state.status == SignInState::In && state.uid == uid;
        },
        20000);
}

// Hidden AgendaScreens, such as ones left behind in the window, are skipped. An agenda with no
// rows never counts as ready.
bool agendaShown(QWidget *window)
{
    for (AgendaScreen *screen : window->findChildren<AgendaScreen *>()) {
        if (screen->isVisible() && !screen->rows().isEmpty())
            return true;
    }
    return false;
}


// Grows the window to the height of the screen's whole content, to see it all at once.
void growToContent(QWidget *window)
{
    // Both screen kinds that scroll are collected. Only visible screens and visible scroll areas
    // with a content widget are measured.
    QList<QWidget *> screens;
    for (AgendaScreen *screen : window->findChildren<AgendaScreen *>())
        screens.append(screen);
    for (NewAppointmentScreen *screen : window->findChildren<NewAppointmentScreen *>())
        screens.append(screen);
    for (QWidget *screen : screens) {
        if (!screen->isVisible())
            continue;
        for (QScrollArea *scroll : screen->findChildren<QScrollArea *>()) {
            if (!scroll->isVisible() || !scroll->widget())
                continue;
            // heightForWidth returns -1 for widgets without height-for-width, so the max falls
            // back to sizeHint. For example, content of 1800 in a 700-high viewport gives extra
            // 1100, and the window grows by that amount.
            const int content = qMax(scroll->widget()->heightForWidth(scroll->viewport()->width()),
                                     scroll->widget()->sizeHint().height());
            const int extra = content - scroll->viewport()->height();
            // The window only ever grows here. Each visible scroll area adds its own extra height.
            if (extra > 0)
                window->resize(window->width(), window->height() + extra);
        }
    }
}


// The new-appointment form once its free times are on screen.
NewAppointmentForm *shownForm(QWidget *window)
{
    // Returns the first visible form whose picker is Ready, or nullptr. This makes it both the
    // ready check (formShown) and the way the actions find their form.
    for (NewAppointmentForm *form : window->findChildren<NewAppointmentForm *>()) {
        if (form->isVisible() && form->picker()->state() == SlotPicker::State::Ready)
            return form;
    }
    return nullptr;
}

bool formShown(QWidget *window)
{
    return shownForm(window) != nullptr;
}

// The same id is stored as a customer of the shop in renderWorkspaceTour, so typing it into the
// form finds an existing customer.
const QString kKnownCedula = QStringLiteral("8-888-1234");

// A known customer looked up, the work described, 90 minutes from "Otra" and a start chosen.
bool fillForKnownCustomer(QWidget *window)
{
    NewAppointmentForm *form = shownForm(window);
    // The id is typed with focus in its field, and focus then moves on to the description, the
    // same steps a person takes.
    QLineEdit *cedula = form->nationalIdField()->input();
    cedula->setFocus();
    cedula->setText(kKnownCedula);
    form->findChild<TextArea *>()->input()->setFocus();
    form->findChild<TextArea *>()->setText(QStringLiteral("Corte degradado bajo y arreglo de barba con navaja"));
    // The duration combo is found by its accessible name, and findData("90") selects the 90-minute
    // entry. setCurrentIndex does not emit activated, which Qt emits only on user interaction, so
    // it is emitted here for the form to react as it would to a person's choice.
    for (QComboBox *box : form->findChildren<QComboBox *>()) {
        if (box->accessibleName() == QStringLiteral("Otra duración")) {
            box->setCurrentIndex(box->findData(QStringLiteral("90")));
            emit box->activated(box->currentIndex());
        }
    }
    // Both the customer lookup result and a Ready picker are required before a start is chosen.
    if (!waitFor([&] { return form->lookup() && form->picker()->state() == SlotPicker::State::Ready; }, 20000))
        return false;
    // The seventh free start is taken, so more than six are required. setValue returning false
    // also fails the scene.
    const QList<FreeTime> times = form->picker()->choices();
    return times.size() > 6 && form->picker()->setValue(times[6].value);
}

// Two of the shop's services chosen for a known customer: the description, the duration and
// the total filled by them, and a start chosen.
bool chooseServices(QWidget *window)
{
    NewAppointmentForm *form = shownForm(window);
    // The options are keyed by the service ids saved with saveBooking. If either is missing, the
    // scene fails before any click. With that catalogue the two services come to 45 + 15 = 60
    // minutes and a price of 1200 + 500 = 1700.
    ServiceChooser *chooser = form->serviceChooser();
    if (!chooser->option(QStringLiteral("degradado")) || !chooser->option(QStringLiteral("barba")))
        return false;
    chooser->option(QStringLiteral("degradado"))->click();
    chooser->option(QStringLiteral("barba"))->click();
    QLineEdit *cedula = form->nationalIdField()->input();
    cedula->setFocus();
    cedula->setText(kKnownCedula);
    form->findChild<TextArea *>()->input()->setFocus();
    if (!waitFor([&] { return form->lookup() && form->picker()->state() == SlotPicker::State::Ready; }, 20000))
        return false;
    const QList<FreeTime> times = form->picker()->choices();
    // The fifth free start is taken, so more than four are required.
    return times.size() > 4 && form->picker()->setValue(times[4].value);
}

// The form sent empty: every message at once.
bool submitEmpty(QWidget *window)
{
    NewAppointmentForm *form = shownForm(window);
    form->submit();
    // An error on the national id field stands for the whole set of messages. Waiting for
    // isSubmitting to clear ensures the attempt has finished.
    return waitFor([&] { return !form->isSubmitting() && !form->nationalIdField()->error().isEmpty(); }, 20000);
}

// A start chosen, then booked from elsewhere before the form is sent: the banner and fresh times.
bool submitTakenStart(QWidget *window, const Owner &owner)
{
    // A new customer is filled in and the fourth start is picked. The same start is then booked
    // straight in the store for another customer on the owner's agenda resource, so the form's
    // submit meets a start that is already taken.
    NewAppointmentForm *form = shownForm(window);
    form->nationalIdField()->setText(QStringLiteral("8-456-7890"));
    for (Field *field : form->findChildren<Field *>()) {
        if (field->name() == QLatin1String("name"))
            field->setText(QStringLiteral("Roberto Méndez"));
        if (field->name() == QLatin1String("phone"))
            field->setText(QStringLiteral("6555-1212"));
    }
    form->findChild<TextArea *>()->setText(QStringLiteral("Tinte y corte"));
    const QList<FreeTime> times = form->picker()->choices();
    if (times.size() < 4 || !form->picker()->setValue(times[3].value))
        return false;
    try {
        // The choice value is parsed as an ISO date-time with milliseconds, giving exactly the
        // instant the form will ask for.
        const Instant start =
            Instant::fromMs(QDateTime::fromString(times[3].value, Qt::ISODateWithMs).toMSecsSinceEpoch());
        const Customer walkIn{QStringLiteral("8-1-1"), QStringLiteral("Pedro Pérez"), QStringLiteral("+50761112222"), {}};
        // The direct booking is written with the wall clock, not with the tour's pinned `now`.
        const Instant now = Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
        createAppointment(*owner.db, owner.uid, walkIn, ensureAgendaResource(*owner.db, owner.uid, now), start, 30,
                          QStringLiteral("Barba"), std::nullopt, now);
    } catch (const std::exception &) {
        // Any failure writing the competing booking fails the scene before the form is sent.
        return false;
    }
    form->submit();
    // The scene is ready once the submit has ended with a form-level message and the picker is
    // Ready again with its times.
    return waitFor([&] { return !form->isSubmitting() && !form->formError()->message().isEmpty()
                                && form->picker()->state() == SlotPicker::State::Ready; },
                   20000);
}

// A new customer typed in and the form on its way to the store.
bool fillNewAndSubmitPending(QWidget *window)
{
    // The id typed here is not a stored customer. The wait is only for a lookup result, after
    // which name, phone and deposit are filled in by hand.
    NewAppointmentForm *form = shownForm(window);
    QLineEdit *cedula = form->nationalIdField()->input();
    cedula->setFocus();
    cedula->setText(QStringLiteral("PE-12-345"));
    form->findChild<TextArea *>()->input()->setFocus();
    form->findChild<TextArea *>()->setText(QStringLiteral("Corte clásico"));
    if (!waitFor([&] { return form->lookup().has_value(); }, 20000))
        return false;
    for (Field *field : form->findChildren<Field *>()) {
        if (field->name() == QLatin1String("name"))
            field->setText(QStringLiteral("José Ángel Quintero"));
        if (field->name() == QLatin1String("phone"))
            field->setText(QStringLiteral("6543-2100"));
        if (field->name() == QLatin1String("deposit"))
            field->setText(QStringLiteral("10.00"));
    }
    const QList<FreeTime> times = form->picker()->choices();
    // The third free start is taken, so at least three are required.
    if (times.size() < 3 || !form->picker()->setValue(times[2].value))
        return false;
    // The picture shows the pending button: the button is held pending, nothing is sent.
    form->submitButton()->setPending(true);
    return true;
}

} // namespace

// Returns true without rendering when the cloud is not configured for the emulator, so a tour run
// elsewhere does not count as failed. Returns false when seeding or a sign-in fails, or when any
// batch of shots fails.
bool renderWorkspaceTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    if (!getCloud().config.emulator) {
        std::printf("workspace screenshots skipped: they need the local emulators "
                    "(NEXT_PUBLIC_FIREBASE_EMULATOR=1 and the emulator addresses)\n");
        return true;
    }

    // Only the day is taken from the system. The moment is then pinned to 10:05 local on that day,
    // and `clock` always returns it, so every screen shows the same "now" as the seeded data.
    const Instant systemToday = systemNow();
    const QString today = todayKey(systemToday);
    const Instant now = localTime(today, QStringLiteral("10:05"));
    const Clock clock = [now] { return now; };

    Owner shop;
    Owner team;
    try {
        // The team owner is created first so that its sign-in is replaced by the shop's.
        team = signUpOwner(QStringLiteral("Barbería Vía Argentina"), now);
        seedTeam(team, today, now);
        // Signed in last: the shop is the owner the windows show first.
        shop = signUpOwner(QStringLiteral("Barbería y Estética Los Hermanos Castillo"), now);
        seedShop(shop, today, now);
        // This customer record is what kKnownCedula finds from the form.
        createCustomer(*shop.db, shop.uid, QStringLiteral("María José Castillo de Sánchez"), QStringLiteral("6677-8899"),
                       kKnownCedula, now);
        // The services of the booking page, which the desk offers too.
        saveBooking(*shop.db, shop.uid,
                    {false, QStringLiteral("hermanos-castillo-") + shop.uid.left(6).toLower(),
                     {{"corte", "Corte de cabello", 30, 800},
                      {"degradado", "Corte degradado con diseño", 45, 1200},
                      {"barba", "Arreglo de barba con toalla caliente", 15, 500},
                      {"tinte", "Tinte", 60, 2500}}},
                    std::nullopt);
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the workspace screenshots: %s\n", failure.what());
        return false;
    }

    // The root screen would send a signed-in owner on to the workspace by itself, racing the
    // address each scene opens; a blank one keeps the window where the scene puts it.
    // These scenes show the agenda as its list; the day by barber has scenes of its own.
    const auto withClock = [clock](ScreenRegistry &registry) {
        storeAgendaLayout(AgendaLayout::List);
        registerWorkspaceScreens(registry, clock);
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    // The same agenda is shown at window height and at full height, then tomorrow and yesterday.
    // The last scene registers a throwing appointment screen, so its ready check looks for a
    // visible AgendaErrorView instead of rows.
    const QList<Scene> shopScenes = {
        {QStringLiteral("hoy"), routes::kAgenda, withClock, agendaShown, false},
        {QStringLiteral("hoy-completa"), routes::kAgenda, withClock, agendaShown, true},
        {QStringLiteral("manana"), routes::agendaDay(addDays(today, 1)), withClock, agendaShown, false},
        {QStringLiteral("ayer"), routes::agendaDay(addDays(today, -1)), withClock, agendaShown, false},
        {QStringLiteral("error-seccion"), routes::appointment(QStringLiteral("demo")),
         [withClock](ScreenRegistry &registry) {
             withClock(registry);
             registry.addScreen(routes::kAppointment, [](const QUrlQuery &) -> QWidget * {
                 throw std::runtime_error("demo failure of the agenda section");
             });
         },
         [](QWidget *w) {
             const auto views = w->findChildren<AgendaErrorView *>();
             return !views.isEmpty() && views.first()->isVisible();
         },
         false},
    };

    bool ok = true;
    // Shot names are prefix, a dash and the scene name, for example "workspace-agenda-hoy". `ok`
    // is ANDed, so one failed batch makes the result false while the later batches still run.
    const auto render = [&](const QList<Scene> &scenes, const QString &prefix) {
        QList<tour::Shot> shots;
        for (const Scene &scene : scenes)
            shots.append({prefix + QLatin1Char('-') + scene.name, scene.address, scene.ready, scene.act,
                          scene.fullHeight, scene.adjust});
        ok &= tour::renderShots(folder, sizes, shots, makeWindow, growToContent, {0, 250, 250});
    };
    if (!waitForSignIn(shop.uid)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }
    render(shopScenes, QStringLiteral("workspace-agenda"));
    // The form scenes open the new-appointment screen for tomorrow. nueva-ocupado captures `shop`
    // so it can book straight into that owner's store.
    const QString formDay = routes::newAppointment(addDays(today, 1));
    render({{QStringLiteral("nueva"), formDay, withClock, formShown, false},
            {QStringLiteral("nueva-completa"), formDay, withClock, formShown, true},
            {QStringLiteral("nueva-cliente"), formDay, withClock, formShown, false, fillForKnownCustomer},
            {QStringLiteral("nueva-servicios"), formDay, withClock, formShown, true, chooseServices},
            {QStringLiteral("nueva-errores"), formDay, withClock, formShown, false, submitEmpty},
            {QStringLiteral("nueva-guardando"), formDay, withClock, formShown, true, fillNewAndSubmitPending},
            {QStringLiteral("nueva-ocupado"), formDay, withClock, formShown, false,
             [&shop](QWidget *window) { return submitTakenStart(window, shop); }}},
           QStringLiteral("workspace-agenda"));

    // The team's day, signed in as its owner.
    try {
        // The team owner now replaces the shop owner. The windows that follow are only opened
        // after the sign-in wait below succeeds.
        getCloud().auth->signIn(team.email, kDemoPassword);
    } catch (const std::exception &failure) {
        std::printf("FAILED signing in the team's owner: %s\n", failure.what());
        return false;
    }
    if (!waitForSignIn(team.uid)) {
        std::printf("FAILED the team owner's sign-in did not reach the interface\n");
        return false;
    }
    // A customer books on the booking page while the day is open: the notice and the online mark.
    int onlineBookings = 0;
    // The counter alternates the start time on each call. The first call (0) books 16:00, the
    // second (1) books 16:30, and the third books 16:00 again.
    const auto bookOnlineNow = [&team, &today, &onlineBookings](QWidget *window) {
        OnlineBooking booking;
        try {
            // The resource is matched by name among the team's staff. If no name matches, it stays
            // default-constructed.
            for (const Resource &r : listStaff(*team.db, team.uid)) {
                if (r.name == QStringLiteral("Carlos Pérez"))
                    booking.resource = r;
            }
            booking.customer = Customer{QStringLiteral("8-765-4321"), QStringLiteral("María Peña"),
                                        QStringLiteral("+50762223344"), std::nullopt};
            booking.startsAt = localTime(today, onlineBookings++ % 2 ? QStringLiteral("16:30") : QStringLiteral("16:00"));
            booking.durationMinutes = 30;
            booking.description = QStringLiteral("Corte y barba");
            // Written as the booking service writes it, stamped with the present moment.
            if (bookOnline(*testsupport::adminStore(), team.uid, booking, 3, systemNow()).refusal)
                return false;
        } catch (const std::exception &failure) {
            std::printf("FAILED booking online for the notice: %s\n", failure.what());
            return false;
        }
        // The scene is ready once the open window shows visible online notices holding at least
        // one notice.
        return waitFor(
            [window] {
                auto *notices = window->findChild<OnlineNotices *>();
                return notices && notices->isVisible() && !notices->notices().isEmpty();
            },
            20000);
    };
    // The team batch: the agenda with its barbers, the form for tomorrow, and the agenda receiving
    // a live online booking.
    render({{QStringLiteral("barberos"), routes::kAgenda, withClock, agendaShown, false},
            {QStringLiteral("nueva-barberos"), routes::newAppointment(addDays(today, 1)), withClock, formShown, false},
            {QStringLiteral("en-linea"), routes::kAgenda, withClock, agendaShown, false, bookOnlineNow}},
           QStringLiteral("workspace-agenda"));
    return ok;
}

} // namespace vorna
