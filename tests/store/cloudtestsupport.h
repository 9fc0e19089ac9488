#pragma once
// Helpers for tests and benchmarks that talk to the local Cloud Firestore emulator that
// scripts/emulators.sh starts (its address comes in FIRESTORE_EMULATOR_HOST).

#include "store/cloud/firestore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace vorna::test {

// An unsigned ID token ("alg":"none") for uid, the form the Auth emulator issues. The Firestore
// emulator takes the uid from it for its access rules, so a test can act as any owner.
inline QString forgeEmulatorIdToken(const QString &uid, const QString &projectId)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{"alg", "none"}, {"typ", "JWT"}};
    const QJsonObject payload{{"iss", "https://securetoken.google.com/" + projectId},
                              {"aud", projectId},
                              {"auth_time", now},
                              {"iat", now},
                              {"exp", now + 3600},
                              {"user_id", uid},
                              {"sub", uid},
                              {"firebase", QJsonObject{{"identities", QJsonObject()}, {"sign_in_provider", "password"}}}};
    const auto encode = [](const QJsonObject &object) {
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(
            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(encode(header) + '.' + encode(payload) + '.');
}

// The emulator's bearer that bypasses the access rules (seeding data, admin queries).
inline const QString emulatorAdminToken = QStringLiteral("owner");

inline QString emulatorHost()
{
    return qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
}

inline QString emulatorProjectId()
{
    return qEnvironmentVariable("VORNA_PROJECT_ID", QStringLiteral("demo-vorna"));
}

// Options for the emulator acting with the given bearer token (empty: unauthenticated).
inline cloud::FirestoreOptions emulatorOptions(const QString &token)
{
    cloud::FirestoreOptions options;
    options.baseUrl = QStringLiteral("http://") + emulatorHost();
    options.projectId = emulatorProjectId();
    options.apiKey = QStringLiteral("fake-api-key");
    options.bearerToken = [token] { return token; };
    return options;
}

inline cloud::FirestoreOptions emulatorOptionsForUid(const QString &uid)
{
    return emulatorOptions(forgeEmulatorIdToken(uid, emulatorProjectId()));
}

} // namespace vorna::test

// A cloud test without the emulator must fail, never pass by doing nothing.
#define VORNA_REQUIRE_EMULATOR()                                                                    \
    do {                                                                                            \
        if (vorna::test::emulatorHost().isEmpty())                                                  \
            QFAIL("FIRESTORE_EMULATOR_HOST is not set: run the cloud tests through scripts/test.sh"); \
    } while (false)
