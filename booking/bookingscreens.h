#pragma once
// The public booking page as the window's registry knows it: /reservar/, outside the
// workspace and its sign-in.

#include "ui/elements/screenregistry.h"

namespace vorna {

// Registers /reservar/ against the booking service configured in NEXT_PUBLIC_VORNA_API, read
// when the page opens.
void registerBookingScreens(ScreenRegistry &registry);

} // namespace vorna
