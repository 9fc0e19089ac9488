#include "ui/elements/redirect.h"

#include "store/runtime.h"
#include "ui/elements/services.h"

#include <QTimer>
#include <QWidget>

namespace vorna {

namespace {

std::function<void(const QString &)> &handler()
{
    // Touched only on the interface thread, like the navigator it stands beside.
    static std::function<void(const QString &)> slot;
    return slot;
}

} // namespace

void setRedirectHandler(std::function<void(const QString &route)> next)
{
    handler() = std::move(next);
}

void redirectTo(const QString &route)
{
    // A copy, because the handler may replace itself while the window changes screens.
    const auto current = handler();
    if (current)
        current(route);
    else
        navigateTo(route);
}

namespace {

// Whether the screen, or something around it, was hidden on purpose: the window hides the
// screen a newer route replaced. A widget that was merely never shown yet (one just placed in
// a layout) does not count.
bool takenOffWindow(const QWidget *screen)
{
    for (const QWidget *w = screen; w; w = w->parentWidget()) {
        if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

} // namespace

void redirectLater(QWidget *screen, const QString &route)
{
    QTimer::singleShot(0, screen, [screen, route] {
        if (!takenOffWindow(screen))
            redirectTo(route);
    });
}

} // namespace vorna
