#include "ui/workspace/frame/workspaceframe.h"
#include "ui/workspace/frame/onlinenotices.h"
#include "ui/elements/routes.h"

#include "store/runtime.h"
#include "ui/workspace/gate/panelgate.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/brandlink.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/frame/panelnav.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vorna {

namespace {

using theme::ColorRole;

constexpr int kSidePanelWidth = 240;
constexpr int kOnboardingWidth = 480;

// The side panel's own surface with a line along its right edge.
class SidePanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), theme::color(ColorRole::Surface));
        p.fillRect(QRect(width() - 1, 0, 1, height()), theme::color(ColorRole::Border));
    }
};

// The header of the new-business column: the brand on the surface, a line below.
class BrandHeader : public QWidget {
public:
    explicit BrandHeader(QWidget *parent)
        : QWidget(parent)
    {
        // The brand lines up with the left edge of the screen's column below it.
        auto *layout = new QHBoxLayout(this);
        auto *column = new CenteredColumn(kOnboardingWidth, this);
        auto *brandRow = new QHBoxLayout;
        brandRow->setContentsMargins(0, 14, 0, 14);
        brandRow->addWidget(new BrandLink(column->inner()));
        brandRow->addStretch(1);
        column->content()->addLayout(brandRow);
        layout->addWidget(column);
        Breakpoints::follow(this, [layout](WidthClass c) {
            const int pad = screenPadding(c);
            layout->setContentsMargins(pad, 0, pad, 0);
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), theme::color(ColorRole::Surface));
        p.fillRect(QRect(0, height() - 1, width(), 1), theme::color(ColorRole::Border));
    }
};

} // namespace

// --- WorkspaceShell ---------------------------------------------------------------------------

WorkspaceShell::WorkspaceShell(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_side(new SidePanel(this))
    , m_sideNav(new PanelNav(NavPlacement::SidePanel, m_side))
    , m_barNav(new PanelNav(NavPlacement::BottomBar, this))
    , m_businessName(new WrapLabel(QString(), m_side))
    , m_screenLayout(new QVBoxLayout)
{
    m_side->setFixedWidth(kSidePanelWidth);
    auto *sideLayout = new QVBoxLayout(m_side);
    sideLayout->setContentsMargins(16, 24, 17, 24);
    sideLayout->setSpacing(0);
    auto *brandRow = new QHBoxLayout;
    brandRow->setContentsMargins(8, 0, 0, 0);
    brandRow->addWidget(new BrandLink(m_side));
    brandRow->addStretch(1);
    sideLayout->addLayout(brandRow);
    sideLayout->addSpacing(28);
    sideLayout->addWidget(m_sideNav);
    sideLayout->addStretch(1);
    m_businessName->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
    m_businessName->setProperty(theme::kTone, QStringLiteral("muted"));
    m_businessName->setContentsMargins(8, 0, 0, 0);
    sideLayout->addWidget(m_businessName);

    m_screenLayout->setContentsMargins(0, 0, 0, 0);
    m_screenLayout->setSpacing(0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_screenLayout, 1);
    column->addWidget(m_barNav);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_side);
    row->addLayout(column, 1);

    // One switch for the whole frame: the panel from 768 wide, the bar below.
    Breakpoints::follow(this, [this](WidthClass c) {
        const bool wide = isWide(c);
        m_side->setVisible(wide);
        m_barNav->setVisible(!wide);
    });

    showBusinessName();
    connect(&m_context, &PanelContext::businessChanged, this, &WorkspaceShell::showBusinessName);
    new OnlineNotices(m_context, this);
}

void WorkspaceShell::showBusinessName()
{
    m_businessName->setText(m_context.business().name);
}

void WorkspaceShell::showScreen(const QString &route, const QUrlQuery &query, ScreenBuilder create,
                                ErrorViewFactory errorView)
{
    const bool sameRoute = route == m_route && m_screen;
    m_route = route;
    m_query = query;
    m_create = std::move(create);
    m_errorView = std::move(errorView);
    m_sideNav->setCurrentRoute(route);
    m_barNav->setCurrentRoute(route);
    if (sameRoute) {
        if (auto *receiver = dynamic_cast<RouteQueryReceiver *>(m_screen.data()); receiver && receiver->takeQuery(query))
            return;
    }
    buildScreen();
}

void WorkspaceShell::buildScreen()
{
    if (!m_create)
        return;
    setScreen(buildWithin([this] { return m_create(&m_context); }, m_errorView, [this] { buildScreen(); }));
}

void WorkspaceShell::setScreen(QWidget *screen)
{
    QWidget *old = m_screen;
    m_screen = screen;
    screen->setParent(this);
    m_screenLayout->addWidget(screen);
    screen->show();
    if (old && old != screen) {
        m_screenLayout->removeWidget(old);
        old->hide();
        // Later: the old screen may be the one whose handler is running now.
        old->deleteLater();
    }
    // Focus follows the owner into the new screen instead of falling back to the panel.
    arrival::arrive(screen);
}

bool WorkspaceShell::takeFailure(QWidget *screen)
{
    // A screen already replaced (waiting to be deleted) has nothing left to take over.
    if (!m_screen || (m_screen != screen && !m_screen->isAncestorOf(screen)))
        return false;
    const ErrorViewFactory &factory = m_errorView ? m_errorView : ErrorViewFactory(&defaultErrorView);
    setScreen(factory([this] { buildScreen(); }));
    return true;
}

// --- WorkspaceFrame ---------------------------------------------------------------------------

WorkspaceFrame::WorkspaceFrame(Clock clock, QWidget *parent)
    : ScreenFrame(parent)
    , m_clock(std::move(clock))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("workspaceFrame"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

PanelGate *WorkspaceFrame::gate() const
{
    return m_gate;
}

void WorkspaceFrame::showScreen(const QString &route, const QUrlQuery &query, ScreenBuilder create)
{
    m_route = route;
    m_query = query;
    m_create = std::move(create);
    if (route == routes::kNewBusiness)
        showOnboarding();
    else
        showGated();
}

void WorkspaceFrame::clear()
{
    for (QWidget *w : {static_cast<QWidget *>(m_gate), m_onboarding.data()}) {
        if (!w)
            continue;
        m_layout->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    m_gate = nullptr;
    m_shell = nullptr;
    m_onboarding = nullptr;
}

void WorkspaceFrame::showOnboarding()
{
    // Creating the business comes before there is anything to gate, so this column has no gate;
    // the next workspace route starts a new one, which reads the new business.
    clear();
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new BrandHeader(page));
    // The screen brings its own narrow column; it fills the space under the header.
    QWidget *screen = m_create ? m_create(nullptr) : new QWidget;
    screen->setParent(page);
    layout->addWidget(screen, 1);
    m_onboarding = page;
    m_layout->addWidget(page);
    page->show();
}

void WorkspaceFrame::showGated()
{
    if (m_onboarding)
        clear();
    if (m_shell) {
        m_shell->showScreen(m_route, m_query, m_create, errorView());
        return;
    }
    if (m_gate)
        return; // still waiting: the gate builds the shell with the latest route once ready

    auto *gate = new PanelGate(getCloud().db, m_clock, getCloud().live, this);
    m_gate = gate;
    gate->setContent([this](const PanelContext &context) -> QWidget * {
        auto *shell = new WorkspaceShell(context);
        m_shell = shell;
        shell->showScreen(m_route, m_query, m_create, errorView());
        return shell;
    });
    m_layout->addWidget(gate);
    gate->show();
}

} // namespace vorna
