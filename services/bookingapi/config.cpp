/*
 * Turns the command line and the environment into a ServiceConfig and builds the store handle from
 * it. loadConfig walks the arguments as flag and value pairs and reads every variable through the
 * `env` function it is given. It checks each number against its range and returns the first
 * problem as text rather than throwing. makeAdminStore relies on loadConfig having required either
 * an emulator host or a key file. It uses the emulator when emulatorHost is set, and otherwise a
 * service-account key whose access tokens come from one shared token source.
 */
#include "config.h"

#include "serviceaccount.h"

#include <stdexcept>

namespace vorna::bookingapi {

namespace {

// Gives nullopt for text that is not a whole number or that lies outside min..max, both ends
// included; with max 65535, "65536" fails and "65535" passes.
std::optional<int> parseInt(const QString &text, int min, int max)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

} // namespace

ConfigResult loadConfig(const QStringList &arguments, const std::function<QString(const char *)> &env)
{
    ServiceConfig c;
    // Starts at 1 to skip the program name; a flag consumes the next argument, so `--port` given
    // last, or any unknown argument, ends with the usage text.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (arg == QLatin1String("--host") && hasValue) {
            c.host = arguments[++i];
        } else if (arg == QLatin1String("--port") && hasValue) {
            const auto port = parseInt(arguments[++i], 0, 65535);
            if (!port)
                return {std::nullopt, QStringLiteral("--port needs a number from 0 to 65535")};
            c.port = *port;
        } else {
            return {std::nullopt, QStringLiteral("usage: vorna-booking --host ADDRESS --port PORT")};
        }
    }
    // Each variable is trimmed, so a value of only spaces counts as unset.
    c.emulatorHost = env("FIRESTORE_EMULATOR_HOST").trimmed();
    c.projectId = env("VORNA_PROJECT_ID").trimmed();
    c.credentialsFile = env("GOOGLE_APPLICATION_CREDENTIALS").trimmed();
    // Only the exact text "1" turns this on; "true" or " 1" leave it off, because this value is
    // not trimmed.
    c.trustProxy = env("VORNA_TRUST_PROXY") == QLatin1String("1");
    // An unset or empty variable keeps the ServiceConfig default; a set one must parse or loading
    // fails.
    if (const QString ms = env("VORNA_DAY_CACHE_MS"); !ms.isEmpty()) {
        const auto value = parseInt(ms, 0, 60000);
        if (!value)
            return {std::nullopt, QStringLiteral("VORNA_DAY_CACHE_MS needs milliseconds from 0 to 60000")};
        c.dayCacheMs = *value;
    }
    if (const QString workers = env("VORNA_WORKERS"); !workers.isEmpty()) {
        const auto value = parseInt(workers, 2, 1024);
        if (!value)
            return {std::nullopt, QStringLiteral("VORNA_WORKERS needs a number from 2 to 1024")};
        c.workers = *value;
    }
    // The emulator path has no key file to take the project from, so the project must be named.
    if (!c.emulatorHost.isEmpty() && c.projectId.isEmpty())
        return {std::nullopt, QStringLiteral("FIRESTORE_EMULATOR_HOST needs VORNA_PROJECT_ID")};
    // With neither an emulator nor a key file there is no store to reach.
    if (c.emulatorHost.isEmpty() && c.credentialsFile.isEmpty())
        return {std::nullopt,
                QStringLiteral("set FIRESTORE_EMULATOR_HOST and VORNA_PROJECT_ID, or GOOGLE_APPLICATION_CREDENTIALS")};
    return {c, {}};
}

std::shared_ptr<cloud::Firestore> makeAdminStore(const ServiceConfig &config,
                                                 std::shared_ptr<cloud::HttpTransport> transport)
{
    cloud::FirestoreOptions options;
    options.timeoutMs = 10000;
    if (!config.emulatorHost.isEmpty()) {
        // The emulator takes this bearer as the administrator, past the access rules.
        options.baseUrl = QStringLiteral("http://") + config.emulatorHost;
        options.projectId = config.projectId;
        options.bearerToken = [] { return QStringLiteral("owner"); };
        return std::make_shared<cloud::Firestore>(std::move(transport), options);
    }
    auto key = loadServiceAccountKey(config.credentialsFile);
    if (!key)
        throw std::runtime_error("the service-account key file cannot be read or is incomplete");
    // A key that cannot sign is found at start, not at the first customer's request.
    signedAssertion(*key, kDatastoreScope, 0);
    auto tokens = std::make_shared<AccessTokenSource>(*key, transport);
    options.baseUrl = QStringLiteral("https://firestore.googleapis.com");
    // An explicit VORNA_PROJECT_ID wins over the project named in the key file.
    options.projectId = config.projectId.isEmpty() ? key->projectId : config.projectId;
    // Both lambdas hold a share of the same token source, so it lives as long as they do.
    options.bearerToken = [tokens] { return tokens->token(); };
    options.renewBearerToken = [tokens](const QString &refused) { return tokens->renew(refused); };
    return std::make_shared<cloud::Firestore>(std::move(transport), options);
}

} // namespace vorna::bookingapi
