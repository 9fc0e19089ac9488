#include "host/screens.h"

#include "host/placeholderroot.h"
#include "ui/elements/routes.h"

namespace vorna {

ScreenRegistry buildScreenRegistry()
{
    ScreenRegistry registry;
    registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new PlaceholderRoot; });
    registerScreenLibraries(registry);
    return registry;
}

} // namespace vorna
