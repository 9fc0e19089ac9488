// The libcurl transport and the Firestore client against a local server that misbehaves:
// every fault becomes a StoreError within the request timeout, never a crash or a hang.

#include "store/cloud/firestore.h"
#include "tests/testmain.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace vorna;
using namespace vorna::cloud;

namespace {

// A one-thread HTTP server on 127.0.0.1 that answers every request with the same bytes, then
// either keeps the connection for the next request or closes it, or never answers at all.
class ScriptedServer {
public:
    // KeepAlive goes on reading further requests on the same connection after each answer. Close
    // sends the answer once and then disconnects. Hang reads the whole request and then writes
    // nothing until the server is stopped.
    enum class Ending { KeepAlive, Close, Hang };

    ScriptedServer(QByteArray answer, Ending ending)
        : m_answer(std::move(answer))
        , m_ending(ending)
    {
        // The system picks the port on the server thread, and the constructor blocks on the
        // future, so url() is right as soon as construction returns. The promise lives on this
        // stack frame, and that frame outlasts its one use because get() waits for set_value.
        std::promise<quint16> port;
        auto portReady = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = portReady.get();
    }

    ~ScriptedServer()
    {
        // m_stop must be set before join. Every wait in run and serve ends within about 50 ms and
        // then rechecks it, so join returns soon even for a Hang server or a connection that is
        // kept alive.
        m_stop = true;
        m_thread.join();
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    int connections() const { return m_connections; }

private:
    void run(std::promise<quint16> &port)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!m_stop) {
            // A short wait instead of a blocking accept lets the loop notice m_stop when no client
            // ever connects.
            if (!server.waitForNewConnection(50))
                continue;
            // The unique_ptr closes and frees the socket whenever serve returns, whichever ending
            // it took.
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            ++m_connections;
            serve(*socket);
        }
    }

    void serve(QTcpSocket &socket)
    {
        QByteArray received;
        while (!m_stop) {
            // A request is complete once the blank line that ends the headers has arrived and is
            // followed by Content-Length body bytes; until then incoming bytes are gathered.
            const qsizetype headerEnd = received.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                // Leaves only when no bytes came within the wait and the client is no longer
                // connected, as happens when curl drops a kept-alive connection.
                if (!socket.waitForReadyRead(50) && socket.state() != QAbstractSocket::ConnectedState)
                    return;
                received += socket.readAll();
                continue;
            }
            // Lower-casing lets the header name match however the client spells it. The 15 skipped
            // bytes are the length of "content-length:"; for "content-length: 42" the slice is "
            // 42", which trims to 42. Without the header the body counts as empty.
            const QByteArray headers = received.left(headerEnd).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            const qsizetype length = at < 0 ? 0 : headers.mid(at + 15, headers.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            if (received.size() < headerEnd + 4 + length) {
                socket.waitForReadyRead(50);
                received += socket.readAll();
                continue;
            }
            // Only the bytes of the request just read are removed, so any part of a following
            // request already received stays for the next round.
            received.remove(0, headerEnd + 4 + length);
            if (m_ending == Ending::Hang) {
                while (!m_stop)
                    QThread::msleep(20);
                return;
            }
            socket.write(m_answer);
            socket.waitForBytesWritten(1000);
            // After a Close answer serve returns to the accept loop, so any further request from
            // the client needs a new connection.
            if (m_ending == Ending::Close) {
                socket.disconnectFromHost();
                if (socket.state() != QAbstractSocket::UnconnectedState)
                    socket.waitForDisconnected(1000);
                return;
            }
        }
    }

    QByteArray m_answer;
    Ending m_ending;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    // The server thread writes this counter while the test thread reads it, hence atomic.
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// declaredLength lets the header promise more bytes than the body holds; the default of -1 states
// the body's real size.
QByteArray httpReply(const QByteArray &statusLine, const QByteArray &body, qsizetype declaredLength = -1)
{
    return statusLine + "\r\nContent-Type: application/json\r\nContent-Length: "
        + QByteArray::number(declaredLength < 0 ? body.size() : declaredLength) + "\r\n\r\n" + body;
}

FirestoreOptions optionsFor(const QString &baseUrl, int timeoutMs)
{
    FirestoreOptions options;
    options.baseUrl = baseUrl;
    options.projectId = QStringLiteral("demo-vorna");
    options.timeoutMs = timeoutMs;
    return options;
}

// A batchGet-style reply that reports the one asked-for document as missing, so get returns an
// empty optional.
const QByteArray missingDocument =
    R"([{"missing":"projects/demo-vorna/databases/(default)/documents/businesses/u1","readTime":"2026-12-13T14:35:29Z"}])";

} // namespace

class TestCurlTransport : public QObject {
    Q_OBJECT

private slots:
    void faultyServersGiveStoreErrors_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("code");

        // The expected codes split the rows in two. A complete HTTP reply whose body is unusable,
        // a 502 page included, must give "internal". A reply broken at the transport (cut before
        // its declared length, not HTTP, empty or never sent) must give "unavailable". The two
        // truncated JSON rows differ exactly there: "cut short" declares its true length and fails
        // in parsing, while the other declares more bytes than it sends.
        const int close = int(ScriptedServer::Ending::Close);
        QTest::newRow("success that is not JSON")
            << httpReply("HTTP/1.1 200 OK", "<html><body>Bienvenido</body></html>") << close << "internal";
        QTest::newRow("success with JSON cut short") << httpReply("HTTP/1.1 200 OK", "[{\"missing\":\"projects/demo")
                                                     << close << "internal";
        QTest::newRow("connection closed before the declared length")
            << httpReply("HTTP/1.1 200 OK", missingDocument.left(30), missingDocument.size()) << close << "unavailable";
        QTest::newRow("proxy error page") << httpReply("HTTP/1.1 502 Bad Gateway", "<h1>502</h1>") << close << "internal";
        QTest::newRow("not HTTP at all") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n") << close << "unavailable";
        QTest::newRow("closed without a byte") << QByteArray() << close << "unavailable";
        QTest::newRow("never answers") << QByteArray() << int(ScriptedServer::Ending::Hang) << "unavailable";
    }

    void faultyServersGiveStoreErrors()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, ending);
        QFETCH(QString, code);
        ScriptedServer server(answer, ScriptedServer::Ending(ending));
        // The 500 ms request timeout is what ends the Hang row, and the 3000 ms bound below leaves
        // room above it. db is declared after server, so it is destroyed first, before the server
        // thread is stopped.
        Firestore db(makeCurlTransport(), optionsFor(server.url(), 500));
        QElapsedTimer timer;
        timer.start();
        try {
            db.get(QStringLiteral("businesses/u1"));
            QFAIL("a faulty reply was taken as an answer");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), code);
        }
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    }

    void refusedConnectionIsUnavailableAtOnce()
    {
        // A port that was just free and is now closed refuses connections.
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        // A 30 s timeout paired with a 1 s bound shows the refusal is reported at once, not by
        // waiting out the timeout.
        Firestore db(makeCurlTransport(), optionsFor(QStringLiteral("http://127.0.0.1:%1").arg(port), 30000));
        QElapsedTimer timer;
        timer.start();
        try {
            db.commit({Write::remove(QStringLiteral("businesses/u1"))});
            QFAIL("a refused connection was taken as an answer");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), QStringLiteral("unavailable"));
        }
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void requestsOfOneThreadShareOneConnection()
    {
        // Every get receives missingDocument and so yields no value. The server counts a single
        // connection only if curl reused it for all three requests.
        ScriptedServer server(httpReply("HTTP/1.1 200 OK", missingDocument), ScriptedServer::Ending::KeepAlive);
        Firestore db(makeCurlTransport(), optionsFor(server.url(), 5000));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!db.get(QStringLiteral("businesses/u1")).has_value());
        QCOMPARE(server.connections(), 1);
    }

    // Connections belong to the transport, not to a thread: a request from a new thread (a pool
    // thread that started, or one that sat idle) takes the open connection. The server serves
    // one connection at a time, so a second connection would wait until the request times out.
    void requestsOfSuccessiveThreadsShareOneConnection()
    {
        ScriptedServer server(httpReply("HTTP/1.1 200 OK", missingDocument), ScriptedServer::Ending::KeepAlive);
        const auto transport = makeCurlTransport();
        Firestore db(transport, optionsFor(server.url(), 2000));
        for (int i = 0; i < 3; ++i) {
            QString failure;
            // The worker only records the error code; the comparison runs below on the test
            // thread.
            std::thread worker([&] {
                try {
                    db.get(QStringLiteral("businesses/u1"));
                } catch (const StoreError &error) {
                    failure = error.code();
                }
            });
            // Joining before the next round makes the threads successive, never overlapping.
            worker.join();
            QCOMPARE(failure, QString());
        }
        QCOMPARE(server.connections(), 1);
        // The transport's own count must agree with the server's count of accepted connections.
        QCOMPARE(connectionsOpened(*transport), 1);
    }
};

VORNA_TEST_GUILESS_MAIN(TestCurlTransport)
#include "tst_curltransport.moc"
