#include "ui/workspace/agenda/agendascreen.h"
#include "ui/elements/routes.h"

#include "domain/businesstime.h"
#include "store/aggregates.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/agenda/agendaviews.h"
#include "ui/workspace/agenda/daybybarber.h"
#include "ui/workspace/agenda/printday.h"
#include "ui/elements/squarelink.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/clock.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/loadview.h"
#include "ui/elements/logomark.h"
#include "ui/elements/routelink.h"
#include "ui/elements/theme.h"
#include "ui/elements/views.h"
#include "ui/elements/wraplabel.h"
#include "ui/elements/services.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace vorna {

namespace {

using theme::ColorRole;

constexpr int kFloatingHeight = 52;
constexpr int kFloatingMargin = 16;
constexpr int kRowSpacing = 10;

QPushButton *newAppointmentButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("Nueva cita"), parent);
    button->setProperty(theme::kVariant, QStringLiteral("primary"));
    button->setIcon(buttonIcon(icons::plus(), theme::color(ColorRole::PrimaryForeground), 20));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    a11y::setRole(button, QAccessible::Link);
    return button;
}

} // namespace

AgendaScreen::AgendaScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_scroll(new QScrollArea)
    , m_view(new LoadView(m_scroll, this))
{
    setObjectName(QStringLiteral("agenda"));
    m_day = agendaDayFor(query.queryItemValue(QStringLiteral("dia"), QUrl::FullyDecoded), m_context.now());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_pageLayout = new QVBoxLayout(content);
    m_pageLayout->setSpacing(0);
    auto *column = new CenteredColumn(theme::kFormMaxWidth, content);
    m_pageLayout->addWidget(column);
    m_pageLayout->addStretch(1);
    m_scroll->setWidget(content);
    QWidget *inner = column->inner();
    QVBoxLayout *layout = column->content();

    // Narrow windows have no side panel: the mark and the business name stand above the day.
    m_brandRow = new QWidget(inner);
    auto *brandLayout = new QHBoxLayout(m_brandRow);
    brandLayout->setContentsMargins(0, 0, 0, 16);
    brandLayout->setSpacing(10);
    brandLayout->addWidget(new LogoMark(32, QString(), m_brandRow), 0, Qt::AlignVCenter);
    m_businessName = new WrapLabel(QString(), m_brandRow);
    m_businessName->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
    m_businessName->setProperty(theme::kTone, QStringLiteral("muted"));
    brandLayout->addWidget(m_businessName, 1, Qt::AlignVCenter);
    layout->addWidget(m_brandRow);

    // Day navigation: previous, the day, next.
    auto *navRow = new QHBoxLayout;
    navRow->setSpacing(12);
    m_previous = new SquareLink(icons::chevronLeft(), QStringLiteral("Día anterior"), inner);
    m_next = new SquareLink(icons::chevronRight(), QStringLiteral("Día siguiente"), inner);
    auto *centre = new QVBoxLayout;
    centre->setSpacing(2);
    m_title = new WrapLabel(QString(), inner);
    m_title->setProperty(theme::kTextStyle, QStringLiteral("screenTitle"));
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    a11y::setRole(m_title, QAccessible::Heading);
    m_dayLabel = theme::makeLabel(QString(), "small", inner, "muted");
    m_dayLabel->setAlignment(Qt::AlignHCenter);
    m_backToToday = new RouteLink(QStringLiteral("Volver a hoy"), routes::kAgenda, LinkStyle::Text, inner);
    centre->addWidget(m_title);
    centre->addWidget(m_dayLabel);
    centre->addSpacing(4);
    centre->addWidget(m_backToToday, 0, Qt::AlignHCenter);
    navRow->addWidget(m_previous, 0, Qt::AlignTop);
    navRow->addLayout(centre, 1);
    navRow->addWidget(m_next, 0, Qt::AlignTop);
    layout->addLayout(navRow);

    m_newWide = newAppointmentButton(inner);
    m_newWide->setMinimumSize(200, theme::kControlHeight);
    layout->addSpacing(16);
    layout->addWidget(m_newWide, 0, Qt::AlignHCenter);
    // The day's tools: reminding the customers, today who can take a walk-in, the week at a
    // glance and the day on paper for when the power or the internet goes. One row on a wide
    // window, two on a narrow one (setWide).
    m_reminders = new RouteLink(QStringLiteral("Recordatorios"), routes::reminders(QString()), LinkStyle::SecondaryButton, inner);
    m_freeNow = new RouteLink(QStringLiteral("¿Quién está libre?"), routes::kFreeNow, LinkStyle::SecondaryButton, inner);
    m_week = new RouteLink(QStringLiteral("Semana"), routes::week(m_day), LinkStyle::SecondaryButton, inner);
    m_print = new DaySheetPrinter(m_context, inner);
    m_tools = new QGridLayout;
    m_tools->setSpacing(12);
    layout->addSpacing(12);
    layout->addLayout(m_tools);
    layout->addSpacing(24);
    // The day by barber or the list: the switch, and the columns, which take the page's whole
    // width below the header.
    m_layoutSwitch = new AgendaLayoutSwitch(inner);
    m_layoutSwitch->setFixedWidth(300);
    layout->addWidget(m_layoutSwitch, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    m_byBarber = new DayByBarber(m_context, m_scroll, content);
    m_byBarber->hide();
    m_pageLayout->insertWidget(1, m_byBarber);
    connect(m_layoutSwitch, &AgendaLayoutSwitch::chosen, this, &AgendaScreen::applyLayout);

    // The day's list.
    m_section = new QWidget(inner);
    a11y::setRole(m_section, QAccessible::Section);
    m_section->setAccessibleName(QStringLiteral("Citas del día"));
    auto *sectionLayout = new QVBoxLayout(m_section);
    sectionLayout->setContentsMargins(0, 0, 0, 0);
    sectionLayout->setSpacing(12);
    m_summary = theme::makeLabel(QString(), "smallStrong", m_section, "muted");
    sectionLayout->addWidget(m_summary);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(kRowSpacing);
    sectionLayout->addLayout(m_rowsLayout);
    layout->addWidget(m_section);

    // On narrow windows the same link is a large button kept near the bottom of the view.
    m_newFloating = newAppointmentButton(this);
    m_newFloating->setFixedHeight(kFloatingHeight);
    m_newFloating->hide();

    for (QPushButton *button : {m_newWide, m_newFloating})
        connect(button, &QPushButton::clicked, this, [this] { navigateTo(routes::newAppointment(m_day)); });
    connect(m_previous, &QAbstractButton::clicked, this, [this] { navigateTo(routes::agendaDay(addDays(m_day, -1))); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { navigateTo(routes::agendaDay(addDays(m_day, 1))); });

    Breakpoints::follow(this, [this](WidthClass c) { setWide(isWide(c)); });
    connect(m_view, &LoadView::pageChanged, this, &AgendaScreen::placeFloatingButton);

    refreshBusinessName();
    connect(&m_context, &PanelContext::businessChanged, this, &AgendaScreen::refreshBusinessName);
    applyLayout();
    m_loader = new AsyncLoader<AgendaDay>(makeLoad(), {m_day}, this);
    // A booking, a move or a closure made on another computer or on the booking page shows here
    // as soon as the store tells.
    m_loader->follow(m_context.live(), agendaDayQueries(m_context.uid(), m_day));
    // The present moment moves down the list with the clock.
    connect(ClockTicks::shared(), &ClockTicks::ticked, this, [this] {
        if (m_loader->state() == LoadState::Ready && buildAgendaRows(*m_loader->data(), m_context.now()) != m_rows)
            m_view->redraw();
    });
    renderHeader();
    // Data the list cannot be drawn from (a stored time that is not a time) is a failure of the
    // screen: the agenda section shows its own error view.
    m_view->bind<AgendaDay>(m_loader, [this](const AgendaDay &data) {
        renderRows(data);
        renderHeader();
        return LoadView::Page::Ready;
    });
}

AgendaScreen::~AgendaScreen() = default;

AsyncLoader<AgendaDay>::Load AgendaScreen::makeLoad() const
{
    return [db = m_context.db(), uid = m_context.uid(), day = m_day, clock = m_context.clock()] {
        return loadAgendaDay(db, uid, day, clock());
    };
}

bool AgendaScreen::takeQuery(const QUrlQuery &query)
{
    m_day = agendaDayFor(query.queryItemValue(QStringLiteral("dia"), QUrl::FullyDecoded), m_context.now());
    renderHeader();
    m_loader->update(makeLoad(), {m_day});
    m_loader->follow(m_context.live(), agendaDayQueries(m_context.uid(), m_day));
    return true;
}

void AgendaScreen::refreshBusinessName()
{
    m_businessName->setText(m_context.business().name);
}

void AgendaScreen::renderHeader()
{
    const QString today = todayKey(m_context.now());
    m_title->setText(agendaTitle(m_day, today));
    m_dayLabel->setText(dayLabel(m_day));
    m_backToToday->setVisible(m_day != today);
    // Reminders are for the day shown when it is still to come, else for tomorrow.
    m_reminders->setRoute(routes::reminders(m_day > today ? m_day : QString()));
    m_freeNow->setVisible(m_day == today);
    m_week->setRoute(routes::week(m_day));
    m_print->setDay(m_day);
}

void AgendaScreen::renderRows(const AgendaDay &data)
{
    QList<AgendaRow> rows = buildAgendaRows(data, m_context.now());
    QList<QWidget *> views;
    if (m_layout == AgendaLayout::ByBarber) {
        m_byBarber->setDay(data);
    } else {
        for (const AgendaRow &row : rows)
            views.append(makeAgendaRowView(row, data, !m_wide, m_section));
    }

    // The list is drawn anew whenever the day changes here or elsewhere: the card or free row
    // that held the focus keeps it, or hands it on within the screen, never to the side panel.
    // The scroll position stays as it is.
    const QWidget *focus = QApplication::focusWidget();
    const QString focused = focus && m_section->isAncestorOf(focus) ? focus->objectName() : QString();
    const bool held = arrival::holdFocus(m_section, this);
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (QWidget *view : views)
        m_rowsLayout->addWidget(view);
    m_rows = std::move(rows);
    m_summary->setText(agendaSummary(m_rows));
    if (held)
        arrival::passOnFocus(this, m_section, m_title, focused);
}

// The layout kept on this computer, else the one for the window's width; the list's widgets
// are made only while the list is shown.
void AgendaScreen::applyLayout()
{
    const AgendaLayout layout = agendaLayoutFor(storedAgendaLayout(), window()->width());
    m_layoutSwitch->showLayout(layout);
    if (layout == m_layout && m_byBarber->isVisible() == (layout == AgendaLayout::ByBarber))
        return;
    m_layout = layout;
    m_section->setVisible(layout == AgendaLayout::List);
    m_byBarber->setVisible(layout == AgendaLayout::ByBarber);
    // The stretch under the list gives way to the columns.
    m_pageLayout->setStretch(m_pageLayout->count() - 1, layout == AgendaLayout::List ? 1 : 0);
    if (m_loader && m_loader->state() == LoadState::Ready)
        m_view->redraw();
}

void AgendaScreen::setWide(bool wide)
{
    m_wide = wide;
    const QList<QWidget *> tools{m_reminders, m_freeNow, m_week, m_print};
    for (QWidget *tool : tools)
        m_tools->removeWidget(tool);
    for (int column = 0; column < 6; ++column)
        m_tools->setColumnStretch(column, 0);
    // Wide: the four side by side between two stretches; narrow: two by two, filling the width.
    for (qsizetype i = 0; i < tools.size(); ++i) {
        const int row = wide ? 0 : int(i / 2);
        const int column = wide ? int(i) + 1 : int(i % 2);
        m_tools->addWidget(tools[i], row, column, Qt::AlignTop);
        m_tools->setColumnStretch(column, 2);
    }
    if (wide) {
        m_tools->setColumnStretch(0, 1);
        m_tools->setColumnStretch(5, 1);
    }
    m_byBarber->setNarrow(!wide);
    m_brandRow->setVisible(!wide);
    m_newWide->setVisible(wide);
    const int pad = screenPadding(wide ? WidthClass::Medium : WidthClass::Phone);
    // Narrow: room below the last row for the button that floats over the list.
    const int bottom = wide ? 40 : kFloatingHeight + 2 * kFloatingMargin + 8;
    m_pageLayout->setContentsMargins(pad, wide ? 32 : pad, pad, bottom);
    // The time column changes form with the width.
    if (m_loader && m_loader->state() == LoadState::Ready)
        m_view->redraw();
    placeFloatingButton();
}

void AgendaScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
    placeFloatingButton();
}

void AgendaScreen::placeFloatingButton()
{
    const bool show = !m_wide && m_view->page() == LoadView::Page::Ready;
    m_newFloating->setVisible(show);
    if (!show)
        return;
    const int pad = screenPadding(WidthClass::Phone);
    const int width = qMin(theme::kFormMaxWidth, this->width() - 2 * pad);
    m_newFloating->setGeometry((this->width() - width) / 2, height() - kFloatingMargin - kFloatingHeight, width,
                               kFloatingHeight);
    m_newFloating->raise();
}

} // namespace vorna
