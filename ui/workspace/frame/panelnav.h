#pragma once
// The workspace's navigation: "Agenda", "Clientes" and "Ajustes", as a vertical list in the side
// panel of wide windows or as the bottom bar of narrow ones. The entry of the section being
// shown is the current page.

#include "ui/elements/icons.h"

#include <QAbstractButton>
#include <QList>

namespace vorna {

struct NavItem {
    QString route;     // without the trailing "/": "/app/agenda"
    QString label;
};

// The entries, in their order.
QList<NavItem> panelNavEntries();

// The icon of an entry's route (a plain circle for a route without one of its own).
IconShape navIconFor(const QString &route);

// Whether the entry with `entryRoute` is the current page on `currentRoute`: the current route,
// with one trailing "/" removed, equals the entry's route or continues it with "/".
bool isNavEntryActive(const QString &currentRoute, const QString &entryRoute);

enum class NavPlacement { SidePanel, BottomBar };

class NavEntry : public QAbstractButton {
    Q_OBJECT

public:
    NavEntry(const NavItem &item, NavPlacement placement, QWidget *parent = nullptr);

    QString route() const { return m_route; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    QString m_route;
    IconShape m_icon;
    NavPlacement m_placement;
    bool m_current = false;
};

// A navigation landmark named "Panel".
class PanelNav : public QWidget {
    Q_OBJECT

public:
    explicit PanelNav(NavPlacement placement, QWidget *parent = nullptr);

    // Marks the entry of the route's section as the current page.
    void setCurrentRoute(const QString &route);
    QList<NavEntry *> entries() const { return m_entries; }
    NavPlacement placement() const { return m_placement; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    NavPlacement m_placement;
    QList<NavEntry *> m_entries;
};

} // namespace vorna
