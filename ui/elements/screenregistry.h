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

// Builds the screen of a route; the query holds the address's query keys ("dia", "id", ...).
using ScreenFactory = std::function<QWidget *(const QUrlQuery &query)>;

// Surroundings shared by the routes under one prefix (the workspace's side panel, its session
// gate). The frame stays in the window while the user moves between those routes; only the
// screen inside it changes.
class ScreenFrame : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Shows the screen of `route` inside the frame. `create` builds it and may be called again
    // later, for example to show a section anew after a failure, or not at all while the frame
    // holds the screen back (a session gate still waiting).
    // `create` never throws: a screen that fails while being built comes back as its section's
    // error view.
    virtual void showScreen(const QString &route, const QUrlQuery &query, std::function<QWidget *()> create) = 0;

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
    // A frame for every route that begins with `prefix` ("/app/"); the longest prefix wins.
    void addFrame(const QString &prefix, FrameFactory factory);
    // A section: the routes whose screens, when they fail unexpectedly, give way to the error
    // view `errorView` builds. Routes outside any section get defaultErrorView.
    void addSection(const QStringList &routes, ErrorViewFactory errorView);
    ErrorViewFactory errorView(const QString &route) const { return m_errorViews.value(route, &defaultErrorView); }

    bool hasScreen(const QString &route) const { return m_screens.contains(route); }
    ScreenFactory screen(const QString &route) const { return m_screens.value(route); }
    QStringList routes() const { return m_screens.keys(); }

    // The prefix of the frame that holds `route`, or an empty text when it has none.
    QString framePrefix(const QString &route) const;
    FrameFactory frame(const QString &prefix) const { return m_frames.value(prefix); }

private:
    QMap<QString, ScreenFactory> m_screens;
    QMap<QString, FrameFactory> m_frames;
    QMap<QString, ErrorViewFactory> m_errorViews;
};

// Every screen library exposes one function of this shape; ui/CMakeLists.txt lists them for the
// host, which calls them all when the window starts.
using ScreenRegistrar = void (*)(ScreenRegistry &registry);

} // namespace vorna
