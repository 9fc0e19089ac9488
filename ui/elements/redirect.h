#pragma once
// Redirects of the entry routing and the session gate: the current route is replaced in the
// window's history, so going back never lands on the route that sent the user away and bounces
// forward again. The window registers the handler that replaces its route; without one (a
// screen living outside the window) a redirect is an ordinary navigateTo().

#include <QString>

class QWidget;

#include <functional>

namespace vorna {

// Registers the handler that replaces the current route, or clears it with an empty function.
void setRedirectHandler(std::function<void(const QString &route)> handler);

// Replaces the current route with `route`. Interface thread only.
void redirectTo(const QString &route);

// Redirects on behalf of `screen` once the current event is over (a screen learns where to send
// the user while the window may still be building it). Dropped if by then the screen is gone or
// has been taken off the window: a newer route has replaced it.
void redirectLater(QWidget *screen, const QString &route);

} // namespace vorna
