#include "credentialstore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <future>

namespace vorna::cloud {

namespace {

Q_LOGGING_CATEGORY(lcKeychain, "vorna.keychain")

const QString kService = QStringLiteral("com.zorbatek.vorna");

// --- the keychain thread --------------------------------------------------------------------
//
// QtKeychain runs every job through one process-wide executor that is bound to the thread that
// first used it and is not guarded against concurrent use; a job finished on another thread
// reaches that executor through its event loop, and if that thread no longer runs one, every
// later job waits forever. So all jobs of the process are created and run on this one thread,
// whichever thread asks, and the asking thread waits for the answer.

struct KeychainThread {
    std::mutex mutex;
    QThread *thread = nullptr;
    QObject *context = nullptr;   // lives in `thread`; jobs are posted to it
};

KeychainThread &keychainThread()
{
    static KeychainThread instance;
    return instance;
}

void stopKeychainThread()
{
    KeychainThread &k = keychainThread();
    std::lock_guard lock(k.mutex);
    if (!k.thread)
        return;
    k.thread->quit();
    k.thread->wait();
    // Deleting the context also deletes jobs still posted to it, which answers their waiters.
    delete k.context;
    delete k.thread;
    k.context = nullptr;
    k.thread = nullptr;
}

QObject *keychainContext()
{
    KeychainThread &k = keychainThread();
    std::lock_guard lock(k.mutex);
    if (!QCoreApplication::instance())
        return nullptr;
    if (!k.thread) {
        k.thread = new QThread;
        k.thread->setObjectName(QStringLiteral("keychain"));
        k.context = new QObject;
        k.context->moveToThread(k.thread);
        k.thread->start();
        // The thread must end before the application object goes away.
        qAddPostRoutine(stopKeychainThread);
    }
    return k.context;
}

struct JobResult {
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QByteArray data;
};

// Answers the waiting thread exactly once: with the job's result, or with a failure when the
// job is dropped unfinished (the keychain thread stopped), so that no caller waits forever.
class Completion {
public:
    std::future<JobResult> future() { return m_promise.get_future(); }
    void finish(JobResult result)
    {
        if (!m_done.exchange(true))
            m_promise.set_value(std::move(result));
    }
    ~Completion() { finish({QKeychain::OtherError, QStringLiteral("the keychain stopped"), {}}); }

private:
    std::promise<JobResult> m_promise;
    std::atomic<bool> m_done = false;
};

enum class JobKind { Read, Write, Delete };

JobResult runJob(JobKind kind, const QString &account, const QByteArray &data = {})
{
    QObject *context = keychainContext();
    if (!context)
        return {QKeychain::OtherError, QStringLiteral("no application object"), {}};

    auto completion = std::make_shared<Completion>();
    std::future<JobResult> answer = completion->future();
    // Only the posted call and the job's connection hold the completion, so that dropping them
    // unfinished answers the wait below.
    QMetaObject::invokeMethod(
        context,
        [kind, account, data, completion = std::move(completion)] {
            QKeychain::Job *job = nullptr;
            switch (kind) {
            case JobKind::Read:
                job = new QKeychain::ReadPasswordJob(kService);
                break;
            case JobKind::Write: {
                auto *write = new QKeychain::WritePasswordJob(kService);
                write->setBinaryData(data);
                job = write;
                break;
            }
            case JobKind::Delete:
                job = new QKeychain::DeletePasswordJob(kService);
                break;
            }
            job->setKey(account);
            // Never fall back to a plain settings file: the data hold a refresh token.
            job->setInsecureFallback(false);
            job->setAutoDelete(true);
            QObject::connect(job, &QKeychain::Job::finished, job, [completion](QKeychain::Job *done) {
                JobResult result{done->error(), done->errorString(), {}};
                if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(done))
                    result.data = read->binaryData();
                completion->finish(std::move(result));
            });
            job->start();
        },
        Qt::QueuedConnection);
    return answer.get();
}

} // namespace

// --- MemoryCredentialStore ------------------------------------------------------------------

std::optional<QByteArray> MemoryCredentialStore::load()
{
    std::lock_guard lock(m_mutex);
    return m_data;
}

bool MemoryCredentialStore::save(const QByteArray &data)
{
    std::lock_guard lock(m_mutex);
    m_data = data;
    return true;
}

void MemoryCredentialStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_data.reset();
}

// --- KeychainCredentialStore ----------------------------------------------------------------

KeychainCredentialStore::KeychainCredentialStore(QString account)
    : m_account(account.isEmpty() ? QStringLiteral("default") : std::move(account))
{
}

std::optional<QByteArray> KeychainCredentialStore::load()
{
    const JobResult result = runJob(JobKind::Read, m_account);
    switch (result.error) {
    case QKeychain::NoError:
        if (result.data.isEmpty())
            return std::nullopt;
        return result.data;
    case QKeychain::EntryNotFound:
        return std::nullopt;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        qCWarning(lcKeychain, "could not read the saved sign-in: %s", qPrintable(result.errorString));
        return std::nullopt;
    }
    return std::nullopt;
}

bool KeychainCredentialStore::save(const QByteArray &data)
{
    const JobResult result = runJob(JobKind::Write, m_account, data);
    if (result.error == QKeychain::NoError)
        return true;
    qCWarning(lcKeychain, "could not save the sign-in: %s", qPrintable(result.errorString));
    return false;
}

void KeychainCredentialStore::clear()
{
    const JobResult result = runJob(JobKind::Delete, m_account);
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        qCWarning(lcKeychain, "could not forget the saved sign-in: %s", qPrintable(result.errorString));
}

std::shared_ptr<CredentialStore> makeKeychainCredentialStore(const QString &account)
{
    return std::make_shared<KeychainCredentialStore>(account);
}

} // namespace vorna::cloud
