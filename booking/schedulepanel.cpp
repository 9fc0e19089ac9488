/*
 * Shows one ShopDay as a scrolling grid of widgets and turns taps into signals. showDay builds the
 * ScheduleGrid, discards the previous grid widget, row heads and name labels, then either switches
 * the stacked layout to the closed-day page or builds a fresh QGridLayout through buildGrid and
 * puts it in the scroll area. Grid column 0 holds the times and barber b sits in column b + 1, an
 * offset that buildGrid and placeNames both depend on. The barbers' names live in a separate strip
 * above the scroll area; placeNames copies each column's x and width from the grid layout, less
 * the horizontal scroll, and the event filter queues it again whenever the scroll area or grid
 * resizes or relays out.
 */
#include "booking/schedulepanel.h"

#include "booking/bookingtexts.h"
#include "domain/businesstime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vorna::booking {

namespace {

// Minimum height of every row and every non-free cell; bringIntoView also keeps two of it as
// margin below the row it shows.
constexpr int kRowHeight = 44;
constexpr int kTimeColumnWidth = 92;
constexpr int kBarberColumnWidth = 116;
constexpr int kGap = 6;
// Height of the names strip; each name takes its top kHeaderHeight - 8 pixels, leaving a small gap
// above the first row.
constexpr int kHeaderHeight = 48;

// Adds the business UTC offset before taking the remainder by one hour, so the test is against
// local clock hours rather than epoch hours; rows are not clock-aligned, so a day opening at 09:30
// has a whole-hour row only every other row.
bool startsOnWholeHour(Instant row)
{
    const qint64 local = row.ms() + qint64(businessUtcOffsetSeconds) * 1000;
    return local % (60 * 60 * 1000) == 0;
}

// A square 44-pixel day-step button whose glyph is its text, with `name` as both its spoken name
// and its tooltip.
QPushButton *navButton(const QString &glyph, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(glyph, parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setProperty(theme::kVariant, QStringLiteral("secondary"));
    button->setFixedSize(44, 44);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("padding: 0; font-size: 24px;"));
    return button;
}

} // namespace

// Every widget is created with this panel as parent except m_stack, which has no parent until
// layout->addLayout takes it in further down.
SchedulePanel::SchedulePanel(QWidget *parent)
    : QFrame(parent)
    , m_previous(navButton(QStringLiteral("‹"), QStringLiteral("Día anterior"), this))
    , m_next(navButton(QStringLiteral("›"), QStringLiteral("Día siguiente"), this))
    , m_heading(new WrapLabel(QString(), this))
    , m_stack(new QStackedLayout)
    , m_scroll(new QScrollArea(this))
    , m_closedDay(new WrapLabel(QStringLiteral("Ese día no se atiende."), this))
{
    setObjectName(QStringLiteral("schedulePanel"));
    setProperty("card", true);
    a11y::setRole(this, QAccessible::Section);
    setAccessibleName(QStringLiteral("Horario"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *nav = new QHBoxLayout;
    nav->setSpacing(12);
    m_heading->setProperty(theme::kTextStyle, QStringLiteral("cardTitle"));
    m_heading->setAlignment(Qt::AlignCenter);
    a11y::setRole(m_heading, QAccessible::Heading);
    nav->addWidget(m_previous, 0, Qt::AlignVCenter);
    nav->addWidget(m_heading, 1, Qt::AlignVCenter);
    nav->addWidget(m_next, 0, Qt::AlignVCenter);
    layout->addLayout(nav);

    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setObjectName(QStringLiteral("scheduleScroll"));
    // The barbers' names stay above the grid while it scrolls down, and follow it sideways.
    m_names = new QWidget(this);
    m_names->setObjectName(QStringLiteral("scheduleNames"));
    m_names->setFixedHeight(kHeaderHeight);
    // Resizes of the scroll area change the column widths, so the names are placed again (see
    // eventFilter).
    m_scroll->installEventFilter(this);
    // Horizontal scrolling shifts every name by the scroll bar value so each stays over its
    // column.
    connect(m_scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, &SchedulePanel::placeNames);
    m_closedDay->setProperty(theme::kTone, QStringLiteral("muted"));
    m_closedDay->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *closedBox = new QWidget(this);
    auto *closedLayout = new QVBoxLayout(closedBox);
    closedLayout->setContentsMargins(0, 24, 0, 24);
    closedLayout->addWidget(m_closedDay);
    closedLayout->addStretch(1);
    auto *gridPage = new QWidget(this);
    auto *gridLayout = new QVBoxLayout(gridPage);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_names);
    gridLayout->addWidget(m_scroll, 1);
    // Page 0 is the names strip with the grid, page 1 the closed-day message; showDay picks
    // between them by these indices.
    m_stack->addWidget(gridPage);
    m_stack->addWidget(closedBox);
    layout->addLayout(m_stack, 1);

    // Steps from m_day, the day last asked for rather than the one shown, so two quick taps move
    // two days even before the first requested day arrives.
    connect(m_previous, &QPushButton::clicked, this, [this] { emit dayRequested(addDays(m_day, -1)); });
    connect(m_next, &QPushButton::clicked, this, [this] { emit dayRequested(addDays(m_day, 1)); });
}

// Going back is allowed only to days after the service's today; day keys are YYYY-MM-DD, so the
// string comparison follows the calendar. Until a day has been shown m_today is empty and the
// button stays disabled.
void SchedulePanel::setAskedDay(const QString &day)
{
    m_day = day;
    m_previous->setEnabled(!m_today.isEmpty() && day > m_today);
}

void SchedulePanel::showDay(const ShopDay &day)
{
    // m_today is set before setAskedDay so the previous button is judged against this day's
    // present.
    m_today = dayKeyOf(day.now);
    setAskedDay(day.day);
    m_heading->setText(capitalized(dayLabel(day.day)));

    const ScheduleGrid grid = buildScheduleGrid(day);
    // The old grid is hidden so it stops painting, and deleted once control returns to the event
    // loop.
    QWidget *old = m_scroll->takeWidget();
    if (old) {
        old->hide();
        old->deleteLater();
    }
    // m_grid and the row heads point into the old widget, so they are cleared before anything can
    // reach them; the name labels belong to the strip and are deleted at once.
    m_grid = nullptr;
    m_rowHeads.clear();
    qDeleteAll(m_nameLabels);
    m_nameLabels.clear();
    if (grid.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    // One label per barber in the day's order, matching the grid's one column per barber.
    for (const BarberDay &barber : day.barbers) {
        auto *name = new WrapLabel(barber.name, m_names);
        name->setMaxLines(2);
        name->setProperty(theme::kTextStyle, QStringLiteral("smallStrong"));
        name->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        a11y::setRole(name, QAccessible::ColumnHeader);
        name->show();
        m_nameLabels.append(name);
    }
    m_grid = buildGrid(day, grid);
    // Watching the grid catches its layout passes, after which cellRect has real geometry for
    // placeNames.
    m_grid->installEventFilter(this);
    m_scroll->setWidget(m_grid);
    m_stack->setCurrentIndex(0);
    // Before the first layout pass the cell rectangles may be invalid and are skipped; the filter
    // queues another placement once the grid is laid out.
    placeNames();
}

bool SchedulePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Queued rather than called directly so the placement runs after the layout has applied its
    // new geometry; the event itself is passed on untouched.
    if ((watched == m_scroll && event->type() == QEvent::Resize)
        || (watched == m_grid && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)))
        QTimer::singleShot(0, this, &SchedulePanel::placeNames);
    return QFrame::eventFilter(watched, event);
}

void SchedulePanel::placeNames()
{
    auto *layout = m_grid ? qobject_cast<QGridLayout *>(m_grid->layout()) : nullptr;
    if (!layout)
        return;
    // Each name over its column, as the grid lays the column out.
    const int shift = m_scroll->horizontalScrollBar()->value();
    // Name b goes over grid column b + 1, since column 0 holds the times; a column without a valid
    // rectangle yet keeps its old place.
    for (int b = 0; b < m_nameLabels.size(); ++b) {
        const QRect cell = layout->cellRect(0, b + 1);
        if (cell.isValid())
            m_nameLabels[b]->setGeometry(cell.x() - shift, 0, cell.width(), kHeaderHeight - 8);
    }
}

void SchedulePanel::bringIntoView(Instant instant)
{
    // Finds the row whose 30-minute span holds the instant: a row starting at 10:00 covers 10:00
    // up to 10:30, so a booking at 10:15 brings that row into view. An instant outside every row
    // does nothing.
    for (const auto &[start, head] : m_rowHeads) {
        if (start <= instant && instant < start.plusMs(kRowMs)) {
            // The grid is laid out on the next pass; the row is known once it is.
            QTimer::singleShot(0, this, [this, head = QPointer<QWidget>(head)] {
                // The QPointer turns null if the grid is rebuilt and this label deleted before the
                // queued call runs.
                if (head)
                    m_scroll->ensureWidgetVisible(head, 0, 2 * kRowHeight);
            });
            return;
        }
    }
}

QWidget *SchedulePanel::buildGrid(const ShopDay &day, const ScheduleGrid &grid)
{
    // Created without a parent; setWidget in showDay hands it to the scroll area.
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("scheduleGrid"));
    auto *layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 4, 4);
    layout->setHorizontalSpacing(kGap);
    layout->setVerticalSpacing(kGap);

    // Barber columns share extra width equally and never shrink below kBarberColumnWidth; the time
    // column keeps its minimum but takes no extra width.
    for (int b = 0; b < day.barbers.size(); ++b) {
        layout->setColumnMinimumWidth(b + 1, kBarberColumnWidth);
        layout->setColumnStretch(b + 1, 1);
    }
    layout->setColumnMinimumWidth(0, kTimeColumnWidth);

    for (int r = 0; r < grid.rows.size(); ++r) {
        // Whole-hour rows get a strong label and the others a small muted one, so the hours stand
        // out down the column.
        auto *time = theme::makeLabel(timeLabel(grid.rows[r]), startsOnWholeHour(grid.rows[r]) ? "smallStrong" : "small",
                                      widget, startsOnWholeHour(grid.rows[r]) ? nullptr : "muted");
        time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        time->setContentsMargins(0, 0, 4, 0);
        a11y::setRole(time, QAccessible::RowHeader);
        layout->addWidget(time, r, 0);
        // Each row start is kept with its label so bringIntoView can find and scroll to it.
        m_rowHeads.append({grid.rows[r], time});
        layout->setRowMinimumHeight(r, kRowHeight);
    }

    for (int b = 0; b < grid.columns.size(); ++b) {
        const BarberDay &barber = day.barbers[b];
        for (const GridCell &cell : grid.columns[b]) {
            // A joined cell begins at its first row, so a free button carries that row's start.
            const Instant start = grid.rows[cell.firstRow];
            QWidget *view = nullptr;
            if (cell.state == CellState::Free) {
                auto *button = new QPushButton(cellLabel(cell.state), widget);
                button->setProperty(theme::kVariant, QStringLiteral("slot"));
                button->setAccessibleName(QStringLiteral("%1, %2, libre").arg(barber.name, timeLabel(start)));
                button->setCursor(Qt::PointingHandCursor);
                button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                // The signal carries the barber's index in the day's order and the cell start,
                // both captured when the grid is built.
                connect(button, &QPushButton::clicked, this, [this, b, start] { emit cellChosen(b, start); });
                view = button;
            } else {
                auto *label = new QLabel(cellLabel(cell.state), widget);
                label->setTextFormat(Qt::PlainText);
                label->setProperty("cell", cell.state == CellState::Busy   ? QStringLiteral("busy")
                                           : cell.state == CellState::Past ? QStringLiteral("past")
                                                                           : QStringLiteral("closed"));
                // A long joined cell keeps its label at its top, where its first row is.
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
                label->setMinimumHeight(kRowHeight);
                view = label;
            }
            // GridCell rows count like grid rows, since grid row r is rows[r]; a run occupies
            // rowSpan rows of its barber's column.
            layout->addWidget(view, cell.firstRow, b + 1, cell.rowSpan, 1);
        }
    }
    // An empty stretching row below the last one takes any extra height, so the real rows keep
    // their minimum height when the viewport is taller than the grid.
    layout->setRowStretch(int(grid.rows.size()), 1);
    return widget;
}

} // namespace vorna::booking
