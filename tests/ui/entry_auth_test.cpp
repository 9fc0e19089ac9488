// Sign-in and registration in the real window against the emulators: the input rules, what the
// service's refusals become, pending buttons and where a successful submission leads. How each
// refusal code reads is also checked against scripted replies of the service, for the codes
// the emulator cannot be made to give (throttling, no connection, unknown codes).

#include "entrytest.h"
#include "tests/testmain.h"

#include "ui/entry/authactions.h"
#include "ui/entry/authscreen.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/services.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vorna;
using namespace vorna::test;

namespace {

// Each message is compared exactly with the text the screen shows, so a change of wording in the
// screen must be made here too.
const QString kInvalid = QStringLiteral("Escribe un correo válido");
const QString kMissingEmail = QStringLiteral("Escribe tu correo");
const QString kLongEmail = QStringLiteral("El correo es demasiado largo");
const QString kShortPassword = QStringLiteral("La contraseña debe tener al menos 8 caracteres");
const QString kLongPassword = QStringLiteral("La contraseña puede tener como máximo 128 caracteres");
const QString kMissingPassword = QStringLiteral("Escribe tu contraseña");
const QString kWrongCredentials = QStringLiteral("Correo o contraseña incorrectos");
const QString kEmailTaken = QStringLiteral("Ya existe una cuenta con este correo. Ingresa con ella.");
const QString kTooMany = QStringLiteral("Demasiados intentos. Espera unos segundos e intenta de nuevo.");
const QString kOffline = QStringLiteral("No hay conexión. Revisa tu internet e intenta de nuevo.");
const QString kUnexpected = QStringLiteral("Algo salió mal. Intenta de nuevo.");

// An address of exactly `length` characters that has the address form.
QString addressOfLength(int length)
{
    // "a@" takes 2 characters and ".com" takes 4, so the run of b's is length - 6. For example,
    // 254 gives 248 b's and 255 gives 249.
    return QStringLiteral("a@") + QString(length - 6, QLatin1Char('b')) + QStringLiteral(".com");
}

// Answers every request with one scripted reply and keeps the requests.
class ScriptedService : public cloud::HttpTransport {
public:
    // The same status and body are replayed for every request, whatever its URL or body.
    ScriptedService(int status, QByteArray body)
        : m_status(status)
        , m_body(std::move(body))
    {
    }
    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        // Requests are kept so the test can check that exactly one was sent and can read the JSON
        // it carried.
        requests.append(request);
        cloud::HttpResponse response;
        response.status = m_status;
        response.body = m_body;
        // The no-connection rows pass status 0 with an empty body. The transport error text is set
        // only then, and those rows expect the offline banner.
        if (m_status == 0)
            response.error = QStringLiteral("connection refused");
        return response;
    }
    QList<cloud::HttpRequest> requests;

private:
    int m_status;
    QByteArray m_body;
};

// This builds an error body such as {"error":{"code":400,"message":"EMAIL_EXISTS"}}. The message
// string carries the refusal code that the auth layer turns into a field error or a banner.
QByteArray serviceRefusal(const QString &message)
{
    return QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", 400}, {"message", message}}}}).toJson();
}

// These are the widgets found by accessible name. Any of them is null when the lookup fails, and
// each caller checks all three with QVERIFY.
struct Submitted {
    QLineEdit *email;
    QLineEdit *password;
    QAbstractButton *submit;
};

// Types into the screen's fields and submits with Enter in the password field.
Submitted typeAndSubmit(QWidget *screen, const QString &submitLabel, const QString &email, const QString &password)
{
    Submitted s{inputNamed(screen, QStringLiteral("Correo")), inputNamed(screen, QStringLiteral("Contraseña")),
                buttonNamed(screen, submitLabel)};
    // With a widget missing, nothing is typed and the nulls go back, so the caller's QVERIFY
    // reports the lookup instead of the test crashing on a null pointer.
    if (!s.email || !s.password || !s.submit)
        return s;
    // Each field is cleared first, so the text checked afterwards is only what this call typed.
    s.email->clear();
    typeText(s.email, email);
    s.password->clear();
    typeText(s.password, password);
    // Return in the password field submits the form from the keyboard, without clicking the
    // button.
    QTest::keyClick(s.password, Qt::Key_Return);
    return s;
}

} // namespace

class EntryAuthTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationRules_data();
    void registrationRules();
    void signInRules_data();
    void signInRules();
    void registrationCreatesAccountAndGoesToOnboarding();
    void registrationRefusesTakenEmail();
    void signInRefusals_data();
    void signInRefusals();
    void signInWithSpacesOnlyPasswordEntersWorkspace();
    void formsAreNotGated();
    void serviceRefusals_data();
    void serviceRefusals();

private:
    // Each test opens its own window. cleanup destroys it before signing out.
    std::unique_ptr<MainWindow> m_window;
};

void EntryAuthTest::initTestCase()
{
    ENTRY_REQUIRE_EMULATORS();
    installTheme();
    // This waits up to 15 s for the shared sign-in state to leave Loading, so no test starts while
    // the starting session is still unresolved.
    QTRY_VERIFY_WITH_TIMEOUT(AuthWatch::shared()->state().status != SignInState::Loading, 15000);
}

void EntryAuthTest::init()
{
    // Every test starts signed out, as a visitor.
    signOutEverywhere();
}

void EntryAuthTest::cleanup()
{
    m_window.reset();
    signOutEverywhere();
}

void EntryAuthTest::registrationRules_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");

    // A valid field is paired with a failing one, so that no account is ever created.
    const QString valid8 = QStringLiteral("secreto1");
    const QString short7 = QStringLiteral("secreto");
    // Three spaces count as no address at all, so the address is trimmed before the
    // missing-address check.
    QTest::newRow("empty email") << "" << valid8 << kMissingEmail << "";
    QTest::newRow("blank email") << "   " << valid8 << kMissingEmail << "";
    // At 254 characters the address passes, so it is paired with a 7-character password that
    // fails. The refusal then comes from the password alone.
    QTest::newRow("email of 254 characters passes the length rule") << addressOfLength(254) << short7 << ""
                                                                    << kShortPassword;
    // One character over the 254 limit gives the length message rather than the format one.
    QTest::newRow("email of 255 characters") << addressOfLength(255) << valid8 << kLongEmail << "";
    QTest::newRow("no dot after the at sign") << "ana@localhost" << valid8 << kInvalid << "";
    QTest::newRow("local part ending with a dot") << "ana.@example.com" << valid8 << kInvalid << "";
    QTest::newRow("local part ending with an apostrophe") << "ana'@example.com" << valid8 << kInvalid << "";
    // An apostrophe inside the local part is accepted, while one at its end is not.
    QTest::newRow("apostrophe inside the local part") << "o'neil@example.com" << short7 << "" << kShortPassword;
    QTest::newRow("two dots in a row") << "ana..paz@example.com" << valid8 << kInvalid << "";
    QTest::newRow("local part starting with a dot") << ".ana@example.com" << valid8 << kInvalid << "";
    QTest::newRow("domain label starting with a hyphen") << "ana@-barberia.com" << valid8 << kInvalid << "";
    QTest::newRow("final label of one letter") << "ana@example.c" << valid8 << kInvalid << "";
    QTest::newRow("digit in the final label") << "ana@example.c0m" << valid8 << kInvalid << "";
    QTest::newRow("space inside the address") << "ana paz@example.com" << valid8 << kInvalid << "";
    QTest::newRow("letter with an accent") << "josé@example.com" << valid8 << kInvalid << "";
    // Capitals, a plus, a hyphenated domain, a two-part ending and spaces around are all accepted
    // once trimmed. Only the short password is refused.
    QTest::newRow("capitals, plus, hyphen and spaces around") << "  Ana+Citas@Mi-Barberia.com.PA " << short7 << ""
                                                              << kShortPassword;
    // These rows leave the address empty so registration is always refused while the password
    // limits 7, 8, 128 and 129 are probed.
    QTest::newRow("password of 7") << "" << "1234567" << kMissingEmail << kShortPassword;
    QTest::newRow("password of 8 passes") << "" << "12345678" << kMissingEmail << "";
    QTest::newRow("password of 128 passes") << "" << QString(128, QLatin1Char('p')) << kMissingEmail << "";
    QTest::newRow("password of 129") << "" << QString(129, QLatin1Char('p')) << kMissingEmail << kLongPassword;
    // At registration an empty password gets the short-password message, not the missing-password
    // one used at sign-in.
    QTest::newRow("empty password and a bad address") << "ana@" << "" << kInvalid << kShortPassword;
}

void EntryAuthTest::registrationRules()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    // The log must stay empty: refusals by the input rules are not logged.
    LogCapture log;

    m_window = openWindow(QStringLiteral("/registro/"));
    const Submitted s = typeAndSubmit(m_window.get(), QStringLiteral("Crear cuenta"), email, password);
    QVERIFY(s.email && s.password && s.submit);
    // Waiting for the button to be enabled again means the submission has finished before the
    // errors are read.
    QTRY_VERIFY(s.submit->isEnabled());

    QCOMPARE(fieldError(s.email), emailError);
    QCOMPARE(fieldError(s.password), passwordError);
    // Without an error the password shows its hint.
    if (passwordError.isEmpty())
        QCOMPARE(describedBy(s.password), QStringLiteral("Mínimo 8 caracteres."));
    // The email comes back trimmed with its capitals; the password never comes back.
    QCOMPARE(s.email->text(), email.trimmed());
    // After a refused submission the password field is emptied.
    QCOMPARE(s.password->text(), QString());
    QCOMPARE(shownAlert(m_window.get()), QString());
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/registro/"));
    // No account was created and nobody is signed in.
    QVERIFY(!getCloud().auth->currentUser());
    QVERIFY(log.lines().isEmpty());
}

void EntryAuthTest::signInRules_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");

    QTest::newRow("empty password") << "ana@example.com" << "" << "" << kMissingPassword;
    QTest::newRow("both empty") << "" << "" << kMissingEmail << kMissingPassword;
    // Eight spaces count as a password at sign-in, so only the address is refused.
    QTest::newRow("password of spaces is a password") << "ana@" << "        " << kInvalid << "";
    // At sign-in only an empty password is refused; the 8-character minimum is not applied.
    QTest::newRow("short password is not checked at sign-in") << "ana" << "abc" << kInvalid << "";
}

void EntryAuthTest::signInRules()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);

    m_window = openWindow(QStringLiteral("/ingresar/"));
    const Submitted s = typeAndSubmit(m_window.get(), QStringLiteral("Ingresar"), email, password);
    QVERIFY(s.email && s.password && s.submit);
    QTRY_VERIFY(s.submit->isEnabled());

    QCOMPARE(fieldError(s.email), emailError);
    QCOMPARE(fieldError(s.password), passwordError);
    QCOMPARE(s.password->text(), QString());
    QCOMPARE(shownAlert(m_window.get()), QString());
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/ingresar/"));
}

void EntryAuthTest::registrationCreatesAccountAndGoesToOnboarding()
{
    // A unique address per test keeps accounts created in the emulator from colliding across runs.
    const QString address = uniqueEmail(QStringLiteral("dueno.nuevo"));
    // Capitals and surrounding spaces are typed so that the address stored by the service shows
    // the normalisation.
    const QString typed = QStringLiteral("  ") + address.toUpper() + QStringLiteral(" ");
    LogCapture log;

    m_window = openWindow(QStringLiteral("/registro/"));
    QVERIFY(findByText(m_window.get(), QStringLiteral("Crea tu cuenta")));
    QVERIFY(findByText(m_window.get(), QStringLiteral("Organiza las citas de tu negocio en minutos.")));
    QVERIFY(buttonNamed(m_window.get(), QStringLiteral("Ingresa aquí"), QAccessible::Link));
    QLineEdit *email = inputNamed(m_window.get(), QStringLiteral("Correo"));
    QLineEdit *password = inputNamed(m_window.get(), QStringLiteral("Contraseña"));
    auto *submit = qobject_cast<SubmitButton *>(buttonNamed(m_window.get(), QStringLiteral("Crear cuenta")));
    QVERIFY(email && password && submit);
    QCOMPARE(password->echoMode(), QLineEdit::Password);

    typeText(email, typed);
    typeText(password, QStringLiteral("secreto123"));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Pending from the moment it is pressed until the answer.
    QVERIFY(!submit->isEnabled());
    QCOMPARE(submit->text(), QStringLiteral("Creando…"));

    // The 10 s timeout covers the round trip to the emulator.
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/nuevo-negocio/"), 10000);
    // Sent trimmed and in lower case; registration stays in the history (a step forward, not a redirect).
    const auto user = getCloud().auth->currentUser();
    QVERIFY(user);
    QCOMPARE(user->email, address);
    // value() returns an empty string when the history has fewer than two entries, so a missing
    // entry fails the comparison instead of crashing.
    QCOMPARE(m_window->router().history().value(m_window->router().history().size() - 2),
             QStringLiteral("/registro/"));
    QVERIFY(log.lines().isEmpty());
}

void EntryAuthTest::registrationRefusesTakenEmail()
{
    const QString address = uniqueEmail(QStringLiteral("ocupado"));
    // The account is created through the auth client and then signed out, so the window opens for
    // a visitor.
    getCloud().auth->signUp(address, QStringLiteral("secreto123"));
    signOutEverywhere();
    const QString typed = QStringLiteral(" ") + address.toUpper() + QStringLiteral(" ");
    LogCapture log;

    m_window = openWindow(QStringLiteral("/registro/"));
    const Submitted s = typeAndSubmit(m_window.get(), QStringLiteral("Crear cuenta"), typed, QStringLiteral("otraclave1"));
    QVERIFY(s.email && s.password && s.submit);
    QTRY_VERIFY_WITH_TIMEOUT(s.submit->isEnabled(), 10000);

    // A taken address is shown as an error on the email field, not as a banner, which stays empty.
    QCOMPARE(fieldError(s.email), kEmailTaken);
    QVERIFY(findByText(m_window.get(), kEmailTaken));
    // The field is refilled with the trimmed text and keeps its capitals.
    QCOMPARE(s.email->text(), address.toUpper());
    QCOMPARE(s.password->text(), QString());
    QCOMPARE(shownAlert(m_window.get()), QString());
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/registro/"));
    QVERIFY(log.lines().isEmpty());
}

void EntryAuthTest::signInRefusals_data()
{
    QTest::addColumn<QString>("accountPassword");   // empty: no account
    QTest::addColumn<QString>("typedPassword");

    QTest::newRow("wrong password") << "secreto123" << "secreto124";
    QTest::newRow("no such account") << "" << "secreto123";
    // The account really has this password: had the form asked the service, the owner would be in.
    QTest::newRow("password longer than 128 never reaches the service") << QString(129, QLatin1Char('x'))
                                                                        << QString(129, QLatin1Char('x'));
}

void EntryAuthTest::signInRefusals()
{
    QFETCH(QString, accountPassword);
    QFETCH(QString, typedPassword);
    const QString address = uniqueEmail(QStringLiteral("ingreso"));
    // An empty account password means no account is created, which gives the no-such-account row.
    if (!accountPassword.isEmpty()) {
        getCloud().auth->signUp(address, accountPassword);
        signOutEverywhere();
    }
    // The address ends with a non-breaking space. QString::trimmed removes it too, as the field's
    // text checked below shows.
    const QString typed = QStringLiteral("  ") + address.toUpper() + QStringLiteral("\u00a0");
    LogCapture log;

    m_window = openWindow(QStringLiteral("/ingresar/"));
    const Submitted s = typeAndSubmit(m_window.get(), QStringLiteral("Ingresar"), typed, typedPassword);
    QVERIFY(s.email && s.password && s.submit);
    QTRY_VERIFY_WITH_TIMEOUT(s.submit->isEnabled(), 10000);

    // All three rows end the same way: one banner and no field errors, whether the password was
    // wrong or the account did not exist.
    QCOMPARE(shownAlert(m_window.get()), kWrongCredentials);
    QVERIFY(findByText(m_window.get(), kWrongCredentials));
    QCOMPARE(fieldError(s.email), QString());
    QCOMPARE(fieldError(s.password), QString());
    QCOMPARE(s.email->text(), address.toUpper());
    QCOMPARE(s.password->text(), QString());
    QCOMPARE(currentRoute(*m_window), QStringLiteral("/ingresar/"));
    // In the 129-character row this confirms that the right password was still not sent.
    QVERIFY(!getCloud().auth->currentUser());
    QVERIFY(log.lines().isEmpty());
}

void EntryAuthTest::signInWithSpacesOnlyPasswordEntersWorkspace()
{
    const QString address = uniqueEmail(QStringLiteral("espacios"));
    // The account's password is ten spaces; the sign-in form takes it as it is.
    const QString spaces(10, QLatin1Char(' '));
    const QString uid = signUpOwner(address, spaces);
    QVERIFY(!uid.isEmpty());
    // The business exists before sign-in, so the workspace gate opens the agenda instead of the
    // onboarding form.
    createBusiness(*getCloud().db, uid, QStringLiteral("Barbería Los Espacios"), nowInstant());
    signOutEverywhere();

    m_window = openWindow(QStringLiteral("/ingresar/"));
    QVERIFY(findByText(m_window.get(), QStringLiteral("Entra para ver tu agenda y tus citas.")));
    QVERIFY(buttonNamed(m_window.get(), QStringLiteral("Crea una"), QAccessible::Link));
    QLineEdit *email = inputNamed(m_window.get(), QStringLiteral("Correo"));
    QLineEdit *password = inputNamed(m_window.get(), QStringLiteral("Contraseña"));
    auto *submit = qobject_cast<SubmitButton *>(buttonNamed(m_window.get(), QStringLiteral("Ingresar")));
    QVERIFY(email && password && submit);
    typeText(email, address);
    typeText(password, spaces);
    // Keypad Enter in the email field submits as well.
    QTest::keyClick(email, Qt::Key_Enter);
    QVERIFY(!submit->isEnabled());
    QCOMPARE(submit->text(), QStringLiteral("Ingresando…"));

    // Through the workspace entry and the gate to the agenda.
    QTRY_COMPARE_WITH_TIMEOUT(currentRoute(*m_window), QStringLiteral("/app/agenda/"), 10000);
    QCOMPARE(getCloud().auth->currentUser()->uid, uid);
    // The label found by the object name "probe" must show the route and the business name, joined
    // by a bar.
    auto *probe = m_window->findChild<QLabel *>(QStringLiteral("probe"));
    QVERIFY(probe);
    QCOMPARE(probe->text(), QStringLiteral("/app/agenda/|Barbería Los Espacios"));
}

void EntryAuthTest::formsAreNotGated()
{
    const QString address = uniqueEmail(QStringLiteral("yadentro"));
    // signUpOwner leaves the owner signed in. The forms below must still open for a signed-in
    // owner.
    QVERIFY(!signUpOwner(address).isEmpty());

    for (const QString &route : {QStringLiteral("/ingresar/"), QStringLiteral("/registro/")}) {
        m_window = openWindow(route);
        // A redirect would be on its way by now: the owner's sign-in has long settled.
        deliverPostedEvents();
        QCOMPARE(currentRoute(*m_window), route);
        QVERIFY(inputNamed(m_window.get(), QStringLiteral("Correo")));
    }
}

void EntryAuthTest::serviceRefusals_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QByteArray>("logLine");   // empty: nothing logged

    const QByteArray none;
    // Registration maps EMAIL_EXISTS and INVALID_EMAIL to errors on the email field, with no
    // banner.
    QTest::newRow("registration: address taken") << true << 400 << serviceRefusal("EMAIL_EXISTS") << kEmailTaken
                                                 << "" << "" << none;
    QTest::newRow("registration: address refused") << true << 400 << serviceRefusal("INVALID_EMAIL") << kInvalid
                                                   << "" << "" << none;
    // The service's text after " : " is ignored; WEAK_PASSWORD alone gives the short-password
    // field error.
    QTest::newRow("registration: weak password")
        << true << 400 << serviceRefusal("WEAK_PASSWORD : Password should be at least 6 characters") << ""
        << kShortPassword << "" << none;
    QTest::newRow("registration: too many attempts") << true << 400 << serviceRefusal("TOO_MANY_ATTEMPTS_TRY_LATER")
                                                     << "" << "" << kTooMany << none;
    // Status 0 with an empty body gives the offline banner and logs nothing.
    QTest::newRow("registration: no connection") << true << 0 << QByteArray() << "" << "" << kOffline << none;
    // An unknown code gives the generic banner and exactly one JSON log line, naming the operation
    // and the code the client maps it to.
    QTest::newRow("registration: unknown refusal")
        << true << 400 << serviceRefusal("OPERATION_NOT_ALLOWED") << "" << "" << kUnexpected
        << QByteArray(R"({"level":"error","op":"auth.signUp","code":"auth/operation-not-allowed"})");

    // At sign-in, five different codes give the same wrong-credentials banner. That includes
    // INVALID_EMAIL, which at registration becomes a field error.
    QTest::newRow("sign-in: invalid credential") << false << 400 << serviceRefusal("INVALID_LOGIN_CREDENTIALS") << ""
                                                 << "" << kWrongCredentials << none;
    QTest::newRow("sign-in: wrong password") << false << 400 << serviceRefusal("INVALID_PASSWORD") << "" << ""
                                             << kWrongCredentials << none;
    QTest::newRow("sign-in: no such user") << false << 400 << serviceRefusal("EMAIL_NOT_FOUND") << "" << ""
                                           << kWrongCredentials << none;
    QTest::newRow("sign-in: address refused") << false << 400 << serviceRefusal("INVALID_EMAIL") << "" << ""
                                              << kWrongCredentials << none;
    QTest::newRow("sign-in: account disabled") << false << 400 << serviceRefusal("USER_DISABLED") << "" << ""
                                               << kWrongCredentials << none;
    QTest::newRow("sign-in: too many attempts") << false << 400 << serviceRefusal("TOO_MANY_ATTEMPTS_TRY_LATER")
                                                << "" << "" << kTooMany << none;
    QTest::newRow("sign-in: no connection") << false << 0 << QByteArray() << "" << "" << kOffline << none;
    // PASSWORD_LOGIN_DISABLED is logged with the same code as OPERATION_NOT_ALLOWED at
    // registration, under the sign-in operation.
    QTest::newRow("sign-in: unknown refusal")
        << false << 400 << serviceRefusal("PASSWORD_LOGIN_DISABLED") << "" << "" << kUnexpected
        << QByteArray(R"({"level":"error","op":"auth.signIn","code":"auth/operation-not-allowed"})");
}

void EntryAuthTest::serviceRefusals()
{
    QFETCH(bool, registration);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);
    QFETCH(QString, banner);
    QFETCH(QByteArray, logLine);

    // The transport is shared, so the test can still read the recorded requests after the auth
    // client has used it.
    auto service = std::make_shared<ScriptedService>(status, reply);
    cloud::AuthOptions options;
    options.identityToolkitUrl = QStringLiteral("http://auth.invalid/identitytoolkit.googleapis.com/v1");
    options.secureTokenUrl = QStringLiteral("http://auth.invalid/securetoken.googleapis.com/v1");
    options.apiKey = QStringLiteral("fake-api-key");
    // The auth client is built over the scripted transport with an in-memory credential store, so
    // no window and no emulator take part.
    cloud::Auth auth(service, options, std::make_shared<cloud::MemoryCredentialStore>());
    // Spaces around the password check that it is sent exactly as typed, never trimmed.
    const QString password = QStringLiteral("  clave secreta  ");
    const FormData form{{"email", QStringLiteral(" Ana.Paz@Example.COM ")}, {"password", password}};
    LogCapture log;

    // The form actions are called directly, skipping the screen and its worker thread.
    const AuthFormResult result = registration ? signUp(form, auth) : signIn(form, auth);
    // The log line is written when the result is applied on the interface thread.
    logFormFailure(result);

    // value_or("") lets an absent optional match an empty column.
    QCOMPARE(result.fieldErrors.email.value_or(QString()), emailError);
    QCOMPARE(result.fieldErrors.password.value_or(QString()), passwordError);
    QCOMPARE(result.error.value_or(QString()), banner);
    // The values used to refill the form hold the trimmed address with its capitals, unlike the
    // lowercased address sent.
    QCOMPARE(result.values.email, QStringLiteral("Ana.Paz@Example.COM"));
    // A failed result carries no next route, so the form stays where it is.
    QVERIFY(!result.next);
    // One request, with the address trimmed and in lower case and the password untouched.
    QCOMPARE(service->requests.size(), 1);
    const QJsonObject sent = QJsonDocument::fromJson(service->requests.first().body).object();
    QCOMPARE(sent.value("email").toString(), QStringLiteral("ana.paz@example.com"));
    QCOMPARE(sent.value("password").toString(), password);

    const QList<QByteArray> lines = log.lines();
    // Either no line was logged or exactly the expected one.
    QCOMPARE(lines, logLine.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{logLine});
    // The password's text must not appear in any logged line.
    for (const QByteArray &line : lines)
        QVERIFY(!line.contains("clave"));
}

VORNA_TEST_MAIN(EntryAuthTest)
#include "entry_auth_test.moc"
