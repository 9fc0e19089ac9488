#include "host/navigationbridge.h"

#include "host/router.h"
#include "store/runtime.h"
#include "ui/elements/redirect.h"
#include "ui/elements/services.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorna {

NavigationBridge::NavigationBridge(Router &router, QString basePath)
    : m_router(router)
    , m_basePath(std::move(basePath))
{
    setNavigator([this](const QString &route) { m_router.push(route); });
    setPageLoader([this](const QString &url) { loadPage(url); });
    // Redirects of the entry routing and the session gate take the current history entry's place.
    setRedirectHandler([this](const QString &route) { m_router.replace(route); });
}

NavigationBridge::~NavigationBridge()
{
    // After the window is gone nothing may reach its router.
    setNavigator({});
    setPageLoader({});
    setRedirectHandler({});
}

void NavigationBridge::loadPage(const QString &url)
{
    const QUrl parsed(url);
    if (parsed.scheme() == QLatin1String("http") || parsed.scheme() == QLatin1String("https")) {
        QDesktopServices::openUrl(parsed);
        return;
    }
    QString route = url;
    if (!m_basePath.isEmpty() && route.startsWith(m_basePath))
        route = route.mid(m_basePath.size());
    if (!route.startsWith(QLatin1Char('/')))
        route.prepend(QLatin1Char('/'));
    m_router.reset(route);
}

} // namespace vorna
