#pragma once
// Connects the runtime's navigation to the window's router for as long as the bridge lives:
// navigateTo() becomes a new history entry, redirectTo() replaces the current one, and a fresh
// page load restarts the router at the route (web addresses go to the system's browser instead).

#include <QString>

namespace vorna {

class Router;

class NavigationBridge {
public:
    NavigationBridge(Router &router, QString basePath);
    ~NavigationBridge();

    NavigationBridge(const NavigationBridge &) = delete;
    NavigationBridge &operator=(const NavigationBridge &) = delete;

    // What a fresh page load of `url` does; public so it can be exercised directly.
    void loadPage(const QString &url);

private:
    Router &m_router;
    QString m_basePath;
};

} // namespace vorna
