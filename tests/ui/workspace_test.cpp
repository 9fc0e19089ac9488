// The workspace in the real window against the emulators: the frame around the workspace
// routes (side panel or bottom bar, current entry, business name, the agenda section's error
// view) and the agenda day view for seeded days with a pinned "now". Every test signs up its own
// new owner.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "domain/lifecycle.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"
#include "testsupport/seed.h"
#include "storeproxy.h"
#include "tests/waiting.h"
#include "ui/elements/authwatch.h"
#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/gate/panelgate.h"
#include "ui/workspace/frame/panelnav.h"
#include "ui/workspace/workspacescreens.h"
#include "uitest.h"
#include "ui/elements/services.h"

#include <QDeadlineTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::findByAccessibleName;
using vorna::test::findByText;

namespace {

using vorna::test::kWait;

// Monday 10 March 2025, 10:05 in Panama.
const QString kToday = QStringLiteral("2025-03-10");
// Every agenda screen in these tests reads this instant as the present, through the clock
// openWindow hands to registerWorkspaceScreens; the expected rows below are built around it, such
// as the "Ahora 10:05 a. m." row placed between the 9:00 and 10:05 bookings.
const Instant kNow = localTime(kToday, QStringLiteral("10:05"));

using testsupport::Booking;
using testsupport::Closure;
using testsupport::Owner;
// The data a case adds to its owner's new business.
using Steps = std::function<void(testsupport::Seed &)>;

// A newly signed-up owner, signed in, with a business of that name unless it is empty.
Owner newAgendaOwner(const QString &businessName)
{
    // Each call creates a fresh owner, so no case sees the bookings or settings of another.
    const Owner owner = testsupport::signUpOwner(getCloud(), QStringLiteral("agenda"));
    // An empty name skips seeding and leaves the owner without a business, which
    // newBusinessRouteHasNoGate needs in order to reach the create-business route.
    if (!businessName.isEmpty())
        testsupport::Seed(owner, kNow).business(businessName).apply();
    // The sign-in reaches the interface as a posted report; a window opened before it arrived
    // would start with the previous owner.
    QDeadlineTimer deadline(kWait);
    // The loop waits on the shared AuthWatch rather than sleeping for a fixed time: it spins the
    // event loop in slices of up to 20 ms until the uid matches, and throws once kWait has passed.
    while (AuthWatch::shared()->state().uid != owner.uid) {
        if (deadline.hasExpired())
            throw std::runtime_error("the new owner's sign-in did not reach the interface");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return owner;
}

// A busy Monday: attended, paid, missed and cancelled bookings, a lunch closure and the gaps
// between them (10:35-11:05 is long enough, 12:05-12:30 is not).
void seedBusyToday(testsupport::Seed &seed)
{
    seed.appointment({kToday, "09:00", 45, "María José Castillo de Sánchez", "Corte y barba", std::nullopt,
                      AppointmentEvent::Complete})
        .appointment({kToday, "10:05", 30, "Luis Alberto Batista", "Corte clásico", 1000})
        .appointment({kToday, "11:05", 60, "Roberto Méndez", "Tinte y corte"})
        .appointment({kToday, "12:30", 30, "José Ángel Quintero", "Barba"})
        .closure({kToday, "13:00", "14:00", QStringLiteral("Almuerzo")})
        .appointment({kToday, "15:00", 30, "Andrés Gómez", "Corte", std::nullopt, AppointmentEvent::MarkNoShow})
        .appointment({kToday, "16:00", 30, "Pedro Pérez", "Corte", std::nullopt, AppointmentEvent::Cancel});
}

// The visible rows of the agenda's list, each as the texts a person reads on it, in order.
QStringList agendaRows(QWidget *window)
{
    // When the list section is absent, for example while an error view replaces it, one
    // placeholder row is returned so that a failed comparison prints a readable value.
    QWidget *section = findByAccessibleName(window, QStringLiteral("Citas del día"));
    if (!section)
        return {QStringLiteral("(no list)")};
    QList<QWidget *> rows;
    // Only direct children of the section count as rows. Direct QLabels are skipped because they
    // are not rows; the first one is the summary that summaryText reads.
    for (QWidget *child : section->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisibleTo(section) && !qobject_cast<QLabel *>(child))
            rows.append(child);
    }
    // Child order need not match the vertical order a person reads, so rows are sorted by their y
    // position.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList out;
    for (QWidget *row : rows) {
        QStringList texts;
        // The search is recursive and keeps only visible labels and buttons with text, so a
        // booking reads as "9:00 a. m. | María José Castillo de Sánchez | Corte y barba · 45 min |
        // Atendida".
        for (QWidget *w : row->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(row))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                texts << label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty())
                texts << button->text();
        }
        out << texts.join(QStringLiteral(" | "));
    }
    return out;
}

// The day's summary line, taken as the first direct QLabel of the list section; it is empty when
// the section or its labels are missing, so a QTRY comparison keeps retrying until the loaded
// summary appears.
QString summaryText(QWidget *window)
{
    QWidget *section = findByAccessibleName(window, QStringLiteral("Citas del día"));
    const auto labels = section ? section->findChildren<QLabel *>(Qt::FindDirectChildrenOnly) : QList<QLabel *>{};
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Returns the nearest QAbstractButton at or above the widget, or null when there is none. Texts
// are found on labels inside clickable rows, while the click target and the opacity effect belong
// to the row's button.
QAbstractButton *buttonAncestor(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            return button;
    }
    return nullptr;
}

// Returns null both when nothing carries the accessible name "Panel" and when the widget that does
// is not a PanelNav, so a false result here means the frame shows no navigation.
PanelNav *visibleNav(QWidget *window)
{
    return qobject_cast<PanelNav *>(findByAccessibleName(window, QStringLiteral("Panel")));
}

// The current page is read from the selected state that assistive technology sees, not from
// styling; a null entry counts as not current.
bool isCurrentPage(QWidget *entry)
{
    QAccessibleInterface *iface = entry ? QAccessible::queryAccessibleInterface(entry) : nullptr;
    return iface && iface->state().selected;
}

// A labelled stand-in for a route whose screen is not under test, so that following a link
// lands somewhere that keeps the address.
QWidget *standIn(const QString &text)
{
    // The returned label is owned by whoever takes it from the registry's factory; its text lets a
    // test confirm where a link landed.
    return new QLabel(text);
}

} // namespace

// Registers Steps with Qt's meta-type system so QTest::addColumn<Steps> and QFETCH can carry the
// seeding lambdas through the data table.
Q_DECLARE_METATYPE(Steps)

class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests: it checks the emulator environment, puts the relay in front of
    // the store and fixes the settings every window reads.
    void initTestCase();
    // Runs after each test, whether it passed or failed.
    void cleanup();
    void frameFollowsWindowWidth_data();
    void frameFollowsWindowWidth();
    void businessNameFollowsSettings();
    void agendaDay_data();
    void agendaDay();
    void agendaLinks();
    void agendaShowsErrorWhenStoreUnreachable();
    void sectionFailureShowsAgendaErrorView();
    void newBusinessRouteHasNoGate();

private:
    std::unique_ptr<MainWindow> openWindow(const QString &address, QSize size = {1280, 820},
                                           const std::function<void(ScreenRegistry &)> &adjust = {});

    // Relay between the window and the store emulator, shared by all tests; cut() makes the store
    // unreachable and restore() reconnects it.
    std::unique_ptr<test::StoreProxy> m_proxy;
};

void WorkspaceTest::initTestCase()
{
    // Fails at once with a hint when the emulators' environment is missing, instead of letting
    // every test time out.
    for (const char *name : {"FIRESTORE_EMULATOR_HOST", "FIREBASE_AUTH_EMULATOR_HOST", "VORNA_PROJECT_ID"}) {
        if (qEnvironmentVariableIsEmpty(name))
            QFAIL(qPrintable(QStringLiteral("%1 is not set: run the interface tests through scripts/test.sh, which "
                                            "starts the emulators").arg(QString::fromLatin1(name))));
    }
    // All store traffic of the window goes through a relay that a test can cut.
    m_proxy = std::make_unique<test::StoreProxy>(qEnvironmentVariable("FIRESTORE_EMULATOR_HOST"));
    QVERIFY2(!m_proxy->address().isEmpty(), "the store relay could not listen");
    // The variable is rewritten to the relay's address before the first getCloud(), so the
    // client's configuration picks up the relay, as the QCOMPARE below checks. Calling getCloud()
    // earlier would bypass the relay.
    qputenv("FIRESTORE_EMULATOR_HOST", m_proxy->address().toUtf8());
    // The client's configuration reads these variables; the emulator flag is what
    // getCloud().config.emulator reports.
    qputenv("NEXT_PUBLIC_FIREBASE_EMULATOR", "1");
    qputenv("NEXT_PUBLIC_FIREBASE_PROJECT_ID", qgetenv("VORNA_PROJECT_ID"));
    // Sign-ins of the tests are kept in memory, never in the OS keychain.
    QVERIFY(useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>()));
    // These tests read the agenda as its list.
    QVERIFY(test::useOwnSettings());
    // This has to follow useOwnSettings so that the list layout is written to the tests' own
    // settings.
    storeAgendaLayout(AgendaLayout::List);
    QVERIFY(getCloud().config.emulator);
    QCOMPARE(getCloud().config.firestoreEmulatorHost, m_proxy->address());
    test::installTheme();
}

// The relay is restored even after a test that cut it failed before restoring it.
void WorkspaceTest::cleanup()
{
    // A test that failed while the relay was cut must not take the next ones down with it.
    if (m_proxy)
        m_proxy->restore();
}

std::unique_ptr<MainWindow> WorkspaceTest::openWindow(const QString &address, QSize size,
                                                      const std::function<void(ScreenRegistry &)> &adjust)
{
    // Each window gets its own registry, with workspace screens whose clock always answers kNow.
    ScreenRegistry registry = buildScreenRegistry();
    registerWorkspaceScreens(registry, [] { return kNow; });
    // The root screen sends a signed-in owner on to the workspace after the window opens, which
    // would race the address under test; a blank one stays put.
    registry.addScreen(QStringLiteral("/"), [](const QUrlQuery &) { return new QWidget; });
    registry.addScreen(QStringLiteral("/app/agenda/nueva/"),
                       [](const QUrlQuery &) { return standIn(QStringLiteral("Nueva cita (pantalla)")); });
    registry.addScreen(QStringLiteral("/app/agenda/cita/"),
                       [](const QUrlQuery &) { return standIn(QStringLiteral("Detalle de la cita")); });
    if (adjust)
        adjust(registry);
    // The registry moves into the window. The address is set after show(), so the first route is
    // built in a visible window of the requested size.
    auto window = std::make_unique<MainWindow>(std::move(registry));
    window->resize(size);
    window->show();
    window->router().reset(address);
    return window;
}

void WorkspaceTest::frameFollowsWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidePanel");
    // 767 and 768 sit on either side of the width at which the frame switches from the bottom bar
    // to the side panel.
    QTest::newRow("767 wide: bottom bar") << 767 << false;
    QTest::newRow("768 wide: side panel") << 768 << true;
}

void WorkspaceTest::frameFollowsWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, sidePanel);
    const QString name = QStringLiteral("Barbería Los Hermanos Castillo de Sánchez");
    const Owner owner = newAgendaOwner(name);
    auto window = openWindow(QStringLiteral("/app/agenda/"), {width, 820});
    // "Hoy" appears in the agenda's header once today's agenda is showing, so the layout checks
    // below run on a settled frame.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Hoy")), kWait);

    PanelNav *nav = visibleNav(window.get());
    QVERIFY(nav);
    QCOMPARE(nav->placement(), sidePanel ? NavPlacement::SidePanel : NavPlacement::BottomBar);
    // The box is mapped into window coordinates so it can be compared with the button's box and
    // the window's edges.
    const QRect navBox(nav->mapTo(window.get(), QPoint(0, 0)), nav->size());
    // The entries, in order, and the agenda's as the current page.
    QStringList labels;
    for (NavEntry *entry : nav->entries()) {
        labels << entry->text();
        QCOMPARE(isCurrentPage(entry), entry->text() == QLatin1String("Agenda"));
        // Each entry has a minimum height: 44 in the side panel and 64 in the bottom bar.
        QVERIFY(entry->height() >= (sidePanel ? 44 : 64));
    }
    QCOMPARE(labels, (QStringList{"Agenda", "Clientes", "Resumen", "Ajustes"}));

    QWidget *newAppointment = findByText(window.get(), QStringLiteral("Nueva cita"));
    QVERIFY(newAppointment);
    const QRect buttonBox(newAppointment->mapTo(window.get(), QPoint(0, 0)), newAppointment->size());
    QWidget *businessName = findByText(window.get(), name);
    QVERIFY(businessName);
    const int nameX = businessName->mapTo(window.get(), QPoint(0, 0)).x();
    if (sidePanel) {
        // A panel 240 wide along the left edge, the business name in it.
        QVERIFY(navBox.right() < 240);
        QVERIFY(nameX < 240);
        QVERIFY(buttonBox.left() > 240);
    } else {
        // A bar across the bottom; the floating "Nueva cita" stays above it, and the agenda's
        // own header carries the business name.
        QCOMPARE(navBox.bottom(), window->height() - 1);
        QCOMPARE(navBox.width(), width);
        QVERIFY(buttonBox.bottom() < navBox.top());
        // In the bar layout the name sits in the left half of the agenda's own header, because the
        // panel that would carry it is gone.
        QVERIFY(nameX < width / 2);
    }
}

void WorkspaceTest::businessNameFollowsSettings()
{
    const Owner owner = newAgendaOwner(QStringLiteral("Barbería El Centro"));
    auto window = openWindow(QStringLiteral("/app/agenda/?dia=2025-03-12"));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Barbería El Centro")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Miércoles")), kWait);
    // The screen widget and the history are kept so the test can show that a settings change
    // neither rebuilds the screen nor navigates.
    QWidget *screen = window->router().currentScreen();
    const QStringList history = window->router().history();

    // The store is changed directly and notifyChanged() is broadcast; the header must then show
    // the new name while the agenda stays as it was.
    updateBusinessSettings(*owner.db, owner.uid, QStringLiteral("Barbería Nueva Imagen"), std::nullopt, std::nullopt);
    notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Barbería Nueva Imagen")), kWait);
    QVERIFY(!findByText(window.get(), QStringLiteral("Barbería El Centro")));
    // Still the same screen on the same address.
    QCOMPARE(window->router().currentScreen(), screen);
    QCOMPARE(window->router().history(), history);
}

void WorkspaceTest::agendaDay_data()
{
    // Each row gives the seeding steps, the dia query value (empty for the plain address), the
    // header title, the date text, whether "Volver a hoy" shows, the list rows and the summary
    // line.
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("dia");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dayText");
    QTest::addColumn<bool>("backToToday");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("summary");

    // Six bookings are seeded but the summary counts 5 and no row shows Pedro Pérez, so a
    // cancelled booking is neither listed nor counted. The stretch from 2:00 p. m. to 9:00 p. m.
    // runs past the missed 3:00 booking, so a missed booking holds no time, though it is still
    // listed. The deposit of 1000 reads "Abono $10.00", so that amount is in cents.
    QTest::newRow("today: bookings, a closure, free stretches and the present moment")
        << Steps(seedBusyToday) << "" << "Hoy" << "lunes 10 de marzo" << false
        << QStringList{
               "9:00 a. m. | María José Castillo de Sánchez | Corte y barba · 45 min | Atendida",
               "Ahora 10:05 a. m.",
               "10:05 a. m. | Luis Alberto Batista | Corte clásico · 30 min | Abono $10.00",
               // 10:35 to 11:05 is not free time: the bookings hold the quarter hours they touch.
               "11:05 a. m. | Roberto Méndez | Tinte y corte · 1 h",
               "12:30 p. m. | José Ángel Quintero | Barba · 30 min",
               "1:00 p. m. | Cerrado | Hasta las 2:00 p. m. · Almuerzo",
               "2:00 p. m. | Libre hasta las 9:00 p. m.",
               "3:00 p. m. | Andrés Gómez | Corte · 30 min | No vino",
           }
        << "5 citas · hay horas libres";

    // A past day shows its bookings only, with "Volver a hoy" offered.
    QTest::newRow("a past day: no free rows, no present moment")
        << Steps([](testsupport::Seed &seed) {
               seed.appointment({"2025-03-09", "16:00", 30, "Luis Alberto Batista", "Corte"});
           })
        << "2025-03-09" << "Domingo" << "domingo 9 de marzo" << true
        << QStringList{"4:00 p. m. | Luis Alberto Batista | Corte · 30 min"} << "1 cita";

    // An empty future day is a single free stretch; these rows show the open day as 7:00 a. m. to
    // 9:00 p. m.
    QTest::newRow("tomorrow: free from 07:00")
        << Steps([](testsupport::Seed &) {}) << "2025-03-11" << "Mañana" << "martes 11 de marzo" << true
        << QStringList{"7:00 a. m. | Libre hasta las 9:00 p. m."} << "0 citas · hay horas libres";

    // A closure spanning several days covers all of today: one closed row from midnight, no free
    // time in the summary, while the present-moment row still shows.
    QTest::newRow("a closure from yesterday evening to tomorrow morning")
        << Steps([](testsupport::Seed &seed) {
               seed.closure({.day = "2025-03-09", .from = "18:00", .to = "09:00", .toDay = "2025-03-11"});
           })
        << "" << "Hoy" << "lunes 10 de marzo" << false
        << QStringList{"12:00 a. m. | Cerrado | Hasta las medianoche", "Ahora 10:05 a. m."} << "0 citas";

    // With more than one barber, each booking names its barber and no free rows appear. The
    // barber's own closure at noon does not appear as a row.
    QTest::newRow("two barbers, one inactive: no free rows, each booking names its barber")
        << Steps([](testsupport::Seed &seed) {
               seed.staff("Carlos Pérez")
                   .staff("Diego Ruiz", {}, testsupport::StaffStatus::Inactive)
                   .appointment({.day = "2025-03-12", .time = "09:00", .minutes = 30, .customer = "Ana Lucía Herrera",
                                 .description = "Corte", .staff = "Carlos Pérez"})
                   .appointment({.day = "2025-03-12", .time = "10:00", .minutes = 45, .customer = "Marcos Vega",
                                 .description = "Corte y barba", .staff = "Diego Ruiz"})
                   // A barber's own day off is not a closure of the business.
                   .closure({"2025-03-12", "12:00", "13:00", QStringLiteral("Médico"), "Carlos Pérez"});
           })
        << "2025-03-12" << "Miércoles" << "miércoles 12 de marzo" << true
        << QStringList{"9:00 a. m. | Ana Lucía Herrera | Carlos Pérez · Corte · 30 min",
                       "10:00 a. m. | Marcos Vega | Diego Ruiz · Corte y barba · 45 min"}
        << "2 citas";

    // An impossible date falls back to today without "Volver a hoy". The free stretch starts at
    // 10:15, the first quarter hour after the 10:05 "now", not at 10:05 itself.
    QTest::newRow("30 February shows today")
        << Steps([](testsupport::Seed &) {}) << "2025-02-30" << "Hoy" << "lunes 10 de marzo" << false
        << QStringList{"Ahora 10:05 a. m.", "10:15 a. m. | Libre hasta las 9:00 p. m."} << "0 citas · hay horas libres";
}

void WorkspaceTest::agendaDay()
{
    QFETCH(Steps, steps);
    QFETCH(QString, dia);
    QFETCH(QString, title);
    QFETCH(QString, dayText);
    QFETCH(bool, backToToday);
    QFETCH(QStringList, rows);
    QFETCH(QString, summary);

    const Owner owner = newAgendaOwner(QStringLiteral("Barbería Bella Vista"));
    // A seeding error becomes a test failure carrying its message, before any window opens.
    try {
        testsupport::Seed seed(owner, kNow);
        steps(seed);
        seed.apply();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    // An empty dia opens the plain agenda address, which means today.
    auto window = openWindow(dia.isEmpty() ? QStringLiteral("/app/agenda/") : QStringLiteral("/app/agenda/?dia=") + dia);
    // The summary appears only once the day's data has loaded, so the checks that follow read a
    // loaded list rather than a loading one.
    QTRY_COMPARE_WITH_TIMEOUT(summaryText(window.get()), summary, kWait);

    QVERIFY(findByText(window.get(), title));
    QVERIFY(findByText(window.get(), dayText));
    QCOMPARE(findByText(window.get(), QStringLiteral("Volver a hoy")) != nullptr, backToToday);
    QCOMPARE(agendaRows(window.get()), rows);

    // Anything but a confirmed booking is drawn dimmed.
    for (const QString &text : {QStringLiteral("Atendida"), QStringLiteral("No vino"), QStringLiteral("Abono $10.00")}) {
        // Pills that a case does not show are skipped, so this loop applies only to the cases that
        // have them.
        if (QWidget *pill = findByText(window.get(), text)) {
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(buttonAncestor(pill)->graphicsEffect());
            // The attended and missed bookings must carry an opacity below 1, and the booking with
            // a deposit must not.
            QCOMPARE(effect != nullptr && effect->opacity() < 1, text != QLatin1String("Abono $10.00"));
        }
    }
    // The present moment reads as one phrase to assistive technology.
    if (rows.contains(QStringLiteral("Ahora 10:05 a. m.")))
        QVERIFY(findByAccessibleName(window.get(), QStringLiteral("Ahora, 10:05 a. m.")));
}

void WorkspaceTest::agendaLinks()
{
    const Owner owner = newAgendaOwner(QStringLiteral("Barbería San Francisco"));
    QString id;
    try {
        // apply() returns the ids of the appointments it created; the only one is the id the
        // detail link must carry.
        id = testsupport::Seed(owner, kNow)
                 .appointment({kToday, "16:00", 30, "María José Castillo de Sánchez", "Corte"})
                 .apply()
                 .appointments.first();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto window = openWindow(QStringLiteral("/app/agenda/"));
    Router &router = window->router();
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("María José Castillo de Sánchez")), kWait);
    // Clicks the centre of the widget; the QVERIFY returns from the lambda only, so the calls that
    // follow still run after a missing widget.
    const auto click = [&](QWidget *w) {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };

    // The next day keeps the screen: the header follows at once, the list once loaded.
    QWidget *agenda = router.currentScreen();
    click(findByAccessibleName(window.get(), QStringLiteral("Día siguiente")));
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/?dia=2025-03-11"));
    QVERIFY(findByText(window.get(), QStringLiteral("Mañana")));
    QTRY_COMPARE_WITH_TIMEOUT(agendaRows(window.get()), QStringList{"7:00 a. m. | Libre hasta las 9:00 p. m."}, kWait);
    QCOMPARE(router.currentScreen(), agenda);

    click(findByText(window.get(), QStringLiteral("Nueva cita")));
    // "Nueva cita" carries the day being viewed in its address.
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/nueva/?dia=2025-03-11"));
    QVERIFY(router.back());
    // After going back, the agenda for the 11th offers "Volver a hoy", which leads to the plain
    // address without a dia.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Volver a hoy")), kWait);
    click(findByText(window.get(), QStringLiteral("Volver a hoy")));
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/"));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Hoy")), kWait);

    click(findByAccessibleName(window.get(), QStringLiteral("Día anterior")));
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/?dia=2025-03-09"));
    QVERIFY(findByText(window.get(), QStringLiteral("Domingo")));
    QVERIFY(router.back());

    // Today's only booking is at 16:00, so today's free stretch ends at 4:00 p. m.; clicking it
    // opens a new appointment for today.
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Libre hasta las 4:00 p. m.")), kWait);
    click(findByText(window.get(), QStringLiteral("Libre hasta las 4:00 p. m.")));
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/nueva/?dia=2025-03-10"));
    QVERIFY(router.back());

    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("María José Castillo de Sánchez")), kWait);
    // The click goes to the row's button, not to the name label inside it, which is what opens the
    // detail.
    click(buttonAncestor(findByText(window.get(), QStringLiteral("María José Castillo de Sánchez"))));
    QCOMPARE(router.current().address, QStringLiteral("/app/agenda/cita/?id=") + id);
    QVERIFY(findByText(window.get(), QStringLiteral("Detalle de la cita")));
    // The detail belongs to the agenda section.
    QVERIFY(isCurrentPage(findByText(window.get(), QStringLiteral("Agenda"))));
}

void WorkspaceTest::agendaShowsErrorWhenStoreUnreachable()
{
    const Owner owner = newAgendaOwner(QStringLiteral("Barbería La Esquina"));
    auto window = openWindow(QStringLiteral("/app/agenda/"));
    QTRY_COMPARE_WITH_TIMEOUT(summaryText(window.get()), QStringLiteral("0 citas · hay horas libres"), kWait);

    // Moving to the next day after the cut forces a load through the dead relay.
    m_proxy->cut();
    QTest::mouseClick(findByAccessibleName(window.get(), QStringLiteral("Día siguiente")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("No pudimos cargar estos datos. Revisa tu "
                                                                     "conexión y vuelve a intentar.")),
                             kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("Algo salió mal")));
    // The list section is gone while the error view shows, so no stale rows remain next to the
    // message.
    QVERIFY(!findByAccessibleName(window.get(), QStringLiteral("Citas del día")));
    // The frame stays around the failed screen.
    QVERIFY(visibleNav(window.get()));

    // Back on line, the next change broadcast loads the day.
    QVERIFY(m_proxy->restore());
    // Once the relay is restored, the broadcast makes the failed screen load again; no click or
    // navigation is involved.
    notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(agendaRows(window.get()), QStringList{"7:00 a. m. | Libre hasta las 9:00 p. m."}, kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("Mañana")));
}

void WorkspaceTest::sectionFailureShowsAgendaErrorView()
{
    const Owner owner = newAgendaOwner(QStringLiteral("Barbería El Prado"));
    // Counts the factory's calls. It is declared before the window, so it outlives the window
    // whose registry holds a lambda that refers to it.
    int attempts = 0;
    auto window = openWindow(QStringLiteral("/app/agenda/cita/?id=abc123"), {1280, 820}, [&attempts](ScreenRegistry &r) {
        r.addScreen(QStringLiteral("/app/agenda/cita/"), [&attempts](const QUrlQuery &) -> QWidget * {
            // The first build throws. The frame must catch it and show the agenda section's error
            // view, with the Agenda heading and the navigation still there; the retry calls the
            // factory again.
            if (++attempts == 1)
                throw std::runtime_error("the screen could not be built");
            return standIn(QStringLiteral("Detalle de la cita"));
        });
    });
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Algo salió mal")), kWait);
    QVERIFY(findByText(window.get(), QStringLiteral("No pudimos cargar la agenda. Intenta de nuevo.")));
    QWidget *heading = findByAccessibleName(window.get(), QStringLiteral("Agenda"), QAccessible::Heading);
    QVERIFY(heading && heading->isVisible());
    QVERIFY(visibleNav(window.get()));

    QTest::mouseClick(findByText(window.get(), QStringLiteral("Intentar de nuevo")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Detalle de la cita")), kWait);
    // Exactly two builds: the one that failed and the one started by "Intentar de nuevo".
    QCOMPARE(attempts, 2);
    QVERIFY(!findByText(window.get(), QStringLiteral("Algo salió mal")));
}

void WorkspaceTest::newBusinessRouteHasNoGate()
{
    // An owner without a business, so the route under test is the one that creates it.
    const Owner owner = newAgendaOwner(QString());
    auto window = openWindow(QStringLiteral("/app/nuevo-negocio/"));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Crear negocio")), kWait);
    // Under the brand, without the gate (which would send an owner without a business right
    // back here) and without the panel.
    QVERIFY(window->findChildren<PanelGate *>().isEmpty());
    QVERIFY(!visibleNav(window.get()));
    QWidget *brand = findByAccessibleName(window.get(), QStringLiteral("vorna"), QAccessible::Link);
    QVERIFY(brand && brand->isVisible());

    // Once the business exists, the workspace starts its own gate, which reads it.
    testsupport::Seed(owner, kNow).business(QStringLiteral("Barbería Recién Abierta")).apply();
    window->router().push(QStringLiteral("/app/agenda/"));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(window.get(), QStringLiteral("Barbería Recién Abierta")), kWait);
    // A single gate after the push; the create-business route added none of its own.
    QCOMPARE(window->findChildren<PanelGate *>().size(), 1);
    QVERIFY(visibleNav(window.get()));
    QVERIFY(!findByText(window.get(), QStringLiteral("Crear negocio")));
}

VORNA_TEST_MAIN(WorkspaceTest)
#include "workspace_test.moc"
