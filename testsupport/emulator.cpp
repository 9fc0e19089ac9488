/*
 * Gives tests a way to act on the local Firestore and Auth emulators. It reads the emulators'
 * addresses from the environment, forges unsigned ID tokens, and builds Firestore and Listen
 * options and store handles tied to one bearer token. A forged owner gets its uid from newUid,
 * which feeds forgedIdToken, then firestoreOptions, then ownerStore. signUpOwner instead signs up
 * through the real Auth client and reuses the store handle it was given.
 */
#include "testsupport/emulator.h"

#include "store/cloud/auth.h"
#include "store/runtime.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorna::testsupport {

QString firestoreHost()
{
    return qEnvironmentVariable("FIRESTORE_EMULATOR_HOST");
}

QString projectId()
{
    return qEnvironmentVariable("VORNA_PROJECT_ID", QStringLiteral("demo-vorna"));
}

QString forgedIdToken(const QString &uid)
{
    const QString project = projectId();
    // The same instant is used for auth_time and iat, and exp is 3600 s later. The bearerToken
    // lambdas return this same string every time, so the token is never renewed.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject header{{"alg", "none"}, {"typ", "JWT"}};
    const QJsonObject payload{{"iss", "https://securetoken.google.com/" + project},
                              {"aud", project},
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
    // The three parts are joined by dots and the signature is empty, so the token ends in '.'.
    return QString::fromLatin1(encode(header) + '.' + encode(payload) + '.');
}

cloud::FirestoreOptions firestoreOptions(const QString &token)
{
    cloud::FirestoreOptions options;
    options.baseUrl = QStringLiteral("http://") + firestoreHost();
    options.projectId = projectId();
    options.apiKey = QStringLiteral("fake-api-key");
    options.bearerToken = [token] { return token; };
    return options;
}

cloud::ListenOptions listenOptions(const QString &token, const QString &host)
{
    cloud::ListenOptions options;
    // An empty host means the emulator itself rather than a relay.
    options.host = host.isEmpty() ? firestoreHost() : host;
    options.projectId = projectId();
    options.bearerToken = [token] { return token; };
    return options;
}

std::shared_ptr<cloud::Firestore> ownerStore(const QString &uid, std::shared_ptr<cloud::HttpTransport> transport)
{
    // With no transport given, each store gets a new curl transport of its own.
    return std::make_shared<cloud::Firestore>(transport ? std::move(transport) : cloud::makeCurlTransport(),
                                              firestoreOptions(forgedIdToken(uid)));
}

std::shared_ptr<cloud::Firestore> adminStore()
{
    return std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), firestoreOptions(kAdminToken));
}

QString newUid()
{
    return QLatin1Char('u') + cloud::Firestore::newId();
}

QString uniqueEmail(const QString &tag)
{
    return tag + QLatin1Char('.') + cloud::Firestore::newId().toLower() + QStringLiteral("@example.com");
}

Owner forgedOwner(std::shared_ptr<cloud::HttpTransport> transport)
{
    const QString uid = newUid();
    // The empty email is what marks this owner as forged rather than signed up.
    return {uid, QString(), ownerStore(uid, std::move(transport))};
}

Owner signUpOwner(const CloudHandles &cloud, const QString &tag, const QString &password)
{
    const QString email = uniqueEmail(tag);
    // signUp throws on refusal. The owner then acts through the shared cloud.db; no new handle is
    // made.
    const cloud::AuthUser user = cloud.auth->signUp(email, password);
    return {user.uid, email, cloud.db};
}

} // namespace vorna::testsupport
