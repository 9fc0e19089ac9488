/*
 * Produces the summary screen's screenshots against the local emulators. renderSummaryTour signs
 * up a demo owner, seeds a business through testsupport::Seed, and then has seedMonth fill the
 * current month with barbers, customers and appointments, written in batches through an admin
 * store. It waits until the shared AuthWatch reports that owner, then hands tour::renderShots a
 * list of shots. Each shot runs with the workspace screens registered against a clock pinned to
 * 16:05 today. shownSummary is the readiness test every shot shares: a visible SummaryScreen whose
 * loaded data is for the period it currently shows. The barber, week and empty-period steps change
 * the screen and then wait on that test again.
 */
#include "tour/summarytour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/businessops.h"
#include "store/runtime.h"
#include "store/schema.h"
#include "testsupport/seed.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/routes.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/services.h"
#include "ui/elements/togglegroup.h"
#include "ui/workspace/summary/summaryscreen.h"
#include "ui/workspace/workspacescreens.h"

#include <QComboBox>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::settle;
using tour::waitFor;

// The month up to today, and the rest of it booked: three barbers, prices from the booking page,
// a mix of attended, missed and cancelled appointments, a third of them booked online, busier in
// the afternoons and on Fridays and Saturdays.
void seedMonth(const testsupport::Owner &owner, Instant now)
{
    // Durations are in minutes and prices in cents; "corte" is 30 minutes for 800. Each
    // appointment below draws one of these four and copies its minutes into endsAt and its price
    // into priceCents.
    const QList<ServiceItem> services{{"corte", "Corte de cabello", 30, 800},
                                      {"barba", "Arreglo de barba", 15, 500},
                                      {"degradado", "Corte degradado", 45, 1200},
                                      {"tinte", "Tinte", 60, 2500}};
    // The slug is "castillo-" plus the uid's first six characters in lower case, so each run's
    // freshly signed-up owner gets a slug of its own.
    saveBooking(*owner.db, owner.uid, {true, "castillo-" + owner.uid.left(6).toLower(), services}, std::nullopt);
    const QStringList barbers{QStringLiteral("Carlos Pérez"), QStringLiteral("Yaritza Córdoba de León"),
                              QStringLiteral("Diego Ruiz")};
    QStringList barberIds;
    // saveResource returns the new resource's id. barberIds stays index-aligned with barbers, so
    // barberIds[b] and barbers[b] describe the same person in every appointment.
    for (const QString &name : barbers)
        barberIds << saveResource(*owner.db, owner.uid, {QString(), name, QStringLiteral("person"), true, {}, {}}, now);

    auto admin = testsupport::adminStore();
    // A fixed seed gives the same sequence of draws on every run, so the seeded month changes only
    // with the calendar: today, the length of the month and where its weekdays fall.
    QRandomGenerator random(20261214);
    const SummaryPeriod month = summaryPeriod(PeriodKind::Month, now);
    QList<cloud::Write> writes;
    // Sixty customers with ids of the form 8-<300+c>-<1000+c>. The appointment loop rebuilds that
    // same id from a drawn index, so each appointment points at one of these documents. Every
    // fifth customer (c = 0, 5, 10, …, twelve in all) is created on the month's first day plus 600
    // minutes; the rest are dated 120 days before the month starts.
    for (int c = 0; c < 60; ++c) {
        const bool isNew = c % 5 == 0;
        writes << cloud::Write::set(
            paths::document(owner.uid, QStringLiteral("customers"), QStringLiteral("8-%1-%2").arg(300 + c).arg(1000 + c)),
            {{"name", cloud::Value::fromString(QStringLiteral("Cliente %1").arg(c))},
             {"phone", cloud::Value::fromString(QStringLiteral("+5076%1").arg(3000000 + c))},
             {"notes", cloud::Value::null()},
             {"createdAt", cloud::Value::fromInstant(isNew ? dayStart(month.firstDay).plusMinutes(600)
                                                           : dayStart(month.firstDay).plusMinutes(-60 * 24 * 120))}});
    }
    // Walks every day of the month, including those after now, so the rest of the month also
    // receives bookings, which stay Confirmed.
    for (QString day = month.firstDay; day <= month.lastDay; day = addDays(day, 1)) {
        const int weekday = localDateOf(dayStart(day)).weekday;
        if (weekday == 0)
            continue;   // closed on Sundays
        // Weekdays 5 and 6 get 9 appointments per barber and the others 6. That makes 27
        // appointments on such a day against 18 on the rest.
        const int perBarber = weekday >= 5 ? 9 : 6;
        for (int b = 0; b < barbers.size(); ++b) {
            for (int k = 0; k < perBarber; ++k) {
                // Starts from 9:00, more of them after 14:00.
                const int slot = k < 3 ? 4 * 9 + k * 3 + int(random.bounded(2)) : 4 * 14 + (k - 3) * 3 + int(random.bounded(3));
                const Instant start = dayStart(day).plusMinutes(slot * 15);
                const ServiceItem service = services[int(random.bounded(services.size()))];
                // Whether the start lies before the pinned now decides the default status:
                // Completed for the past, Confirmed for the future.
                const bool past = start < now;
                // roll is in 0..99. Values 0–7 cancel the appointment, with reason "customer" for
                // 0–2 and "business" for 3–7. Values 8–15 mark it NoShow, but only when it is in
                // the past, so a future appointment with that roll stays Confirmed.
                const int roll = int(random.bounded(100));
                QString status = past ? QString(AppointmentStatus::Completed) : QString(AppointmentStatus::Confirmed);
                cloud::Value reason = cloud::Value::null();
                if (roll < 8) {
                    status = QString(AppointmentStatus::Cancelled);
                    reason = cloud::Value::fromString(roll < 3 ? QStringLiteral("customer") : QStringLiteral("business"));
                } else if (past && roll < 16) {
                    status = QString(AppointmentStatus::NoShow);
                }
                cloud::Value deposit = cloud::Value::null();
                // Rolls that are multiples of 7 (15 of the 100 values) carry a 500 deposit paid a
                // day before the start. A cancelled appointment can only have roll 0 or 7 here: 0
                // gives "refund_due" and 7 gives "refunded".
                if (roll % 7 == 0)
                    deposit = cloud::Value::fromMap(
                        {{"amountCents", cloud::Value::fromInt(500)},
                         {"status", cloud::Value::fromString(status == AppointmentStatus::Cancelled
                                                                 ? (roll % 2 ? "refunded" : "refund_due")
                                                                 : "paid")},
                         {"paidAt", cloud::Value::fromInstant(start.plusMinutes(-60 * 24))}});
                // The customer is drawn on its own, so the same customer can show up many times
                // across the month. channel below is "web" for rolls that are multiples of 3,
                // which is 34 of the 100 values.
                const int customer = int(random.bounded(60));
                cloud::Fields fields{
                    {"customerId", cloud::Value::fromString(QStringLiteral("8-%1-%2").arg(300 + customer).arg(1000 + customer))},
                    {"customerName", cloud::Value::fromString(QStringLiteral("Cliente %1").arg(customer))},
                    {"resourceId", cloud::Value::fromString(barberIds[b])},
                    {"resourceName", cloud::Value::fromString(barbers[b])},
                    {"description", cloud::Value::fromString(service.name)},
                    {"startsAt", cloud::Value::fromInstant(start)},
                    {"endsAt", cloud::Value::fromInstant(start.plusMinutes(int(service.minutes)))},
                    {"status", cloud::Value::fromString(status)},
                    {"cancelReason", reason},
                    {"deposit", deposit},
                    {"slotIds", cloud::Value::fromArray({})},
                    // Booked two days ahead, and never later than yesterday: the month's bookings
                    // were all made before the owner opens the screen.
                    {"createdAt", cloud::Value::fromInstant(std::min(start.plusMinutes(-60 * 48), now.plusMinutes(-60 * 24)))},
                    {"channel", cloud::Value::fromString(roll % 3 == 0 ? QStringLiteral("web") : QStringLiteral("desk"))},
                    {"services", toValue(QList<ServiceItem>{service})},
                    {"priceCents", cloud::Value::fromInt(service.priceCents)},
                };
                // Every appointment gets a new generated id, so rerunning the tour adds documents
                // rather than overwriting them.
                writes << cloud::Write::set(paths::document(owner.uid, QStringLiteral("appointments"),
                                                            cloud::Firestore::newId()),
                                            fields);
                // Commits in groups of at most 400 writes. The 60 customer writes go out with the
                // first group.
                if (writes.size() >= 400) {
                    admin->commit(writes);
                    writes.clear();
                }
            }
        }
    }
    // Sends whatever is left after the last full group of 400.
    if (!writes.isEmpty())
        admin->commit(writes);
}

// Checks data() for null before reading it, so a screen still loading is passed over. After the
// period changes, the screen also fails the test until data for the new period has arrived.
SummaryScreen *shownSummary(QWidget *window)
{
    for (SummaryScreen *screen : window->findChildren<SummaryScreen *>()) {
        if (screen->isVisible() && screen->data() && screen->data()->summary.period == screen->period())
            return screen;
    }
    return nullptr;
}

// The readiness predicate for every summary shot: true only once shownSummary finds a settled
// screen.
bool loaded(QWidget *window)
{
    return shownSummary(window) != nullptr;
}

} // namespace

bool renderSummaryTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    // Returns true, so the full tour still counts as successful when no emulators are configured.
    if (!getCloud().config.emulator) {
        std::printf("summary screenshots skipped: they need the local emulators\n");
        return true;
    }
    // Both the seeded month and the screens use this instant, so the split between Completed and
    // Confirmed falls at the same moment the screen treats as now.
    const Instant now = localTime(todayKey(systemNow()), QStringLiteral("16:05"));
    const Clock clock = [now] { return now; };
    QString uid;
    try {
        // Any exception thrown while signing up or seeding is reported and ends the tour with
        // false.
        testsupport::Seed seed(testsupport::signUpOwner(getCloud(), QStringLiteral("resumen")), now);
        seed.business(QStringLiteral("Barbería y Estética Los Hermanos Castillo"));
        const testsupport::Seeded shop = seed.apply();
        uid = shop.owner.uid;
        // Runs after apply() because it needs the owner's uid and database handle that the seed
        // produces.
        seedMonth(shop.owner, now);
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the summary screenshots: %s\n", failure.what());
        return false;
    }
    // Waits up to 20 s for the signed-in owner to reach the interface. Without that owner the
    // summary would query the wrong account.
    if (!waitFor([&] { return AuthWatch::shared()->state().uid == uid; }, 20000)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }
    // Registers the workspace screens with the pinned clock, so periods are computed from 16:05
    // today rather than from the system clock. It also maps the root route to an empty widget.
    const auto withClock = [clock](ScreenRegistry &registry) {
        registerWorkspaceScreens(registry, clock);
        registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
    };
    // Puts the screen on one barber, or on a period, and waits for its figures.
    const auto choose = [](const QString &barberName, const QString &period) {
        // Picking a barber looks up the name's row in the combo box and passes that row's data to
        // setValue. The step returns false when the name is absent or setValue refuses it. A
        // period is picked by selecting its key in the screen's ToggleGroup.
        return [barberName, period](QWidget *window) {
            SummaryScreen *screen = shownSummary(window);
            if (!barberName.isEmpty()) {
                auto *barber = screen->findChild<SelectField *>(QStringLiteral("barber"));
                const int at = barber->comboBox()->findText(barberName);
                if (at < 0 || !barber->setValue(barber->comboBox()->itemData(at).toString()))
                    return false;
            }
            if (!period.isEmpty())
                screen->findChild<ToggleGroup *>()->setSelected({period});
            // Waits again because changing the barber or the period starts a reload. For a barber
            // shot it also waits until the screen reports a non-empty barberId.
            return waitFor(
                [&] {
                    return shownSummary(window) && screen->data()->summary.period == screen->period()
                           && !screen->isHidden() && (barberName.isEmpty() || !screen->barberId().isEmpty());
                },
                20000);
        };
    };
    // Five shots on the summary route, each with its own file name and step: the default view, two
    // entries with no step that differ in the boolean, one barber, the week period, and a period
    // with no data.
    const QList<tour::Shot> shots = {
        {QStringLiteral("workspace-resumen"), routes::kSummary, loaded, {}, false, withClock},
        {QStringLiteral("workspace-resumen-completa"), routes::kSummary, loaded, {}, true, withClock},
        {QStringLiteral("workspace-resumen-barbero"), routes::kSummary, loaded,
         choose(QStringLiteral("Yaritza Córdoba de León"), QString()), true, withClock},
        {QStringLiteral("workspace-resumen-semana"), routes::kSummary, loaded, choose(QString(), QStringLiteral("week")),
         true, withClock},
        {QStringLiteral("workspace-resumen-vacio"), routes::kSummary, loaded,
         [](QWidget *window) {
             SummaryScreen *screen = shownSummary(window);
             // A single day 40 days after the shown period's last day lies past the seeded month,
             // so the summary has no appointments to show there.
             const QString day = addDays(screen->period().lastDay, 40);
             screen->chooseRange({day, day});
             // The wait checks firstDay against the chosen day, so the earlier month's data cannot
             // satisfy it.
             return waitFor([&] { return shownSummary(window) && screen->data()->summary.period.firstDay == day; }, 20000);
         },
         false, withClock},
    };
    // The tour's result is renderShots' result.
    return tour::renderShots(folder, sizes, shots, makeWindow);
}

} // namespace vorna
