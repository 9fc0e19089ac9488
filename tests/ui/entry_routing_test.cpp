// Entry routing and the session gate in the real window against the emulators: the root route
// while a saved sign-in is restored, for a visitor and for an owner; the gate's redirects and the
// context it hands to the screen; re-reads on the change broadcast and on request; the error
// view when the store cannot be reached and its recovery; late answers for an earlier owner;
// the workspace entry and the not-found page.

#include "entrytest.h"
#include "tests/testmain.h"

#include "store/cloud/credentialstore.h"
#include "ui/entry/rootscreen.h"
#include "ui/elements/views.h"
#include "ui/elements/services.h"

#include <QSignalSpy>
#include <QtConcurrent/QtConcurrentRun>

using namespace vorna;
using namespace vorna::test;

namespace {

cloud::AuthOptions emulatorAuthOptions()
{
    const QString base = QStringLiteral("http://") + qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
    cloud::AuthOptions options;
    options.identityToolkitUrl = base + QStringLiteral("/identitytoolkit.googleapis.com/v1");
    options.secureTokenUrl = base + QStringLiteral("/securetoken.googleapis.com/v1");
    options.apiKey = getCloud().config.apiKey;
    return options;
}

// Visible text of the widget tree: every shown label, in no particular order.
QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}


// A gate's screen that names the business it was given, counting how often it is built.
std::function<QWidget *(const PanelContext &)> countedPanelScreen(int &built)
{
    return [&built](const PanelContext &context) {
        ++built;
        return new QLabel(QStringLiteral("Panel de ") + context.business().name);
    };
}

} // namespace

class EntryRoutingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rootWaitsForTheSavedSignIn_data();
    void rootWaitsForTheSavedSignIn();
    void rootWelcomesVisitor();
    void rootSendsOwnerToTheAgenda();
    void gateSendsSignedOutVisitorToSignIn();
    void gateSendsOwnerWithoutBusinessToOnboarding();
    void gateHandsContextAndFollowsChanges();
    void gateShowsErrorUntilStoreAnswers();
    void gateDropsLateAnswerForEarlierOwner();
    void gateKeepsTheNewestReread();
    void notFoundPage();

private:
    std::unique_ptr<MainWindow> m_window;
};

void EntryRoutingTest::initTestCase()
{
    ENTRY_REQUIRE_EMULATORS();
    installTheme();
    QTRY_VERIFY_WITH_TIMEOUT(AuthWatch::shared()->state().status != SignInState::Loading, 15000);
}

void EntryRoutingTest::init()
{
    signOutEverywhere();
    ProbeScreen::built = 0;
}

void EntryRoutingTest::cleanup()
{
    m_window.reset();
    setRedirectHandler({});
    signOutEverywhere();
}

void EntryRoutingTest::rootWaitsForTheSavedSignIn_data()
{
    QTest::addColumn<bool>("saved");
    QTest::newRow("a saved sign-in leads on to the workspace") << true;
    QTest::newRow("nothing saved shows the welcome screen") << false;
}

void EntryRoutingTest::rootWaitsForTheSavedSignIn()
{
    QFETCH(bool, saved);
    // A client of its own whose saved sign-in is restored only when the test says so.
    auto credentials = std::make_shared<cloud::MemoryCredentialStore>();
    auto transport = cloud::makeCurlTransport();
    if (saved) {
        cloud::Auth earlierRun(transport, emulatorAuthOptions(), credentials);
        earlierRun.signUp(uniqueEmail(QStringLiteral("guardado")), QStringLiteral("secreto123"));
    }
    auto auth = std::make_shared<cloud::Auth>(transport, emulatorAuthOptions(), credentials);
    AuthWatch watch(auth);
    QStringList redirects;
    setRedirectHandler([&redirects](const QString &route) { redirects.append(route); });

    RootScreen root(&watch);
    root.resize(1280, 820);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    test::deliverPostedEvents();
    // Restoring: the mark alone, announced as loading; no text, no way in.
    auto *status = root.findChild<EntryStatusView *>();
    QVERIFY(status && status->isVisible());
    QCOMPARE(a11y::role(status), QAccessible::StatusBar);
    QCOMPARE(a11y::name(status), QStringLiteral("Cargando…"));
    QCOMPARE(visibleTexts(&root), QStringList());
    QVERIFY(!findByText(&root, QStringLiteral("Crea tu cuenta")));
    QVERIFY(redirects.isEmpty());

    QFuture<void> restoring = QtConcurrent::run([auth] { auth->restore(); });
    if (saved) {
        QTRY_COMPARE_WITH_TIMEOUT(redirects, QStringList{QStringLiteral("/app/")}, 10000);
        QVERIFY(!root.findChild<WelcomeView *>());
        QVERIFY(status->isVisible());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(findByText(&root, QStringLiteral("Crea tu cuenta")), 10000);
        QVERIFY(!status->isVisible());
        QVERIFY(redirects.isEmpty());
    }
    restoring.waitForFinished();
}

void EntryRoutingTest::rootWelcomesVisitor()
{
    m_window = openWindow(QStringLiteral("/"));
    QTRY_VERIFY(findByText(m_window.get(), QStringLiteral("Vorna")));
    QCOMPARE(a11y::role(findByText(m_window.get(), QStringLiteral("Vorna"))), QAccessible::Heading);
    QVERIFY(findByText(m_window.get(),
                       QStringLiteral("Citas para tu negocio: agenda del día, citas anotadas en el local o reservadas "
                                      "por internet, abonos e historial de cada cliente. En el celular y en la PC.")));
    QAbstractButton *create = buttonNamed(m_window.get(), QStringLiteral("Crea tu cuenta"), QAccessible::Link);
    QAbstractButton *enter = buttonNamed(m_window.get(), QStringLiteral("Ingresar"), QAccessible::Link);
    QVERIFY(create && enter);
    QCOMPARE(create->property("variant").toString(), QStringLiteral("primary"));
    QCOMPARE(enter->property("variant").toString(), QStringLiteral("secondary"));

    QTest::mouseClick(create, Qt::LeftButton);
    QTRY_COMPARE(currentRoute(*m_window), QStringLiteral("/registro/"));
    QVERIFY(m_window->router().back());
    QTRY_VERIFY(buttonNamed(m_window.get(), QStringLiteral("Ingresar"), QAccessible::Link));
    QTest::mouseClick(buttonNamed(m_window.get(), QStringLiteral("Ingresar"), QAccessible::Link), Qt::LeftButton);
    QTRY_COMPARE(currentRoute(*m_window), QStringLiteral("/ingresar/"));
}

void EntryRoutingTest::rootSendsOwnerToTheAgenda()
{
    const QString uid = signUpOwner(uniqueEmail(QStringLiteral("raiz")));
    QVERIFY(!uid.isEmpty());
    createBusiness(*getCloud().db, uid, QStringLiteral("Barbería La Raíz"), nowInstant());

    m_window = openWindow(QStringLiteral("/"));
    QVERIFY(!findByText(m_window.get(), QStringLiteral("Crea tu cuenta")));
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/agenda/"), 10000);
    // Each step replaced the one before: going back cannot land on a redirecting route.
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/app/agenda/")});
    auto *probe = m_window->findChild<QLabel *>(QStringLiteral("probe"));
    QVERIFY(probe);
    QCOMPARE(probe->text(), QStringLiteral("/app/agenda/|Barbería La Raíz"));
}

void EntryRoutingTest::gateSendsSignedOutVisitorToSignIn()
{
    m_window = openWindow(QStringLiteral("/app/clientes/"));
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/ingresar/"), 10000);
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/ingresar/")});
    QCOMPARE(ProbeScreen::built, 0);
}

void EntryRoutingTest::gateSendsOwnerWithoutBusinessToOnboarding()
{
    QVERIFY(!signUpOwner(uniqueEmail(QStringLiteral("sinnegocio"))).isEmpty());

    m_window = openWindow(QStringLiteral("/app/clientes/"));
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/nuevo-negocio/"), 10000);
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/app/nuevo-negocio/")});
    QCOMPARE(ProbeScreen::built, 0);
    QTRY_VERIFY_WITH_TIMEOUT(inputNamed(m_window.get(), QStringLiteral("Nombre del negocio"))
                                 && inputNamed(m_window.get(), QStringLiteral("Nombre del negocio"))->isVisible(),
                             10000);
}

void EntryRoutingTest::gateHandsContextAndFollowsChanges()
{
    const QString uid = signUpOwner(uniqueEmail(QStringLiteral("contexto")));
    QVERIFY(!uid.isEmpty());
    cloud::Firestore &db = *getCloud().db;
    createBusiness(db, uid, QStringLiteral("Barbería María José Castillo de Sánchez"), nowInstant());

    m_window = openWindow(QStringLiteral("/app/"));
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/agenda/"), 10000);
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/app/agenda/")});
    QPointer<PanelGate> gate = m_window->findChild<PanelGate *>();
    QVERIFY(gate && gate->context());
    QCOMPARE(gate->context()->uid(), uid);
    QCOMPARE(gate->context()->db(), getCloud().db);
    QCOMPARE(gate->context()->business().name, QStringLiteral("Barbería María José Castillo de Sánchez"));

    // Moving between workspace routes keeps the gate and its context.
    m_window->router().push(QStringLiteral("/app/clientes/"));
    QTRY_COMPARE(m_window->findChild<QLabel *>(QStringLiteral("probe"))->text(),
                 QStringLiteral("/app/clientes/|Barbería María José Castillo de Sánchez"));
    QCOMPARE(m_window->findChild<PanelGate *>(), gate.data());

    // A change broadcast reads the business again, without leaving the screen.
    QSignalSpy changed(gate.data(), &PanelGate::contextChanged);
    updateBusinessSettings(db, uid, QStringLiteral("Barbería El Cangrejo"), std::nullopt, std::nullopt);
    notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(gate->context()->business().name, QStringLiteral("Barbería El Cangrejo"), 10000);
    QVERIFY(changed.count() >= 1);
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/app/clientes/"));
    QCOMPARE(ProbeScreen::built, 2);

    // So does a screen's own request, which hears when it is done.
    updateBusinessSettings(db, uid, QStringLiteral("Barbería Río Abajo"), std::nullopt, std::nullopt);
    bool done = false;
    std::exception_ptr failure;
    gate->context()->reloadBusiness(m_window->findChild<QLabel *>(QStringLiteral("probe")),
                                    [&](std::exception_ptr e) {
                                        done = true;
                                        failure = e;
                                    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QVERIFY(!failure);
    QCOMPARE(gate->context()->business().name, QStringLiteral("Barbería Río Abajo"));

    // A re-read that finds no business any more sends the owner to create one.
    db.commit({cloud::Write::remove(QStringLiteral("businesses/") + uid)});
    notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/nuevo-negocio/"), 10000);
}

void EntryRoutingTest::gateShowsErrorUntilStoreAnswers()
{
    const QString uid = signUpOwner(uniqueEmail(QStringLiteral("sinred")));
    QVERIFY(!uid.isEmpty());
    createBusiness(*getCloud().db, uid, QStringLiteral("Barbería La Recuperada"), nowInstant());
    auto network = std::make_shared<FlakyNetwork>();
    network->setDown(true);

    PanelGate gate(FlakyNetwork::storeOver(network));
    int built = 0;
    gate.setContent(countedPanelScreen(built));
    gate.resize(1280, 820);
    gate.show();

    QTRY_VERIFY_WITH_TIMEOUT(findByText(&gate, QStringLiteral("Algo salió mal")), 10000);
    QVERIFY(findByText(&gate, QStringLiteral("No pudimos cargar estos datos. Revisa tu conexión y vuelve a intentar.")));
    QVERIFY(!gate.context());
    QCOMPARE(built, 0);

    // A broadcast while the store is still out of reach changes nothing.
    int answered = network->completed();
    notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(network->completed() > answered, 10000);
    QVERIFY(settleBackgroundWork());
    QVERIFY(findByText(&gate, QStringLiteral("Algo salió mal")));

    // The next broadcast after the network is back puts the screen in place.
    network->setDown(false);
    notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(findByText(&gate, QStringLiteral("Panel de Barbería La Recuperada")), 10000);
    QVERIFY(!findByText(&gate, QStringLiteral("Algo salió mal")));
    QCOMPARE(built, 1);

    // A failed re-read asked for by the screen keeps it and tells the screen.
    network->setDown(true);
    bool done = false;
    QString code;
    gate.context()->reloadBusiness(&gate, [&](std::exception_ptr e) {
        done = true;
        try {
            if (e)
                std::rethrow_exception(e);
        } catch (const cloud::StoreError &error) {
            code = error.code();
        } catch (...) {
            code = QStringLiteral("?");
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(code, QStringLiteral("unavailable"));
    QVERIFY(gate.context());
    QVERIFY(findByText(&gate, QStringLiteral("Panel de Barbería La Recuperada")));
    QCOMPARE(built, 1);
}

void EntryRoutingTest::gateDropsLateAnswerForEarlierOwner()
{
    const QString laterEmail = uniqueEmail(QStringLiteral("despues"));
    const QString later = signUpOwner(laterEmail);
    QVERIFY(!later.isEmpty());
    createBusiness(*getCloud().db, later, QStringLiteral("Barbería de Ahora"), nowInstant());
    const QString earlier = signUpOwner(uniqueEmail(QStringLiteral("antes")));
    QVERIFY(!earlier.isEmpty());
    createBusiness(*getCloud().db, earlier, QStringLiteral("Barbería de Antes"), nowInstant());

    // The first owner's business answers only when released.
    auto network = std::make_shared<FlakyNetwork>();
    network->hold(QStringLiteral("businesses/") + earlier);
    PanelGate gate(FlakyNetwork::storeOver(network));
    int built = 0;
    gate.setContent(countedPanelScreen(built));
    gate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gate));
    test::deliverPostedEvents();
    QCOMPARE(built, 0);

    // Another owner signs in on this computer before that answer arrives.
    getCloud().auth->signIn(laterEmail, QStringLiteral("secreto123"));
    QTRY_VERIFY_WITH_TIMEOUT(findByText(&gate, QStringLiteral("Panel de Barbería de Ahora")), 10000);

    network->release();
    QTRY_COMPARE_WITH_TIMEOUT(network->heldAnswered(), 1, 10000);
    QVERIFY(settleBackgroundWork());
    QVERIFY(findByText(&gate, QStringLiteral("Panel de Barbería de Ahora")));
    QCOMPARE(gate.context()->uid(), later);
    QCOMPARE(gate.context()->business().name, QStringLiteral("Barbería de Ahora"));
    QCOMPARE(built, 1);
}

void EntryRoutingTest::gateKeepsTheNewestReread()
{
    const QString uid = signUpOwner(uniqueEmail(QStringLiteral("relectura")));
    QVERIFY(!uid.isEmpty());
    cloud::Firestore &db = *getCloud().db;
    createBusiness(db, uid, QStringLiteral("Barbería Primera"), nowInstant());
    auto network = std::make_shared<FlakyNetwork>();
    PanelGate gate(FlakyNetwork::storeOver(network));
    int built = 0;
    gate.setContent(countedPanelScreen(built));
    gate.show();
    QTRY_VERIFY_WITH_TIMEOUT(gate.context(), 10000);
    QCOMPARE(gate.context()->business().name, QStringLiteral("Barbería Primera"));

    // A re-read reads the old name, but its answer is held back.
    network->holdNextAnswer(QStringLiteral("businesses/") + uid);
    notifyChanged();
    QTRY_VERIFY_WITH_TIMEOUT(network->answerWaiting(), 10000);

    // The name changes and a newer re-read brings it.
    updateBusinessSettings(db, uid, QStringLiteral("Barbería Segunda"), std::nullopt, std::nullopt);
    notifyChanged();
    QTRY_COMPARE_WITH_TIMEOUT(gate.context()->business().name, QStringLiteral("Barbería Segunda"), 10000);

    // The older answer arrives last and is dropped: the read started last wins.
    network->release();
    QTRY_COMPARE_WITH_TIMEOUT(network->heldAnswered(), 1, 10000);
    QVERIFY(settleBackgroundWork());
    QCOMPARE(gate.context()->business().name, QStringLiteral("Barbería Segunda"));
    QCOMPARE(built, 1);
}

void EntryRoutingTest::notFoundPage()
{
    m_window = openWindow(QStringLiteral("/404/"));
    QWidget *heading = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(heading = findByText(m_window.get(), QStringLiteral("No encontramos esta página")), 10000);
    QVERIFY(settleBackgroundWork());
    // Open to a visitor who is not signed in.
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/404/"));
    QCOMPARE(a11y::role(heading), QAccessible::Heading);
    QVERIFY(findByText(m_window.get(),
                       QStringLiteral("Puede que el enlace esté mal escrito o que no tengas acceso a esta sección.")));
    QAbstractButton *home = buttonNamed(m_window.get(), QStringLiteral("Ir al inicio"), QAccessible::Link);
    QVERIFY(home);
    QTest::mouseClick(home, Qt::LeftButton);
    // The workspace's gate then sends a visitor to sign in.
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/ingresar/"), 10000);
    QCOMPARE(m_window->router().history(), (QStringList{QStringLiteral("/404/"), QStringLiteral("/ingresar/")}));
}

VORNA_TEST_MAIN(EntryRoutingTest)
#include "entry_routing_test.moc"
