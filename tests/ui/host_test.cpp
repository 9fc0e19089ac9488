// The desktop host: the real window and its settings, how addresses resolve to screens, the
// history, frames that stay while their screen changes, the navigation bridge, the icon file
// and the start-up failure of the real executable.

#include "host/appinfo.h"
#include "tests/testmain.h"
#include "host/iconfile.h"
#include "host/mainwindow.h"
#include "host/navigationbridge.h"
#include "host/router.h"
#include "host/screens.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"
#include "ui/elements/redirect.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "uitest.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QImageReader>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace vorna;
using vorna::test::findByText;

namespace {

// Every route of the interface, each a label naming its route and query.
ScreenRegistry labelledRegistry()
{
    // Only these paths are known to the registry, so in the resolve tests any other path, such as
    // /nada or a capitalised one, has no screen of its own and lands on the root.
    const QStringList routes = {
        "/", "/ingresar/", "/registro/", "/app/", "/app/nuevo-negocio/", "/app/agenda/", "/app/agenda/nueva/",
        "/app/agenda/cita/", "/app/clientes/", "/app/clientes/ficha/", "/app/ajustes/", "/app/ajustes/barberos/",
        "/app/ajustes/reservas/", "/reservar/", "/404/",
    };
    ScreenRegistry registry;
    for (const QString &route : routes) {
        // Each builder captures its route by value, so the label it makes later names that route,
        // then '|' and the fully decoded query; for /app/agenda/ with dia=x the text is
        // "/app/agenda/|dia=x".
        registry.addScreen(route, [route](const QUrlQuery &query) {
            auto *label = new QLabel(route + QLatin1Char('|') + query.toString(QUrl::FullyDecoded));
            // The object name is the route itself, which shownRoute reads back to tell which
            // screen the router is showing.
            label->setObjectName(route);
            return label;
        });
    }
    // Returned by value, so a test that adds or overrides screens changes only its own copy.
    return registry;
}

// A frame that counts itself and shows its screen below a fixed title.
class CountingFrame : public ScreenFrame {
public:
    // Counts constructions across all instances; the frame test resets it just before building its
    // router, so its checks count only frames the router built.
    static inline int built = 0;
    CountingFrame()
    {
        ++built;
        // The layout is parented to the frame, so layout() returns it; the fixed label stays first
        // and each screen is appended after it.
        new QVBoxLayout(this);
        layout()->addWidget(new QLabel(QStringLiteral("Panel")));
    }
    void showScreen(const QString &, const QUrlQuery &, ScreenBuilder create) override
    {
        // Deleting the previous screen first keeps one screen in the frame at a time; the QPointer
        // is null if that screen was already deleted elsewhere, and delete on null does nothing.
        delete m_screen;
        // The builder is called with a null parent; addWidget on the next line puts the screen
        // into the frame.
        m_screen = create(nullptr);
        layout()->addWidget(m_screen);
    }

private:
    // Guarded pointer to the screen the frame holds now, so a screen destroyed by someone else is
    // never deleted a second time.
    QPointer<QWidget> m_screen;
};

// Empty when the router has no current screen, as after a screen builder throws; otherwise the
// object name, which labelledRegistry sets to the route.
QString shownRoute(Router &router)
{
    return router.currentScreen() ? router.currentScreen()->objectName() : QString();
}

// Takes the URLs handed to the system (the phone app for tel:), in place of the real handler.
class SystemLinks : public QObject {
    Q_OBJECT

public:
    // With a handler for the tel scheme, QDesktopServices::openUrl calls the open slot on this
    // object instead of the system handler; the slot name given here must match the declared slot.
    SystemLinks() { QDesktopServices::setUrlHandler(QStringLiteral("tel"), this, "open"); }
    // Unregistered on destruction, so later tests never call into a deleted object.
    ~SystemLinks() override { QDesktopServices::unsetUrlHandler(QStringLiteral("tel")); }
    // Every URL handed to the handler, in order of arrival.
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened.append(url.toString()); }
};

} // namespace

// Qt Test runs each private slot as a test function; initTestCase runs once before the others, and
// a slot with a _data partner runs once per row added there.
class HostTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowSettings();
    void resolveRoute_data();
    void resolveRoute();
    void routeBuildersRoundTrip_data();
    void routeBuildersRoundTrip();
    void unknownPathShowsTheRootInTheRealWindow();
    void failingScreenShowsItsSectionsErrorView_data();
    void failingScreenShowsItsSectionsErrorView();
    void historyAndRedirectsWhileBuilding();
    void frameStaysWhileItsScreenChanges();
    void bridgeConnectsNavigationForTheWindowsLife();
    void callLinksGoToTheSystemNotTheRouter();
    void iconFileHoldsEverySize();
    void startFailureIsReportedInSpanish();
};

void HostTest::initTestCase()
{
    // Windows built here restore a saved sign-in: from memory, never from the OS keychain.
    QVERIFY(useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>()));
    // Application-wide settings made here are what windowSettings reads back, so this must run
    // before the tests.
    app::configure(*qApp);
}

void HostTest::windowSettings()
{
    // Built from the full registry, as the program does, unlike most tests here, which use
    // labelledRegistry.
    MainWindow window(buildScreenRegistry());
    window.show();
    // Waits until the platform has exposed the window, so the flags and sizes read below belong to
    // a window that is actually shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(window.windowTitle(), QStringLiteral("Vorna"));
    QCOMPARE(window.size(), QSize(1280, 820));
    QCOMPARE(window.minimumSize(), QSize(360, 560));
    QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(!window.isMaximized() && !window.isFullScreen());
    QVERIFY(!window.windowIcon().isNull());
    const Qt::WindowFlags flags = window.windowHandle()->flags();
    QVERIFY(!(flags & Qt::FramelessWindowHint) && !(flags & Qt::WindowStaysOnTopHint));

    // A size below the minimum is clamped: 200x300 becomes the 360x560 minimum.
    window.resize(200, 300);
    QCOMPARE(window.size(), QSize(360, 560));

    // Counts only visible top-level widgets, so a second visible window of any kind fails the
    // check.
    int topLevels = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        topLevels += w->isVisible() ? 1 : 0;
    QCOMPARE(topLevels, 1);

    QCOMPARE(QApplication::applicationName(), QStringLiteral("Vorna"));
    QCOMPARE(QApplication::applicationVersion(), QStringLiteral("1.0.17"));
    QCOMPARE(QApplication::organizationName(), QStringLiteral("Zorbatek"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("com.zorbatek.vorna"));
    QCOMPARE(QLocale().name(), QStringLiteral("es_PA"));
    // Qt's own dialogs speak Spanish as well (the save dialog of the customer export).
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
}

// Each row gives an address, the route it must resolve to and, when key is not empty, one query
// item that must come through decoded.
void HostTest::resolveRoute_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("root") << "/" << "/" << "" << "";
    QTest::newRow("empty address is the root") << "" << "/" << "" << "";
    QTest::newRow("with trailing slash") << "/ingresar/" << "/ingresar/" << "" << "";
    // A missing trailing slash is added before lookup, so /ingresar and /ingresar/ reach the same
    // screen.
    QTest::newRow("without trailing slash") << "/ingresar" << "/ingresar/" << "" << "";
    QTest::newRow("nested without slash") << "/app/ajustes/barberos" << "/app/ajustes/barberos/" << "" << "";
    QTest::newRow("query stays for the screen") << "/app/agenda/?dia=2025-03-04" << "/app/agenda/" << "dia" << "2025-03-04";
    QTest::newRow("query without trailing slash") << "/app/agenda/cita?id=Ab12" << "/app/agenda/cita/" << "id" << "Ab12";
    // Percent escapes in the path are decoded before matching, and an escaped slash then counts as
    // a real separator between path segments.
    QTest::newRow("percent escapes in the path") << "/ingres%61r/" << "/ingresar/" << "" << "";
    QTest::newRow("escaped slash") << "/app%2Fclientes" << "/app/clientes/" << "" << "";
    QTest::newRow("escaped query value") << "/app/clientes/?q=Mar%C3%ADa%20Jos%C3%A9" << "/app/clientes/" << "q" << "María José";
    // A plus in a raw query decodes to a space, as in form encoding; the round-trip rows show that
    // routes::customers escapes a real plus so it survives.
    QTest::newRow("plus in the query is a space") << "/app/clientes?q=Jos%C3%A9+Luis" << "/app/clientes/" << "q" << "José Luis";
    // Unknown paths fall back to the root route, and the query of such an address is still handed
    // on, as the row keeping n=barberia shows.
    QTest::newRow("unknown path shows the root") << "/nada" << "/" << "" << "";
    QTest::newRow("unknown nested path shows the root") << "/app/nada/" << "/" << "" << "";
    QTest::newRow("unknown path keeps its query") << "/nada?n=barberia" << "/" << "n" << "barberia";
    QTest::newRow("not-found page by its own route") << "/404/" << "/404/" << "" << "";
    QTest::newRow("not-found page without slash") << "/404" << "/404/" << "" << "";
    // Matching is case-sensitive, so a capitalised path is unknown and lands on the root.
    QTest::newRow("route names are exact") << "/Ingresar" << "/" << "" << "";
    // The fragment is dropped before matching, so only the path decides the route.
    QTest::newRow("fragment is not part of the path") << "/reservar#arriba" << "/reservar/" << "" << "";
}

// Addresses here come from the routes:: builders, so each row checks that the builder's encoding
// and resolveRoute's decoding give back the original value unchanged.
void HostTest::routeBuildersRoundTrip_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("a day") << routes::agendaDay("2025-03-04") << "/app/agenda/" << "dia" << "2025-03-04";
    // An empty day yields an address with no query at all, which the test checks through the empty
    // key.
    QTest::newRow("today has no query") << routes::agendaDay(QString()) << "/app/agenda/" << "" << "";
    QTest::newRow("accents and spaces") << routes::customers("María José") << "/app/clientes/" << "q" << "María José";
    // The plus must reach the screen as a plus, so the builder has to escape it; left raw,
    // resolveRoute would read it as a space.
    QTest::newRow("a plus sign stays a plus sign") << routes::customers("+507 6123") << "/app/clientes/" << "q"
                                                   << "+507 6123";
    // Characters that separate query items or start a fragment must be escaped inside the value,
    // or the value would be split or cut short.
    QTest::newRow("ampersand, equals and hash stay in the value")
        << routes::customers("A&B=1 #2") << "/app/clientes/" << "q" << "A&B=1 #2";
    // A slash and a question mark inside the id must neither change the path nor start a second
    // query.
    QTest::newRow("an id with a slash") << routes::appointment("ab/cd?e") << "/app/agenda/cita/" << "id" << "ab/cd?e";
    QTest::newRow("a booking name") << routes::bookingPage("barberia-el-cangrejo") << "/reservar/" << "n"
                                    << "barberia-el-cangrejo";
}

void HostTest::routeBuildersRoundTrip()
{
    QFETCH(QString, address);
    QFETCH(QString, route);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // No router is built here; only the resolved route and query are compared.
    const ResolvedRoute resolved = vorna::resolveRoute(address, labelledRegistry());
    QCOMPARE(resolved.route, route);
    // An empty key means the address must carry no query at all, a stricter check than
    // resolveRoute makes for its empty-key rows.
    if (key.isEmpty())
        QVERIFY(resolved.query.isEmpty());
    else
        QCOMPARE(resolved.query.queryItemValue(key, QUrl::FullyDecoded), value);
}

void HostTest::resolveRoute()
{
    QFETCH(QString, address);
    QFETCH(QString, route);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // The same registry feeds resolveRoute and the router, so both see the same set of known
    // routes.
    const ScreenRegistry registry = labelledRegistry();
    const ResolvedRoute resolved = vorna::resolveRoute(address, registry);
    QCOMPARE(resolved.route, route);
    if (!key.isEmpty())
        QCOMPARE(resolved.query.queryItemValue(key, QUrl::FullyDecoded), value);

    // The router shows that screen and hands it the query.
    QWidget viewport;
    // The router puts its screens under the viewport widget, where the tests below find them with
    // findChildren.
    Router router(registry, &viewport);
    router.push(address);
    QCOMPARE(shownRoute(router), route);
    // The label's text holds the decoded query, so finding key=value in it shows that the router
    // passed the resolved query to the builder.
    if (!key.isEmpty())
        QVERIFY(qobject_cast<QLabel *>(router.currentScreen())->text().contains(key + '=' + value));
}

void HostTest::unknownPathShowsTheRootInTheRealWindow()
{
    MainWindow window(buildScreenRegistry());
    window.show();
    navigateTo(QStringLiteral("/app/agenda/"));
    navigateTo(QStringLiteral("/nada"));
    // /nada is unknown, so the current route is the root even though the history keeps the address
    // as it was given.
    QCOMPARE(window.router().current().route, QStringLiteral("/"));
    // The root's screen (the entry routing, or the placeholder without it) fills the window.
    QVERIFY(window.router().currentScreen());
    // With no frame for the root, the content placed in the window is the screen itself.
    QCOMPARE(window.router().currentContent(), window.router().currentScreen());
    QVERIFY(window.router().currentScreen()->isVisible());
    // The history starts with the root the window opened on, followed by each navigated address
    // verbatim, not resolved.
    QCOMPARE(window.router().history(),
             (QStringList{QStringLiteral("/"), QStringLiteral("/app/agenda/"), QStringLiteral("/nada")}));

    // A window may open on a route of its own (the booking page on a counter computer).
    MainWindow counter(buildScreenRegistry(), QString(), QStringLiteral("/reservar/?n=mi-barberia"));
    QCOMPARE(counter.router().current().route, QStringLiteral("/reservar/"));
    // Opening on a route starts the history with that address alone, query included, and not with
    // the root.
    QCOMPARE(counter.router().history(), QStringList{QStringLiteral("/reservar/?n=mi-barberia")});
}

void HostTest::failingScreenShowsItsSectionsErrorView_data()
{
    QTest::addColumn<bool>("declared");
    QTest::addColumn<QString>("shown");

    QTest::newRow("the section's own view") << true << "No pudimos cargar los clientes";
    QTest::newRow("no section: the generic view") << false << "Algo salió mal";
}

void HostTest::failingScreenShowsItsSectionsErrorView()
{
    QFETCH(bool, declared);
    QFETCH(QString, shown);

    ScreenRegistry registry = labelledRegistry();
    int attempts = 0;
    // Overrides the labelled builder: the first call throws and later ones succeed, which
    // exercises the retry path. attempts is captured by reference and outlives the router in this
    // scope.
    registry.addScreen(QStringLiteral("/app/clientes/"), [&attempts](const QUrlQuery &) -> QWidget * {
        if (++attempts == 1)
            throw std::runtime_error("the screen could not be built");
        return new QLabel(QStringLiteral("Clientes"));
    });
    // When declared, the section covers both customer routes and builds an error view whose button
    // runs the retry callback the router hands it.
    if (declared) {
        registry.addSection({QStringLiteral("/app/clientes/"), QStringLiteral("/app/clientes/ficha/")},
                            [](std::function<void()> retry) -> QWidget * {
                                auto *view = new QWidget;
                                auto *layout = new QVBoxLayout(view);
                                layout->addWidget(new QLabel(QStringLiteral("No pudimos cargar los clientes"), view));
                                auto *again = new QPushButton(QStringLiteral("Intentar de nuevo"), view);
                                // Connected with the view as context, so the connection goes away
                                // when the view is deleted.
                                QObject::connect(again, &QPushButton::clicked, view, std::move(retry));
                                layout->addWidget(again);
                                return view;
                            });
    }
    QWidget viewport;
    Router router(registry, &viewport);
    // Built inside the router's own call, never thrown out of it.
    router.push(QStringLiteral("/app/clientes/?q=Ana"));
    // Exactly one attempt: after the throw, the router does not retry on its own.
    QCOMPARE(attempts, 1);
    // Without a declared section, the router shows its generic error view text instead.
    QVERIFY(findByText(&viewport, shown));
    // No screen is current while an error view is shown, so shownRoute gives an empty string.
    QCOMPARE(shownRoute(router), QString());
    if (!declared)
        return;
    // The click runs retry, which builds the screen again in place; the second attempt succeeds.
    QTest::mouseClick(findByText(&viewport, QStringLiteral("Intentar de nuevo")), Qt::LeftButton);
    QCOMPARE(attempts, 2);
    QCOMPARE(qobject_cast<QLabel *>(router.currentScreen())->text(), QStringLiteral("Clientes"));
    // The retry rebuilds the current entry without pushing, so the history still holds a single
    // address.
    QCOMPARE(router.history(), QStringList{QStringLiteral("/app/clientes/?q=Ana")});
}

void HostTest::historyAndRedirectsWhileBuilding()
{
    ScreenRegistry registry = labelledRegistry();
    // The workspace entry redirects at once, from inside its own construction.
    registry.addScreen(QStringLiteral("/app/"), [](const QUrlQuery &) {
        auto *entry = new QLabel(QStringLiteral("entrada"));
        entry->setObjectName(QStringLiteral("/app/"));
        navigateTo(QStringLiteral("/app/agenda/"));
        return entry;
    });
    QWidget viewport;
    Router router(registry, &viewport);
    // The bridge connects the free navigateTo to this router; without it, the call inside the
    // builder would not reach this router.
    NavigationBridge bridge(router, QString());

    router.push(QStringLiteral("/"));
    router.push(QStringLiteral("/app/clientes/?q=ana"));
    router.push(QStringLiteral("/app/"));
    // The redirect made during construction wins: the entry screen is built, but the agenda is
    // what is shown.
    QCOMPARE(shownRoute(router), QStringLiteral("/app/agenda/"));
    // Only the redirect's target is on screen; the screens left behind are deleted soon after.
    int visible = 0;
    for (QLabel *label : viewport.findChildren<QLabel *>())
        visible += label->isVisibleTo(&viewport) ? 1 : 0;
    QCOMPARE(visible, 1);
    // QTRY_COMPARE spins the event loop until deferred deletions have run and only the shown label
    // remains.
    QTRY_COMPARE(viewport.findChildren<QLabel *>().size(), 1);

    // The redirect replaced the entry's place in the history: back skips it.
    QCOMPARE(router.history(), (QStringList{QStringLiteral("/"), QStringLiteral("/app/clientes/?q=ana"),
                                            QStringLiteral("/app/agenda/")}));
    // back returns true while an earlier entry exists, and that entry's query comes back with it.
    QVERIFY(router.back());
    QCOMPARE(shownRoute(router), QStringLiteral("/app/clientes/"));
    QCOMPARE(router.current().query.queryItemValue(QStringLiteral("q")), QStringLiteral("ana"));
    QVERIFY(router.back());
    QCOMPARE(shownRoute(router), QStringLiteral("/"));
    // At the first entry, back returns false and leaves the screen as it was.
    QVERIFY(!router.back());
    QCOMPARE(shownRoute(router), QStringLiteral("/"));

    // Replacing the current entry while back at the first one also drops the entries after it, so
    // only the new address is left.
    router.replace(QStringLiteral("/ingresar"));
    QCOMPARE(router.history(), QStringList{QStringLiteral("/ingresar")});
}

void HostTest::frameStaysWhileItsScreenChanges()
{
    ScreenRegistry registry = labelledRegistry();
    // Routes under /app/, such as the agenda and the customer file, are shown inside one
    // CountingFrame made by this factory.
    registry.addFrame(QStringLiteral("/app/"), [] { return new CountingFrame; });
    // Reset after addFrame and before any push, so the count reflects only frames the router
    // builds here.
    CountingFrame::built = 0;
    QWidget viewport;
    Router router(registry, &viewport);

    router.push(QStringLiteral("/app/agenda/"));
    // While a framed route is shown, currentContent is the frame, not the screen.
    QWidget *frame = router.currentContent();
    router.push(QStringLiteral("/app/clientes/ficha/?id=8-123-4567"));
    // Moving between two framed routes keeps the same frame object and builds no second one.
    QCOMPARE(router.currentContent(), frame);
    QCOMPARE(CountingFrame::built, 1);
    QCOMPARE(shownRoute(router), QStringLiteral("/app/clientes/ficha/"));
    // The frame now holds the new screen with its query, and showScreen has deleted the agenda
    // screen.
    QVERIFY(findByText(frame, QStringLiteral("/app/clientes/ficha/|id=8-123-4567")));
    QVERIFY(!findByText(frame, QStringLiteral("/app/agenda/|")));

    // Leaving the frame's routes drops it; a fresh start builds it anew.
    router.push(QStringLiteral("/ingresar/"));
    QCOMPARE(shownRoute(router), QStringLiteral("/ingresar/"));
    // Coming back after leaving the frame's routes builds a new frame: the count is 2.
    router.push(QStringLiteral("/app/agenda"));
    QCOMPARE(CountingFrame::built, 2);
    // reset builds the frame anew even though the route is already framed: the count is 3.
    router.reset(QStringLiteral("/app/agenda"));
    QCOMPARE(CountingFrame::built, 3);
}

void HostTest::bridgeConnectsNavigationForTheWindowsLife()
{
    QStringList loaded;
    {
        // While the window lives, the free navigateTo and redirectTo reach its router, with no
        // bridge built by the test.
        MainWindow window(labelledRegistry(), QStringLiteral("/vorna"));
        navigateTo(QStringLiteral("/registro"));
        QCOMPARE(window.router().current().route, QStringLiteral("/registro/"));
        // redirectTo replaces the current entry instead of pushing, so /registro/ is gone from the
        // history.
        redirectTo(QStringLiteral("/ingresar/"));
        QCOMPARE(window.router().current().route, QStringLiteral("/ingresar/"));
        QCOMPARE(window.router().history(), (QStringList{QStringLiteral("/"), QStringLiteral("/ingresar/")}));

        // A fresh page load strips the base path and starts the history over.
        setPageLoader([&loaded](const QString &url) { loaded.append(url); });
        MainWindow other(labelledRegistry(), QStringLiteral("/vorna"));
        NavigationBridge bridge(other.router(), QStringLiteral("/vorna"));
        // loadPage strips the prefix and starts the history over, so this window's history holds a
        // single entry.
        bridge.loadPage(QStringLiteral("/vorna/app/agenda/?dia=2025-03-04"));
        QCOMPARE(other.router().current().route, QStringLiteral("/app/agenda/"));
        QCOMPARE(other.router().history().size(), 1);
    }
    // With the windows gone, navigation no longer reaches any router: it falls back to a page
    // load, which the test now answers.
    setPageLoader([&loaded](const QString &url) { loaded.append(url); });
    // Both windows are destroyed at the closing brace, so this call finds no router and goes to
    // the page loader.
    navigateTo(QStringLiteral("/ingresar"));
    QCOMPARE(loaded.size(), 1);
    // Only the end of the URL is checked, as the loader receives a full URL whose beginning is not
    // fixed by the test.
    QVERIFY(loaded.at(0).endsWith(QStringLiteral("/ingresar")));
    redirectTo(QStringLiteral("/app/"));
    QCOMPARE(loaded.size(), 2);
    QVERIFY(loaded.at(1).endsWith(QStringLiteral("/app/")));
    // Clearing the loader stops later tests from appending to this function's local list after it
    // is gone.
    setPageLoader({});
}

void HostTest::callLinksGoToTheSystemNotTheRouter()
{
    // Created before the window, so the tel handler is in place before any link is followed.
    SystemLinks system;
    MainWindow window(labelledRegistry());
    navigateTo(QStringLiteral("/app/clientes/ficha/?id=8-123-4567"));
    // The history is saved before the call links, to show that they add nothing to it.
    const QStringList history = window.router().history();

    // A tel: address given to the free navigateTo and one given to a bridge's loadPage both go to
    // QDesktopServices; neither is resolved as a route.
    navigateTo(QStringLiteral("tel:+50761234567"));
    NavigationBridge bridge(window.router(), QString());
    bridge.loadPage(QStringLiteral("tel:+50761234568"));
    QCOMPARE(system.opened, (QStringList{QStringLiteral("tel:+50761234567"), QStringLiteral("tel:+50761234568")}));
    QCOMPARE(window.router().current().route, QStringLiteral("/app/clientes/ficha/"));
    QCOMPARE(window.router().history(), history);
}

void HostTest::iconFileHoldsEverySize()
{
    // Holds the bytes of the .ico; the buffer lets QImageReader read them without a file.
    QByteArray ico = applicationIconFile();
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    // Without an ico image plugin in this Qt, the file cannot be checked, so the test is skipped
    // rather than failed.
    if (!reader.canRead())
        QSKIP("this Qt has no .ico reader to check the file with");
    QList<int> sizes;
    // Reads every image in the file; jumpToNextImage returns false after the last one.
    do {
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), image.height());
        sizes.append(image.width());
        // Samples the pixel at the horizontal middle, one eighth down from the top; every size
        // must have exactly this colour there.
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 8), QColor(0x0F766E));
    } while (reader.jumpToNextImage());
    // Sorted because only the set of sizes is checked, not the order of the images in the file.
    std::sort(sizes.begin(), sizes.end());
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 64, 256}));
}

void HostTest::startFailureIsReportedInSpanish()
{
    // Runs the built program as a child process, with its path given as a compile-time string.
    QProcess vorna;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform name that no plugin provides makes start-up fail; the program must report it and
    // end with code 1 instead of aborting.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("ninguna"));
    vorna.setProcessEnvironment(env);
    vorna.start(QStringLiteral(VORNA_EXECUTABLE), {});
    // waitForFinished takes milliseconds, so this allows up to 120 seconds.
    QVERIFY(vorna.waitForFinished(120000));
    QCOMPARE(vorna.exitStatus(), QProcess::NormalExit);   // ended, not aborted
    // Exit code 1 is the code expected for this start-up failure.
    QCOMPARE(vorna.exitCode(), 1);
    const QString err = QString::fromUtf8(vorna.readAllStandardError());
    // The captured error output is printed with the failure, so a mismatch shows what the program
    // actually wrote.
    QVERIFY2(err.contains(QStringLiteral("no se pudo abrir Vorna: ")), qPrintable(err));
    // The message must go only to standard error, never to standard output.
    QVERIFY(!vorna.readAllStandardOutput().contains("no se pudo"));
}

VORNA_TEST_MAIN(HostTest)
#include "host_test.moc"
