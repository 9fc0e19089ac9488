#pragma once
// A TCP relay between the program and the Firestore emulator, on a thread of its own, that a
// test can unplug: once cut, open connections are dropped and new ones refused, which is what
// the program sees when the network or the store goes away. Pointing the program at it before
// its first getCloud() puts all its store traffic through it.

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace vorna::test {

class StoreRelay : public QObject {
    Q_OBJECT

public:
    StoreRelay(QString targetHost, quint16 targetPort)
        : m_targetHost(std::move(targetHost))
        , m_targetPort(targetPort)
    {
    }

    // Runs on the relay's thread.
    Q_INVOKABLE quint16 listen(quint16 port)
    {
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, &StoreRelay::accept);
        }
        if (m_server->isListening())
            return m_server->serverPort();
        if (!m_server->listen(QHostAddress::LocalHost, port))
            return 0;
        return m_server->serverPort();
    }

    Q_INVOKABLE void cut()
    {
        if (m_server)
            m_server->close();
        for (const QPointer<QTcpSocket> &client : std::as_const(m_clients)) {
            if (client)
                client->abort();
        }
        m_clients.clear();
    }

private:
    void accept()
    {
        while (QTcpSocket *client = m_server->nextPendingConnection()) {
            auto *upstream = new QTcpSocket(client);
            m_clients.append(client);
            // Bytes written before the upstream connection stands are buffered by the socket.
            connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
            connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            connect(upstream, &QTcpSocket::errorOccurred, client, [client] { client->abort(); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            upstream->connectToHost(m_targetHost, m_targetPort);
        }
    }

    QString m_targetHost;
    quint16 m_targetPort;
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_clients;
};

class StoreProxy {
public:
    // Relays to `target` ("host:port"); address() is empty when the relay could not listen.
    explicit StoreProxy(const QString &target)
    {
        const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
        m_relay = new StoreRelay(target.left(colon), target.mid(colon + 1).toUShort());
        m_relay->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_relay, &QObject::deleteLater);
        m_thread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(m_relay, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port),
                                  Q_ARG(quint16, 0));
        m_port = port;
    }

    ~StoreProxy()
    {
        m_thread.quit();
        m_thread.wait();
    }

    QString address() const
    {
        return m_port ? QStringLiteral("127.0.0.1:%1").arg(m_port) : QString();
    }

    // Drops every connection and refuses new ones.
    void cut() { QMetaObject::invokeMethod(m_relay, "cut", Qt::BlockingQueuedConnection); }

    // Accepts connections again, on the same address.
    bool restore()
    {
        quint16 port = 0;
        QMetaObject::invokeMethod(m_relay, "listen", Qt::BlockingQueuedConnection, Q_RETURN_ARG(quint16, port),
                                  Q_ARG(quint16, m_port));
        return port == m_port;
    }

private:
    QThread m_thread;
    StoreRelay *m_relay;
    quint16 m_port = 0;
};

} // namespace vorna::test
