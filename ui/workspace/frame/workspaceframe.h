#pragma once
// The surroundings of every workspace route under /app/: the session gate, and inside it the
// brand, the navigation and the business name in a side panel 240 wide from 768 wide, or the
// navigation as a bottom bar below that. The frame and its gate stay while the owner moves
// between workspace routes; only the screen inside changes. The new-business screen has no
// gate and no panel: a narrow column under the brand.

#include "ui/elements/clock.h"
#include "ui/elements/screenregistry.h"

#include <QPointer>
#include <QUrlQuery>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace vorna {

class PanelContext;
class PanelGate;
class PanelNav;
class WrapLabel;

// A screen that can show another address of its own route in place (the agenda moving from day
// to day keeps its list until the new day arrives). Returns false to be built anew instead.
class RouteQueryReceiver {
public:
    virtual ~RouteQueryReceiver() = default;
    virtual bool takeQuery(const QUrlQuery &query) = 0;
};

// The content of the gate: panel or bar around the current screen, which it builds with the
// gate's context. It is the error boundary of the screens it shows: a screen that fails after it
// was built gives way to its section's error view while the panel or bar stays.
class WorkspaceShell : public QWidget, public ErrorBoundary {
    Q_OBJECT

public:
    explicit WorkspaceShell(const PanelContext &context, QWidget *parent = nullptr);

    // `errorView` is the section's, for a screen that fails after it was built.
    void showScreen(const QString &route, const QUrlQuery &query, ScreenBuilder create, ErrorViewFactory errorView);

    bool takeFailure(QWidget *screen) override;

    QString route() const { return m_route; }
    QWidget *screen() const { return m_screen; }
    QWidget *sidePanel() const { return m_side; }
    PanelNav *sideNav() const { return m_sideNav; }
    PanelNav *bottomBar() const { return m_barNav; }

private:
    void buildScreen();
    void setScreen(QWidget *screen);
    void showBusinessName();

    const PanelContext &m_context;
    QString m_route;
    QUrlQuery m_query;
    ScreenBuilder m_create;
    ErrorViewFactory m_errorView;
    QPointer<QWidget> m_screen;

    QWidget *m_side;
    PanelNav *m_sideNav;
    PanelNav *m_barNav;
    WrapLabel *m_businessName;
    QVBoxLayout *m_screenLayout;
};

class WorkspaceFrame : public ScreenFrame {
    Q_OBJECT

public:
    // `clock` is the screens' "now" (tests and the screenshot tour pin it).
    explicit WorkspaceFrame(Clock clock = systemNow, QWidget *parent = nullptr);

    void showScreen(const QString &route, const QUrlQuery &query, ScreenBuilder create) override;

    PanelGate *gate() const;
    WorkspaceShell *shell() const { return m_shell; }

private:
    void showGated();
    void showOnboarding();
    void clear();

    Clock m_clock;
    QString m_route;
    QUrlQuery m_query;
    ScreenBuilder m_create;

    QVBoxLayout *m_layout;
    QPointer<PanelGate> m_gate;
    QPointer<WorkspaceShell> m_shell;
    QPointer<QWidget> m_onboarding;
};

} // namespace vorna
