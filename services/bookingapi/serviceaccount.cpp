/*
 * Turns a service-account key file into access tokens. parseServiceAccountKey pulls the needed
 * fields out of the key's JSON, and signedAssertion builds an RS256-signed JWT from them with the
 * helpers above. AccessTokenSource trades that JWT at the key's token address for a token. It
 * keeps the token and its expiry behind one mutex: token and renew check the cache and, when
 * needed, call fetchLocked while still holding the lock, so a caller arriving during an exchange
 * waits and then finds the new token.
 */
#include "serviceaccount.h"

#include "store/cloud/jsonhttp.h"
#include "store/cloud/storeerror.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace vorna::bookingapi {

namespace {

QByteArray base64Url(const QByteArray &data)
{
    // JWT parts use the URL-safe alphabet without '=' padding.
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray rs256(const QByteArray &pem, const QByteArray &data)
{
    // Reads the PEM from memory; each OpenSSL object is held by a unique_ptr with its free
    // function, so any throw below releases what was made so far.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    if (!bio)
        throw std::runtime_error("cannot read the private key");
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    // A PEM holding a non-RSA key is refused here rather than producing a signature the RS256
    // header would misname.
    if (!pkey || EVP_PKEY_base_id(pkey.get()) != EVP_PKEY_RSA)
        throw std::runtime_error("the key is not an RSA private key in PEM");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t length = 0;
    // This first EVP_DigestSign call, with a null output buffer, only reports the largest
    // signature size into length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1
        || EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(data.constData()),
                          size_t(data.size())) != 1)
        throw std::runtime_error("cannot sign with the private key");
    QByteArray signature(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        throw std::runtime_error("cannot sign with the private key");
    // The second call may write fewer bytes than it announced, so the array is cut to the length
    // it reports.
    signature.resize(qsizetype(length));
    return signature;
}

} // namespace

std::optional<ServiceAccountKey> parseServiceAccountKey(const QByteArray &json)
{
    // A body that is not a JSON object gives an empty object, whose fields read as empty strings
    // and fail the check below.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    ServiceAccountKey key;
    key.clientEmail = o.value(QLatin1String("client_email")).toString();
    key.privateKeyPem = o.value(QLatin1String("private_key")).toString().toUtf8();
    key.privateKeyId = o.value(QLatin1String("private_key_id")).toString();
    key.tokenUri = o.value(QLatin1String("token_uri")).toString();
    key.projectId = o.value(QLatin1String("project_id")).toString();
    // The key id and project id may be missing; only the fields the assertion and the exchange
    // cannot do without are required.
    if (key.clientEmail.isEmpty() || key.privateKeyPem.isEmpty() || key.tokenUri.isEmpty())
        return std::nullopt;
    return key;
}

std::optional<ServiceAccountKey> loadServiceAccountKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB (1 << 20 bytes); a longer file is cut there and then fails to parse.
    return parseServiceAccountKey(file.read(1 << 20));
}

QByteArray signedAssertion(const ServiceAccountKey &key, const QString &scope, qint64 issuedAt)
{
    QJsonObject header{{"alg", "RS256"}, {"typ", "JWT"}};
    // kid is sent only when the key file named one.
    if (!key.privateKeyId.isEmpty())
        header.insert(QStringLiteral("kid"), key.privateKeyId);
    // The token is asked for one hour: issued at 1000, it expires at 4600.
    const QJsonObject claims{{"iss", key.clientEmail},
                             {"scope", scope},
                             {"aud", key.tokenUri},
                             {"iat", issuedAt},
                             {"exp", issuedAt + 3600}};
    const QByteArray signingInput = base64Url(compact(header)) + '.' + base64Url(compact(claims));
    return signingInput + '.' + base64Url(rs256(key.privateKeyPem, signingInput));
}

AccessTokenSource::AccessTokenSource(ServiceAccountKey key, std::shared_ptr<cloud::HttpTransport> transport,
                                     std::function<qint64()> nowSeconds)
    : m_key(std::move(key))
    , m_transport(std::move(transport))
    , m_nowSeconds(nowSeconds ? std::move(nowSeconds) : [] { return QDateTime::currentSecsSinceEpoch(); })
{
}

QString AccessTokenSource::token()
{
    QMutexLocker lock(&m_mutex);
    // Renewed five minutes early, so a request never goes out with a token about to lapse.
    if (m_token.isEmpty() || m_nowSeconds() >= m_expiresAt - 300)
        return fetchLocked();
    return m_token;
}

QString AccessTokenSource::renew(const QString &refused)
{
    QMutexLocker lock(&m_mutex);
    // Another caller has already replaced the refused token, so the new one is returned without a
    // second exchange; an empty cache always fetches.
    if (!m_token.isEmpty() && m_token != refused)
        return m_token;
    return fetchLocked();
}

int AccessTokenSource::exchanges() const
{
    QMutexLocker lock(&m_mutex);
    return m_exchanges;
}

QString AccessTokenSource::fetchLocked()
{
    // The time is taken before the exchange, so the expiry counts from before the request went out
    // and errs early: expires_in 3600 at now 1000 gives 4600.
    const qint64 now = m_nowSeconds();
    QByteArray assertion;
    // A signing failure means the key itself cannot be used, so callers get it as an
    // authentication error, the same as a refused assertion.
    try {
        assertion = signedAssertion(m_key, kDatastoreScope, now);
    } catch (const std::runtime_error &) {
        throw cloud::StoreError(cloud::ErrorCode::Unauthenticated, QStringLiteral("service-account key unusable"));
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"));
    form.addQueryItem(QStringLiteral("assertion"), QString::fromLatin1(assertion));
    cloud::HttpRequest request;
    request.method = "POST";
    request.url = m_key.tokenUri;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    request.body = form.toString(QUrl::FullyEncoded).toLatin1();
    request.timeoutMs = 10000;
    // Counted before the request, so failed exchanges count too.
    ++m_exchanges;
    const cloud::JsonReply reply = cloud::exchangeJson(*m_transport, request);
    if (!reply.answered())
        throw cloud::StoreError(cloud::ErrorCode::Unavailable, QStringLiteral("token address did not answer"));
    const QJsonObject body = reply.document.object();
    const QString token = body.value(QLatin1String("access_token")).toString();
    // A missing expires_in counts as one hour.
    const qint64 expiresIn = body.value(QLatin1String("expires_in")).toInteger(3600);
    // On any failure the previous token and its expiry stay as they were.
    if (!reply.isSuccess() || token.isEmpty())
        throw cloud::StoreError(cloud::ErrorCode::Unauthenticated,
                                QStringLiteral("token address refused the assertion (HTTP %1)").arg(reply.status));
    m_token = token;
    m_expiresAt = now + expiresIn;
    return m_token;
}

} // namespace vorna::bookingapi
