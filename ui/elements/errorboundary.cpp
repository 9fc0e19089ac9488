/*
 * Routes screen failures to error views: reportScreenFailure hands a screen to the first
 * ErrorBoundary among its ancestors, and buildWithin turns a throwing build into an error view.
 */
#include "ui/elements/errorboundary.h"

#include "ui/elements/views.h"

namespace vorna {

QWidget *defaultErrorView(std::function<void()>)
{
    return new ErrorView;
}

bool reportScreenFailure(QWidget *screen)
{
    for (QWidget *w = screen ? screen->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *boundary = dynamic_cast<ErrorBoundary *>(w))
            return boundary->takeFailure(screen);
    }
    return false;
}

QWidget *buildWithin(const std::function<QWidget *()> &build, const ErrorViewFactory &errorView,
                     const std::function<void()> &retry)
{
    try {
        if (QWidget *screen = build ? build() : nullptr)
            return screen;
        // A build that returns null still yields an empty widget, so callers never get null.
        return new QWidget;
    } catch (...) {
        return errorView ? errorView(retry) : defaultErrorView(retry);
    }
}

} // namespace vorna
