#pragma once
// How one copy of the booking service runs: where it listens, which store it talks to and with
// which rights, and how it treats client addresses. Read from the command line and the
// environment; the service keeps no other settings.

#include "store/cloud/firestore.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vorna::bookingapi {

struct ServiceConfig {
    QString host = QStringLiteral("127.0.0.1");
    int port = 8787;                  // 0: any free port (the listening line names it)
    // Firestore emulator ("host:port"); empty means production with a service-account key.
    QString emulatorHost;
    QString projectId;
    QString credentialsFile;          // the service-account key file (production)
    bool trustProxy = false;          // client address from the first X-Forwarded-For entry
    int dayCacheMs = 1500;            // how long a loaded shop day may be answered again; 0: never
    int workers = 128;                // request threads; most of their time is spent waiting on the store
};

// Reads --host and --port from the arguments and FIRESTORE_EMULATOR_HOST, VORNA_PROJECT_ID,
// GOOGLE_APPLICATION_CREDENTIALS, VORNA_TRUST_PROXY ("1"), VORNA_DAY_CACHE_MS and
// VORNA_WORKERS through `env`. Gives the error text for the log when something is missing or
// malformed.
struct ConfigResult {
    std::optional<ServiceConfig> config;
    QString error;
};
ConfigResult loadConfig(const QStringList &arguments, const std::function<QString(const char *)> &env);

// The store handle the service acts through: the emulator as administrator, or Google's
// Firestore with the service account's access tokens. Throws std::runtime_error when the key
// file cannot be used.
std::shared_ptr<cloud::Firestore> makeAdminStore(const ServiceConfig &config,
                                                 std::shared_ptr<cloud::HttpTransport> transport);

} // namespace vorna::bookingapi
