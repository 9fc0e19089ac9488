#pragma once
// Shared by the Auth client tests: QtTest prints auth states by name in failure messages.

#include "store/cloud/auth.h"

#include <QtGlobal>

namespace vorna::cloud {
inline char *toString(AuthState state)
{
    switch (state) {
    case AuthState::Loading:
        return qstrdup("Loading");
    case AuthState::SignedIn:
        return qstrdup("SignedIn");
    case AuthState::SignedOut:
        return qstrdup("SignedOut");
    }
    return qstrdup("?");
}
} // namespace vorna::cloud
