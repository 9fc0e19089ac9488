#pragma once
// Owners for store-operation tests: each test gets a fresh uid and a Firestore client that acts
// as that owner on the emulator, so tests never share data. Thin names over testsupport/.

#include "cloudtestsupport.h"

#include "domain/businesstime.h"
#include "testsupport/emulator.h"
#include "store/results.h"
#include "testsupport/seed.h"

#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(vorna::Reason)

namespace vorna::testing {

// A client signed in as uid, on its own transport (so racing clients share nothing).
inline std::shared_ptr<cloud::Firestore> ownerClient(const QString &uid,
                                                     std::shared_ptr<cloud::HttpTransport> transport = {})
{
    return testsupport::ownerStore(uid, std::move(transport));
}

// A client with administrator rights on the emulator, for checks the owner may not read.
inline std::shared_ptr<cloud::Firestore> adminClient()
{
    return testsupport::adminStore();
}

inline QString freshUid()
{
    return testsupport::newUid();
}

// Explicit business-time instants.
inline Instant at(const QString &day, const QString &time)
{
    return localTime(day, time);
}

} // namespace vorna::testing

#define REQUIRE_EMULATOR() VORNA_REQUIRE_EMULATOR()
