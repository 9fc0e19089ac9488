#pragma once
// Access tokens of a Google service account: a JWT signed with the account's private key
// (RS256) is exchanged at the key's token address for an access token, which is kept until
// shortly before it expires. Neither the key nor a token is ever written to a log.

#include "store/cloud/http.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vorna::bookingapi {

struct ServiceAccountKey {
    QString clientEmail;
    QByteArray privateKeyPem;
    QString privateKeyId;
    QString tokenUri;
    QString projectId;
};

// The key from a service-account key file; nullopt when the file is unreadable, is not JSON or
// lacks client_email, private_key or token_uri.
std::optional<ServiceAccountKey> loadServiceAccountKey(const QString &path);
std::optional<ServiceAccountKey> parseServiceAccountKey(const QByteArray &json);

// The signed assertion "header.claims.signature" (base64url) asking for `scope` from `issuedAt`
// (seconds since the epoch) for one hour. Throws std::runtime_error when the key is not an RSA
// private key in PEM.
QByteArray signedAssertion(const ServiceAccountKey &key, const QString &scope, qint64 issuedAt);

inline const QString kDatastoreScope = QStringLiteral("https://www.googleapis.com/auth/datastore");

// Thread-safe. The token is fetched on first use and again once less than five minutes of it
// remain; concurrent callers wait for one exchange.
class AccessTokenSource {
public:
    AccessTokenSource(ServiceAccountKey key, std::shared_ptr<cloud::HttpTransport> transport,
                      std::function<qint64()> nowSeconds = {});

    // The current access token; throws cloud::StoreError("unauthenticated") when the token
    // address refuses the assertion, "unavailable" when it does not answer.
    QString token();
    // A fresh token unless another caller already replaced `refused`.
    QString renew(const QString &refused);
    // Exchanges done so far (for tests).
    int exchanges() const;

private:
    QString fetchLocked();

    ServiceAccountKey m_key;
    std::shared_ptr<cloud::HttpTransport> m_transport;
    std::function<qint64()> m_nowSeconds;
    mutable QMutex m_mutex;
    QString m_token;
    qint64 m_expiresAt = 0;
    int m_exchanges = 0;
};

} // namespace vorna::bookingapi
