#pragma once
// The Cloud Firestore client: the value model, documents, writes, queries, errors and
// optimistic transactions, spoken over the public REST API (v1) through an HttpTransport.
// The same code talks to Google in production and to the local emulator.

#include "domain/instant.h"
#include "store/cloud/http.h"
#include "store/cloud/storeerror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace vorna::cloud {

class Value;
using Fields = QMap<QString, Value>;

// One Firestore value. Integers and doubles stay distinct; timestamps carry microseconds
// since the Unix epoch (UTC), which is the store's own precision.
class Value {
public:
    enum class Type { Null, Boolean, Integer, Double, Timestamp, String, Array, Map };

    Value() = default; // null
    static Value null();
    static Value fromBool(bool value);
    static Value fromInt(qint64 value);
    static Value fromDouble(double value);
    static Value fromTimestampMicros(qint64 microsSinceEpoch);
    // The same millisecond as a timestamp; the invalid instant becomes null.
    static Value fromInstant(Instant instant);
    static Value fromString(const QString &value);
    static Value fromArray(const QList<Value> &values);
    static Value fromMap(const Fields &fields);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }

    // Typed accessors give the value when the type matches and an empty value (false, 0, "",
    // empty list or map) otherwise.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    qint64 toTimestampMicros() const;
    // The timestamp rounded down to its millisecond; the invalid instant for any other type.
    Instant toInstant() const;
    QString toString() const;
    QList<Value> toArray() const;
    Fields toMap() const;

    // The REST (proto3 JSON) form, e.g. {"integerValue":"42"}.
    QJsonObject toJson() const;
    // Reads the REST form. Accepts integerValue as string or number, nullValue as null or
    // "NULL_VALUE", timestamps with 0 to 9 fraction digits and a Z or numeric offset (digits past
    // the microsecond are dropped), and maps/arrays without their "fields"/"values" key.
    // Throws StoreError("internal") on anything else (including bytes, references, geo points).
    static Value fromJson(const QJsonValue &json);

    friend bool operator==(const Value &a, const Value &b);

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    qint64 m_int = 0;  // Integer, or microseconds for Timestamp
    double m_double = 0;
    QString m_string;
    std::shared_ptr<const QList<Value>> m_array;
    std::shared_ptr<const Fields> m_map;
};

// Timestamps as RFC 3339 text. parseTimestampMicros throws StoreError("internal") on bad text.
qint64 parseTimestampMicros(const QString &text);
QString formatTimestampMicros(qint64 microsSinceEpoch); // always UTC, 6 fraction digits, "Z"

// Reads the store's value tree (decodes the "fields" of a REST document).
Fields fieldsFromJson(const QJsonObject &fields);
QJsonObject fieldsToJson(const Fields &fields);

struct Document {
    QString path;       // relative to the database root, e.g. "businesses/u1/resources/agenda"
    QString id() const; // the last segment of path
    Fields fields;
    QString createTime; // RFC 3339 as the store sent it
    QString updateTime; // RFC 3339 as the store sent it; the version transactions check
};

// Whether a transaction attempt that failed with this code may succeed when run again.
bool isRetryableInTransaction(ErrorCode code);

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

class Firestore;

// The reads and buffered writes of one transaction attempt. Reads must come before writes.
class Transaction {
public:
    // Reads one document (one request) and records its version.
    std::optional<Document> get(const QString &path);
    // Reads several documents in one request, results in the order asked, recording versions.
    QList<std::optional<Document>> getAll(const QStringList &paths);
    // Buffered writes, sent in one commit when the transaction function returns. Each carries
    // the version read for its document as a precondition.
    void set(const QString &path, const Fields &fields);
    // Throws StoreError("not-found") at once when the document was read and found missing.
    void update(const QString &path, const Fields &fields, const QStringList &fieldPaths);
    void remove(const QString &path);
    // Writes a new document; the commit fails with "already-exists" when it exists (a document
    // this attempt read carries the version read instead).
    void create(const QString &path, const Fields &fields);

    // Sends the buffered writes now rather than when the transaction function returns, so that
    // the function can answer a refused commit itself (say "already-exists" from create()).
    // Throws what the commit throws; the transaction runner treats that as a commit failure.
    void commitNow();

    // True when an earlier attempt of this run sent a commit whose outcome is unknown
    // (StoreError::writeMayHaveApplied): its writes may be stored, and this attempt should
    // recognise them as its own result instead of refusing.
    bool followsUnknownOutcome() const { return m_followsUnknownOutcome; }

private:
    friend class Firestore;
    explicit Transaction(Firestore &db) : m_db(db) {}
    QList<std::optional<Document>> read(const QStringList &paths);
    void record(const QString &path, const std::optional<Document> &doc);
    Precondition preconditionFor(const QString &path) const;
    void commit();

    Firestore &m_db;
    // Version read per document path: the updateTime, or empty when it was missing.
    QMap<QString, QString> m_readVersions;
    QList<Write> m_writes;
    QStringList m_written;
    bool m_readFailed = false; // a read of this attempt failed with a retryable error
    bool m_committed = false;  // the commit of this attempt was sent
    bool m_followsUnknownOutcome = false;
};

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

template<class F>
auto Firestore::runTransaction(F fn) -> std::invoke_result_t<F &, Transaction &>
{
    using Result = std::invoke_result_t<F &, Transaction &>;
    bool unknownOutcome = false;
    for (int attempt = 1;; ++attempt) {
        Transaction tx(*this);
        tx.m_followsUnknownOutcome = unknownOutcome;
        bool committing = false;
        try {
            if constexpr (std::is_void_v<Result>) {
                fn(tx);
                committing = true;
                tx.commit();
                return;
            } else {
                Result result = fn(tx);
                committing = true;
                tx.commit();
                return result;
            }
        } catch (const StoreError &error) {
            unknownOutcome = unknownOutcome || error.writeMayHaveApplied();
            if (!shouldRetry(error, tx, committing || tx.m_committed, attempt))
                throw;
        }
        pauseBeforeRetry(attempt);
    }
}

} // namespace vorna::cloud
