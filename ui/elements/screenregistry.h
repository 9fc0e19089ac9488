#pragma once
// How screens plug into the window: each screen library adds its routes (and, for a group of
// routes that share surroundings, a frame) to the registry; the host resolves addresses against
// it. Routes are written with their trailing "/", as "/app/agenda/".

#include "ui/elements/errorboundary.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrlQuery>
#include <QWidget>

#include <functional>

namespace vorna {

// What a frame hands every screen it builds: the workspace hands its screens the signed-in
// owner's session. Each frame defines its own kind; the kit knows none of them.
class ScreenContext {
public:
    virtual ~ScreenContext() = default;
};

// Builds the screen of a route; the query holds the address's query keys ("dia", "id", ...).
using ScreenFactory = std::function<QWidget *(const QUrlQuery &query)>;
// The same, for a screen that takes what its frame hands it: `context` is nullptr outside a frame
// and from a frame that hands nothing.
using RouteFactory = std::function<QWidget *(const QUrlQuery &query, const ScreenContext *context)>;
// Builds the screen of the route being shown, with what the frame hands it (or nullptr).
using ScreenBuilder = std::function<QWidget *(const ScreenContext *context)>;

// Surroundings shared by the routes under one prefix (the workspace's side panel, its session
// gate). The frame stays in the window while the user moves between those routes; only the
// screen inside it changes.
class ScreenFrame : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Shows the screen of `route` inside the frame. `create` builds it, handed the frame's context
    // (or nullptr), and may be called again later, for example to show a section anew after a
    // failure, or not at all while the frame holds the screen back (a session gate still
    // waiting). `create` never throws: a screen that fails while being built comes back as its
    // section's error view.
    virtual void showScreen(const QString &route, const QUrlQuery &query, ScreenBuilder create) = 0;

    // The error view of the section of the route being shown, for screens that fail after they
    // were built (reportScreenFailure). Set by the window before each showScreen.
    void setErrorView(ErrorViewFactory factory) { m_errorView = std::move(factory); }
    const ErrorViewFactory &errorView() const { return m_errorView; }

private:
    ErrorViewFactory m_errorView;
};

using FrameFactory = std::function<ScreenFrame *()>;

class ScreenRegistry {
public:
    // A later registration of the same route replaces the earlier one.
    void addScreen(const QString &route, ScreenFactory factory);
    // A screen built with the context its frame hands it, of the frame's own kind `Context`:
    // registry.addScreen<PanelContext>(route, [](const PanelContext &context, const QUrlQuery &query) {...}).
    template <typename Context>
    void addScreen(const QString &route, std::function<QWidget *(const Context &, const QUrlQuery &)> factory)
    {
        addRoute(route, [factory = std::move(factory)](const QUrlQuery &query, const ScreenContext *context) -> QWidget * {
            const auto *own = dynamic_cast<const Context *>(context);
            // Only the frame that hands this context shows the route: anything else is a wiring
            // mistake, which in a release build shows an empty screen.
            Q_ASSERT_X(own, "ScreenRegistry", "a screen shown without the context its frame hands it");
            return own ? factory(*own, query) : nullptr;
        });
    }
    // A frame for every route that begins with `prefix` ("/app/"); the longest prefix wins.
    void addFrame(const QString &prefix, FrameFactory factory);
    // A section: the routes whose screens, when they fail unexpectedly, give way to the error
    // view `errorView` builds. Routes outside any section get defaultErrorView.
    void addSection(const QStringList &routes, ErrorViewFactory errorView);
    ErrorViewFactory errorView(const QString &route) const { return m_errorViews.value(route, &defaultErrorView); }

    bool hasScreen(const QString &route) const { return m_screens.contains(route); }
    RouteFactory screen(const QString &route) const { return m_screens.value(route); }
    QStringList routes() const { return m_screens.keys(); }

    // The prefix of the frame that holds `route`, or an empty text when it has none.
    QString framePrefix(const QString &route) const;
    FrameFactory frame(const QString &prefix) const { return m_frames.value(prefix); }

private:
    void addRoute(const QString &route, RouteFactory factory);

    QMap<QString, RouteFactory> m_screens;
    QMap<QString, FrameFactory> m_frames;
    QMap<QString, ErrorViewFactory> m_errorViews;
};

// Every screen library exposes one function of this shape; ui/CMakeLists.txt lists them for the
// host, which calls them all when the window starts.
using ScreenRegistrar = void (*)(ScreenRegistry &registry);

} // namespace vorna
