#include "store/cloud/transactions.h"

#include <QRandomGenerator>
#include <QThread>

namespace vorna::cloud {

namespace {

bool sameVersion(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return parseTimestampMicros(a) == parseTimestampMicros(b);
}

} // namespace

bool isRetryableInTransaction(ErrorCode code)
{
    switch (code) {
    // Contention: another writer got there first; a fresh read may decide differently.
    case ErrorCode::Aborted:
    case ErrorCode::FailedPrecondition:
    case ErrorCode::AlreadyExists:
    // Transient failures of the service or the network.
    case ErrorCode::Cancelled:
    case ErrorCode::Unknown:
    case ErrorCode::DeadlineExceeded:
    case ErrorCode::ResourceExhausted:
    case ErrorCode::Internal:
    case ErrorCode::Unavailable:
        return true;
    // Each request already renewed a refused token once; running the function again would
    // only repeat the refusal.
    case ErrorCode::Unauthenticated:
    case ErrorCode::InvalidArgument:
    case ErrorCode::NotFound:
    case ErrorCode::PermissionDenied:
    case ErrorCode::OutOfRange:
    case ErrorCode::Unimplemented:
    case ErrorCode::DataLoss:
        return false;
    }
    Q_UNREACHABLE();
    return false;
}

// ---- Running ----

bool Firestore::shouldRetry(const StoreError &error, const Transaction &tx, bool fromCommit, int attempt) const
{
    // Only failures of the transaction's own traffic are retried: an error fn raised for its
    // own reasons is the caller's answer, not contention.
    return attempt < maxTransactionAttempts && (fromCommit || tx.m_readFailed)
        && isRetryableInTransaction(error.errorCode());
}

void Firestore::pauseBeforeRetry(int attempt)
{
    // 10, 20, 40, 80 ms, each jittered by +-50%: long enough to let the winning writer finish,
    // short enough that a loser learns its outcome at once.
    const double base = 10.0 * double(1 << (attempt - 1));
    const double jitter = 0.5 + QRandomGenerator::global()->generateDouble();
    QThread::msleep(static_cast<unsigned long>(base * jitter));
}

// ---- Transaction ----

QList<std::optional<Document>> Transaction::read(const QStringList &paths)
{
    if (!m_writes.isEmpty())
        throw StoreError(ErrorCode::InvalidArgument, QStringLiteral("a transaction must do all its reads before its writes"));
    QList<std::optional<Document>> docs;
    try {
        docs = m_db.batchGet(paths);
    } catch (const StoreError &error) {
        m_readFailed = isRetryableInTransaction(error.errorCode());
        throw;
    }
    for (qsizetype i = 0; i < paths.size(); ++i)
        record(trimmedDocumentPath(paths[i]), docs[i]);
    return docs;
}

void Transaction::record(const QString &path, const std::optional<Document> &doc)
{
    const QString version = doc ? doc->updateTime : QString();
    const auto it = m_readVersions.constFind(path);
    if (it != m_readVersions.constEnd() && !sameVersion(*it, version)) {
        // Two reads saw different versions: the attempt cannot be consistent.
        m_readFailed = true;
        throw StoreError(ErrorCode::Aborted, QStringLiteral("document changed during the transaction: ") + path);
    }
    m_readVersions.insert(path, version);
}

std::optional<Document> Transaction::get(const QString &path)
{
    return read({path}).first();
}

QList<std::optional<Document>> Transaction::getAll(const QStringList &paths)
{
    return read(paths);
}

Precondition Transaction::preconditionFor(const QString &path) const
{
    // Only the first write to a document is guarded; later ones follow it in the same commit.
    Precondition precondition;
    const auto it = m_readVersions.constFind(path);
    if (it == m_readVersions.constEnd() || m_written.contains(path))
        return precondition;
    if (it->isEmpty())
        precondition.exists = false;
    else
        precondition.updateTime = *it;
    return precondition;
}

Write Transaction::guarded(Write write) const
{
    write.precondition = preconditionFor(write.path);
    return write;
}

void Transaction::buffer(Write write)
{
    m_written.append(write.path);
    m_writes.append(std::move(write));
}

void Transaction::set(const QString &path, const Fields &fields)
{
    buffer(guarded(Write::set(trimmedDocumentPath(path), fields)));
}

void Transaction::update(const QString &path, const Fields &fields, const QStringList &fieldPaths)
{
    const QString key = trimmedDocumentPath(path);
    Write write = Write::update(key, fields, fieldPaths); // exists:true unless a version was read
    const Precondition read = preconditionFor(key);
    if (read.exists == false)
        throw StoreError(ErrorCode::NotFound, QStringLiteral("cannot update a missing document: ") + key);
    if (!read.updateTime.isEmpty())
        write.precondition = read;
    buffer(std::move(write));
}

void Transaction::remove(const QString &path)
{
    buffer(guarded(Write::remove(trimmedDocumentPath(path))));
}

void Transaction::create(const QString &path, const Fields &fields)
{
    Write write = guarded(Write::set(trimmedDocumentPath(path), fields));
    if (!m_readVersions.contains(write.path))
        write.precondition.exists = false;
    buffer(std::move(write));
}

void Transaction::commitNow()
{
    commit();
}

void Transaction::commit()
{
    if (m_writes.isEmpty() || m_committed)
        return;
    m_committed = true;
    QList<Write> writes = m_writes;
    // Documents read but not written must still be unchanged when the writes apply.
    for (auto it = m_readVersions.constBegin(); it != m_readVersions.constEnd(); ++it) {
        if (!m_written.contains(it.key()))
            writes.append(Write::verify(it.key(), preconditionFor(it.key())));
    }
    m_db.commit(writes);
}

} // namespace vorna::cloud
