/*
 * Builds the program's one set of cloud clients and its error log. CloudConfig::load reads the
 * settings through a lookup function. makeCloudHandles then wires one HTTP transport into Auth and
 * Firestore, and gives Firestore and the listen stream token callbacks that ask that Auth. It also
 * ends every live subscription whenever the signed-in user changes. getCloud creates these handles
 * lazily on the first call, after reading the credential store chosen through useCredentialStore,
 * which must therefore run first. The log half writes each error as one JSON line, either to a
 * replaceable sink or to standard error, serialized by a mutex.
 */
#include "runtime.h"

#include "cloud/auth.h"
#include "cloud/credentialstore.h"
#include "cloud/firestore.h"
#include "cloud/http.h"
#include "cloud/listen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <mutex>

// Production project settings are build-time settings (see store/CMakeLists.txt); the values
// below are only what a build gets when nobody configured them.
#ifndef VORNA_PROD_API_KEY
#define VORNA_PROD_API_KEY "vorna-production-api-key-not-configured"
#endif
#ifndef VORNA_PROD_AUTH_DOMAIN
#define VORNA_PROD_AUTH_DOMAIN "vorna-production.firebaseapp.com"
#endif
#ifndef VORNA_PROD_PROJECT_ID
#define VORNA_PROD_PROJECT_ID "vorna-production"
#endif
#ifndef VORNA_PROD_APP_ID
#define VORNA_PROD_APP_ID "1:000000000000:web:0000000000000000000000"
#endif

namespace vorna {

namespace {

// An empty lookup result counts the same as an absent key: both give the built-in fallback.
QString orDefault(const QString &value, const char *fallback)
{
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

} // namespace

CloudConfig CloudConfig::load(const std::function<QString(const char *)> &lookup)
{
    CloudConfig c;
    c.apiKey = orDefault(lookup("NEXT_PUBLIC_FIREBASE_API_KEY"), VORNA_PROD_API_KEY);
    c.authDomain = orDefault(lookup("NEXT_PUBLIC_FIREBASE_AUTH_DOMAIN"), VORNA_PROD_AUTH_DOMAIN);
    c.projectId = orDefault(lookup("NEXT_PUBLIC_FIREBASE_PROJECT_ID"), VORNA_PROD_PROJECT_ID);
    c.appId = orDefault(lookup("NEXT_PUBLIC_FIREBASE_APP_ID"), VORNA_PROD_APP_ID);
    c.emulator = lookup("NEXT_PUBLIC_FIREBASE_EMULATOR") == QLatin1String("1");
    c.basePath = lookup("NEXT_PUBLIC_BASE_PATH");
    const QString reservas = lookup("NEXT_PUBLIC_RESERVAS_URL").trimmed();
    if (!reservas.isEmpty())
        c.reservasUrl = reservas.endsWith(u'/') ? reservas : reservas + u'/';
    QString api = lookup("NEXT_PUBLIC_VORNA_API").trimmed();
    while (api.endsWith(u'/'))
        api.chop(1);
    if (!api.isEmpty())
        c.vornaApi = api;
    // The conventional emulator variables only move the emulators to other ports (tests run them
    // on free ports); they never switch the emulators on by themselves.
    const QString authHost = lookup("FIREBASE_AUTH_EMULATOR_HOST");
    // Empty host values keep the struct's default emulator addresses.
    if (!authHost.isEmpty())
        c.authEmulatorHost = authHost;
    const QString firestoreHost = lookup("FIRESTORE_EMULATOR_HOST");
    if (!firestoreHost.isEmpty())
        c.firestoreEmulatorHost = firestoreHost;
    return c;
}

CloudConfig CloudConfig::fromEnvironment()
{
    return load([](const char *key) { return qEnvironmentVariable(key); });
}

CloudHandles makeCloudHandles(const CloudConfig &config, std::shared_ptr<cloud::HttpTransport> transport,
                              std::shared_ptr<cloud::CredentialStore> credentials)
{
    CloudHandles h;
    h.config = config;
    h.app = std::move(transport);

    cloud::AuthOptions authOptions;
    authOptions.apiKey = config.apiKey;
    authOptions.appId = config.appId;
    if (config.emulator) {
        const QString base = QStringLiteral("http://") + config.authEmulatorHost;
        authOptions.identityToolkitUrl = base + QStringLiteral("/identitytoolkit.googleapis.com/v1");
        authOptions.secureTokenUrl = base + QStringLiteral("/securetoken.googleapis.com/v1");
    } else {
        authOptions.identityToolkitUrl = QStringLiteral("https://identitytoolkit.googleapis.com/v1");
        authOptions.secureTokenUrl = QStringLiteral("https://securetoken.googleapis.com/v1");
    }
    h.auth = std::make_shared<cloud::Auth>(h.app, authOptions, std::move(credentials));

    cloud::FirestoreOptions dbOptions;
    dbOptions.baseUrl = config.emulator ? QStringLiteral("http://") + config.firestoreEmulatorHost
                                        : QStringLiteral("https://firestore.googleapis.com");
    dbOptions.projectId = config.projectId;
    dbOptions.apiKey = config.apiKey;
    // The token callbacks hold Auth only weakly, so Firestore and the listen stream never keep it
    // alive; once Auth is gone they return an empty token.
    std::weak_ptr<cloud::Auth> auth = h.auth;
    dbOptions.bearerToken = [auth]() -> QString {
        const auto a = auth.lock();
        return a ? a->idToken() : QString();
    };
    dbOptions.renewBearerToken = [auth](const QString &refused) -> QString {
        const auto a = auth.lock();
        return a ? a->renewIdToken(refused) : QString();
    };
    h.db = std::make_shared<cloud::Firestore>(h.app, dbOptions);

    cloud::ListenOptions liveOptions;
    // The listen stream takes host:port rather than a URL, and uses TLS exactly when the emulator
    // is off.
    liveOptions.host = config.emulator ? config.firestoreEmulatorHost : QStringLiteral("firestore.googleapis.com:443");
    liveOptions.tls = !config.emulator;
    liveOptions.projectId = config.projectId;
    liveOptions.apiKey = config.apiKey;
    // These are the same callbacks Firestore got, so both clients draw their tokens from one Auth.
    liveOptions.bearerToken = dbOptions.bearerToken;
    liveOptions.renewBearerToken = dbOptions.renewBearerToken;
    h.live = std::make_shared<cloud::ListenStream>(liveOptions);
    // What a user follows is theirs alone: a sign-out, or another user's sign-in, ends it all.
    h.auth->follow(
        h.live.get(),
        [live = h.live.get(), uid = std::make_shared<QString>()](cloud::AuthState state, const cloud::AuthUser &user) {
            // The shared uid remembers the last user this callback saw. Empty to "a" only records
            // "a", since nothing was followed yet. "a" to "a" does nothing. "a" to "" or "a" to
            // "b" ends every subscription before the new uid is stored.
            const QString now = state == cloud::AuthState::SignedIn ? user.uid : QString();
            if (now != *uid && !uid->isEmpty())
                live->endAll();
            *uid = now;
        },
        Qt::DirectConnection);
    return h;
}

namespace {

// Shared by useCredentialStore and the first getCloud. The mutex orders them, so a store set at
// the same moment is either picked up by getCloud or refused.
struct CredentialChoice {
    std::mutex mutex;
    std::shared_ptr<cloud::CredentialStore> store;
    bool used = false;   // getCloud() has made its handles
};

CredentialChoice &credentialChoice()
{
    // A function-local static is built on first use, whatever order other files' statics are
    // initialized in.
    static CredentialChoice choice;
    return choice;
}

} // namespace

bool useCredentialStore(std::shared_ptr<cloud::CredentialStore> credentials)
{
    CredentialChoice &choice = credentialChoice();
    std::lock_guard lock(choice.mutex);
    // Once getCloud has read the choice, a new store would never be used, so the call reports
    // false instead of keeping it.
    if (choice.used)
        return false;
    choice.store = std::move(credentials);
    return true;
}

const CloudHandles &getCloud()
{
    // The static local is initialized only once, even when several threads call at the same time,
    // and every later call returns that same object.
    static const CloudHandles handles = [] {
        const CloudConfig config = CloudConfig::fromEnvironment();
        std::shared_ptr<cloud::CredentialStore> credentials;
        {
            CredentialChoice &choice = credentialChoice();
            std::lock_guard lock(choice.mutex);
            choice.used = true;
            credentials = choice.store;
        }
        // The saved sign-in lives in the OS credential store, kept apart per project so an
        // emulator account never shadows a production one.
        if (!credentials)
            credentials = cloud::makeKeychainCredentialStore(config.projectId);
        return makeCloudHandles(config, cloud::makeCurlTransport(), std::move(credentials));
    }();
    return handles;
}

std::optional<Session> currentSession()
{
    const CloudHandles &cloud = getCloud();
    const auto user = cloud.auth->currentUser();
    if (!user)
        return std::nullopt;
    return Session{user->uid, cloud.db};
}

QString sessionEndedMessage()
{
    return QStringLiteral("Tu sesión terminó. Vuelve a ingresar.");
}

// --- error log --------------------------------------------------------------------------------

namespace {

QMutex sinkMutex;

std::function<void(const QByteArray &)> &sinkSlot()
{
    static std::function<void(const QByteArray &)> sink;
    return sink;
}

} // namespace

void writeLogLine(const QByteArray &line)
{
    // The sink runs with the lock held, so lines from different threads never interleave and
    // setErrorSink cannot swap the sink in the middle of a call. For the same reason a sink must
    // not log or set the sink itself, since that would wait on this lock.
    QMutexLocker lock(&sinkMutex);
    if (sinkSlot()) {
        sinkSlot()(line);
        return;
    }
    // With no sink, each line goes to standard error with a newline and is flushed at once.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void logErrorCode(std::optional<QString> code, const QString &op)
{
    // Built by hand so the members keep their order: level, op, code.
    QByteArray line = "{\"level\":\"error\",\"op\":";
    // Wraps op in a one-element JSON array and cuts off the brackets, which leaves a correctly
    // escaped JSON string. For example, op a"b becomes ["a\"b"], and "a\"b" is kept.
    line += QJsonDocument(QJsonArray{op}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    // With no code the member is left out entirely, not written as null.
    if (code) {
        line += ",\"code\":";
        line += QJsonDocument(QJsonArray{*code}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    line += '}';
    writeLogLine(line);
}

void logErrorCode(long long numericCode, const QString &op)
{
    // A numeric code is written as a JSON string, so 404 appears as "code":"404".
    logErrorCode(QString::number(numericCode), op);
}

void logError(const std::exception &failure, const QString &op)
{
    // Only StoreError and AuthError supply a code; any other std::exception is logged with op
    // alone.
    if (const auto *e = dynamic_cast<const cloud::StoreError *>(&failure))
        logErrorCode(e->code(), op);
    else if (const auto *e = dynamic_cast<const cloud::AuthError *>(&failure))
        logErrorCode(e->code(), op);
    else
        logErrorCode(std::nullopt, op);
}

void logError(std::exception_ptr failure, const QString &op)
{
    // A null exception_ptr has nothing to rethrow, so it is logged without a code.
    if (!failure) {
        logErrorCode(std::nullopt, op);
        return;
    }
    try {
        // Rethrowing is the only way to inspect what an exception_ptr holds. Exceptions not
        // derived from std::exception land in catch (...) and are logged without a code.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        logError(e, op);
    } catch (...) {
        logErrorCode(std::nullopt, op);
    }
}

void setErrorSink(std::function<void(const QByteArray &)> sink)
{
    QMutexLocker lock(&sinkMutex);
    // An empty function restores standard error, because writeLogLine checks whether the sink is
    // empty.
    sinkSlot() = std::move(sink);
}

} // namespace vorna
