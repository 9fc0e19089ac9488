/*
 * Keeps route, frame and error-view factories in maps keyed by route or prefix. A query-only
 * factory is wrapped into a RouteFactory that ignores the context.
 */
#include "ui/elements/screenregistry.h"

namespace vorna {

void ScreenRegistry::addScreen(const QString &route, ScreenFactory factory)
{
    addRoute(route, [factory = std::move(factory)](const QUrlQuery &query, const ScreenContext *) {
        return factory(query);
    });
}

void ScreenRegistry::addRoute(const QString &route, RouteFactory factory)
{
    // The check runs only in debug builds.
    Q_ASSERT_X(route.startsWith(QLatin1Char('/')) && route.endsWith(QLatin1Char('/')), "ScreenRegistry::addScreen",
               "routes are absolute and end with a slash");
    m_screens.insert(route, std::move(factory));
}

void ScreenRegistry::addFrame(const QString &prefix, FrameFactory factory)
{
    m_frames.insert(prefix, std::move(factory));
}

void ScreenRegistry::addSection(const QStringList &routes, ErrorViewFactory errorView)
{
    // Each route gets the same factory; a later section that lists the route replaces it.
    for (const QString &route : routes)
        m_errorViews.insert(route, errorView);
}

QString ScreenRegistry::framePrefix(const QString &route) const
{
    QString best;
    for (auto it = m_frames.cbegin(); it != m_frames.cend(); ++it) {
        // For "/app/agenda/semana/" with frames "/app/" and "/app/agenda/", the longer prefix
        // wins; with no match the result stays empty.
        if (route.startsWith(it.key()) && it.key().size() > best.size())
            best = it.key();
    }
    return best;
}

} // namespace vorna
