#pragma once
// The workspace's frame and screens, as the window's registry knows them.

#include "ui/elements/clock.h"
#include "ui/elements/screenregistry.h"

namespace vorna {

// The frame for every route under /app/ and the workspace screens, on the system clock.
void registerWorkspaceScreens(ScreenRegistry &registry);
// The same with the given clock as "now" (tests and the screenshot tour pin it).
void registerWorkspaceScreens(ScreenRegistry &registry, Clock clock);

} // namespace vorna
