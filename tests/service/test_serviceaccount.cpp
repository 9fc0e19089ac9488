// The service account's access token: a JWT signed with a key made for this test, exchanged at
// a token address on loopback, and kept until shortly before it expires.

#include "services/bookingapi/serviceaccount.h"
#include "tests/testmain.h"
#include "store/cloud/storeerror.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace vorna;
using namespace vorna::bookingapi;

namespace {

QByteArray fromBase64Url(const QByteArray &text)
{
    return QByteArray::fromBase64(text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool verifiesWith(const QByteArray &publicPem, const QByteArray &signingInput, const QByteArray &signature)
{
    BIO *bio = BIO_new_mem_buf(publicPem.constData(), int(publicPem.size()));
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return false;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(signingInput.constData()), size_t(signingInput.size())) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return ok;
}

// A token address on loopback that records the assertions it gets and answers with a token
// numbered by the exchange, or refuses every exchange.
class TokenAddress {
public:
    explicit TokenAddress(int status = 200)
    {
        m_server.Post("/token", [this, status](const httplib::Request &req, httplib::Response &res) {
            const QUrlQuery form(QString::fromStdString(req.body));
            std::lock_guard lock(m_mutex);
            m_grantType = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
            m_assertions.append(form.queryItemValue(QStringLiteral("assertion"), QUrl::FullyDecoded).toLatin1());
            res.status = status;
            if (status == 200)
                res.set_content(QStringLiteral(R"({"access_token":"token-%1","expires_in":3600,"token_type":"Bearer"})")
                                    .arg(m_assertions.size()).toStdString(), "application/json");
            else
                res.set_content(R"({"error":"invalid_grant"})", "application/json");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Stopping a server that has not begun to listen would leave it listening for good.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TokenAddress()
    {
        m_server.stop();
        m_thread.join();
    }
    QString uri() const { return QStringLiteral("http://127.0.0.1:%1/token").arg(m_port); }
    QList<QByteArray> assertions()
    {
        std::lock_guard lock(m_mutex);
        return m_assertions;
    }
    QString grantType()
    {
        std::lock_guard lock(m_mutex);
        return m_grantType;
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    QList<QByteArray> m_assertions;
    QString m_grantType;
};

} // namespace

class ServiceAccountTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_privatePem;
    QByteArray m_publicPem;

    ServiceAccountKey keyFor(const QString &tokenUri) const
    {
        const QJsonObject file{{"type", "service_account"},
                               {"project_id", "vorna-test"},
                               {"private_key_id", "k1"},
                               {"private_key", QString::fromLatin1(m_privatePem)},
                               {"client_email", "booking@vorna-test.iam.gserviceaccount.com"},
                               {"token_uri", tokenUri}};
        return *parseServiceAccountKey(QJsonDocument(file).toJson());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString keyPath = m_dir.filePath(QStringLiteral("key.pem"));
        QCOMPARE(QProcess::execute(QStringLiteral("openssl"), {"genpkey", "-algorithm", "RSA", "-pkeyopt",
                                                                "rsa_keygen_bits:2048", "-out", keyPath}), 0);
        QProcess pub;
        pub.start(QStringLiteral("openssl"), {"pkey", "-in", keyPath, "-pubout"});
        QVERIFY(pub.waitForFinished(30000));
        m_publicPem = pub.readAllStandardOutput();
        QFile file(keyPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_privatePem = file.readAll();
        QVERIFY(m_publicPem.startsWith("-----BEGIN PUBLIC KEY-----"));
    }

    void assertionIsSignedWithTheKey()
    {
        const ServiceAccountKey key = keyFor(QStringLiteral("https://oauth2.example.test/token"));
        const QByteArray jwt = signedAssertion(key, kDatastoreScope, 1700000000);
        const QList<QByteArray> parts = jwt.split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject header = QJsonDocument::fromJson(fromBase64Url(parts[0])).object();
        const QJsonObject claims = QJsonDocument::fromJson(fromBase64Url(parts[1])).object();
        QCOMPARE(header.value("alg").toString(), QStringLiteral("RS256"));
        QCOMPARE(header.value("kid").toString(), QStringLiteral("k1"));
        QCOMPARE(claims.value("iss").toString(), key.clientEmail);
        QCOMPARE(claims.value("aud").toString(), key.tokenUri);
        QCOMPARE(claims.value("scope").toString(), kDatastoreScope);
        QCOMPARE(claims.value("iat").toInteger(), 1700000000);
        QCOMPARE(claims.value("exp").toInteger(), 1700003600);
        const QByteArray signature = fromBase64Url(parts[2]);
        QVERIFY(verifiesWith(m_publicPem, parts[0] + '.' + parts[1], signature));
        // One changed claim breaks it.
        QVERIFY(!verifiesWith(m_publicPem, parts[0] + '.' + parts[1] + 'x', signature));
    }

    void tokenIsExchangedOnceAndRenewedBeforeExpiry()
    {
        TokenAddress address;
        qint64 now = 1700000000;
        AccessTokenSource tokens(keyFor(address.uri()), cloud::makeCurlTransport(), [&now] { return now; });
        QCOMPARE(tokens.token(), QStringLiteral("token-1"));
        QCOMPARE(address.grantType(), QStringLiteral("urn:ietf:params:oauth:grant-type:jwt-bearer"));
        const QList<QByteArray> sent = address.assertions();
        QCOMPARE(sent.size(), 1);
        const QList<QByteArray> parts = sent[0].split('.');
        QVERIFY(verifiesWith(m_publicPem, parts[0] + '.' + parts[1], fromBase64Url(parts[2])));

        // Kept while it has more than five minutes left; many threads share it.
        now += 3000;
        std::vector<std::thread> threads;
        std::atomic<int> same{0};
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] { same += tokens.token() == QStringLiteral("token-1"); });
        for (auto &t : threads)
            t.join();
        QCOMPARE(same.load(), 8);
        QCOMPARE(address.assertions().size(), 1);
        // Renewed once it is close to expiry, and when the store refused it.
        now += 301;
        QCOMPARE(tokens.token(), QStringLiteral("token-2"));
        QCOMPARE(tokens.renew(QStringLiteral("token-1")), QStringLiteral("token-2"));
        QCOMPARE(tokens.renew(QStringLiteral("token-2")), QStringLiteral("token-3"));
    }

    void refusedOrSilentTokenAddressFails_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("code");
        QTest::newRow("refused assertion") << true << "unauthenticated";
        QTest::newRow("nobody listening") << false << "unavailable";
    }

    void refusedOrSilentTokenAddressFails()
    {
        QFETCH(bool, answers);
        QFETCH(QString, code);
        TokenAddress refusing(400);
        const QString uri = answers ? refusing.uri() : QStringLiteral("http://127.0.0.1:9/token");
        AccessTokenSource tokens(keyFor(uri), cloud::makeCurlTransport());
        try {
            tokens.token();
            QFAIL("a token without a successful exchange");
        } catch (const cloud::StoreError &error) {
            QCOMPARE(error.code(), code);
            // The key never shows in what is reported.
            QVERIFY(!error.message().contains(QStringLiteral("PRIVATE")));
        }
    }

    void keyFileMustBeComplete()
    {
        QVERIFY(!parseServiceAccountKey("{}"));
        QVERIFY(!parseServiceAccountKey("not json"));
        QVERIFY(!parseServiceAccountKey(R"({"client_email":"a@b","private_key":"x"})"));
        ServiceAccountKey key = keyFor(QStringLiteral("http://127.0.0.1:9/token"));
        key.privateKeyPem = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, signedAssertion(key, kDatastoreScope, 1));
    }
};

VORNA_TEST_GUILESS_MAIN(ServiceAccountTest)
#include "test_serviceaccount.moc"
