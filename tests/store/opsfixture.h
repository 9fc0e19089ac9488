#pragma once
// Owners for store-operation tests: each test gets a fresh uid and a Firestore client that acts
// as that owner on the emulator (which accepts unsigned ID tokens), so tests never share data.

#include "domain/businesstime.h"
#include "store/cloud/firestore.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace vorna::testing {

inline QString emulatorToken(const QString &uid)
{
    const auto b64 = [](const QJsonObject &o) {
        return QJsonDocument(o).toJson(QJsonDocument::Compact)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString project = qEnvironmentVariable("VORNA_PROJECT_ID", "demo-vorna");
    const QJsonObject payload{{"sub", uid}, {"user_id", uid}, {"iat", now}, {"exp", now + 3600},
                              {"auth_time", now}, {"aud", project},
                              {"iss", "https://securetoken.google.com/" + project}};
    return QString::fromLatin1(b64({{"alg", "none"}, {"typ", "JWT"}}) + '.' + b64(payload) + '.');
}

// A client signed in as uid, on its own transport (so racing clients share nothing).
inline std::shared_ptr<cloud::Firestore> ownerClient(const QString &uid,
                                                     std::shared_ptr<cloud::HttpTransport> transport = {})
{
    const QString host = qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    cloud::FirestoreOptions o;
    o.baseUrl = "http://" + host;
    o.projectId = qEnvironmentVariable("VORNA_PROJECT_ID", "demo-vorna");
    o.apiKey = "test-api-key";
    const QString token = emulatorToken(uid);
    o.bearerToken = [token] { return token; };
    return std::make_shared<cloud::Firestore>(transport ? transport : cloud::makeCurlTransport(), o);
}

// A client with administrator rights on the emulator, for checks the owner may not read.
inline std::shared_ptr<cloud::Firestore> adminClient()
{
    cloud::FirestoreOptions o;
    o.baseUrl = "http://" + qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
    o.projectId = qEnvironmentVariable("VORNA_PROJECT_ID", "demo-vorna");
    o.bearerToken = [] { return QStringLiteral("owner"); };
    return std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), o);
}

inline QString freshUid()
{
    return "u" + cloud::Firestore::newId();
}

inline bool emulatorConfigured()
{
    return !qEnvironmentVariableIsEmpty("FIRESTORE_EMULATOR_HOST");
}

// Explicit business-time instants.
inline Instant at(const QString &day, const QString &time)
{
    return localTime(day, time);
}

} // namespace vorna::testing

#define REQUIRE_EMULATOR()                                                                          \
    do {                                                                                            \
        if (!vorna::testing::emulatorConfigured())                                                  \
            QFAIL("FIRESTORE_EMULATOR_HOST is not set: run the tests through scripts/test.sh");    \
    } while (false)
