// The client's side of the REST protocol with a scripted transport: which code a failed reply
// becomes, and what a transaction sends and when it runs again.

#include "store/cloud/firestore.h"
#include "tests/testmain.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QtTest>

using namespace vorna;
using namespace vorna::cloud;

namespace {

// Answers every request through a handler and keeps what was sent.
class ScriptedTransport : public HttpTransport {
public:
    // The scripted answer to each request, given the method name taken from the URL and the
    // request body as a JSON object; the mutex covers only the record of what was sent, not this
    // handler.
    std::function<HttpResponse(const QString &rpc, const QJsonObject &body)> handler;

    HttpResponse send(const HttpRequest &request) override
    {
        // The method name is the text after the last ':' of the URL, cut at the first '?', so
        // ".../documents:batchGet?x=1" gives "batchGet".
        const QString rpc = request.url.section(u':', -1).section(u'?', 0, 0);
        // A body that is not a JSON object, such as an empty one, is recorded as an empty object.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        {
            // The request is recorded before the handler runs, so it stays recorded even when the
            // handler throws.
            QMutexLocker lock(&m_mutex);
            m_sent.append({rpc, body});
        }
        return handler(rpc, body);
    }

    // Returns a copy taken under the lock, so callers can walk it while requests are still being
    // sent.
    QList<QPair<QString, QJsonObject>> sent()
    {
        QMutexLocker lock(&m_mutex);
        return m_sent;
    }

    // Keeps the order in which the bodies were sent; an unknown method name gives an empty list.
    QList<QJsonObject> sentTo(const QString &rpc)
    {
        QList<QJsonObject> bodies;
        for (const auto &[name, body] : sent()) {
            if (name == rpc)
                bodies.append(body);
        }
        return bodies;
    }

private:
    QMutex m_mutex;
    QList<QPair<QString, QJsonObject>> m_sent;
};

// Builds a reply with no transport error text, as a reply that arrived.
HttpResponse reply(int status, const QByteArray &body)
{
    HttpResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// Prefix of every full document name for project "p" and the default database; it must agree with
// the projectId set in options().
const QString root = QStringLiteral("projects/p/databases/(default)/documents/");
// Update time given to every found document, and so the version a transaction must send back as
// its precondition.
const QString v1 = QStringLiteral("2026-12-13T14:35:29.212636Z");

// A batchGet element for a stored document with no fields, whose create, update and read times are
// all the given time.
QJsonObject found(const QString &path, const QString &updateTime)
{
    return QJsonObject{{"found", QJsonObject{{"name", root + path}, {"updateTime", updateTime}, {"createTime", updateTime}}},
                       {"readTime", updateTime}};
}

QJsonObject missing(const QString &path)
{
    return QJsonObject{{"missing", root + path}, {"readTime", v1}};
}

// Answers batchGet from a table of documents (path -> updateTime), commit with success.
HttpResponse answerFrom(const QMap<QString, QString> &store, const QString &rpc, const QJsonObject &body)
{
    // Every commit succeeds, whatever its writes are.
    if (rpc == u"commit")
        return reply(200, R"({"writeResults":[],"commitTime":"2026-12-13T14:35:30Z"})");
    QJsonArray entries;
    // Each requested full name is cut to its path by dropping the first root.size() characters, so
    // root + "b/u/slots/s1" becomes "b/u/slots/s1"; the elements come back in the order they were
    // requested.
    for (const QJsonValue &name : body.value("documents").toArray()) {
        const QString path = name.toString().mid(root.size());
        entries.append(store.contains(path) ? found(path, store.value(path)) : missing(path));
    }
    return reply(200, QJsonDocument(entries).toJson());
}

// The host is never contacted, because every request goes to the scripted transport.
FirestoreOptions options()
{
    FirestoreOptions o;
    o.baseUrl = QStringLiteral("http://test.invalid");
    o.projectId = QStringLiteral("p");
    return o;
}

} // namespace

class TestFirestoreProtocol : public QObject {
    Q_OBJECT

private slots:
    // Each row maps an HTTP status and body that db.get receives to the code the StoreError must
    // carry.
    void failedRepliesCarryTheStoreCode_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");

        QTest::newRow("rules denial") << 403 << QByteArray(R"({"error":{"code":403,"message":"\nfalse for 'get' @ L2","status":"PERMISSION_DENIED"}})")
                                      << "permission-denied";
        QTest::newRow("create over an existing document")
            << 409 << QByteArray(R"({"error":{"code":409,"message":"entity already exists","status":"ALREADY_EXISTS"}})")
            << "already-exists";
        QTest::newRow("contention") << 409 << QByteArray(R"({"error":{"code":409,"status":"ABORTED"}})") << "aborted";
        QTest::newRow("stale version") << 400 << QByteArray(R"({"error":{"code":400,"status":"FAILED_PRECONDITION"}})")
                                       << "failed-precondition";
        QTest::newRow("bad payload") << 400 << QByteArray(R"({"error":{"code":400,"status":"INVALID_ARGUMENT"}})")
                                     << "invalid-argument";
        // batchGet answers with an array, so an error object inside the array must be found as
        // well.
        QTest::newRow("error wrapped in an array")
            << 404 << QByteArray(R"([{"error":{"code":404,"message":"no entity","status":"NOT_FOUND"}}])") << "not-found";
        // With no status text, the code comes from the HTTP status: 401 becomes unauthenticated.
        QTest::newRow("error without a status") << 401 << QByteArray(R"({"error":{"code":401,"message":"x"}})")
                                                << "unauthenticated";
        // A body that is not JSON also falls back to the HTTP status: 503 gives unavailable here,
        // while 502 in the next row gives internal.
        QTest::newRow("gateway page while the service restarts") << 503 << QByteArray("<html>Service Unavailable</html>")
                                                                 << "unavailable";
        QTest::newRow("other server failure as text") << 502 << QByteArray("Bad Gateway") << "internal";
        QTest::newRow("too many requests, empty body") << 429 << QByteArray() << "resource-exhausted";
        // The rows from here to the last one have status 200, but their body can't be read as the
        // document asked for, so each must fail as internal instead of yielding a document or
        // nothing.
        QTest::newRow("success that is not JSON") << 200 << QByteArray("<html>captive portal</html>") << "internal";
        QTest::newRow("success cut short") << 200 << QByteArray("[{\"found\":{\"name\":\"projects/p/datab") << "internal";
        QTest::newRow("success of the wrong shape") << 200 << QByteArray(R"({"documents":[]})") << "internal";
        QTest::newRow("success without the document asked") << 200 << QByteArray(R"([])") << "internal";
        QTest::newRow("document with a malformed field")
            << 200 << QByteArray(R"([{"found":{"name":"projects/p/databases/(default)/documents/a/b",)"
                                 R"("fields":{"n":{"integerValue":"x"}},"updateTime":"2026-12-13T14:35:29Z"}}])")
            << "internal";
        // Status 0 together with transport error text stands for a reply that never came.
        QTest::newRow("no reply at all") << 0 << QByteArray() << "unavailable";
    }

    void failedRepliesCarryTheStoreCode()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        auto transport = std::make_shared<ScriptedTransport>();
        // The lambda captures the fetched row values by reference; they live until the end of this
        // function, which outlives db.
        transport->handler = [&](const QString &, const QJsonObject &) {
            HttpResponse response = reply(status, body);
            if (status == 0)
                response.error = QStringLiteral("Couldn't connect to server");
            return response;
        };
        Firestore db(transport, options());
        try {
            db.get(QStringLiteral("a/b"));
            // Any return, even an empty optional, counts as taking the reply as an answer.
            QFAIL("a failed reply was taken as a document");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), code);
            QVERIFY(!error.message().isEmpty());
        }
    }

    void transactionCommitCarriesTheVersionsItRead()
    {
        // slots/s1 is not stored, so it is read as missing; customers/c is written but never read.
        const QMap<QString, QString> store{{"b/u/appointments/a", v1}, {"b/u/resources/r", v1}};
        auto transport = std::make_shared<ScriptedTransport>();
        transport->handler = [&](const QString &rpc, const QJsonObject &body) { return answerFrom(store, rpc, body); };
        Firestore db(transport, options());

        // The commit must hold the function's writes in order, followed by one verify for each
        // document that was read but not written; here that is resources/r, giving five writes.
        db.runTransaction([](Transaction &tx) {
            tx.getAll({"b/u/appointments/a", "b/u/slots/s1", "b/u/resources/r"});
            tx.update("b/u/appointments/a", {{"status", Value::fromString("cancelled")}}, {"status"});
            tx.set("b/u/slots/s1", {{"appointmentId", Value::fromString("a")}});
            tx.remove("b/u/slots/s1"); // a second write to one document is not guarded again
            tx.update("b/u/customers/c", {{"visits", Value::fromInt(3)}}, {"visits"});
        });

        // The three reads of getAll go out together as a single batchGet.
        QCOMPARE(transport->sentTo("batchGet").size(), 1);
        const QList<QJsonObject> commits = transport->sentTo("commit");
        QCOMPARE(commits.size(), 1);
        const QJsonArray writes = commits.first().value("writes").toArray();
        QCOMPARE(writes.size(), 5);
        // Returns an empty object when the write has no precondition, which is what the exists and
        // updateTime comparisons below rely on.
        const auto condition = [&](int i) { return writes[i].toObject().value("currentDocument").toObject(); };
        QCOMPARE(writes[0].toObject().value("update").toObject().value("name").toString(), root + "b/u/appointments/a");
        QCOMPARE(condition(0), (QJsonObject{{"updateTime", v1}}));                  // read, found
        QCOMPARE(writes[0].toObject().value("updateMask").toObject().value("fieldPaths").toArray(), QJsonArray{"status"});
        QCOMPARE(condition(1), (QJsonObject{{"exists", false}}));                   // read, missing
        QVERIFY(!writes[2].toObject().contains("currentDocument"));                 // second write
        QCOMPARE(writes[2].toObject().value("delete").toString(), root + "b/u/slots/s1");
        QCOMPARE(condition(3), (QJsonObject{{"exists", true}}));                    // update, never read
        QCOMPARE(writes[4].toObject().value("verify").toString(), root + "b/u/resources/r");
        QCOMPARE(condition(4), (QJsonObject{{"updateTime", v1}}));                  // read, not written
    }

    void transactionThatWritesNothingCommitsNothing()
    {
        auto transport = std::make_shared<ScriptedTransport>();
        transport->handler = [&](const QString &rpc, const QJsonObject &body) { return answerFrom({}, rpc, body); };
        Firestore db(transport, options());
        // runTransaction passes on the function's return value; slots/s1 is missing, so it is
        // false.
        const bool taken = db.runTransaction([](Transaction &tx) { return tx.get("b/u/slots/s1").has_value(); });
        QVERIFY(!taken);
        QCOMPARE(transport->sentTo("commit").size(), 0);
    }

    // The document is read as missing and then updated, so the transaction must fail before any
    // commit and must not run again.
    void transactionUpdateOfDocumentReadMissingIsNotFound()
    {
        auto transport = std::make_shared<ScriptedTransport>();
        transport->handler = [&](const QString &rpc, const QJsonObject &body) { return answerFrom({}, rpc, body); };
        Firestore db(transport, options());
        int runs = 0;
        try {
            db.runTransaction([&](Transaction &tx) {
                ++runs;
                tx.get("b/u/appointments/a");
                tx.update("b/u/appointments/a", {{"status", Value::fromString("cancelled")}}, {"status"});
            });
            QFAIL("an update of a missing document went through");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), QStringLiteral("not-found"));
        }
        QCOMPARE(runs, 1);
        QCOMPARE(transport->sentTo("commit").size(), 0);
    }

    void transactionAttempts_data()
    {
        QTest::addColumn<int>("commitStatus");
        QTest::addColumn<QByteArray>("commitBody");
        QTest::addColumn<int>("readStatus");
        QTest::addColumn<QString>("code");
        // runs is how many times the transaction function is called: 5 for codes that are tried
        // again, 1 for codes that end the transaction.
        QTest::addColumn<int>("runs");

        const QByteArray noError;
        QTest::newRow("commit always loses the race")
            << 409 << QByteArray(R"({"error":{"code":409,"status":"ALREADY_EXISTS"}})") << 200 << "already-exists" << 5;
        QTest::newRow("commit always finds a newer version")
            << 400 << QByteArray(R"({"error":{"code":400,"status":"FAILED_PRECONDITION"}})") << 200 << "failed-precondition" << 5;
        // Here status 0 comes with no error text, and it is still expected to read as unavailable.
        QTest::newRow("service unavailable at commit") << 0 << noError << 200 << "unavailable" << 5;
        QTest::newRow("denied commit is final")
            << 403 << QByteArray(R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})") << 200 << "permission-denied" << 1;
        // For a read status that is not 200 the handler sends a PERMISSION_DENIED body, yet status
        // 0 must still give unavailable and be tried again; the missing reply decides the code
        // over the body.
        QTest::newRow("read with no reply runs again") << 200 << noError << 0 << "unavailable" << 5;
        QTest::newRow("denied read is final") << 200 << noError << 403 << "permission-denied" << 1;
    }

    void transactionAttempts()
    {
        QFETCH(int, commitStatus);
        QFETCH(QByteArray, commitBody);
        QFETCH(int, readStatus);
        QFETCH(QString, code);
        QFETCH(int, runs);
        auto transport = std::make_shared<ScriptedTransport>();
        // Reads see an empty store, so every attempt finds slots/s1 missing, sets it, and reaches
        // the commit.
        transport->handler = [&](const QString &rpc, const QJsonObject &body) {
            if (rpc == u"commit")
                return reply(commitStatus, commitBody);
            if (readStatus != 200)
                return reply(readStatus, R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})");
            return answerFrom({}, rpc, body);
        };
        Firestore db(transport, options());
        int calls = 0;
        // Measures all attempts together, including any waiting between them.
        QElapsedTimer timer;
        timer.start();
        try {
            db.runTransaction([&](Transaction &tx) {
                ++calls;
                if (!tx.get("b/u/slots/s1"))
                    tx.set("b/u/slots/s1", {{"appointmentId", Value::fromString("a")}});
            });
            QFAIL("the transaction reported success");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), code);
        }
        QCOMPARE(calls, runs);
        // A booking that loses every race learns it in well under a second.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    // Only a refusal proves a commit wrote nothing. After any other failure the writes may be
    // stored, and the next attempt of the transaction is told so.
    void commitOutcomeIsOpenUnlessTheStoreRefused_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("open");
        QTest::newRow("no reply") << 0 << QByteArray() << true;
        QTest::newRow("success cut short") << 200 << QByteArray("{\"writeResults\":[{\"updateT") << true;
        QTest::newRow("success that is not JSON") << 200 << QByteArray("<html>captive portal</html>") << true;
        // A 200 status is enough to leave the outcome open, even when the body carries an error
        // object.
        QTest::newRow("success carrying a refusal")
            << 200 << QByteArray(R"({"error":{"code":409,"status":"ALREADY_EXISTS"}})") << true;
        QTest::newRow("gateway failure") << 502 << QByteArray("Bad Gateway") << true;
        QTest::newRow("service unavailable") << 503 << QByteArray(R"({"error":{"code":503,"status":"UNAVAILABLE"}})")
                                             << true;
        QTest::newRow("create over an existing document")
            << 409 << QByteArray(R"({"error":{"code":409,"status":"ALREADY_EXISTS"}})") << false;
        QTest::newRow("stale version") << 400 << QByteArray(R"({"error":{"code":400,"status":"FAILED_PRECONDITION"}})")
                                       << false;
        QTest::newRow("denied") << 403 << QByteArray(R"({"error":{"code":403,"status":"PERMISSION_DENIED"}})") << false;
        // 429 with an empty body counts as a refusal: nothing was written.
        QTest::newRow("too many requests") << 429 << QByteArray() << false;
    }

    void commitOutcomeIsOpenUnlessTheStoreRefused()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, open);
        auto transport = std::make_shared<ScriptedTransport>();
        // Only the first commit gets the scripted reply; every later one succeeds through
        // answerFrom.
        int commits = 0;
        transport->handler = [&](const QString &rpc, const QJsonObject &request) {
            if (rpc == u"commit" && commits++ == 0)
                return reply(status, body);
            return answerFrom({}, rpc, request);
        };
        Firestore db(transport, options());
        try {
            // A direct commit, outside any transaction, must fail and report whether its write may
            // have been stored.
            db.commit({Write::set("b/u/records/r1", {{"title", Value::fromString("Corte")}})});
            QFAIL("the spoiled commit reported success");
        } catch (const StoreError &error) {
            QCOMPARE(error.writeMayHaveApplied(), open);
        }

        // Reset so that the first commit of the transaction gets the scripted reply again.
        commits = 0;
        QList<bool> told;
        try {
            db.runTransaction([&](Transaction &tx) {
                // Collects one flag per attempt; the first attempt has no earlier commit, so its
                // flag must be false.
                told << tx.followsUnknownOutcome();
                tx.set("b/u/records/r1", {{"title", Value::fromString("Corte")}});
            });
        } catch (const StoreError &) {
            // The transaction fails only when the code is not tried again, and that code is
            // computed from the status alone, without the body.
            QVERIFY(!isRetryableInTransaction(errorCodeForReply(status, QString())));
        }
        // After a single attempt, first and last are the same entry, so a row expecting an open
        // outcome must lead to a second attempt.
        QCOMPARE(told.first(), false);
        QCOMPARE(told.last(), open);
    }

    // Every name the store returns must be of this project and database; taking whatever follows
    // "/documents/" would hand another tree's document out as ours.
    void foreignDocumentNamesAreMalformed_data()
    {
        QTest::addColumn<QString>("rpc");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");

        const QString ours = root + "b/u";
        QTest::newRow("found, ours") << "batchGet" << ours << true;
        QTest::newRow("found, another project") << "batchGet" << "projects/q/databases/(default)/documents/b/u" << false;
        QTest::newRow("found, another database") << "batchGet" << "projects/p/databases/copy/documents/b/u" << false;
        QTest::newRow("found, ours behind a prefix") << "batchGet" << "x/" + ours << false;
        // A check on the text "projects/p" without its closing slash would wrongly accept
        // "projects/p2".
        QTest::newRow("found, project named like a prefix of ours")
            << "batchGet" << "projects/p2/databases/(default)/documents/b/u" << false;
        // The prefix alone names no document.
        QTest::newRow("found, no path at all") << "batchGet" << root << false;
        QTest::newRow("missing, ours") << "batchGet/missing" << ours << true;
        QTest::newRow("missing, another project") << "batchGet/missing" << "projects/q/databases/(default)/documents/b/u"
                                                  << false;
        QTest::newRow("query result, ours") << "runQuery" << ours << true;
        QTest::newRow("query result, another project") << "runQuery" << "projects/q/databases/(default)/documents/b/u"
                                                       << false;
        // A query result must carry the full name; a name relative to the documents root is
        // refused.
        QTest::newRow("query result, relative name") << "runQuery" << "b/u" << false;
    }

    void foreignDocumentNamesAreMalformed()
    {
        QFETCH(QString, rpc);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        auto transport = std::make_shared<ScriptedTransport>();
        // Every request, whatever it asks, gets one element carrying the scripted name: found or
        // missing for batchGet, and document for runQuery.
        transport->handler = [&](const QString &, const QJsonObject &) {
            const QJsonObject doc{{"name", name}, {"updateTime", v1}, {"createTime", v1}};
            QJsonObject element;
            if (rpc == u"batchGet")
                element = QJsonObject{{"found", doc}, {"readTime", v1}};
            else if (rpc == u"batchGet/missing")
                element = QJsonObject{{"missing", name}, {"readTime", v1}};
            else
                element = QJsonObject{{"document", doc}, {"readTime", v1}};
            return reply(200, QJsonDocument(QJsonArray{element}).toJson());
        };
        Firestore db(transport, options());
        QString code;
        try {
            if (rpc.startsWith(u"batchGet")) {
                // For accepted batchGet rows only the absence of an error is checked, not the
                // value returned.
                db.get(QStringLiteral("b/u"));
            } else {
                Query query;
                query.collectionId = QStringLiteral("b");
                // A failed QCOMPARE here returns from the test function before the code comparison
                // below.
                QCOMPARE(db.runQuery(query).first().path, QStringLiteral("b/u"));
            }
        } catch (const StoreError &error) {
            code = error.code();
        }
        // Every refused name has to surface as internal.
        QCOMPARE(code, accepted ? QString() : QStringLiteral("internal"));
    }

    // A token the store refuses is renewed once and the request sent again with the new one;
    // before, the same token went out again on every attempt of a transaction.
    void unauthenticatedRenewsTheTokenOnce_data()
    {
        QTest::addColumn<bool>("acceptsRenewed");
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("canRenew");
        QTest::addColumn<QStringList>("tokensSent");
        QTest::addColumn<QString>("code");

        // tokensSent lists the bearers in the order the requests went out.
        QTest::newRow("read accepted with the renewed token") << true << false << true
                                                             << QStringList{"t1", "t2"} << QString();
        QTest::newRow("read refused again") << false << false << true << QStringList{"t1", "t2"} << "unauthenticated";
        QTest::newRow("without a way to renew") << false << false << false << QStringList{"t1"} << "unauthenticated";
        // t1 is refused on the read, the read is sent again with t2, and the commit then carries
        // t2, which makes three requests.
        QTest::newRow("transaction accepted with the renewed token")
            << true << true << true << QStringList{"t1", "t2", "t2"} << QString();
        // The second refusal ends the transaction: no renewal, no second attempt, only two
        // requests.
        QTest::newRow("transaction refused again is not run again")
            << false << true << true << QStringList{"t1", "t2"} << "unauthenticated";
    }

    void unauthenticatedRenewsTheTokenOnce()
    {
        QFETCH(bool, acceptsRenewed);
        QFETCH(bool, inTransaction);
        QFETCH(bool, canRenew);
        QFETCH(QStringList, tokensSent);
        QFETCH(QString, code);

        QStringList sent;
        QMutex mutex;
        QString current = QStringLiteral("t1");
        int renewals = 0;
        // Records the bearer of every request; the scripted handler sees only rpc and body.
        class BearerTransport : public HttpTransport {
        public:
            std::function<HttpResponse(const QString &token, const QString &rpc, const QJsonObject &body)> handler;
            HttpResponse send(const HttpRequest &request) override
            {
                QString token;
                // The token is the second space-separated part of the Authorization header, so
                // "Bearer t1" gives "t1"; a request without the header is recorded as an empty
                // token.
                for (const auto &[name, value] : request.headers) {
                    if (name == "Authorization")
                        token = QString::fromUtf8(value).section(u' ', 1);
                }
                return handler(token, request.url.section(u':', -1).section(u'?', 0, 0),
                               QJsonDocument::fromJson(request.body).object());
            }
        };
        auto transport = std::make_shared<BearerTransport>();
        transport->handler = [&](const QString &token, const QString &rpc, const QJsonObject &body) {
            {
                QMutexLocker lock(&mutex);
                sent.append(token);
            }
            // t1 is always refused; t2 is refused only in rows where the renewed token is not
            // accepted either.
            if (token == u"t1" || !acceptsRenewed)
                return reply(401, R"({"error":{"code":401,"message":"token expired","status":"UNAUTHENTICATED"}})");
            return answerFrom({}, rpc, body);
        };
        FirestoreOptions o = options();
        // The token is asked for on every request, so a renewal changes what the next requests
        // carry.
        o.bearerToken = [&] { return current; };
        if (canRenew) {
            o.renewBearerToken = [&](const QString &refused) {
                ++renewals;
                // Replaces the token only when the refused one is the current one; with t1
                // refused, current becomes t2 and t2 is returned.
                if (refused == current)
                    current = QStringLiteral("t2");
                return current;
            };
        }
        Firestore db(transport, o);
        QString failure;
        try {
            if (inTransaction) {
                db.runTransaction([](Transaction &tx) {
                    if (!tx.get("b/u/slots/s1"))
                        tx.set("b/u/slots/s1", {{"appointmentId", Value::fromString("a")}});
                });
            } else {
                // In rows that refuse the read, get throws before this check runs.
                QVERIFY(!db.get(QStringLiteral("b/u/slots/s1")));
            }
        } catch (const StoreError &error) {
            failure = error.code();
        }
        QCOMPARE(failure, code);
        QCOMPARE(sent, tokensSent);
        // Exactly one renewal, even in rows where t2 is refused too.
        QCOMPARE(renewals, canRenew ? 1 : 0);
    }

    void errorsOfTheTransactionFunctionAreNotRetried()
    {
        auto transport = std::make_shared<ScriptedTransport>();
        transport->handler = [&](const QString &rpc, const QJsonObject &body) { return answerFrom({}, rpc, body); };
        Firestore db(transport, options());
        int calls = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, db.runTransaction([&](Transaction &tx) {
            ++calls;
            // This write is dropped when the function throws; the check at the end confirms no
            // commit went out.
            tx.set("b/u/slots/s1", {});
            throw std::runtime_error("invalid transition");
        }));
        QCOMPARE(calls, 1);
        // Its own StoreError, even with a retryable code, is its answer too.
        calls = 0;
        try {
            db.runTransaction([&](Transaction &) {
                ++calls;
                throw StoreError(ErrorCode::Aborted, QStringLiteral("gave up"));
            });
            QFAIL("the transaction reported success");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), QStringLiteral("aborted"));
        }
        QCOMPARE(calls, 1);
        // Covers both runs: neither function ever reached a commit.
        QCOMPARE(transport->sentTo("commit").size(), 0);
    }
};

// Entry point of the test binary, run without a GUI.
VORNA_TEST_GUILESS_MAIN(TestFirestoreProtocol)
#include "tst_firestoreprotocol.moc"
