#pragma once
// Firebase Authentication over its public REST API (Identity Toolkit v1 and Secure Token):
// email-and-password accounts, the ID token every Firestore request carries, and the sign-in
// saved between runs. The same code talks to Google and to the local Auth emulator.

#include "credentialstore.h"
#include "http.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace vorna::cloud {

struct AuthOptions {
    // "https://identitytoolkit.googleapis.com/v1", or on the emulator
    // "http://127.0.0.1:9099/identitytoolkit.googleapis.com/v1".
    QString identityToolkitUrl;
    // "https://securetoken.googleapis.com/v1", or the emulator's form as above.
    QString secureTokenUrl;
    QString apiKey;
    QString appId;   // sent as X-Firebase-gmpid when not empty
};

// A refusal or failure of the authentication service. The code is the `auth/...` code the
// official Firebase client gives for the same reply ("auth/email-already-in-use",
// "auth/network-request-failed", ...); the message is the server's detail, for logs. Neither
// ever holds a password or a token.
class AuthError : public std::runtime_error {
public:
    AuthError(QString code, const QString &message);
    QString code() const;

private:
    QString m_code;
};

struct AuthUser {
    QString uid;     // stable for the account; also the id of the owner's business document
    QString email;
};

enum class AuthState { Loading, SignedIn, SignedOut };

// The authentication client. All members are thread-safe: Firestore requests on pool threads ask
// for the ID token concurrently. Every call that talks to the service blocks; keep it off the UI
// thread. Changes of the state are reported by the stateChanged signal, emitted from the thread
// that made the change: a receiver on the UI thread follows it through a queued connection.
class Auth : public QObject {
    Q_OBJECT

public:
    using NowMs = std::function<qint64()>;   // milliseconds since the Unix epoch

    // `nowMs` is the clock that token expiry is measured with; the system clock by default.
    Auth(std::shared_ptr<HttpTransport> transport, AuthOptions options,
         std::shared_ptr<CredentialStore> credentials, NowMs nowMs = {});
    ~Auth() override;

    // Creates the account and signs it in at once, replacing any current user; the sign-in is
    // saved. Throws AuthError ("auth/email-already-in-use", "auth/invalid-email",
    // "auth/weak-password", ...).
    AuthUser signUp(const QString &email, const QString &password);
    // Signs in, replacing any current user; the sign-in is saved. Throws AuthError
    // ("auth/wrong-password", "auth/user-not-found", "auth/invalid-credential", ...).
    AuthUser signIn(const QString &email, const QString &password);
    // Forgets the current user and the saved sign-in. Never fails.
    void signOut();

    // The signed-in user, or nullopt. Does not wait for restore().
    std::optional<AuthUser> currentUser() const;
    // The current ID token, refreshed first when under 5 minutes of validity remain; empty when
    // signed out. Concurrent callers share one refresh. Throws AuthError when the refresh fails;
    // a refresh refused because the sign-in is no longer valid (invalid refresh token, user
    // disabled or deleted, token expired) also signs the user out.
    QString idToken();
    // A new ID token after a service refused `refusedToken` as unauthenticated: refreshed now,
    // whatever its expiry, unless the current token already differs from the refused one (a
    // concurrent caller renewed it), in which case that one is given. Fails like idToken().
    QString renewIdToken(const QString &refusedToken);

    // Loads the saved sign-in and checks it with a token refresh, then reports the state.
    // A sign-in the service refuses as invalid is forgotten (SignedOut). Any other failure (no
    // connection, a throttled or broken reply) keeps it: the state is SignedIn with the saved
    // user, and idToken() retries the refresh when next asked, so a flaky connection at start
    // does not sign the owner out. Never throws.
    void restore();

    // Loading until restore() has finished, then SignedIn or SignedOut.
    AuthState state() const;
    // Connects `apply` to stateChanged and, when the first report has already been made, calls
    // it with the last report at once, so it hears every state from the current one on, in
    // order. With a context object, `delivery` says how: Qt::QueuedConnection brings every call
    // (the first one included) to the context's thread and ends with the context; without one,
    // calls are direct, on the reporting thread; a direct receiver may follow or disconnect from
    // inside its call, and must not wait for another thread there (post to it instead).
    // Disconnect the returned connection to stop.
    QMetaObject::Connection follow(QObject *context,
                                   std::function<void(AuthState, const AuthUser &)> apply,
                                   Qt::ConnectionType delivery = Qt::QueuedConnection);

signals:
    // The state or the signed-in user changed (`user` is empty while not SignedIn). The first
    // report comes when restore() finishes; reports never overtake each other.
    void stateChanged(vorna::cloud::AuthState state, const vorna::cloud::AuthUser &user);

private:
    struct Session {
        AuthUser user;
        QString idToken;          // empty until the first refresh after an offline restore
        QString refreshToken;
        qint64 expiresAtMs = 0;   // by `m_nowMs`
    };
    struct Tokens {
        QString idToken;
        QString refreshToken;
        qint64 expiresAtMs = 0;
    };
    enum class StoreAction { None, Save, Clear };

    AuthUser signInWith(const QString &endpoint, const QString &email, const QString &password);
    Tokens refreshTokens(const QString &refreshToken);
    bool isFresh(const Session &session) const;
    // Fresh, and not the token a service just refused.
    bool isUsable(const Session &session, const std::optional<QString> &refused) const;
    // The current ID token, refreshed first unless it is usable.
    QString usableIdToken(const std::optional<QString> &refused);
    // Installs `next` as the session unless a sign-in or sign-out happened since `expected`
    // (always when nullopt), then applies `action` to the credential store. Reports nothing; the
    // caller calls report() once it holds no lock. Returns whether `next` was installed.
    bool commit(std::optional<Session> next, std::optional<quint64> expected, StoreAction action);
    // Emits stateChanged when the state or the user changed since the last report.
    void report();

    const std::shared_ptr<HttpTransport> m_transport;
    const AuthOptions m_options;
    const std::shared_ptr<CredentialStore> m_credentials;
    const NowMs m_nowMs;

    // Lock order, outermost first: m_reportMutex, m_refreshMutex, m_storeMutex, m_mutex.
    mutable std::mutex m_mutex;        // guards the four members below
    std::optional<Session> m_session;
    AuthState m_state = AuthState::Loading;
    quint64 m_generation = 0;          // counts sign-ins and sign-outs, so a late refresh is dropped
    bool m_restored = false;

    std::mutex m_refreshMutex;         // one refresh at a time, shared by concurrent idToken() calls
    std::mutex m_storeMutex;           // keeps credential-store writes in the order of the sessions

    // Held while a report is worked out and emitted, so that reports never overtake each other
    // and follow() sees no report half made. Guards the last report below. Recursive, since a
    // direct receiver may call follow() from inside a report.
    std::recursive_mutex m_reportMutex;
    bool m_reported = false;
    AuthState m_lastState = AuthState::Loading;
    AuthUser m_lastUser;
};

} // namespace vorna::cloud
