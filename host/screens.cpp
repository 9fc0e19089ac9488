/*
 * Fills a fresh ScreenRegistry through registerScreenLibraries and returns it.
 */
#include "host/screens.h"


namespace vorna {

ScreenRegistry buildScreenRegistry()
{
    ScreenRegistry registry;
    registerScreenLibraries(registry);
    return registry;
}

} // namespace vorna
