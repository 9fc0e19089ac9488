// The new-business screen in the real window against the emulators: its own checks on entry,
// the name rule, the business and its default station written once, and the action's answers
// without a session or without a store.

#include "entrytest.h"
#include "tests/testmain.h"

#include "ui/entry/newbusiness.h"
#include "ui/elements/submitbutton.h"

using namespace vorna;
using namespace vorna::test;

namespace {

// The onboarding route, which every test here opens or expects.
const QString kRoute = QStringLiteral("/app/nuevo-negocio/");
// The accessible name that locates the business-name field.
const QString kNameLabel = QStringLiteral("Nombre del negocio");

} // namespace

class EntryOnboardingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameRules_data();
    void nameRules();
    void createsBusinessWithDefaultStation();
    void ownerWithBusinessSkipsTheForm();
    void secondSubmissionOnlyGoesOn();
    void visitorGoesToSignIn();
    void actionFailures_data();
    void actionFailures();

private:
    // Opens the screen for a new owner without a business and waits for the form.
    QLineEdit *openForNewOwner(QString *uid = nullptr);

    // Each test opens its own window. cleanup destroys it before signing out.
    std::unique_ptr<MainWindow> m_window;
};

void EntryOnboardingTest::initTestCase()
{
    // The shared sign-in state must settle, with a timeout of 15 s, before any test opens a
    // window.
    ENTRY_REQUIRE_EMULATORS();
    installTheme();
    QTRY_VERIFY_WITH_TIMEOUT(AuthWatch::shared()->state().status != SignInState::Loading, 15000);
}

void EntryOnboardingTest::init()
{
    // Every test starts signed out.
    signOutEverywhere();
}

void EntryOnboardingTest::cleanup()
{
    m_window.reset();
    signOutEverywhere();
}

QLineEdit *EntryOnboardingTest::openForNewOwner(QString *uid)
{
    // The new owner is left signed in and has no business, so the onboarding form should appear.
    const QString owner = signUpOwner(uniqueEmail(QStringLiteral("negocio")));
    if (owner.isEmpty())
        return nullptr;
    if (uid)
        *uid = owner;
    m_window = openWindow(kRoute);
    QLineEdit *name = nullptr;
    // The field is looked up again on each poll, for up to 10 s, until it exists and is visible.
    // If it never shows, null is returned and the caller's QVERIFY fails.
    const bool shown = QTest::qWaitFor([&] {
        name = inputNamed(m_window.get(), kNameLabel);
        return name && name->isVisible();
    }, 10000);
    return shown ? name : nullptr;
}

void EntryOnboardingTest::nameRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    const QString tooShort = QStringLiteral("El nombre debe tener al menos 2 caracteres");
    const QString tooLong = QStringLiteral("El nombre puede tener como máximo 80 caracteres");
    const QString invalid = QStringLiteral("Tiene caracteres no válidos");
    QTest::newRow("empty") << "" << tooShort;
    // The name is trimmed before the length check, so "  B  " counts as one character.
    QTest::newRow("one letter with spaces around") << "  B  " << tooShort;
    QTest::newRow("81 characters") << QString(81, QLatin1Char('B')) << tooLong;
    // 83 typed characters trim to 81, still over the 80 limit.
    QTest::newRow("81 characters after trimming, spaces around") << " " + QString(81, QLatin1Char('B')) + " " << tooLong;
    QTest::newRow("tab inside") << "Barbería\tEl Cangrejo" << invalid;
    QTest::newRow("line break inside") << "Barbería\nEl Cangrejo" << invalid;
    QTest::newRow("delete character inside") << QStringLiteral("Barbería") + QChar(0x7f) + "Norte" << invalid;
}

void EntryOnboardingTest::nameRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QString uid;
    QLineEdit *name = openForNewOwner(&uid);
    QVERIFY(name);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Crea tu negocio · Vorna"));

    // Control characters cannot be typed into a line; they arrive pasted.
    if (typed.contains(QLatin1Char('\t')) || typed.contains(QLatin1Char('\n')) || typed.contains(QChar(0x7f)))
        name->setText(typed);
    else
        typeText(name, typed);
    // This confirms the field holds exactly the test text before submitting.
    QCOMPARE(name->text(), typed);
    auto *submit = buttonNamed(m_window.get(), QStringLiteral("Crear negocio"));
    QVERIFY(submit);
    QTest::keyClick(name, Qt::Key_Return);
    // Waiting for the button to be enabled again means the refusal has been applied.
    QTRY_VERIFY_WITH_TIMEOUT(submit->isEnabled(), 10000);

    QCOMPARE(fieldError(name), message);
    QVERIFY(findByText(m_window.get(), message));
    // Unlike the email on the auth forms, the name comes back untrimmed, exactly as typed.
    QCOMPARE(name->text(), typed);
    QCOMPARE(currentRoute(*m_window), kRoute);
    // A refused name writes no business.
    QVERIFY(!getBusiness(*getCloud().db, uid));
}

void EntryOnboardingTest::createsBusinessWithDefaultStation()
{
    QString uid;
    QLineEdit *name = openForNewOwner(&uid);
    QVERIFY(name);
    QVERIFY(findByText(m_window.get(), QStringLiteral("Último paso")));
    QVERIFY(findByText(m_window.get(), QStringLiteral("¿Cómo se llama tu negocio?")));
    QVERIFY(findByText(m_window.get(), QStringLiteral("Aparece en tu panel y en tu cuenta.")));
    QCOMPARE(name->placeholderText(), QStringLiteral("Ej.: Barbería El Cangrejo"));

    // 80 characters once trimmed.
    const QString business = QStringLiteral("Barbería y Peluquería María José Castillo de Sánchez, Vía España, Ciudad de Pana");
    // QString::size counts UTF-16 units, and each accented letter here is one unit, so the literal
    // is exactly at the 80 limit.
    QCOMPARE(business.size(), 80);
    // Three surrounding spaces make 83 typed characters. Trimmed, the name is 80 and is accepted.
    typeText(name, QStringLiteral("  ") + business + QStringLiteral(" "));
    auto *submit = qobject_cast<SubmitButton *>(buttonNamed(m_window.get(), QStringLiteral("Crear negocio")));
    QVERIFY(submit);
    QTest::mouseClick(submit, Qt::LeftButton);
    QVERIFY(!submit->isEnabled());
    QCOMPARE(submit->text(), QStringLiteral("Creando…"));

    // On to the workspace, whose gate now finds the business and opens the agenda.
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/agenda/"), 10000);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vorna"));
    const auto stored = getBusiness(*getCloud().db, uid);
    QVERIFY(stored);
    QCOMPARE(stored->name, business);
    // The default station is stored under the id "agenda" beside the business, and must be an
    // active station named Agenda.
    const auto station = getResource(*getCloud().db, uid, QStringLiteral("agenda"));
    QVERIFY(station);
    QCOMPARE(station->name, QStringLiteral("Agenda"));
    QCOMPARE(station->kind, QStringLiteral("station"));
    QVERIFY(station->active);
}

void EntryOnboardingTest::ownerWithBusinessSkipsTheForm()
{
    const QString uid = signUpOwner(uniqueEmail(QStringLiteral("yatiene")));
    QVERIFY(!uid.isEmpty());
    createBusiness(*getCloud().db, uid, QStringLiteral("Barbería Ya Creada"), nowInstant());

    m_window = openWindow(kRoute);
    bool formSeen = false;
    (void)QTest::qWaitFor([&] {
        if (auto *name = inputNamed(m_window.get(), kNameLabel); name && name->isVisible())
            formSeen = true;
        return currentRoute(*m_window) == QLatin1String("/app/agenda/");
    }, 10000);
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/app/agenda/"));
    QVERIFY(!formSeen);
    // The history holds only the agenda, so the onboarding route was replaced, not pushed.
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/app/agenda/")});
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Vorna"));
}

void EntryOnboardingTest::secondSubmissionOnlyGoesOn()
{
    QString uid;
    QLineEdit *name = openForNewOwner(&uid);
    QVERIFY(name);
    // Meanwhile the business was created from another window.
    createBusiness(*getCloud().db, uid, QStringLiteral("Barbería Primera"), nowInstant());

    typeText(name, QStringLiteral("Barbería Segunda"));
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/agenda/"), 10000);
    // The first business's name is kept, so the second submission did not overwrite it.
    QCOMPARE(getBusiness(*getCloud().db, uid)->name, QStringLiteral("Barbería Primera"));
}

void EntryOnboardingTest::visitorGoesToSignIn()
{
    m_window = openWindow(kRoute);
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/ingresar/"), 10000);
    // The visitor's history holds only the sign-in route, so onboarding was replaced.
    QCOMPARE(m_window->router().history(), QStringList{QStringLiteral("/ingresar/")});
}

void EntryOnboardingTest::actionFailures_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QByteArray>("logLine");

    // With no session the optional stays empty: the banner asks to sign in again and nothing is
    // logged.
    QTest::newRow("no session") << false << QStringLiteral("Tu sesión terminó. Vuelve a ingresar.") << QByteArray();
    QTest::newRow("store out of reach")
        << true << QStringLiteral("No pudimos crear tu negocio. Intenta de nuevo.")
        << QByteArray(R"({"level":"error","op":"createBusiness","code":"unavailable"})");
}

void EntryOnboardingTest::actionFailures()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, banner);
    QFETCH(QByteArray, logLine);
    std::optional<Session> session;
    if (signedIn) {
        // The owner is real, but the store is built over a network set down, so writing the
        // business fails.
        auto network = std::make_shared<FlakyNetwork>();
        network->setDown(true);
        session = Session{signUpOwner(uniqueEmail(QStringLiteral("caida"))), FlakyNetwork::storeOver(network)};
    }
    LogCapture log;

    const FormData form{{"name", QStringLiteral(" Barbería Sin Red ")}};
    // The action is called directly, without the screen.
    const NewBusinessResult result = submitNewBusiness(form, session);
    // The log line is written when the result is applied on the interface thread.
    logFormFailure(result);

    QCOMPARE(result.error.value_or(QString()), banner);
    QVERIFY(!result.fieldErrors.name);
    // The values returned to refill the form keep the name untouched, spaces included.
    QCOMPARE(result.values.name, QStringLiteral(" Barbería Sin Red "));
    QVERIFY(!result.next);
    QCOMPARE(log.lines(), logLine.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{logLine});
    // The failed write left nothing in the emulator's store for this owner.
    if (signedIn)
        QVERIFY(!getBusiness(*getCloud().db, session->uid));
}

VORNA_TEST_MAIN(EntryOnboardingTest)
#include "entry_onboarding_test.moc"
#include "ui/elements/services.h"
