#pragma once
// The session runtime every screen stands on: cloud configuration and handles, the signed-in
// session and the error log line. The interface-thread services (the change broadcast,
// navigation, form text) are in ui/elements/services.h.

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vorna {
namespace cloud {
class Auth;
class CredentialStore;
class Firestore;
class HttpTransport;
class ListenStream;
} // namespace cloud

// Cloud project settings, read once when the handles are first created. Empty or absent keys
// fall back to the built-in production values.
struct CloudConfig {
    QString apiKey;
    QString authDomain;
    QString projectId;
    QString appId;
    bool emulator = false;   // only the exact text "1" switches it on
    QString basePath;        // prefix for full page loads when no navigator is registered
    QString authEmulatorHost = QStringLiteral("127.0.0.1:9099");
    QString firestoreEmulatorHost = QStringLiteral("127.0.0.1:8080");
    // Base address of the public booking page (NEXT_PUBLIC_RESERVAS_URL), always ending in "/".
    QString reservasUrl = QStringLiteral("https://vorna.app/reservar/");
    // Base address of the booking service (NEXT_PUBLIC_VORNA_API), without a closing "/": the
    // request paths ("/api/negocio", ...) are appended to it.
    QString vornaApi = QStringLiteral("https://api.vorna.app");

    // Reads the configuration keys through `lookup` (the environment by default).
    static CloudConfig load(const std::function<QString(const char *key)> &lookup);
    static CloudConfig fromEnvironment();
};

// One set per program run, created by the first getCloud() and kept until the end.
struct CloudHandles {
    CloudConfig config;
    std::shared_ptr<cloud::HttpTransport> app;   // the shared transport both services talk through
    std::shared_ptr<cloud::Auth> auth;
    std::shared_ptr<cloud::Firestore> db;
    // Live changes of the store, as the signed-in user; every subscription ends when they sign
    // out or another user signs in.
    std::shared_ptr<cloud::ListenStream> live;
};

// Creates the handles on the first call (from the environment's configuration, libcurl and the
// OS credential store) and returns the same handles on every later call. Thread-safe.
const CloudHandles &getCloud();

// Makes getCloud() keep the saved sign-in in `credentials` instead of the OS credential store.
// Takes effect only before the first getCloud(); returns false when that has already run. Tests
// call it with a MemoryCredentialStore so that they never write the OS keychain.
bool useCredentialStore(std::shared_ptr<cloud::CredentialStore> credentials);

// Builds handles from an explicit configuration, transport (shared by Auth and Firestore) and
// credential store, for tests and tools that need their own client; the program uses getCloud().
CloudHandles makeCloudHandles(const CloudConfig &config, std::shared_ptr<cloud::HttpTransport> transport,
                              std::shared_ptr<cloud::CredentialStore> credentials);

// The signed-in owner and the store handle. The uid is also the id of the business document.
struct Session {
    QString uid;
    std::shared_ptr<cloud::Firestore> db;
};

// The current session, or nullopt when nobody is signed in. Reads the auth handle's current user
// at the moment of the call; it does not wait for a saved sign-in to be restored.
std::optional<Session> currentSession();

// Text shown by every action that needs a session and finds none.
QString sessionEndedMessage();

// Writes {"level":"error","op":op,"code":code} as one line to the error output; `code` is left
// out when the failure carries none. Codes come from StoreError/AuthError (or any exception with
// a code), and a numeric code is written as text.
void logError(const std::exception &failure, const QString &op);
void logError(std::exception_ptr failure, const QString &op);
void logErrorCode(std::optional<QString> code, const QString &op);
void logErrorCode(long long numericCode, const QString &op);
// Where log lines go (standard error by default); tests capture them here.
void setErrorSink(std::function<void(const QByteArray &line)> sink);
// Writes one log line (a JSON object) where the error lines go: the one log of the program and of
// the booking service.
void writeLogLine(const QByteArray &line);

} // namespace vorna
