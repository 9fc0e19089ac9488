// The Auth client against a scripted transport: request shapes, the mapping of every reply the
// emulator cannot produce, token expiry arithmetic, state reports and races between threads.

#include "store/cloud/auth.h"
#include "tests/testmain.h"
#include "store/cloud/firestore.h"
#include "store/runtime.h"
#include "authtestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

using namespace vorna::cloud;

namespace {

// Sign-in instant in milliseconds since the epoch; the fixture clock starts here and tests move it
// forward by whole minutes.
constexpr qint64 kSignInAt = 1797172391000;   // 2026-12-13 14:33:11 UTC
// One minute in milliseconds; for example, 56 * kMinuteMs puts the clock 3,360,000 ms after
// sign-in, four minutes before a one-hour token expires.
constexpr qint64 kMinuteMs = 60 * 1000;

// Serialises the object compactly and encodes it in the URL-safe Base64 alphabet without '='
// padding, the form each JWT segment takes.
QByteArray base64Url(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// An unsigned token of the emulator's form, valid for `lifetimeSeconds` from `issuedAtMs`.
QString fakeIdToken(const QString &uid, qint64 issuedAtMs, qint64 lifetimeSeconds)
{
    // JWT times are whole seconds, so the millisecond instant is truncated; kSignInAt gives iat
    // 1797172391 and, for a 3600-second lifetime, exp 1797175991.
    const qint64 iat = issuedAtMs / 1000;
    // Header and payload are joined by dots, and the third segment is left empty because alg none
    // carries no signature, so the token ends in a trailing dot.
    return QString::fromLatin1(base64Url({{"alg", "none"}, {"typ", "JWT"}}) + '.'
                               + base64Url({{"user_id", uid}, {"iat", iat}, {"exp", iat + lifetimeSeconds}})
                               + '.');
}

// Compact serialisation used for every scripted reply body and for building the error envelope
// below.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds the service's error envelope: an error object with code 400 whose message text the client
// is expected to turn into an auth/... code and message.
QByteArray serverError(const QString &message)
{
    return json({{"error", QJsonObject{{"code", 400}, {"message", message}}}});
}

// Answers each endpoint ("accounts:signInWithPassword", "accounts:lookup", "token", ...) with a
// scripted reply and records every request.
class FakeTransport : public HttpTransport {
public:
    // Replaces any earlier script for the endpoint, so a test can override one reply after
    // scriptSignIn. Status 0 stands for no connection and carries an error text, which
    // serverReplyMapsToCode expects as the message of auth/network-request-failed.
    void answer(const QString &endpoint, int status, const QByteArray &body)
    {
        std::lock_guard lock(m_mutex);
        m_replies[endpoint] = {status, body, status == 0 ? QStringLiteral("connection refused") : QString()};
    }

    // Runs before each answer, outside the lock; a test may block a request here.
    std::function<void(const QString &endpoint)> beforeAnswer;

    // Keys the reply on the last path segment, so the query and base URL do not matter;
    // .../v1/token?key=test-key gives 'token'. The request is recorded before the hook runs, so a
    // request blocked in the hook is already counted.
    HttpResponse send(const HttpRequest &request) override
    {
        const QString endpoint = QUrl(request.url).path().section(QLatin1Char('/'), -1);
        {
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        // The hook runs with m_mutex released, so a blocked request does not stop other threads
        // from recording or scripting, and the hook itself may call answer() without locking
        // against itself.
        if (beforeAnswer)
            beforeAnswer(endpoint);
        std::lock_guard lock(m_mutex);
        // Unscripted endpoints get 404 with an empty JSON object. The script is read only now,
        // after the hook, so a reply the hook scripts applies to this very request.
        return m_replies.value(endpoint, HttpResponse{404, "{}", {}});
    }

    // Returns a copy taken under the lock, so a caller can iterate it while another thread is
    // still sending.
    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // Matches the path suffix after a slash, so 'token' counts only requests whose path ends in
    // /token and not accounts:lookup or other endpoints.
    int count(const QString &endpoint) const
    {
        std::lock_guard lock(m_mutex);
        return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const HttpRequest &r) {
            return QUrl(r.url).path().endsWith(QLatin1Char('/') + endpoint);
        }));
    }

private:
    // Mutable so the const readers can lock it; it guards both the scripts and the request record,
    // which the race tests touch from two threads.
    mutable std::mutex m_mutex;
    QHash<QString, HttpResponse> m_replies;
    QList<HttpRequest> m_requests;
};

// Both service bases share the host auth.test; requestShapes expects the key as the key query
// parameter and the last value verbatim in the X-Firebase-gmpid header.
const AuthOptions kOptions{QStringLiteral("http://auth.test/identitytoolkit.googleapis.com/v1"),
                           QStringLiteral("http://auth.test/securetoken.googleapis.com/v1"),
                           QStringLiteral("test-key"), QStringLiteral("1:123456789012:web:0a1b2c")};

// One signed-in owner on a scripted service, with a clock the test moves.
struct Fixture {
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    // One credential store shared by every Auth from newAuth, so a second instance can restore
    // what the first one saved.
    std::shared_ptr<MemoryCredentialStore> store = std::make_shared<MemoryCredentialStore>();
    // Shared with the clock lambda of each Auth the fixture makes, so storing an instant moves
    // time for all of them at once; atomic because idToken may read it on a worker thread.
    std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(kSignInAt);
    std::unique_ptr<Auth> auth;
    QList<AuthState> reports;   // what a listener heard
    // Guards reports; the listener installed by listen() locks it while appending.
    std::mutex reportsMutex;

    QString uid = QStringLiteral("Cu2jpZplLIuZMGZVpuYcEr5dzuuV");
    QString email = QStringLiteral("ana@example.com");
    QString firstToken;
    // Its '+', '/' and '=' are what requestShapes expects to see percent-encoded as %2B, %2F and
    // %3D in the form body.
    QString refreshToken = QStringLiteral("rt+/=first");

    Fixture() { auth = newAuth(); }

    std::unique_ptr<Auth> newAuth()
    {
        // The lambda holds its own copy of the shared pointer, so the clock stays alive for as
        // long as the Auth keeps the lambda.
        auto clock = now;
        return std::make_unique<Auth>(transport, kOptions, store, [clock] { return clock->load(); });
    }

    // Scripts a successful sign-in whose ID token lives `lifetimeSeconds`; `expiresIn` empty
    // leaves the member out of the reply.
    void scriptSignIn(const QString &expiresIn = QStringLiteral("3600"), qint64 lifetimeSeconds = 3600)
    {
        // The token's own iat and exp come from kSignInAt and lifetimeSeconds, independently of
        // expiresIn, so refreshThreshold can set the two apart.
        firstToken = fakeIdToken(uid, kSignInAt, lifetimeSeconds);
        QJsonObject reply{{"localId", uid}, {"email", email}, {"idToken", firstToken},
                          {"refreshToken", refreshToken}};
        if (!expiresIn.isEmpty())
            reply.insert("expiresIn", expiresIn);
        // The lookup is scripted too, because each successful sign-in here is followed by an
        // accounts:lookup request.
        transport->answer("accounts:signInWithPassword", 200, json(reply));
        transport->answer("accounts:lookup", 200,
                          json({{"users", QJsonArray{QJsonObject{{"localId", uid}, {"email", email}}}}}));
    }

    // Scripts the token endpoint to hand out `idToken` for an hour.
    void scriptRefresh(const QString &idToken)
    {
        // The token endpoint's reply uses snake_case names and hands back the same refresh token,
        // so later refreshes keep sending it.
        transport->answer("token", 200,
                          json({{"access_token", idToken}, {"expires_in", "3600"},
                                {"refresh_token", refreshToken}, {"token_type", "Bearer"},
                                {"user_id", uid}}));
    }

    // Call before restore or signIn to catch every report; refusedRefresh expects the first report
    // to be the SignedOut from restore.
    void listen()
    {
        QObject::connect(auth.get(), &Auth::stateChanged, [this](AuthState s) {
            std::lock_guard lock(reportsMutex);
            reports.append(s);
        });
    }

    // restore runs before signIn; stateReports shows it moves the state from Loading to SignedOut,
    // the first report refusedRefresh expects.
    void signIn()
    {
        scriptSignIn();
        auth->restore();
        auth->signIn(email, QStringLiteral("secret1"));
    }
};

} // namespace

class TestAuthProtocol : public QObject {
    Q_OBJECT

private slots:
    void requestShapes();
    void serverReplyMapsToCode_data();
    void serverReplyMapsToCode();
    void refreshThreshold_data();
    void refreshThreshold();
    void refusedRefresh_data();
    void refusedRefresh();
    void signOutDuringRefreshStaysSignedOut();
    void stateReports();
    void noServerListening();
    void renewReplacesOnlyTheRefusedToken();
    void storeRefusalRenewsTheTokenOnce_data();
    void storeRefusalRenewsTheTokenOnce();
};

void TestAuthProtocol::requestShapes()
{
    Fixture f;
    f.scriptSignIn();
    // A password with a space, '@', a non-ASCII letter, '&' and '=' must arrive unchanged in the
    // JSON body.
    f.auth->signIn(f.email, QStringLiteral("p@ss wörd&="));

    const QList<HttpRequest> requests = f.transport->requests();
    // Exactly two requests are expected: the sign-in first, then the lookup.
    QCOMPARE(requests.size(), 2);
    const HttpRequest &signIn = requests[0];
    QCOMPARE(signIn.method, QByteArray("POST"));
    QCOMPARE(signIn.url, QStringLiteral("http://auth.test/identitytoolkit.googleapis.com/v1/"
                                        "accounts:signInWithPassword?key=test-key"));
    QVERIFY(signIn.headers.contains({"Content-Type", "application/json"}));
    QVERIFY(signIn.headers.contains({"X-Firebase-gmpid", "1:123456789012:web:0a1b2c"}));
    const QJsonObject body = QJsonDocument::fromJson(signIn.body).object();
    QCOMPARE(body.value("email").toString(), f.email);
    QCOMPARE(body.value("password").toString(), QStringLiteral("p@ss wörd&="));
    QCOMPARE(body.value("returnSecureToken").toBool(), true);

    // The account is read back with the new ID token, as the official client does.
    const HttpRequest &lookup = requests[1];
    QCOMPARE(lookup.url, QStringLiteral("http://auth.test/identitytoolkit.googleapis.com/v1/"
                                        "accounts:lookup?key=test-key"));
    QCOMPARE(QJsonDocument::fromJson(lookup.body).object().value("idToken").toString(), f.firstToken);

    // A new instance restores with a form-encoded refresh; the token's '+', '/' and '=' must be
    // escaped or the server decodes a different token.
    f.scriptRefresh(fakeIdToken(f.uid, kSignInAt, 3600));
    // The new instance finds the refresh token the first one saved in the shared store, so its
    // restore sends a refresh instead of staying signed out.
    auto restored = f.newAuth();
    restored->restore();
    // The refresh is the last request, sent after the sign-in and lookup recorded above.
    const HttpRequest refresh = f.transport->requests().last();
    QCOMPARE(refresh.url, QStringLiteral("http://auth.test/securetoken.googleapis.com/v1/token?key=test-key"));
    QVERIFY(refresh.headers.contains({"Content-Type", "application/x-www-form-urlencoded"}));
    QCOMPARE(refresh.body, QByteArray("grant_type=refresh_token&refresh_token=rt%2B%2F%3Dfirst"));
    QCOMPARE(restored->state(), AuthState::SignedIn);
}

// Each row scripts one endpoint and names the code and message the thrown AuthError must carry.
void TestAuthProtocol::serverReplyMapsToCode_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");

    // A known code maps to a fixed name, and the text after ' : ' becomes the message.
    QTest::newRow("too many attempts")
        << "accounts:signInWithPassword" << 400
        << serverError("TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled")
        << "auth/too-many-requests" << "Access to this account has been temporarily disabled";
    // An unknown code is lower-cased with underscores turned into hyphens, so SOMETHING_NEW gives
    // auth/something-new.
    QTest::newRow("unknown code keeps its name, detail becomes the message")
        << "accounts:signInWithPassword" << 400 << serverError("SOMETHING_NEW : detail")
        << "auth/something-new" << "detail";
    QTest::newRow("unknown code without detail")
        << "accounts:signInWithPassword" << 400 << serverError("QUOTA_EXCEEDED")
        << "auth/quota-exceeded" << "QUOTA_EXCEEDED";
    // A message without ' : ' becomes the code whole: lower-cased, spaces turned into hyphens and
    // punctuation kept.
    QTest::newRow("message with spaces, as for a rejected API key")
        << "accounts:signInWithPassword" << 400
        << serverError("API key not valid. Please pass a valid API key.")
        << "auth/api-key-not-valid.-please-pass-a-valid-api-key." << "API key not valid. Please pass a valid API key.";
    // A 2xx reply that carries errorMessage is still a refusal and is mapped like an error reply.
    QTest::newRow("refusal inside a 2xx reply")
        << "accounts:signInWithPassword" << 200 << json({{"errorMessage", "EMAIL_EXISTS"}})
        << "auth/email-already-in-use" << "EMAIL_EXISTS";
    // A lookup failure aborts the sign-in as well; USER_NOT_FOUND maps to the same code as an
    // expired token.
    QTest::newRow("account deleted before the lookup")
        << "accounts:lookup" << 400 << serverError("USER_NOT_FOUND")
        << "auth/user-token-expired" << "USER_NOT_FOUND";
    QTest::newRow("token refused by the lookup")
        << "accounts:lookup" << 400 << serverError("INVALID_ID_TOKEN")
        << "auth/invalid-user-token" << "INVALID_ID_TOKEN";
    QTest::newRow("no answer at all")
        << "accounts:signInWithPassword" << 0 << QByteArray()
        << "auth/network-request-failed" << "connection refused";
    // A non-JSON body on an error status counts as a network failure, not a service refusal, and
    // the message names the status.
    QTest::newRow("gateway page instead of the service's error")
        << "accounts:signInWithPassword" << 502 << QByteArray("<html>Bad Gateway</html>")
        << "auth/network-request-failed" << "HTTP 502 without an error reply";
    QTest::newRow("error reply without a message")
        << "accounts:signInWithPassword" << 500 << json({{"error", QJsonObject{{"code", 500}}}})
        << "auth/network-request-failed" << "HTTP 500 without an error message";
    // On status 200 the body must be a JSON object with the user and its tokens; anything short of
    // that is auth/internal-error.
    QTest::newRow("success that is not JSON")
        << "accounts:signInWithPassword" << 200 << QByteArray("OK")
        << "auth/internal-error" << "the reply is not a JSON object";
    QTest::newRow("sign-in reply without tokens")
        << "accounts:signInWithPassword" << 200 << json({{"localId", "u1"}, {"email", "ana@example.com"}})
        << "auth/internal-error" << "the sign-in reply lacks the user or its tokens";
    QTest::newRow("lookup finds no user")
        << "accounts:lookup" << 200 << json({{"users", QJsonArray()}})
        << "auth/internal-error" << "the account lookup found no user";
}

void TestAuthProtocol::serverReplyMapsToCode()
{
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);

    Fixture f;
    f.scriptSignIn();
    // Only the endpoint under test is overridden and the other stays successful, so the failure
    // comes from the row alone.
    f.transport->answer(endpoint, status, body);
    f.auth->restore();
    try {
        f.auth->signIn(f.email, QStringLiteral("secret1"));
        QFAIL("the sign-in succeeded");
    } catch (const AuthError &e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    // A failed sign-in leaves nobody signed in and nothing saved.
    QVERIFY(!f.auth->currentUser());
    QCOMPARE(f.auth->state(), AuthState::SignedOut);
    // Nothing saved even when the sign-in reply was good and only the lookup failed.
    QVERIFY(!f.store->load());
}

// Rows bracket the refresh margin, which lies between four and six minutes: with 6 minutes of
// validity left no refresh, with 4 a refresh.
void TestAuthProtocol::refreshThreshold_data()
{
    QTest::addColumn<QString>("expiresIn");
    QTest::addColumn<qint64>("tokenLifetimeSeconds");
    QTest::addColumn<int>("minutesLater");
    QTest::addColumn<bool>("refreshes");

    QTest::newRow("ten minutes after sign-in") << "3600" << qint64(3600) << 10 << false;
    QTest::newRow("six minutes of validity left") << "3600" << qint64(3600) << 54 << false;
    QTest::newRow("four minutes of validity left") << "3600" << qint64(3600) << 56 << true;
    QTest::newRow("expired hours ago") << "3600" << qint64(3600) << 600 << true;
    // An empty expiresIn leaves the member out, so expiry comes from the token's exp: 1800 s, so
    // at 24 minutes 6 remain and at 26 minutes 4 remain.
    QTest::newRow("lifetime from the token, 6 of 30 minutes left") << "" << qint64(1800) << 24 << false;
    QTest::newRow("lifetime from the token, 4 of 30 minutes left") << "" << qint64(1800) << 26 << true;
    // expiresIn 600 puts expiry at 10 minutes, so at 6 minutes only 4 remain and a refresh is due,
    // although the token's own exp is an hour away.
    QTest::newRow("expiresIn wins over the token's own times") << "600" << qint64(3600) << 6 << true;
}

void TestAuthProtocol::refreshThreshold()
{
    QFETCH(QString, expiresIn);
    QFETCH(qint64, tokenLifetimeSeconds);
    QFETCH(int, minutesLater);
    QFETCH(bool, refreshes);

    Fixture f;
    f.scriptSignIn(expiresIn, tokenLifetimeSeconds);
    f.auth->signIn(f.email, QStringLiteral("secret1"));
    // Issued at the moved instant, so the refreshed token always differs from firstToken and the
    // comparison shows which one came back.
    const QString refreshed = fakeIdToken(f.uid, kSignInAt + minutesLater * kMinuteMs, 3600);
    f.scriptRefresh(refreshed);

    // The clock moves only after sign-in, so the expiry was fixed from the sign-in instant.
    f.now->store(kSignInAt + minutesLater * kMinuteMs);
    QCOMPARE(f.auth->idToken(), refreshes ? refreshed : f.firstToken);
    QCOMPARE(f.transport->count("token"), refreshes ? 1 : 0);
    // A second call right after never refreshes again.
    QCOMPARE(f.auth->idToken(), refreshes ? refreshed : f.firstToken);
    QCOMPARE(f.transport->count("token"), refreshes ? 1 : 0);
}

// Refusals meaning the session is gone sign out; throttling and no connection keep the user, the
// state and the saved credentials.
void TestAuthProtocol::refusedRefresh_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("signsOut");

    QTest::newRow("refresh token no longer valid") << 400 << serverError("INVALID_REFRESH_TOKEN")
                                                   << "auth/invalid-refresh-token" << true;
    QTest::newRow("account disabled") << 400 << serverError("USER_DISABLED") << "auth/user-disabled" << true;
    QTest::newRow("token expired") << 400 << serverError("TOKEN_EXPIRED") << "auth/user-token-expired" << true;
    QTest::newRow("account deleted") << 400 << serverError("USER_NOT_FOUND") << "auth/user-token-expired" << true;
    QTest::newRow("throttled") << 400 << serverError("TOO_MANY_ATTEMPTS_TRY_LATER")
                               << "auth/too-many-requests" << false;
    QTest::newRow("no connection") << 0 << QByteArray() << "auth/network-request-failed" << false;
}

void TestAuthProtocol::refusedRefresh()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(bool, signsOut);

    Fixture f;
    f.listen();
    f.signIn();
    f.transport->answer("token", status, body);
    // 56 minutes leaves 4 of 60, inside the refresh margin, so idToken must call the token
    // endpoint and meet the scripted refusal.
    f.now->store(kSignInAt + 56 * kMinuteMs);
    try {
        f.auth->idToken();
        QFAIL("the refresh succeeded");
    } catch (const AuthError &e) {
        QCOMPARE(e.code(), code);
    }
    QCOMPARE(bool(f.auth->currentUser()), !signsOut);
    QCOMPARE(f.auth->state(), signsOut ? AuthState::SignedOut : AuthState::SignedIn);
    QCOMPARE(bool(f.store->load()), !signsOut);
    // SignedOut from restore, SignedIn from signIn, and a third report, SignedOut, only when the
    // refusal ends the session.
    const QList<AuthState> expected = signsOut
        ? QList{AuthState::SignedOut, AuthState::SignedIn, AuthState::SignedOut}
        : QList{AuthState::SignedOut, AuthState::SignedIn};
    QCOMPARE(f.reports, expected);
    // Once signed out, idToken returns an empty string instead of throwing.
    if (signsOut)
        QCOMPARE(f.auth->idToken(), QString());
}

// A refresh that was already on the wire when the owner signed out must not bring the session
// back when its answer arrives.
void TestAuthProtocol::signOutDuringRefreshStaysSignedOut()
{
    Fixture f;
    f.signIn();
    f.scriptRefresh(fakeIdToken(f.uid, kSignInAt + 56 * kMinuteMs, 3600));

    std::mutex mutex;
    std::condition_variable changed;
    bool refreshSent = false;
    bool signedOut = false;
    // Holds the worker inside the token request: it sets refreshSent, then waits until the main
    // thread has signed out, so the refresh reply arrives after signOut.
    f.transport->beforeAnswer = [&](const QString &endpoint) {
        if (endpoint != QLatin1String("token"))
            return;
        std::unique_lock lock(mutex);
        refreshSent = true;
        changed.notify_all();
        changed.wait(lock, [&] { return signedOut; });
    };

    f.now->store(kSignInAt + 56 * kMinuteMs);
    QString tokenSeen = QStringLiteral("not returned");
    // idToken runs on a worker thread because it blocks in the hook until signOut on this thread
    // has returned.
    std::thread worker([&] { tokenSeen = f.auth->idToken(); });
    {
        std::unique_lock lock(mutex);
        // Waits until the refresh is on the wire, so signOut really overlaps it.
        changed.wait(lock, [&] { return refreshSent; });
    }
    // signOut runs while the worker is still inside send; the test would hang if signOut waited
    // for that refresh to finish.
    f.auth->signOut();
    {
        std::lock_guard lock(mutex);
        signedOut = true;
    }
    changed.notify_all();
    worker.join();

    // The late reply is discarded: the caller gets an empty token, and nothing comes back to the
    // user, the state or the store.
    QCOMPARE(tokenSeen, QString());
    QVERIFY(!f.auth->currentUser());
    QCOMPARE(f.auth->state(), AuthState::SignedOut);
    QVERIFY(!f.store->load());
}

void TestAuthProtocol::stateReports()
{
    Fixture f;
    f.scriptSignIn();
    QList<AuthState> early;
    QObject::connect(f.auth.get(), &Auth::stateChanged, [&](AuthState s) { early.append(s); });
    // Before restore the state is Loading, and connecting alone emits no report.
    QCOMPARE(f.auth->state(), AuthState::Loading);
    QVERIFY(early.isEmpty());

    f.auth->restore();
    QCOMPARE(early, QList{AuthState::SignedOut});

    f.auth->signIn(f.email, QStringLiteral("secret1"));
    QCOMPARE(early, (QList{AuthState::SignedOut, AuthState::SignedIn}));

    // A listener that comes after the first report hears the current state at once.
    QList<AuthState> late;
    const QMetaObject::Connection lateConnection =
        f.auth->follow(nullptr, [&](AuthState s, const AuthUser &) { late.append(s); });
    QCOMPARE(late, QList{AuthState::SignedIn});

    // Signing in again as the same user changes nothing worth a report.
    f.auth->signIn(f.email, QStringLiteral("secret1"));
    QCOMPARE(late.size(), 1);

    // Disconnecting that connection stops further callbacks, so the sign-out below reaches only
    // the early listener.
    QObject::disconnect(lateConnection);
    f.auth->signOut();
    QCOMPARE(late, QList{AuthState::SignedIn});
    QCOMPARE(early, (QList{AuthState::SignedOut, AuthState::SignedIn, AuthState::SignedOut}));

    // An unsubscribe that outlives the client is harmless.
    const QMetaObject::Connection dangling = QObject::connect(f.auth.get(), &Auth::stateChanged, [](AuthState) {});
    // Destroying the Auth drops its connections, so the later disconnect finds nothing to remove.
    f.auth.reset();
    QObject::disconnect(dangling);
}

void TestAuthProtocol::noServerListening()
{
    // A port that was free a moment ago: nothing answers there.
    QTcpServer probe;
    // Listening without a port lets the system choose a free one, and closing right away leaves it
    // unbound.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    auto store = std::make_shared<MemoryCredentialStore>();
    // A real curl transport and an empty app id, so the error comes from an actually refused
    // connection rather than from a script.
    Auth auth(makeCurlTransport(),
              {base + "identitytoolkit.googleapis.com/v1", base + "securetoken.googleapis.com/v1",
               QStringLiteral("test-key"), QString()},
              store);
    auth.restore();
    try {
        auth.signIn(QStringLiteral("ana@example.com"), QStringLiteral("secret1"));
        QFAIL("the sign-in succeeded");
    } catch (const AuthError &e) {
        QCOMPARE(e.code(), QStringLiteral("auth/network-request-failed"));
    }
    QCOMPARE(auth.state(), AuthState::SignedOut);
    QVERIFY(!store->load());
}

// A token the store refused is refreshed even though it has not expired, and only once for all
// the callers that saw it refused.
void TestAuthProtocol::renewReplacesOnlyTheRefusedToken()
{
    Fixture f;
    f.signIn();
    const QString renewed = fakeIdToken(f.uid, kSignInAt + kMinuteMs, 3600);
    f.scriptRefresh(renewed);

    // The fixture clock still stands at sign-in, with the full hour left, yet renewing the refused
    // token sends a refresh.
    QCOMPARE(f.auth->renewIdToken(f.firstToken), renewed);
    QCOMPARE(f.transport->count("token"), 1);
    // Another caller that saw the same token refused gets the new one without a refresh.
    QCOMPARE(f.auth->renewIdToken(f.firstToken), renewed);
    QCOMPARE(f.transport->count("token"), 1);
    // idToken returns the renewed token without a request, as it is far from expiry.
    QCOMPARE(f.auth->idToken(), renewed);
    QCOMPARE(f.transport->count("token"), 1);
    // The renewed token refused in turn: refreshed again.
    f.scriptRefresh(fakeIdToken(f.uid, kSignInAt + 2 * kMinuteMs, 3600));
    // The token passed in is the one now held, so a new refresh is sent and a different token
    // comes back.
    QVERIFY(f.auth->renewIdToken(renewed) != renewed);
    QCOMPARE(f.transport->count("token"), 2);
}

// The program's handles, wired by makeCloudHandles: a Firestore refusal as unauthenticated
// refreshes the Auth token once and the read goes out again with the new token.
void TestAuthProtocol::storeRefusalRenewsTheTokenOnce_data()
{
    QTest::addColumn<bool>("acceptsRenewed");
    QTest::newRow("renewed token accepted") << true;
    QTest::newRow("renewed token refused too") << false;
}

void TestAuthProtocol::storeRefusalRenewsTheTokenOnce()
{
    QFETCH(bool, acceptsRenewed);
    Fixture f;
    // Loads the configuration with a lookup that returns an empty string for every name, then sets
    // the emulator fields by hand.
    vorna::CloudConfig config = vorna::CloudConfig::load([](const char *) { return QString(); });
    config.emulator = true;
    config.projectId = QStringLiteral("demo-vorna");
    config.authEmulatorHost = QStringLiteral("auth.test");
    config.firestoreEmulatorHost = QStringLiteral("store.test");
    // The handles get their own Auth on the fixture's transport and store; f.auth takes no part in
    // this test.
    const vorna::CloudHandles cloud = vorna::makeCloudHandles(config, f.transport, f.store);
    f.scriptSignIn();
    cloud.auth->restore();
    cloud.auth->signIn(f.email, QStringLiteral("secret1"));
    const QString renewed = fakeIdToken(f.uid, kSignInAt + kMinuteMs, 3600);
    f.scriptRefresh(renewed);

    const QByteArray refusal = R"({"error":{"code":401,"message":"token expired","status":"UNAUTHENTICATED"}})";
    const QByteArray missing = R"([{"missing":"projects/demo-vorna/databases/(default)/documents/businesses/u1",)"
                               R"("readTime":"2026-12-13T14:35:29Z"}])";
    // Every batchGet is refused with 401 until the hook replaces the script.
    f.transport->answer("documents:batchGet", 401, refusal);
    std::atomic<int> reads{0};
    // Counts batchGet requests; on the second, the retry after renewal, it scripts the
    // missing-document reply before send reads the script, so that retry succeeds. Without
    // acceptsRenewed both reads are refused.
    f.transport->beforeAnswer = [&](const QString &endpoint) {
        if (endpoint == u"documents:batchGet" && ++reads == 2 && acceptsRenewed)
            f.transport->answer("documents:batchGet", 200, missing);
    };

    QString code;
    try {
        // A missing document yields an empty result; a second refusal throws StoreError instead.
        QVERIFY(!cloud.db->get(QStringLiteral("businesses/u1")));
    } catch (const vorna::cloud::StoreError &e) {
        code = e.code();
    }
    QCOMPARE(code, acceptsRenewed ? QString() : QStringLiteral("unauthenticated"));
    // Exactly one refresh either way, so a refused retry does not renew the token again.
    QCOMPARE(f.transport->count("token"), 1);
    QStringList bearers;
    for (const HttpRequest &r : f.transport->requests()) {
        if (!r.url.contains(QLatin1String(":batchGet")))
            continue;
        for (const auto &[name, value] : r.headers) {
            if (name == "Authorization")
                bearers.append(QString::fromUtf8(value));
        }
    }
    // Exactly two reads: the first carries the sign-in token, and the retry carries the renewed
    // one.
    QCOMPARE(bearers, (QStringList{"Bearer " + f.firstToken, "Bearer " + renewed}));
}

VORNA_TEST_GUILESS_MAIN(TestAuthProtocol)
#include "tst_authprotocol.moc"
