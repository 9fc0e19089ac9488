// The Auth client against the Auth emulator: accounts, every refusal the emulator gives, token
// refresh on a pinned clock, and the saved sign-in restored by a new client.

#include "store/cloud/auth.h"
#include "tests/testmain.h"
#include "authtestsupport.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>
#include <vector>

using namespace vorna::cloud;

namespace {

// Milliseconds, the unit of the client's clock.
constexpr qint64 kMinute = 60 * 1000;

// An empty value makes every test fail through REQUIRE_AUTH_EMULATOR.
QString emulatorHost()
{
    return qEnvironmentVariable("FIREBASE_AUTH_EMULATOR_HOST");
}

QString projectId()
{
    return qEnvironmentVariable("VORNA_PROJECT_ID", QStringLiteral("demo-vorna"));
}

AuthOptions authOptionsFor(const QString &hostPort)
{
    const QString base = QStringLiteral("http://") + hostPort + QLatin1Char('/');
    return {base + "identitytoolkit.googleapis.com/v1", base + "securetoken.googleapis.com/v1",
            QStringLiteral("fake-api-key"), QString()};
}

// A UUID in the address keeps each account new on the shared emulator, across tests and across
// runs.
QString uniqueEmail()
{
    return QStringLiteral("owner-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
}

// A host:port where nothing listens.
QString closedHostPort()
{
    // Asks the system for a free local port, then closes the listener, so the address can stand
    // for a server that cannot be reached.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// Forwards to the real transport and counts token refreshes.
class CountingAuthTransport : public HttpTransport {
public:
    explicit CountingAuthTransport(std::shared_ptr<HttpTransport> inner) : m_inner(std::move(inner)) {}
    HttpResponse send(const HttpRequest &request) override
    {
        // Only the token endpoint is counted; sign-up and sign-in calls go through without
        // touching the count.
        if (request.url.contains(QLatin1String("securetoken.googleapis.com/v1/token")))
            ++refreshes;
        return m_inner->send(request);
    }
    // Atomic because concurrentCallersShareOneRefresh sends requests from several threads at once.
    std::atomic<int> refreshes = 0;

private:
    std::shared_ptr<HttpTransport> m_inner;
};

// Emulator administration with its project-owner bearer.
void adminCall(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    HttpRequest request;
    request.method = method;
    request.url = QStringLiteral("http://") + emulatorHost() + path;
    request.headers = {{"Authorization", "Bearer owner"}, {"Content-Type", "application/json"}};
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Uses a new curl transport, so administration calls never add to a client's refresh count.
    const HttpResponse response = makeCurlTransport()->send(request);
    if (response.status != 200)
        qFatal("emulator administration %s failed: %d %s", qPrintable(path), response.status,
               response.body.constData());
}

void disableAccount(const QString &uid)
{
    adminCall("POST", "/identitytoolkit.googleapis.com/v1/projects/" + projectId() + "/accounts:update",
              {{"localId", uid}, {"disableUser", true}});
}

void deleteAccount(const QString &uid)
{
    adminCall("POST", "/identitytoolkit.googleapis.com/v1/projects/" + projectId() + "/accounts:delete",
              {{"localId", uid}});
}

// The emulator's email-privacy switch holds for the whole project.
void setEmailPrivacy(bool on)
{
    adminCall("PATCH", "/emulator/v1/projects/" + projectId() + "/config",
              {{"emailPrivacyConfig", QJsonObject{{"enableImprovedEmailPrivacy", on}}}});
}

// A client on the emulator with its own credential store and a clock the test moves.
struct Client {
    // Every Client has its own transport, store and clock, so each test's accounts and counts stay
    // apart.
    std::shared_ptr<CountingAuthTransport> transport =
        std::make_shared<CountingAuthTransport>(makeCurlTransport());
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    // Starts at the wall clock. Tests move it forward with store() to reach chosen points in a
    // token's life.
    std::shared_ptr<std::atomic<qint64>> now =
        std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<Auth> auth;

    explicit Client(const QString &hostPort = emulatorHost()) { auth = clientOn(hostPort, store); }

    // The clock lambda holds its own copy of the shared pointer. A second Auth made here shares
    // the same clock and transport, so its refreshes land in the same count.
    std::unique_ptr<Auth> clientOn(const QString &hostPort, std::shared_ptr<CredentialStore> credentials)
    {
        auto clock = now;
        return std::make_unique<Auth>(transport, authOptionsFor(hostPort), std::move(credentials),
                                      [clock] { return clock->load(); });
    }
};

// Returns the AuthError code, or "(no error)" when the call succeeds. Any other kind of exception
// passes through.
QString codeOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AuthError &e) {
        return e.code();
    }
    return QStringLiteral("(no error)");
}

} // namespace

// Cloud tests without the emulator fail; they never pass by doing nothing.
#define REQUIRE_AUTH_EMULATOR()                                                                    \
    do {                                                                                           \
        if (emulatorHost().isEmpty())                                                              \
            QFAIL("FIREBASE_AUTH_EMULATOR_HOST is not set: run the cloud tests through scripts/test.sh"); \
    } while (false)

class TestAuth : public QObject {
    Q_OBJECT

private slots:
    // init() runs before each test function, so every one of them fails when the emulator is
    // missing.
    void init() { REQUIRE_AUTH_EMULATOR(); }

    void signUpSignOutSignIn();
    void refusals_data();
    void refusals();
    void emailPrivacyRefusals_data();
    void emailPrivacyRefusals();
    void refreshNearExpiry();
    void concurrentCallersShareOneRefresh();
    void refreshOfInvalidatedAccountSignsOut_data();
    void refreshOfInvalidatedAccountSignsOut();
    void restore_data();
    void restore();
};

void TestAuth::signUpSignOutSignIn()
{
    Client c;
    // restore() on an empty store moves the client out of its initial state to SignedOut.
    c.auth->restore();
    QCOMPARE(c.auth->state(), AuthState::SignedOut);
    const QString email = uniqueEmail();

    const AuthUser created = c.auth->signUp(email, QStringLiteral("secret1"));
    QCOMPARE(created.email, email);
    // 28 is the length of the user ids the emulator hands out.
    QCOMPARE(created.uid.size(), 28);
    QCOMPARE(c.auth->state(), AuthState::SignedIn);
    QCOMPARE(c.auth->currentUser()->uid, created.uid);
    const QString token = c.auth->idToken();
    // A JWT has three dot-separated parts, so exactly two dots.
    QVERIFY(token.count(QLatin1Char('.')) == 2);
    // Sign-up returns a fresh token, so reading it needs no refresh.
    QCOMPARE(c.transport->refreshes.load(), 0);
    QVERIFY(c.store->load());

    c.auth->signOut();
    QCOMPARE(c.auth->state(), AuthState::SignedOut);
    QVERIFY(!c.auth->currentUser());
    QCOMPARE(c.auth->idToken(), QString());
    // Signing out also deletes the saved sign-in, so the next start restores nothing.
    QVERIFY(!c.store->load());

    const AuthUser again = c.auth->signIn(email, QStringLiteral("secret1"));
    QCOMPARE(again.uid, created.uid);
    QCOMPARE(c.auth->currentUser()->uid, created.uid);
    QVERIFY(c.store->load());
}

enum class Account { Registered, Unregistered, Disabled };
Q_DECLARE_METATYPE(Account)

void TestAuth::refusals_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<Account>("account");
    QTest::addColumn<QString>("email");      // as typed; "" for a new address, "-" for none
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("code");

    QTest::newRow("sign-up with a registered email")
        << true << Account::Registered << "" << "secret1" << "auth/email-already-in-use";
    QTest::newRow("sign-up with a five-character password")
        << true << Account::Unregistered << "" << "12345" << "auth/weak-password";
    QTest::newRow("sign-up with a malformed email")
        << true << Account::Unregistered << "not-an-email" << "secret1" << "auth/invalid-email";
    // "-" stands for an empty email, since an empty cell already means a new unique address.
    QTest::newRow("sign-up with empty email and password")
        << true << Account::Unregistered << "-" << "" << "auth/invalid-email";
    QTest::newRow("sign-in without a password")
        << false << Account::Registered << "" << "" << "auth/missing-password";
    QTest::newRow("sign-in with a wrong password")
        << false << Account::Registered << "" << "wrong-password" << "auth/wrong-password";
    QTest::newRow("sign-in with an unregistered email")
        << false << Account::Unregistered << "" << "secret1" << "auth/user-not-found";
    QTest::newRow("sign-in to a disabled account")
        << false << Account::Disabled << "" << "secret1" << "auth/user-disabled";
}

void TestAuth::refusals()
{
    QFETCH(bool, signUp);
    QFETCH(Account, account);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, code);

    if (email.isEmpty())
        email = uniqueEmail();
    else if (email == QLatin1String("-"))
        email.clear();
    // The account is registered by a separate client, so the client under test starts with an
    // empty store.
    if (account != Account::Unregistered) {
        Client owner;
        const AuthUser user = owner.auth->signUp(email, QStringLiteral("secret1"));
        if (account == Account::Disabled)
            disableAccount(user.uid);
    }

    Client c;
    c.auth->restore();
    // Whichever call the row picks, only the error code it throws is compared.
    QCOMPARE(codeOf([&] { signUp ? c.auth->signUp(email, password) : c.auth->signIn(email, password); }),
             code);
    // A refused call must leave no user, no session and nothing saved.
    QCOMPARE(c.auth->state(), AuthState::SignedOut);
    QVERIFY(!c.auth->currentUser());
    QVERIFY(!c.store->load());
}

void TestAuth::emailPrivacyRefusals_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("password");

    QTest::newRow("wrong password") << true << "wrong-password";
    QTest::newRow("unregistered email") << false << "secret1";
}

// With email enumeration protection on, the service no longer tells a wrong password from an
// unknown email. The switch holds for the whole emulator project, so it is on only for the two
// sign-ins below; other tests' refusals map to the same message on the sign-in screen.
void TestAuth::emailPrivacyRefusals()
{
    QFETCH(bool, registered);
    QFETCH(QString, password);

    const QString email = uniqueEmail();
    Client c;
    if (registered) {
        c.auth->signUp(email, QStringLiteral("secret1"));
        c.auth->signOut();
    }
    // Turned on only after the sign-up. The guard turns it off again even if the QCOMPARE fails
    // and returns early, so other tests get the specific codes back.
    setEmailPrivacy(true);
    const auto privacyOff = qScopeGuard([] { setEmailPrivacy(false); });
    QCOMPARE(codeOf([&] { c.auth->signIn(email, password); }), QStringLiteral("auth/invalid-credential"));
    QVERIFY(!c.auth->currentUser());
}

void TestAuth::refreshNearExpiry()
{
    Client c;
    // Taken before sign-up, so the offsets below count from no later than the token's issue time.
    const qint64 signedInAt = c.now->load();
    c.auth->signUp(uniqueEmail(), QStringLiteral("secret1"));
    const QString first = c.auth->idToken();

    // Fifty minutes still remain, so the cached token is returned unchanged.
    c.now->store(signedInAt + 10 * kMinute);
    QCOMPARE(c.auth->idToken(), first);
    QCOMPARE(c.transport->refreshes.load(), 0);

    // Four minutes of the hour left: the token is renewed first.
    c.now->store(signedInAt + 56 * kMinute);
    // The token is renewed inside idToken() itself, before it returns.
    const QString renewed = c.auth->idToken();
    QCOMPARE(c.transport->refreshes.load(), 1);
    QCOMPARE(renewed.count(QLatin1Char('.')), 2);

    // The renewed token counts its hour from the refresh.
    c.now->store(signedInAt + 110 * kMinute);
    // 110 − 56 = 54 minutes after the refresh, six remain on the renewed token, which is more than
    // the four that triggered the first renewal.
    QCOMPARE(c.auth->idToken(), renewed);
    QCOMPARE(c.transport->refreshes.load(), 1);
}

void TestAuth::concurrentCallersShareOneRefresh()
{
    Client c;
    const qint64 signedInAt = c.now->load();
    const AuthUser user = c.auth->signUp(uniqueEmail(), QStringLiteral("secret1"));
    c.now->store(signedInAt + 56 * kMinute);

    // The vector is sized before the threads start, so each thread's reference to its own slot
    // stays valid.
    std::vector<QString> tokens(8);
    std::vector<std::thread> threads;
    for (QString &token : tokens)
        threads.emplace_back([&c, &token] { token = c.auth->idToken(); });
    for (std::thread &t : threads)
        t.join();

    // Eight callers arrive together near expiry, yet the refresh endpoint is hit once and every
    // caller gets the same token.
    QCOMPARE(c.transport->refreshes.load(), 1);
    for (const QString &token : tokens)
        QCOMPARE(token, tokens.front());
    QVERIFY(!tokens.front().isEmpty());
    QCOMPARE(c.auth->currentUser()->uid, user.uid);
}

void TestAuth::refreshOfInvalidatedAccountSignsOut_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("code");

    QTest::newRow("account disabled") << false << "auth/user-disabled";
    QTest::newRow("account deleted") << true << "auth/invalid-refresh-token";
}

void TestAuth::refreshOfInvalidatedAccountSignsOut()
{
    QFETCH(bool, deleted);
    QFETCH(QString, code);

    Client c;
    c.auth->restore();
    QList<AuthState> reports;
    // Records every state change. The expected list is signed out, then signed in by the sign-up,
    // then signed out by the failed refresh.
    c.auth->follow(nullptr, [&](AuthState s, const AuthUser &) { reports.append(s); });
    const qint64 signedInAt = c.now->load();
    const AuthUser user = c.auth->signUp(uniqueEmail(), QStringLiteral("secret1"));
    // A disabled account and a deleted one produce different refresh errors; the data rows give
    // the code each must produce.
    deleted ? deleteAccount(user.uid) : disableAccount(user.uid);

    // The current token is still good for a while; the next refresh learns the news.
    QVERIFY(!c.auth->idToken().isEmpty());
    c.now->store(signedInAt + 56 * kMinute);
    // The refresh error reaches the caller, and it also signs the client out and clears the saved
    // sign-in.
    QCOMPARE(codeOf([&] { c.auth->idToken(); }), code);
    QVERIFY(!c.auth->currentUser());
    QCOMPARE(c.auth->state(), AuthState::SignedOut);
    QVERIFY(!c.store->load());
    QCOMPARE(reports, (QList{AuthState::SignedOut, AuthState::SignedIn, AuthState::SignedOut}));
}

enum class Before { SignedIn, SignedOut, AccountDisabled, Offline, UnreadableSave };
Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(vorna::cloud::AuthState)

void TestAuth::restore_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<AuthState>("restored");
    QTest::addColumn<bool>("keepsSaved");

    // Offline, the saved sign-in is kept and the user counts as signed in, since nothing proved it
    // invalid.
    QTest::newRow("signed in last time") << Before::SignedIn << AuthState::SignedIn << true;
    QTest::newRow("signed out last time") << Before::SignedOut << AuthState::SignedOut << false;
    QTest::newRow("account disabled since") << Before::AccountDisabled << AuthState::SignedOut << false;
    QTest::newRow("no connection at start") << Before::Offline << AuthState::SignedIn << true;
    QTest::newRow("unreadable saved sign-in") << Before::UnreadableSave << AuthState::SignedOut << false;
}

void TestAuth::restore()
{
    QFETCH(Before, before);
    QFETCH(AuthState, restored);
    QFETCH(bool, keepsSaved);

    Client first;
    const AuthUser user = first.auth->signUp(uniqueEmail(), QStringLiteral("secret1"));
    switch (before) {
    case Before::SignedIn:
    case Before::Offline:
        break;
    case Before::SignedOut:
        first.auth->signOut();
        break;
    case Before::AccountDisabled:
        disableAccount(user.uid);
        break;
    case Before::UnreadableSave:
        // A cut-off JSON document stands for a save that cannot be parsed.
        first.store->save("{\"uid\":");
        break;
    }
    // A snapshot taken before the restore, so rows that keep the save can check it came through
    // unchanged.
    const std::optional<QByteArray> saved = first.store->load();

    // The next start of the program: a new client on the same credential store.
    const QString hostPort = before == Before::Offline ? closedHostPort() : emulatorHost();
    std::unique_ptr<Auth> next = first.clientOn(hostPort, first.store);
    QList<AuthState> reports;
    // Connected before restore(), so every change that restore() makes is recorded.
    QObject::connect(next.get(), &Auth::stateChanged, [&](AuthState s) { reports.append(s); });
    // A new client stays in Loading, and emits nothing, until restore() is called.
    QCOMPARE(next->state(), AuthState::Loading);
    QVERIFY(reports.isEmpty());

    next->restore();
    QCOMPARE(next->state(), restored);
    // restore() emits exactly one state change: the final state.
    QCOMPARE(reports, QList{restored});
    QCOMPARE(next->currentUser().has_value(), restored == AuthState::SignedIn);
    if (restored == AuthState::SignedIn)
        QCOMPARE(next->currentUser()->uid, user.uid);
    QCOMPARE(first.store->load(), keepsSaved ? saved : std::nullopt);

    switch (before) {
    case Before::SignedIn:
        QVERIFY(!next->idToken().isEmpty());
        // The counter belongs to the shared transport. Sign-up needed no refresh, so the single
        // refresh is the one restore() made to check the saved sign-in.
        QCOMPARE(first.transport->refreshes.load(), 1);   // the restore's check, nothing more
        break;
    case Before::Offline:
        // Signed in, but every use of the token waits for the connection to come back.
        QCOMPARE(codeOf([&] { next->idToken(); }), QStringLiteral("auth/network-request-failed"));
        QCOMPARE(next->state(), AuthState::SignedIn);
        break;
    case Before::SignedOut:
    case Before::AccountDisabled:
    case Before::UnreadableSave:
        QCOMPARE(next->idToken(), QString());
        break;
    }
}

VORNA_TEST_GUILESS_MAIN(TestAuth)
#include "tst_auth.moc"
