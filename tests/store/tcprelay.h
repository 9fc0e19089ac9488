#pragma once
// A TCP relay the test controls, between a client and a server: it forwards bytes both ways
// until the test cuts every connection (a dropped network) and, while it refuses, closes every
// new connection at once (a network that stays down). Runs on the test thread's event loop.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace vorna::testing {

class TcpRelay : public QObject {
public:
    TcpRelay(QString targetHost, quint16 targetPort)
        : m_targetHost(std::move(targetHost))
        , m_targetPort(targetPort)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, &TcpRelay::accept);
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    // "127.0.0.1:port" of the relay.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    // Cuts every open connection, both sides, without a goodbye.
    void dropAll()
    {
        const auto pairs = m_pairs;
        m_pairs.clear();
        for (const Pair &pair : pairs) {
            if (pair.client)
                pair.client->abort();
            if (pair.server)
                pair.server->abort();
        }
    }

    // While refusing, a new connection is closed as soon as it arrives.
    void setRefusing(bool refusing) { m_refusing = refusing; }

    int openConnections()
    {
        int open = 0;
        for (const Pair &pair : std::as_const(m_pairs))
            open += pair.client && pair.client->state() == QAbstractSocket::ConnectedState;
        return open;
    }

    int accepted() const { return m_accepted; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
    };

    void accept()
    {
        while (QTcpSocket *client = m_server.nextPendingConnection()) {
            if (m_refusing) {
                client->abort();
                client->deleteLater();
                continue;
            }
            ++m_accepted;
            auto *server = new QTcpSocket(this);
            client->setParent(this);
            m_pairs.append(Pair{client, server});
            const auto forward = [](QTcpSocket *from, QTcpSocket *to) {
                QObject::connect(from, &QTcpSocket::readyRead, to, [from, to] {
                    if (to->state() == QAbstractSocket::ConnectedState)
                        to->write(from->readAll());
                });
                QObject::connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
            };
            forward(client, server);
            forward(server, client);
            // Bytes the client sent before the server side was up go out once it is.
            QObject::connect(server, &QTcpSocket::connected, client, [client, server] {
                server->write(client->readAll());
            });
            server->connectToHost(m_targetHost, m_targetPort);
        }
    }

    QTcpServer m_server;
    QString m_targetHost;
    quint16 m_targetPort;
    QList<Pair> m_pairs;
    bool m_refusing = false;
    int m_accepted = 0;
};

} // namespace vorna::testing
