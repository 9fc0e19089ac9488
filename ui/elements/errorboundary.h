#pragma once
// Error boundaries: a screen that fails unexpectedly, while it is built or later while it draws
// its data, is replaced by its section's error view instead of throwing into the event loop.
// Sections declare that view where their routes are registered (ScreenRegistry::addSection).

#include <QWidget>

#include <functional>

namespace vorna {

// Builds a section's error view; `retry` shows the section again from the start.
using ErrorViewFactory = std::function<QWidget *(std::function<void()> retry)>;

// The generic error view of a screen whose section declares none: ErrorView with its default
// message (it has nothing to retry with).
QWidget *defaultErrorView(std::function<void()> retry);

// A widget that holds screens and can put an error view in place of a failed one.
class ErrorBoundary {
public:
    virtual ~ErrorBoundary() = default;
    // Replaces `screen` (or the screen holding it) by the error view; false when `screen` is not
    // one of this boundary's current screens (it was replaced already).
    virtual bool takeFailure(QWidget *screen) = 0;
};

// Hands an unexpected failure of `screen` to the nearest boundary around it. Returns false when
// none took it; the screen shows its own error then.
bool reportScreenFailure(QWidget *screen);

// Calls `build`; a failure while building gives the error view of `errorView` (the default one
// when empty) instead. Never throws.
QWidget *buildWithin(const std::function<QWidget *()> &build, const ErrorViewFactory &errorView,
                     const std::function<void()> &retry);

} // namespace vorna
