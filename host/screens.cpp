#include "host/screens.h"

#include "host/placeholderroot.h"

namespace vorna {

ScreenRegistry buildScreenRegistry()
{
    ScreenRegistry registry;
    registry.addScreen(QStringLiteral("/"), [](const QUrlQuery &) { return new PlaceholderRoot; });
    registerScreenLibraries(registry);
    return registry;
}

} // namespace vorna
