#include "host/router.h"

#include "ui/elements/routes.h"

#include <QUrl>
#include <QVBoxLayout>

namespace vorna {

namespace {
const QString &kRoot = routes::kRoot;
} // namespace

ResolvedRoute resolveRoute(const QString &address, const ScreenRegistry &registry)
{
    ResolvedRoute resolved;
    resolved.address = address;

    QString rest = address;
    // A fragment never names a screen.
    if (const qsizetype hash = rest.indexOf(QLatin1Char('#')); hash >= 0)
        rest.truncate(hash);
    QString path = rest;
    QString query;
    if (const qsizetype mark = rest.indexOf(QLatin1Char('?')); mark >= 0) {
        path = rest.left(mark);
        query = rest.mid(mark + 1);
    }

    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    path = QUrl::fromPercentEncoding(path.toUtf8());

    if (path.isEmpty()) {
        resolved.route = kRoot;
    } else if (registry.hasScreen(path + QLatin1Char('/'))) {
        resolved.route = path + QLatin1Char('/');
    } else if (path.endsWith(QLatin1Char('/')) && registry.hasScreen(path)) {
        resolved.route = path;
    } else {
        // Not an error: the root route's entry routing sends the user where the session says.
        resolved.route = kRoot;
    }

    // Query keys are read the way a browser's URLSearchParams reads them, so "+" is a space.
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    resolved.query.setQuery(query);
    return resolved;
}

Router::Router(ScreenRegistry registry, QWidget *viewport, QObject *parent)
    : QObject(parent)
    , m_registry(std::move(registry))
    , m_viewport(viewport)
    , m_layout(new QVBoxLayout(viewport))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void Router::push(const QString &address)
{
    request(address, Mode::Push);
}

void Router::replace(const QString &address)
{
    request(address, Mode::Replace);
}

void Router::reset(const QString &address)
{
    request(address, Mode::Reset);
}

bool Router::back()
{
    if (m_history.size() < 2)
        return false;
    request(QString(), Mode::Back);
    return true;
}

void Router::request(const QString &address, Mode mode)
{
    // A screen that navigates while it is being built is redirecting: its route is replaced,
    // so that going back does not land on it and bounce forward again. The request runs after
    // the current one finishes.
    if (m_applying) {
        m_queue.append({address, mode == Mode::Push ? Mode::Replace : mode});
        return;
    }
    m_queue.append({address, mode});
    m_applying = true;
    while (!m_queue.isEmpty())
        apply(m_queue.takeFirst());
    m_applying = false;
}

void Router::apply(const Request &request)
{
    QString address = request.address;
    bool fresh = false;
    switch (request.mode) {
    case Mode::Push:
        m_history.append(address);
        break;
    case Mode::Replace:
        if (m_history.isEmpty())
            m_history.append(address);
        else
            m_history.last() = address;
        break;
    case Mode::Reset:
        m_history = {address};
        fresh = true;
        break;
    case Mode::Back:
        if (m_history.size() < 2)
            return;
        m_history.removeLast();
        address = m_history.last();
        break;
    }
    show(resolveRoute(address, m_registry), fresh);
}

void Router::show(const ResolvedRoute &route, bool fresh)
{
    m_current = route;
    const RouteFactory factory = m_registry.screen(route.route);
    const ErrorViewFactory errorView = m_registry.errorView(route.route);
    // A screen that fails while being built shows its section's error view; trying again shows
    // the current route anew.
    ScreenBuilder create = [this, factory, errorView, query = route.query](const ScreenContext *context) -> QWidget * {
        QWidget *screen = buildWithin([&] { return factory ? factory(query, context) : nullptr; }, errorView,
                                      [this] { show(m_current, false); });
        m_screen = screen;
        return screen;
    };

    const QString prefix = m_registry.framePrefix(route.route);
    if (prefix.isEmpty()) {
        m_frame = nullptr;
        m_framePrefix.clear();
        setContent(create(nullptr));
    } else {
        if (fresh || !m_frame || m_framePrefix != prefix) {
            ScreenFrame *frame = m_registry.frame(prefix)();
            m_frame = frame;
            m_framePrefix = prefix;
            setContent(frame);
        }
        m_frame->setErrorView(errorView);
        m_frame->showScreen(route.route, route.query, create);
    }
    emit routeChanged(m_current);
}

void Router::setContent(QWidget *content)
{
    QWidget *old = m_content;
    m_content = content;
    content->setParent(m_viewport);
    m_layout->addWidget(content);
    content->show();
    if (old) {
        m_layout->removeWidget(old);
        old->hide();
        // Later, not now: the old screen may be the one whose click handler asked to navigate.
        old->deleteLater();
    }
}

} // namespace vorna
