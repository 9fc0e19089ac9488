#pragma once
// Where the saved sign-in lives between runs. The blob holds a refresh token, which is as good as
// a password: it goes only to the operating system's credential store, never to a plain file,
// and no implementation logs its contents.

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace vorna::cloud {

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The saved blob, or nullopt when nothing is saved or the store cannot be read.
    virtual std::optional<QByteArray> load() = 0;
    // Replaces the saved blob; false when it could not be stored (the old one may remain).
    virtual bool save(const QByteArray &data) = 0;
    // Forgets the saved blob; clearing an empty store is not a failure.
    virtual void clear() = 0;
};

// Keeps the blob in memory for the life of the object. Thread-safe. For tests.
class MemoryCredentialStore : public CredentialStore {
public:
    std::optional<QByteArray> load() override;
    bool save(const QByteArray &data) override;
    void clear() override;

private:
    std::mutex m_mutex;
    std::optional<QByteArray> m_data;
};

// The operating system's credential store through QtKeychain (Windows Credential Manager, macOS
// Keychain, Secret Service), service "com.zorbatek.vorna", one entry per `account`.
// Every call blocks until the store answered; call it from a worker thread. Needs a
// QCoreApplication. Without a reachable store (a Linux machine without Secret Service) load()
// gives nullopt, save() gives false and clear() does nothing, each with a warning that names
// the failure but never the data.
class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString account);
    std::optional<QByteArray> load() override;
    bool save(const QByteArray &data) override;
    void clear() override;

private:
    QString m_account;
};

// The credential store the program uses: a KeychainCredentialStore for `account`.
std::shared_ptr<CredentialStore> makeKeychainCredentialStore(const QString &account);

} // namespace vorna::cloud
