/*
 * Draws the workspace navigation either as a side-panel column or as a bottom bar of entries built
 * from panelNavEntries. Each NavEntry is a custom-painted button. When clicked it navigates to its
 * route with a trailing slash. PanelNav::setCurrentRoute marks each entry whose route the current
 * route falls under as current, which changes its ink, its weight and, in the side panel, its
 * background. An accessibility factory, installed once when the first entry is made, presents each
 * entry as a link and reports its current state as selected.
 */
#include "ui/workspace/frame/panelnav.h"
#include "ui/elements/routes.h"

#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"
#include "ui/elements/services.h"

#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QPainter>

namespace vorna {

namespace {

using theme::ColorRole;

// Heights and icon sizes in pixels: side-panel entries first, then bottom-bar entries.
constexpr int kSideHeight = 44;
constexpr int kBarHeight = 64;
constexpr int kSideIcon = 22;
constexpr int kBarIcon = 24;

// An entry is a link; the one of the section on screen is announced as selected, which is how
// a current page reaches assistive technology through Qt.
class NavEntryAccessible : public QAccessibleWidget {
public:
    explicit NavEntryAccessible(NavEntry *entry)
        : QAccessibleWidget(entry, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        auto *entry = static_cast<NavEntry *>(widget());
        if (t == QAccessible::Name)
            return entry->text();
        // Only the current entry gets a description, so a screen reader adds "Página actual" to
        // that entry alone.
        if (t == QAccessible::Description && entry->isCurrent())
            return QStringLiteral("Página actual");
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.linked = true;
        // Marked selectable so that the selected flag below is meaningful to assistive technology.
        s.selectable = true;
        s.selected = static_cast<NavEntry *>(widget())->isCurrent();
        return s;
    }

    QStringList actionNames() const override
    {
        // Press comes first, so the default action of the link is to follow it.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<NavEntry *>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *navEntryFactory(const QString &, QObject *object)
{
    // Qt asks the factory for every object; returning null for anything that is not a NavEntry
    // leaves those to Qt's default interfaces.
    if (auto *entry = qobject_cast<NavEntry *>(object))
        return new NavEntryAccessible(entry);
    return nullptr;
}

void installNavAccessibility()
{
    // The function-local flag installs the factory once per process, however many entries and
    // navigations are built.
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(navEntryFactory);
        installed = true;
    }
}

} // namespace

QList<NavItem> panelNavEntries()
{
    // Routes are held without their trailing slash. The order here is the order on screen in both
    // placements.
    return {
        {routes::withoutTrailingSlash(routes::kAgenda), QStringLiteral("Agenda")},
        {routes::withoutTrailingSlash(routes::kCustomers), QStringLiteral("Clientes")},
        {routes::withoutTrailingSlash(routes::kSummary), QStringLiteral("Resumen")},
        {routes::withoutTrailingSlash(routes::kSettings), QStringLiteral("Ajustes")},
    };
}

IconShape navIconFor(const QString &route)
{
    // Both sides are compared without the trailing slash, so a route given with or without it
    // picks the same icon. Any other route gets the fallback.
    const QString entry = routes::withoutTrailingSlash(route);
    if (entry == routes::withoutTrailingSlash(routes::kAgenda))
        return icons::calendar();
    if (entry == routes::withoutTrailingSlash(routes::kCustomers))
        return icons::people();
    if (entry == routes::withoutTrailingSlash(routes::kSettings))
        return icons::sliders();
    if (entry == routes::withoutTrailingSlash(routes::kSummary))
        return icons::chart();
    return icons::fallback();
}

bool isNavEntryActive(const QString &currentRoute, const QString &entryRoute)
{
    return routes::isUnder(currentRoute, entryRoute);
}

NavEntry::NavEntry(const NavItem &item, NavPlacement placement, QWidget *parent)
    : QAbstractButton(parent)
    , m_route(item.route)
    , m_icon(navIconFor(item.route))
    , m_placement(placement)
{
    installNavAccessibility();
    setText(item.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // 12 matches the radius of the side panel's rounded highlight.
    setProperty("focusRadius", placement == NavPlacement::SidePanel ? 12 : 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The trailing slash is added back because entry routes are stored without it.
    connect(this, &QAbstractButton::clicked, this, [this] { navigateTo(m_route + QLatin1Char('/')); });
}

void NavEntry::setCurrent(bool current)
{
    // Repaints only on a real change, since setCurrentRoute calls this for every entry on every
    // route change.
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QFont NavEntry::labelFont() const
{
    QFont f = font();
    f.setPixelSize(m_placement == NavPlacement::SidePanel ? theme::kTextBase : theme::kTextCaption);
    // The current entry is drawn heavier, and sizeHint measures with this same font, so the hint
    // follows the weight.
    f.setWeight(m_current ? QFont::ExtraBold : QFont::DemiBold);
    return f;
}

QSize NavEntry::sizeHint() const
{
    const QFontMetrics fm(labelFont());
    if (m_placement == NavPlacement::SidePanel)
        return {12 + kSideIcon + 12 + fm.horizontalAdvance(text()) + 12, kSideHeight};
    // The wider of icon and label, plus 8.
    return {qMax(kBarIcon, fm.horizontalAdvance(text())) + 8, kBarHeight};
}

QSize NavEntry::minimumSizeHint() const
{
    // Small enough for labels to elide: 46 px in the side panel, 32 px in the bar.
    return {m_placement == NavPlacement::SidePanel ? kSideIcon + 24 : kBarIcon + 8, sizeHint().height()};
}

void NavEntry::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pressed entry is drawn like a hovered one.
    const bool hover = underMouse() || isDown();
    // Current wins over hover. Otherwise hover darkens the muted ink to the foreground colour.
    const QColor ink = m_current ? theme::color(ColorRole::Primary)
                                 : theme::color(hover ? ColorRole::Foreground : ColorRole::Muted);
    const QFont f = labelFont();
    const QFontMetrics fm(f);
    p.setFont(f);

    if (m_placement == NavPlacement::SidePanel) {
        if (m_current || hover) {
            p.setPen(Qt::NoPen);
            p.setBrush(theme::color(ColorRole::PrimarySoft));
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const QRectF icon(12, (height() - kSideIcon) / 2.0, kSideIcon, kSideIcon);
        paintIcon(p, icon, m_icon, ink);
        // The text starts after the icon's column and keeps 8 px clear on the right; longer labels
        // are elided.
        const QRect textRect(12 + kSideIcon + 12, 0, width() - (12 + kSideIcon + 12) - 8, height());
        p.setPen(ink);
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(text(), Qt::ElideRight, textRect.width()));
        return;
    }

    // Bottom bar: the icon above the label, both centred in the column.
    const int block = kBarIcon + 4 + fm.height();
    // For the 64 px bar and a 16 px font height the block is 44 and its top is 10.
    const int top = (height() - block) / 2;
    paintIcon(p, QRectF((width() - kBarIcon) / 2.0, top, kBarIcon, kBarIcon), m_icon, ink);
    p.setPen(ink);
    p.drawText(QRect(2, top + kBarIcon + 4, width() - 4, fm.height()), Qt::AlignHCenter | Qt::AlignTop,
               fm.elidedText(text(), Qt::ElideRight, width() - 4));
}

PanelNav::PanelNav(NavPlacement placement, QWidget *parent)
    : QWidget(parent)
    , m_placement(placement)
{
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Panel"));

    QBoxLayout *layout = nullptr;
    if (placement == NavPlacement::SidePanel) {
        layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
    } else {
        layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->setSpacing(0);
        // One pixel more than an entry, for the border line painted along the bar's top.
        setFixedHeight(kBarHeight + 1);
    }
    for (const NavItem &item : panelNavEntries()) {
        auto *entry = new NavEntry(item, placement, this);
        m_entries.append(entry);
        // Equal columns in the bar.
        layout->addWidget(entry, placement == NavPlacement::BottomBar ? 1 : 0);
    }
    // The 1 px top margin keeps the entries off the border line painted along the bar's top.
    if (placement == NavPlacement::BottomBar)
        layout->setContentsMargins(8, 1, 8, 0);
}

void PanelNav::setCurrentRoute(const QString &route)
{
    // Every entry is re-evaluated, so the previous current entry is cleared in the same pass.
    for (NavEntry *entry : m_entries)
        entry->setCurrent(isNavEntryActive(route, entry->route()));
}

void PanelNav::paintEvent(QPaintEvent *)
{
    // The side panel paints no background of its own.
    if (m_placement != NavPlacement::BottomBar)
        return;
    // The bar: surface with a line along its top.
    QPainter p(this);
    p.fillRect(rect(), theme::color(ColorRole::Surface));
    p.fillRect(QRect(0, 0, width(), 1), theme::color(ColorRole::Border));
}

} // namespace vorna
