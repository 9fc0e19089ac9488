#pragma once
// The Firestore REST calls: documents by name, batchGet, runQuery and commit, each sent as one
// JSON request through an HttpTransport with the caller's ID token. Transactions built on these
// calls are in transactions.h.

#include "store/cloud/http.h"
#include "store/cloud/storeerror.h"
#include "store/cloud/values.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace vorna::cloud {

// Conditions a write applies only when they hold. An empty precondition always holds.
struct Precondition {
    std::optional<bool> exists; // true: the document must exist; false: it must not
    QString updateTime;         // the document must have exactly this version (RFC 3339)
    bool isEmpty() const { return !exists.has_value() && updateTime.isEmpty(); }
};

struct Write {
    enum class Kind { Set, Update, Delete, Verify };
    Kind kind = Kind::Set;
    QString path;           // relative document path
    Fields fields;          // Set and Update
    QStringList fieldPaths; // Update: dotted paths ("deposit.status"); one absent from fields is deleted
    Precondition precondition;

    // Full write: creates the document or replaces all of its fields.
    static Write set(const QString &path, const Fields &fields);
    // Writes only fieldPaths; fails with "not-found" when the document does not exist.
    static Write update(const QString &path, const Fields &fields, const QStringList &fieldPaths);
    // Deletes the document; deleting a missing document succeeds.
    static Write remove(const QString &path);
    // Writes nothing; makes the whole commit fail unless the precondition holds.
    static Write verify(const QString &path, const Precondition &precondition);
};

struct Filter {
    QString fieldPath; // dotted path, e.g. "startsAt" or "deposit.status"
    enum Op { Equal, LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual } op = Equal;
    Value value;       // Equal with null matches fields that hold null
};

// One collection, all filters joined with AND, results in orderBy order (then by document
// name); without orderBy the store's default order applies.
struct Query {
    QString parentPath;   // "" for a top-level collection, or a document path like "businesses/u1"
    QString collectionId; // e.g. "appointments"
    QList<Filter> filters;
    QList<QPair<QString, bool /*descending*/>> orderBy;
    int limit = 0;        // 0 = no limit
    // The fields the documents come back with (dotted paths); nullopt gives whole documents, an
    // empty list only their names and versions. A field left out is simply absent from the
    // answer, so a document read this way must never be written back or taken as complete.
    std::optional<QStringList> select;
};

struct FirestoreOptions {
    QString baseUrl;   // "http://127.0.0.1:8080" or "https://firestore.googleapis.com"
    QString projectId;
    QString apiKey;    // appended as ?key= when not empty
    // Returns the current ID token, or empty for none; may throw. Called once per request,
    // possibly from several threads at once.
    std::function<QString()> bearerToken;
    // Given the token the store refused as unauthenticated, returns a fresh one (refreshing it
    // unless another caller already has). The request is then sent once more. Without it, the
    // refusal is the answer.
    std::function<QString(const QString &refusedToken)> renewBearerToken;
    int timeoutMs = 30000; // per request, connect included
};

// A document path as paths are compared: relative, without leading or trailing slashes.
QString trimmedDocumentPath(const QString &path);

// The query in the store's JSON form (the structuredQuery runQuery sends and a listen target
// carries).
QJsonObject structuredQueryJson(const Query &query);
// A document in the store's JSON form. Throws StoreError("internal") when its name lies outside
// documentsRoot ("projects/P/databases/(default)/documents/") or its fields are not values.
Document documentFromJson(const QJsonValue &json, const QString &documentsRoot);

class Transaction;

// Thread-safe: holds no mutable state of its own, so one instance serves every pool thread.
class Firestore {
public:
    Firestore(std::shared_ptr<HttpTransport> transport, FirestoreOptions options);

    // Reads one document; nullopt when it does not exist.
    std::optional<Document> get(const QString &path);
    // Reads several documents in one request; results in the order asked.
    QList<std::optional<Document>> batchGet(const QStringList &paths);
    // Every document matching the query.
    QList<Document> runQuery(const Query &query);
    // Applies all writes atomically: all of them or none.
    void commit(const QList<Write> &writes);

    // A new document id: 20 characters A-Z, a-z, 0-9, uniform, from the system CSPRNG.
    static QString newId();

    // Runs fn(Transaction &) optimistically: its reads record versions, its writes go in one
    // commit guarded by them (no commit when it wrote nothing). When the commit (or one of its
    // reads) fails with a retryable code (aborted, failed-precondition, already-exists or a
    // transient failure), fn runs again after a short jittered pause, 5 attempts in all; then
    // the last error is thrown. Anything else fn throws propagates at once. Returns fn's result.
    // After a commit of unknown outcome every later attempt reports followsUnknownOutcome().
    // Defined in transactions.h.
    template<class F>
    auto runTransaction(F fn) -> std::invoke_result_t<F &, Transaction &>;

    static constexpr int maxTransactionAttempts = 5;

    // The full resource name of a relative path: "projects/P/databases/(default)/documents/PATH".
    QString documentName(const QString &path) const;
    // "projects/P/databases/(default)/documents/": every name the store returns must start so.
    QString documentsRoot() const;

private:
    friend class Transaction;
    // httpStatus, when given, receives the reply's status once the request was sent (0: no reply).
    QJsonDocument call(const QString &resource, const QString &rpc, const QJsonObject &body,
                       int *httpStatus = nullptr);
    bool shouldRetry(const StoreError &error, const Transaction &tx, bool fromCommit, int attempt) const;
    static void pauseBeforeRetry(int attempt);

    std::shared_ptr<HttpTransport> m_transport;
    FirestoreOptions m_options;
    QString m_databaseName; // "projects/P/databases/(default)"
};

} // namespace vorna::cloud
