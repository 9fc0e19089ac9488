#pragma once
// The names the cloud tests use for the emulator helpers of testsupport/.

#include "testsupport/emulator.h"

#include <QTest>

namespace vorna::test {

inline const QString emulatorAdminToken = testsupport::kAdminToken;

inline QString emulatorHost()
{
    return testsupport::firestoreHost();
}

inline cloud::FirestoreOptions emulatorOptions(const QString &token)
{
    return testsupport::firestoreOptions(token);
}

inline cloud::FirestoreOptions emulatorOptionsForUid(const QString &uid)
{
    return testsupport::firestoreOptions(testsupport::forgedIdToken(uid));
}

} // namespace vorna::test

// A cloud test without the emulator must fail, never pass by doing nothing.
#define VORNA_REQUIRE_EMULATOR()                                                                    \
    do {                                                                                            \
        if (vorna::testsupport::firestoreHost().isEmpty())                                          \
            QFAIL("FIRESTORE_EMULATOR_HOST is not set: run the cloud tests through scripts/test.sh"); \
    } while (false)
