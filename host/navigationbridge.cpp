#include "host/navigationbridge.h"

#include "host/router.h"
#include "store/runtime.h"
#include "ui/elements/redirect.h"
#include "ui/elements/services.h"
#include "ui/elements/routelink.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorna {

NavigationBridge::NavigationBridge(Router &router, QString basePath)
    : m_router(router)
    , m_basePath(std::move(basePath))
{
    setNavigator([this](const QString &route) {
        // A target with a scheme of its own (tel:, mailto:, https:) belongs to the system's
        // handlers; handed to the router it would fall through to the root route.
        if (isExternalLink(route)) {
            QDesktopServices::openUrl(QUrl(route));
            return;
        }
        m_router.push(route);
    });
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
    if (isExternalLink(url)) {
        QDesktopServices::openUrl(QUrl(url));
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
