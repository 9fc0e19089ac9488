#pragma once
// Live changes: Cloud Firestore's Listen stream (gRPC), beside the REST client. One stream per
// program carries every subscription as a target; what changes in the store reaches the
// subscriptions as Qt signals on the thread the stream lives on (the interface thread). Reads
// and writes stay on REST: the stream only says what changed.
//
// The stream connects when the first subscription starts, resumes every target from its last
// consistent point after a drop (so a change made while it was down still arrives), reconnects
// with a growing pause while the store cannot be reached, asks for the ID token on every
// connection and renews it once when the store refuses it, and ends every subscription on
// endAll() (sign-out). No gRPC header leaks out of here.

#include "store/cloud/calls.h"
#include "store/cloud/values.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vorna::cloud {

struct ListenOptions {
    QString host;           // "127.0.0.1:8080" (emulator, plain text) or "firestore.googleapis.com:443"
    bool tls = false;       // TLS with the system's roots: production
    QString projectId;
    QString apiKey;         // sent as x-goog-api-key when not empty
    // As FirestoreOptions: the current ID token (empty: none; may throw), asked on every
    // connection, and a fresh one after the store refused `refused` as unauthenticated.
    std::function<QString()> bearerToken;
    std::function<QString(const QString &refused)> renewBearerToken;
    // Pauses between attempts to reach the store: the first, growing by half each time up to
    // the last, each varied by a fifth either way so that many windows do not retry together.
    int firstRetryMs = 500;
    int lastRetryMs = 2000;
    // How often an open connection asks for the ID token; a renewed one reopens the connection
    // with it, every target resuming where it was.
    int tokenCheckMs = 60000;
    // How long the connection stays open after the last subscription ended, so that going from
    // one screen to the next does not reconnect.
    int idleCloseMs = 30000;
    // How long a new connection may go without a word from the store before it is given up and
    // tried again: a stream the store accepted and then left silent would otherwise follow
    // nothing, for good.
    int answerMs = 15000;
};

// What changed in one subscription since its previous snapshot, consistent as of readTime.
struct ListenSnapshot {
    QList<Document> changed;   // added or modified documents, whole
    QStringList removed;       // paths of documents deleted or no longer matching
    QString readTime;          // RFC 3339, the store's time of this consistent state
    // The subscription's first snapshot: `changed` holds every document it matches.
    bool initial = false;
};

class ListenStream;

// What a screen follows while it stands: queries and single documents (relative paths).
struct ListenTargets {
    QList<Query> queries;
    QStringList documents;

    bool isEmpty() const { return queries.isEmpty() && documents.isEmpty(); }
    // The same queries, as the store receives them, and the same documents, in the same order.
    bool operator==(const ListenTargets &other) const;
};

// One subscription: a query or a set of documents followed while it lives. Created by
// ListenStream::subscribe as a child of its owner; deleting it (or its owner) ends it.
class ListenSubscription : public QObject {
    Q_OBJECT

public:
    ~ListenSubscription() override;
    int targetId() const { return m_targetId; }
    bool isActive() const { return m_active; }

signals:
    // A consistent snapshot with at least one change, or the initial one.
    void changed(const vorna::cloud::ListenSnapshot &snapshot);
    // The subscription ended without being deleted: the store refused it ("permission-denied",
    // ...), or every subscription was ended ("cancelled": sign-out). No signal follows.
    void ended(const QString &code);

private:
    friend class ListenStream;
    ListenSubscription(ListenStream *stream, int targetId, QObject *owner);

    QPointer<ListenStream> m_stream;
    int m_targetId;
    bool m_active = true;
};

class ListenStream : public QObject {
    Q_OBJECT

public:
    // Lives on the application's main thread whatever thread creates it (receivers of its
    // signals are interface objects). Starts no thread and opens no connection until the first
    // subscription.
    explicit ListenStream(ListenOptions options);
    ~ListenStream() override;

    // Follows every document the query matches. Call on the stream's thread.
    ListenSubscription *subscribe(const Query &query, QObject *owner);
    // Follows the given documents (relative paths), present or not.
    ListenSubscription *subscribe(const QStringList &documentPaths, QObject *owner);

    // Ends every subscription (each reports ended("cancelled")) and closes the connection; new
    // subscriptions may start afterwards. Thread-safe: a sign-out calls it from any thread.
    void endAll();
    // Ends the stream for good and waits for its thread: no signal follows. Thread-safe and
    // idempotent; the destructor and the application's end call it.
    void stop();

    // Documents the store sent on the stream since it was made: what the store bills as reads.
    qint64 documentsReceived() const { return m_documentsReceived.load(); }
    // Times the stream has been (re)established and heard from the store.
    int connectionsMade() const { return m_connectionsMade.load(); }
    bool isConnected() const { return m_connected.load(); }

signals:
    // The connection was established (the store answered) or lost.
    void connectedChanged(bool connected);

private:
    friend class ListenSubscription;
    class Worker;

    ListenSubscription *add(const QJsonObject &target, QObject *owner);
    void remove(int targetId);
    // On the stream's thread, from the worker.
    void deliver(int targetId, const ListenSnapshot &snapshot);
    void deliverEnd(int targetId, const QString &code);
    void setConnected(bool connected);

    const ListenOptions m_options;
    std::mutex m_workerMutex;           // guards m_worker: endAll() and stop() come from any thread
    std::unique_ptr<Worker> m_worker;   // made on the first subscription
    QHash<int, ListenSubscription *> m_subscriptions;
    int m_nextTargetId = 1;
    std::atomic<qint64> m_documentsReceived{0};
    std::atomic<int> m_connectionsMade{0};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_stopped{false};
};

} // namespace vorna::cloud

Q_DECLARE_METATYPE(vorna::cloud::ListenSnapshot)
