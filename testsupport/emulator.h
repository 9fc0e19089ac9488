#pragma once
// The local emulators that scripts/emulators.sh starts and announces through the environment
// (FIRESTORE_EMULATOR_HOST, FIREBASE_AUTH_EMULATOR_HOST, VORNA_PROJECT_ID), and new owners on
// them. Every test, benchmark and tour scene acts as an owner of its own, so nobody shares data.

#include "store/cloud/firestore.h"
#include "store/cloud/listen.h"

#include <QString>

#include <memory>

namespace vorna {
struct CloudHandles;
}

namespace vorna::testsupport {

// "host:port" of the Firestore emulator; empty when it was not announced.
QString firestoreHost();
// The project id the emulators run under ("demo-vorna" unless announced otherwise).
QString projectId();

// The bearer the Firestore emulator takes as administrator: it bypasses the access rules
// (seeding what no owner may write, reading what no owner may read).
inline const QString kAdminToken = QStringLiteral("owner");

// An unsigned ID token ("alg":"none") for uid, the form the Auth emulator issues; the Firestore
// emulator takes the uid from it for its access rules.
QString forgedIdToken(const QString &uid);

// Options for the Firestore emulator acting with the bearer token (empty: unauthenticated).
cloud::FirestoreOptions firestoreOptions(const QString &token);

// Options for a Listen stream on the Firestore emulator (or on `host`, a relay in front of it)
// acting with the bearer token.
cloud::ListenOptions listenOptions(const QString &token, const QString &host = QString());

// A store handle acting as uid through a forged token, on its own transport unless one is given
// (so racing clients share nothing).
std::shared_ptr<cloud::Firestore> ownerStore(const QString &uid, std::shared_ptr<cloud::HttpTransport> transport = {});
// A store handle with administrator rights on the emulator.
std::shared_ptr<cloud::Firestore> adminStore();

// A uid nobody has used: a document id with a letter in front.
QString newUid();
// "tag.<new id>@example.com": an address nobody has signed up with.
QString uniqueEmail(const QString &tag);

inline const QString kOwnerPassword = QStringLiteral("secreto123");

// An owner and the store handle that acts as them.
struct Owner {
    QString uid;
    QString email;      // empty for an owner known only by a forged token
    std::shared_ptr<cloud::Firestore> db;
};

// A new owner with a fresh uid and no account, acting through a forged token.
Owner forgedOwner(std::shared_ptr<cloud::HttpTransport> transport = {});

// A new owner signed up on the Auth emulator through `cloud`, whose Auth client is then signed
// in as them; they act through `cloud`'s store handle. Throws cloud::AuthError when refused.
Owner signUpOwner(const CloudHandles &cloud, const QString &tag, const QString &password = kOwnerPassword);

} // namespace vorna::testsupport
