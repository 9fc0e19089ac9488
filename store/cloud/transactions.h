#pragma once
// Optimistic transactions over the Firestore calls: reads record each document's version, the
// one commit carries those versions as preconditions, and the whole function runs again on
// contention or a transient failure.

#include "store/cloud/calls.h"
#include "store/cloud/storeerror.h"
#include "store/cloud/values.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>

namespace vorna::cloud {

// Whether a transaction attempt that failed with this code may succeed when run again.
bool isRetryableInTransaction(ErrorCode code);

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
    // The write with the precondition of the version read for its document, if any.
    Write guarded(Write write) const;
    // Adds the write to the commit and marks its document written.
    void buffer(Write write);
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
