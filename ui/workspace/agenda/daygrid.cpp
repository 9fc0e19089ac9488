/*
 * A custom-painted scroll area that draws one DayGridModel: shaded non-free stretches,
 * quarter-hour lines, appointment blocks, the present moment, an hour gutter fixed on the left and
 * barber names fixed on top. setDay swaps the model while carrying the focus, a pending move and
 * an ongoing drag across by id. relayout then precomputes the shaded runs, the elided block texts
 * and the flat item list that painting, the keyboard and accessibility all index into. A left
 * press on a movable block becomes a drag once the pointer passes the drag distance, and the ghost
 * is judged against each column's day without that appointment. Release then emits moveRequested
 * or moveRefused, or activates the item under the pointer. The pending move is drawn at its target
 * until springBack or a reload ends it.
 */
#include "ui/workspace/agenda/daygrid.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "ui/elements/theme.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace vorna {

namespace {

using theme::ColorRole;

constexpr int kBlockInset = 3;
constexpr int kBlockRadius = 8;
constexpr int kPillHeight = 18;
constexpr qreal kDimmedOpacity = 0.6;
// Distance in pixels from a viewport edge within which a drag scrolls the grid.
constexpr int kEdgeScroll = 28;
// The first row starts a little below the barbers' names, so its hour label shows whole.
constexpr int kTop = DayGrid::kHeader + 10;

QFont sized(int pixels, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QColor withAlpha(ColorRole role, qreal alpha)
{
    QColor c = theme::color(role);
    c.setAlphaF(alpha);
    return c;
}

// The business time zone is a whole number of hours from UTC: local hours start on UTC ones.
int minuteOfHour(Instant at)
{
    // The +60 and second %60 keep the result in 0..59 for instants before the epoch. For example,
    // -5 whole minutes gives -5 % 60 = -5, then (-5 + 60) % 60 = 55.
    return int(((at.ms() / 60000) % 60 + 60) % 60);
}

int blockMinutes(const Appointment &a)
{
    // The drop check always asks for at least one quarter hour, even for a shorter appointment.
    return int(std::max<qint64>(kQuarterMinutes, msBetween(a.startsAt, a.endsAt) / 60000));
}

} // namespace

// --- accessibility ------------------------------------------------------------------------------

// One quarter hour or block of the grid, as assistive technology and the tests see it.
class DayGridItemAccessible : public QAccessibleInterface {
public:
    // Refers to an item by its index in the grid's m_items. The QPointer makes the interface
    // invalid once the grid is deleted.
    DayGridItemAccessible(DayGrid *grid, int item)
        : m_grid(grid)
        , m_item(item)
    {
    }

    // Also becomes invalid when a relayout leaves fewer items than this index.
    bool isValid() const override { return m_grid && m_item < m_grid->itemCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation) const override
    {
        return {};
    }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        // Only the Name text is provided; every other text is empty.
        return isValid() && t == QAccessible::Name ? m_grid->itemName(m_item) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_grid->itemRect(m_item);
        // itemRect gives viewport coordinates, which are mapped to global screen coordinates here.
        return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        // Items that are blocks report themselves as buttons, and quarter hours as cells.
        return isValid() && m_grid->m_items[m_item].block >= 0 ? QAccessible::Button : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        // An item reports focus only while the grid itself has focus and its focused item is this
        // one.
        s.focused = isValid() && m_grid->hasFocus() && m_grid->focusedItem() == m_item;
        return s;
    }

private:
    QPointer<DayGrid> m_grid;
    int m_item;
};

class DayGridAccessible : public QAccessibleWidget {
public:
    explicit DayGridAccessible(DayGrid *grid)
        : QAccessibleWidget(grid, QAccessible::Table, QStringLiteral("Día por barbero"))
    {
    }

    DayGrid *grid() const { return static_cast<DayGrid *>(widget()); }

    int childCount() const override { return grid()->itemCount(); }
    // Child interfaces are created on first request and registered, and their ids are cached by
    // index. The same index then returns the same interface until relayout drops them all.
    QAccessibleInterface *child(int index) const override
    {
        DayGrid *g = grid();
        if (index < 0 || index >= g->itemCount())
            return nullptr;
        auto it = g->m_accessibleChildren.constFind(index);
        if (it != g->m_accessibleChildren.cend())
            return QAccessible::accessibleInterface(*it);
        auto *iface = new DayGridItemAccessible(g, index);
        g->m_accessibleChildren.insert(index, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only children created so far can be found; any other interface gives -1.
        for (auto it = grid()->m_accessibleChildren.cbegin(); it != grid()->m_accessibleChildren.cend(); ++it) {
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        const int item = grid()->focusedItem();
        return item >= 0 ? child(item) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Día por barbero");
        return QAccessibleWidget::text(t);
    }
};

namespace {

// Only DayGrid objects get this interface; null lets every other object fall back to its usual
// interface.
QAccessibleInterface *gridFactory(const QString &, QObject *object)
{
    if (auto *grid = qobject_cast<DayGrid *>(object))
        return new DayGridAccessible(grid);
    return nullptr;
}

} // namespace

// --- the grid -----------------------------------------------------------------------------------

DayGrid::DayGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // A function-local static, so the factory is installed once per process however many grids are
    // created.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("dayByBarber"));
    setAccessibleName(QStringLiteral("Día por barbero"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // One scroll step is one row vertically, and a quarter of the minimum column width sideways.
    verticalScrollBar()->setSingleStep(kRow);
    horizontalScrollBar()->setSingleStep(kMinColumn / 4);
}

DayGrid::~DayGrid()
{
    // Registered child interfaces are deleted with the grid so none outlives it.
    dropAccessibleChildren();
}

void DayGrid::setDay(const AgendaDay &data, DayGridModel model)
{
    // Keep the focus on the same barber and time, or on the same appointment.
    QString focusResource;
    // Focus and press are recorded by id and time before the model is replaced, because indices in
    // the new model may differ.
    Instant focusTime;
    QString focusAppointment;
    if (m_focusColumn >= 0 && m_focusColumn < m_model.columns.size()) {
        focusResource = m_model.columns[m_focusColumn].resource.id;
        focusTime = m_model.rowStart(m_focusRow);
        if (const int b = m_model.blockAt(m_focusColumn, m_focusRow); b >= 0)
            focusAppointment = m_model.blocks[b].appointment.id;
    }
    const QString pressedId = m_pressBlock >= 0 && m_pressBlock < m_model.blocks.size()
        ? m_model.blocks[m_pressBlock].appointment.id
        : QString();
    // Shown columns are remembered by resource id. value() gives an empty resource for an index
    // that is out of range.
    QStringList shownIds;
    for (int c : std::as_const(m_shown))
        shownIds << m_model.columns.value(c).resource.id;

    const bool newDay = model.day != m_model.day;
    m_data = data;
    m_model = std::move(model);

    m_shown.clear();
    for (const QString &id : std::as_const(shownIds)) {
        if (const int c = m_model.columnOf(id); c >= 0)
            m_shown << c;
    }
    // On a new day the focus is cleared first. The lookups below can still set it again when the
    // same appointment or barber appears, with the old time clamped by rowOf.
    if (newDay) {
        m_focusColumn = -1;
        m_focusRow = 0;
    }
    if (const int b = m_model.blockOf(focusAppointment); b >= 0) {
        m_focusColumn = m_model.blocks[b].column;
        m_focusRow = m_model.blocks[b].firstRow;
    } else if (const int c = m_model.columnOf(focusResource); c >= 0) {
        m_focusColumn = c;
        m_focusRow = m_model.rowOf(focusTime);
    } else if (!m_model.columns.isEmpty()) {
        // The focus is cleared only when there are columns and neither the appointment nor the
        // barber was found.
        m_focusColumn = -1;
    }

    // A move waiting for its answer ends when the appointment shows at its new place.
    if (m_pending) {
        // The pending move ends when its appointment is gone, when the store has confirmed it, or
        // when the reload already shows it at the target column and row.
        const int b = m_model.blockOf(m_pending->id);
        if (b < 0 || m_pending->stored
            || (m_model.blocks[b].column == m_pending->column && m_model.blocks[b].firstRow == m_pending->row))
            m_pending.reset();
    }
    // A press or drag under way goes on with the same appointment, judged by the new day.
    if (m_pressPos) {
        // The pressed block is found again by id. A drag is cancelled on a new day or if its
        // appointment disappeared; otherwise its drop days are recomputed and the ghost redrawn at
        // the last pointer position.
        m_pressBlock = m_model.blockOf(pressedId);
        if (newDay || (m_dragging && m_pressBlock < 0)) {
            m_pressPos.reset();
            m_dragging = false;
            m_ghost.reset();
            m_dragDays.clear();
        } else if (m_dragging) {
            m_dragDays.clear();
            for (int c = 0; c < m_model.columns.size(); ++c)
                m_dragDays.append(dayWithout(m_data, m_model, c, pressedId));
            updateGhost(m_lastPos);
        }
    }
    // The first automatic scroll runs once per day shown, not on every reload of the same day.
    if (m_model.day != m_scrolledDay)
        m_firstScrollDue = true;
    relayout();
}

void DayGrid::setShownColumns(const QList<int> &columns)
{
    // An equal list returns early and skips a relayout.
    if (columns == m_shown)
        return;
    m_shown = columns;
    // Focus on a column that is no longer shown moves to the first shown column.
    if (!m_shown.isEmpty() && !m_shown.contains(m_focusColumn))
        m_focusColumn = m_shown.first();
    relayout();
}

int DayGrid::columnWidth() const
{
    // The columns share the width to the right of the gutter equally, but each is at least
    // kMinColumn wide. Beyond that the content grows and scrolls sideways.
    const int n = m_shown.isEmpty() ? int(m_model.columns.size()) : int(m_shown.size());
    if (n == 0)
        return kMinColumn;
    const int available = viewport()->width() - kGutter;
    return std::max(kMinColumn, available / n);
}

int DayGrid::shownIndex(int column) const
{
    // With no explicit selection every column is shown at its own index; otherwise the position in
    // m_shown is used, or -1 when hidden.
    if (m_shown.isEmpty())
        return column >= 0 && column < m_model.columns.size() ? column : -1;
    return int(m_shown.indexOf(column));
}

int DayGrid::columnX(int column) const
{
    const int i = shownIndex(column);
    return i < 0 ? -1 : kGutter + i * columnWidth();
}

QRect DayGrid::cellContentRect(int column, int row) const
{
    const int x = columnX(column);
    if (x < 0)
        return {};
    // Content coordinates: row 0 starts at kTop, below the header band.
    return QRect(x, kTop + row * kRow, columnWidth(), kRow);
}

QRect DayGrid::blockContentRect(int block, int column, int row) const
{
    const int x = columnX(column);
    if (x < 0)
        return {};
    const int rows = m_model.blocks[block].rowCount;
    // Blocks are inset 3 px on each side and 1 px top and bottom, so neighbouring blocks and grid
    // lines stay visible.
    return QRect(x + kBlockInset, kTop + row * kRow + 1, columnWidth() - 2 * kBlockInset, rows * kRow - 2);
}

QPoint DayGrid::offset() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void DayGrid::relayout()
{
    // Accessible children refer to item indices, which are rebuilt below, so the old ones are
    // dropped first.
    dropAccessibleChildren();
    const int colWidth = columnWidth();
    QList<int> order = m_shown;
    if (order.isEmpty()) {
        for (int c = 0; c < m_model.columns.size(); ++c)
            order << c;
    }
    m_width = kGutter + int(order.size()) * colWidth;
    // 8 px below the last row leave room for its bottom line.
    m_height = kTop + m_model.rows * kRow + 8;

    // Shaded stretches: runs of equal quarter hours that are not free, with their reason.
    m_runs.clear();
    // Consecutive cells of the same kind and reason are merged into one run. For example, Outside
    // rows 0–3 followed by Free rows are one shaded run of 4 rows. Taken runs are shaded but have
    // no text.
    for (int c : std::as_const(order)) {
        const QList<DayCell> &cells = m_model.columns[c].cells;
        int row = 0;
        while (row < cells.size()) {
            const DayCell &cell = cells[row];
            int end = row + 1;
            while (end < cells.size() && cells[end].kind == cell.kind && cells[end].reason == cell.reason)
                ++end;
            if (cell.kind != DayCellKind::Free) {
                QString text;
                if (cell.kind == DayCellKind::Closed)
                    text = cell.reason.isEmpty() ? QStringLiteral("Cerrado") : QStringLiteral("Cerrado · ") + cell.reason;
                else if (cell.kind == DayCellKind::Outside)
                    text = QStringLiteral("Fuera de horario");
                const QRect top = cellContentRect(c, row);
                m_runs.append({QRect(top.x(), top.y(), colWidth, (end - row) * kRow), cell.kind, text});
            }
            row = end;
        }
    }

    // The blocks' texts, elided to their width once here rather than on every paint.
    m_blocks.clear();
    const QFontMetrics nameMetrics(sized(13, QFont::Bold));
    const QFontMetrics detailMetrics(sized(12, QFont::Medium));
    const QFontMetrics pillMetrics(sized(11, QFont::Bold));
    for (int b = 0; b < m_model.blocks.size(); ++b) {
        const DayBlock &block = m_model.blocks[b];
        const Appointment &a = block.appointment;
        BlockLayout l;
        l.rect = blockContentRect(b, block.column, block.firstRow);
        // 16 px are kept for the block's left edge and padding.
        const int textWidth = std::max(0, l.rect.width() - 16);
        l.name = nameMetrics.elidedText(a.customerName, Qt::ElideRight, textWidth);
        l.detail = detailMetrics.elidedText(timeLabel(a.startsAt) + QStringLiteral(" · ") + a.description,
                                            Qt::ElideRight, textWidth);
        l.status = blockStatusText(a);
        l.deposit = blockDepositText(a);
        l.online = a.channel == Channel::Web;
        l.dimmed = a.status != AppointmentStatus::Confirmed;
        // Only confirmed appointments on a bookable day can be dragged.
        l.movable = a.status == AppointmentStatus::Confirmed && m_model.bookable;
        // The pills beside the name when they leave it room, else under the texts when the block
        // is tall enough; the accessible name carries them either way.
        int pillsWidth = 0;
        // Each pill counts its text width plus 14 px of padding and a 4 px gap.
        for (const QString &text : {l.status, l.deposit, l.online ? onlineBookingLabel() : QString()}) {
            if (!text.isEmpty())
                pillsWidth += pillMetrics.horizontalAdvance(text) + 14 + 4;
        }
        // Pills go beside the name only when they take at most 55% of the text width. With 200 px
        // that is 110 px, and the name is then elided into what remains.
        l.pillsOnTop = pillsWidth > 0 && pillsWidth <= textWidth * 55 / 100;
        if (l.pillsOnTop)
            l.name = nameMetrics.elidedText(a.customerName, Qt::ElideRight, std::max(0, textWidth - pillsWidth - 2));
        m_blocks.append(l);
    }

    // The accessible children: each column's quarter hours, a block once in place of the
    // quarter hours it covers.
    m_items.clear();
    // Each shown column is walked top to bottom. A block becomes one item at its first row and its
    // rows are skipped; each other row becomes a cell item. With a block on rows 4–7, the items
    // are rows 0–3, the block, then row 8.
    for (int c : std::as_const(order)) {
        for (int row = 0; row < m_model.rows;) {
            const int b = m_model.blockAt(c, row);
            if (b >= 0) {
                m_items.append({c, m_model.blocks[b].firstRow, b});
                row = std::max(row + 1, m_model.blocks[b].firstRow + m_model.blocks[b].rowCount);
            } else {
                m_items.append({c, row, -1});
                ++row;
            }
        }
    }
    // The scroll ranges must be set before the first scroll, because a value past the old range
    // would be clamped.
    updateScrollBars();
    applyFirstScroll();
    viewport()->update();
}

void DayGrid::updateScrollBars()
{
    const QSize view = viewport()->size();
    // The range is the part of the content wider or taller than the view, never negative.
    horizontalScrollBar()->setRange(0, std::max(0, m_width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, m_height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void DayGrid::applyFirstScroll()
{
    // The scroll waits until the view is taller than the header and there are columns. A grid laid
    // out while hidden tries again on a later relayout.
    if (!m_firstScrollDue || viewport()->height() <= kHeader || m_model.columns.isEmpty())
        return;
    m_firstScrollDue = false;
    m_scrolledDay = m_model.day;
    std::optional<int> row;
    // Today's view is placed at the present moment; another day at its earliest block; a day
    // without blocks at the top.
    if (m_model.now)
        row = m_model.rowOf(*m_model.now);
    else if (!m_model.blocks.isEmpty())
        row = std::min_element(m_model.blocks.cbegin(), m_model.blocks.cend(),
                               [](const DayBlock &a, const DayBlock &b) { return a.firstRow < b.firstRow; })
                  ->firstRow;
    // An hour of what came before stays in view above it.
    verticalScrollBar()->setValue(row ? std::max(0, (*row - 4) * kRow) : 0);
}

void DayGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Nothing moves pixels here: paintEvent reads the scroll bars' values each time it draws.
void DayGrid::scrollContentsBy(int, int)
{
    // Everything is laid out already: a scroll step only paints.
    viewport()->update();
}

// --- paint --------------------------------------------------------------------------------------

void DayGrid::paintEvent(QPaintEvent *)
{
    // Painting happens in content coordinates translated by the scroll offset. Only the rows
    // between firstRow and lastRow are drawn.
    QPainter p(viewport());
    const QRect view = viewport()->rect();
    p.fillRect(view, theme::color(ColorRole::Surface));
    if (m_model.columns.isEmpty()) {
        p.setPen(theme::color(ColorRole::Muted));
        p.setFont(sized(theme::kTextBase, QFont::Medium));
        p.drawText(view, Qt::AlignCenter, QStringLiteral("Nadie atiende este día."));
        return;
    }
    const QPoint off = offset();
    const QRect body(kGutter, kHeader, std::max(0, view.width() - kGutter), std::max(0, view.height() - kHeader));
    const QRect visible = body.translated(off);   // the body's part of the content
    const int colWidth = columnWidth();
    const int firstRow = std::max(0, (visible.top() - kTop) / kRow);
    const int lastRow = std::min(m_model.rows - 1, (visible.bottom() - kTop) / kRow);

    p.save();
    // The body is clipped so nothing spills into the gutter or header, which are painted
    // afterwards.
    p.setClipRect(body);
    p.translate(-off);

    // Shaded stretches and their reasons.
    p.setFont(sized(12, QFont::DemiBold));
    // Closed stretches are hatched over the background, outside hours are plain background, and
    // taken time is a translucent wash.
    for (const Run &run : std::as_const(m_runs)) {
        if (!run.rect.intersects(visible))
            continue;
        if (run.kind == DayCellKind::Closed) {
            p.fillRect(run.rect, theme::color(ColorRole::Background));
            p.fillRect(run.rect, QBrush(withAlpha(ColorRole::Muted, 0.16), Qt::BDiagPattern));
        } else if (run.kind == DayCellKind::Outside) {
            p.fillRect(run.rect, theme::color(ColorRole::Background));
        } else {
            p.fillRect(run.rect, withAlpha(ColorRole::Background, 0.55));
        }
    }

    // Quarter-hour lines, whole hours stronger.
    const int left = std::max(kGutter, visible.left());
    const int right = std::min(m_width, visible.right() + 1);
    // row may reach m_model.rows, so the line under the last row is drawn too.
    for (int row = firstRow; row <= lastRow + 1 && row <= m_model.rows; ++row) {
        const int y = kTop + row * kRow;
        const bool hour = minuteOfHour(m_model.rowStart(row)) == 0;
        p.setPen(QPen(hour ? theme::color(ColorRole::Border) : withAlpha(ColorRole::Border, 0.45), 1));
        p.drawLine(left, y, right, y);
    }
    const int n = m_shown.isEmpty() ? int(m_model.columns.size()) : int(m_shown.size());
    p.setPen(QPen(theme::color(ColorRole::Border), 1));
    // n columns need n + 1 vertical lines.
    for (int i = 0; i <= n; ++i) {
        const int x = kGutter + i * colWidth;
        p.drawLine(x, visible.top(), x, visible.bottom());
    }

    // The reasons over the lines, at the top of whatever part of each stretch is in view, on a
    // patch of the stretch's own colour.
    p.setFont(sized(12, QFont::DemiBold));
    // A reason label sits at the top of the visible part of its run and is skipped when it would
    // overflow the run's bottom.
    const QFontMetrics reasonMetrics(p.font());
    for (const Run &run : std::as_const(m_runs)) {
        if (run.text.isEmpty() || !run.rect.intersects(visible))
            continue;
        const int top = std::max(run.rect.top(), visible.top());
        const QString text = reasonMetrics.elidedText(run.text, Qt::ElideRight, run.rect.width() - 16);
        const QRect label(run.rect.left() + 4, top + 3, reasonMetrics.horizontalAdvance(text) + 8, kRow - 4);
        if (label.bottom() > run.rect.bottom())
            continue;
        p.fillRect(label, theme::color(ColorRole::Background));
        p.setPen(theme::color(ColorRole::Muted));
        p.drawText(label.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    }

    // The free quarter hour under the pointer invites a booking.
    if (m_hover && !m_dragging) {
        // The hover invitation shows only for a free cell with no block on it.
        const auto [c, row] = *m_hover;
        if (m_model.columns[c].cells[row].kind == DayCellKind::Free && m_model.blockAt(c, row) < 0) {
            const QRect r = cellContentRect(c, row).adjusted(2, 1, -2, -1);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::color(ColorRole::Primary), 1, Qt::DashLine));
            p.setBrush(theme::color(ColorRole::PrimarySoft));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            p.setPen(theme::color(ColorRole::Primary));
            p.setFont(sized(12, QFont::Bold));
            p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("+ ") + timeLabel(m_model.rowStart(row)));
        }
    }

    // The appointments.
    for (int b = 0; b < m_blocks.size(); ++b) {
        // A pending block is drawn only at its target, at 0.7 opacity. A block being dragged stays
        // at its stored place at 0.35.
        const bool moving = (m_pending && m_pending->id == m_model.blocks[b].appointment.id)
            || (m_dragging && m_ghost && m_ghost->block == b);
        if (m_pending && m_pending->id == m_model.blocks[b].appointment.id) {
            const QRect r = blockContentRect(b, m_pending->column, m_pending->row);
            if (r.intersects(visible))
                paintBlock(p, b, r, 0.7);
            continue;
        }
        const QRect r = m_blocks[b].rect;
        if (r.isEmpty() || !r.intersects(visible))
            continue;
        paintBlock(p, b, r, moving ? 0.35 : 1.0);
    }

    // The present moment across every column.
    if (m_model.now) {
        // Pixel position of the present moment: minutes since first scaled by kRow per 15 minutes,
        // so 22 minutes is kTop + 22·kRow/15.
        const qint64 minutes = msBetween(m_model.first, *m_model.now) / 60000;
        if (minutes >= 0 && minutes <= qint64(m_model.rows) * kQuarterMinutes) {
            const int y = kTop + int(minutes * kRow / kQuarterMinutes);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::color(ColorRole::Accent), 2));
            p.drawLine(kGutter, y, m_width, y);
            p.setPen(Qt::NoPen);
            p.setBrush(theme::color(ColorRole::Accent));
            p.drawEllipse(QPointF(kGutter + 1, y), 5, 5);
        }
    }

    // The ghost of a drag: where the block would land, and whether it fits there.
    if (m_ghost && m_ghost->column >= 0) {
        // The ghost is drawn in the primary colour when the drop fits and in the danger colour
        // when it does not.
        const QRect r = blockContentRect(m_ghost->block, m_ghost->column, m_ghost->row);
        const ColorRole line = m_ghost->fits ? ColorRole::Primary : ColorRole::Danger;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(theme::color(line), 2, Qt::DashLine));
        p.setBrush(theme::color(m_ghost->fits ? ColorRole::PrimarySoft : ColorRole::DangerSoft));
        p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), kBlockRadius, kBlockRadius);
        p.setPen(theme::color(line));
        p.setFont(sized(12, QFont::Bold));
        const QString text = m_ghost->fits ? QStringLiteral("Mover a las ") + timeLabel(m_model.rowStart(m_ghost->row))
                                           : QStringLiteral("No cabe aquí");
        p.drawText(r.adjusted(8, 2, -8, -2), Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, std::max(0, r.width() - 16)));
    }

    // The focus ring on the quarter hour or block with the focus.
    if (hasFocus() && m_keyboardFocus && m_focusColumn >= 0) {
        // The ring is drawn only for focus that came from the keyboard.
        const int item = focusedItem();
        if (item >= 0) {
            const Item &it = m_items[item];
            const QRect r = it.block >= 0 ? m_blocks[it.block].rect : cellContentRect(it.column, it.row).adjusted(1, 1, -1, -1);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(theme::color(ColorRole::Focus), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), kBlockRadius, kBlockRadius);
        }
    }
    p.restore();

    // The hour labels stay at the left while the columns scroll sideways.
    p.save();
    // The gutter is translated only vertically, so the hour labels follow vertical scrolling but
    // stay put when scrolling sideways.
    p.setClipRect(QRect(0, kHeader, kGutter, body.height()));
    p.fillRect(QRect(0, kHeader, kGutter, body.height()), theme::color(ColorRole::Surface));
    p.translate(0, -off.y());
    for (int row = firstRow; row <= lastRow; ++row) {
        const Instant at = m_model.rowStart(row);
        const bool hour = minuteOfHour(at) == 0;
        const bool half = minuteOfHour(at) == 30;
        // Only whole and half hours get a label.
        if (!hour && !half)
            continue;
        const int y = kTop + row * kRow;
        // The present moment's pill takes the place of a label it would cover.
        if (m_model.now && std::abs(y - (kTop + int(msBetween(m_model.first, *m_model.now) / 60000 * kRow / kQuarterMinutes))) < 16)
            continue;
        p.setFont(hour ? sized(13, QFont::Bold) : sized(11, QFont::Medium));
        p.setPen(theme::color(hour ? ColorRole::Foreground : ColorRole::Muted));
        p.drawText(QRect(0, y - 8, kGutter - 12, 16), Qt::AlignRight | Qt::AlignVCenter, timeLabel(at));
    }
    // The present moment's time is shown as a pill in the gutter, at the same y as the line.
    if (m_model.now) {
        const qint64 minutes = msBetween(m_model.first, *m_model.now) / 60000;
        if (minutes >= 0 && minutes <= qint64(m_model.rows) * kQuarterMinutes) {
            const int y = kTop + int(minutes * kRow / kQuarterMinutes);
            const QString text = timeLabel(*m_model.now);
            p.setFont(sized(11, QFont::Bold));
            const int w = QFontMetrics(p.font()).horizontalAdvance(text) + 12;
            const QRectF pill(kGutter - 6 - w, y - 9, w, kPillHeight);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(theme::color(ColorRole::Accent));
            p.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
            p.setPen(theme::color(ColorRole::AccentForeground));
            p.drawText(pill, Qt::AlignCenter, text);
        }
    }
    p.restore();

    // The barbers' names stay at the top while the day scrolls.
    p.save();
    // The header band is translated only horizontally, so the names follow the columns sideways
    // but stay at the top.
    p.fillRect(QRect(0, 0, view.width(), kHeader), theme::color(ColorRole::Surface));
    p.setClipRect(QRect(kGutter, 0, std::max(0, view.width() - kGutter), kHeader));
    p.translate(-off.x(), 0);
    p.setFont(sized(14, QFont::Bold));
    QList<int> order = m_shown;
    if (order.isEmpty()) {
        for (int c = 0; c < m_model.columns.size(); ++c)
            order << c;
    }
    for (int i = 0; i < order.size(); ++i) {
        const Resource &r = m_model.columns[order[i]].resource;
        const QRect cell(kGutter + i * colWidth + 8, 0, colWidth - 16, kHeader);
        p.setPen(theme::color(r.active ? ColorRole::Foreground : ColorRole::Muted));
        p.drawText(cell, Qt::AlignCenter, QFontMetrics(p.font()).elidedText(r.name, Qt::ElideRight, cell.width()));
    }
    p.restore();
    // The separator lines are drawn last and unclipped, over both fixed bands.
    p.setPen(QPen(theme::color(ColorRole::Border), 1));
    p.drawLine(0, kHeader - 1, view.width(), kHeader - 1);
    p.drawLine(kGutter - 1, kHeader, kGutter - 1, view.height());
}

void DayGrid::paintBlock(QPainter &p, int block, const QRect &rect, qreal opacity) const
{
    const BlockLayout &l = m_blocks[block];
    p.save();
    // Opacities multiply: a dimmed block that is pending is drawn at 0.7 × 0.6 = 0.42.
    p.setOpacity(opacity * (l.dimmed ? kDimmedOpacity : 1.0));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(ColorRole::Border), 1));
    p.setBrush(theme::color(l.dimmed ? ColorRole::Background : ColorRole::PrimarySoft));
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, kBlockRadius, kBlockRadius);
    // The left edge in the primary colour marks a booking that holds its time.
    QPainterPath edge;
    edge.addRoundedRect(QRectF(box.left(), box.top(), 4, box.height()), 2, 2);
    p.fillPath(edge, theme::color(l.dimmed ? ColorRole::Muted : ColorRole::Primary));

    const QRect text = rect.adjusted(10, 3, -6, -3);
    // A block of at least two rows also gets the time and description line.
    const bool tall = rect.height() >= 2 * kRow - 2;
    p.setPen(theme::color(ColorRole::Foreground));
    p.setFont(sized(13, QFont::Bold));
    p.drawText(QRect(text.left(), text.top(), text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, l.name);
    if (tall) {
        p.setPen(theme::color(ColorRole::Muted));
        p.setFont(sized(12, QFont::Medium));
        p.drawText(QRect(text.left(), text.top() + 17, text.width(), 15), Qt::AlignLeft | Qt::AlignVCenter, l.detail);
    }

    // Pills at the bottom right: status, deposit, online.
    QList<std::pair<QString, ColorRole>> pills;
    // Pills are laid out from the right edge leftward, so reading left to right gives status,
    // deposit, online. Laying out stops at the first pill that would cross the text's left edge.
    if (l.online)
        pills.append({onlineBookingLabel(), ColorRole::Background});
    if (!l.deposit.isEmpty())
        pills.append({l.deposit, ColorRole::AccentSoft});
    if (!l.status.isEmpty())
        pills.append({l.status, ColorRole::PrimarySoft});
    // Pills show beside the name when there is room there; otherwise only in blocks of three rows
    // or more.
    if (!pills.isEmpty() && (l.pillsOnTop || rect.height() >= 3 * kRow - 2)) {
        p.setFont(sized(11, QFont::Bold));
        const QFontMetrics fm(p.font());
        int x = text.right();
        const int y = l.pillsOnTop ? text.top() - 1 : rect.bottom() - 3 - kPillHeight;
        for (const auto &[label, fill] : pills) {
            const int w = fm.horizontalAdvance(label) + 14;
            if (x - w < text.left())
                break;
            const QRectF pill(x - w, y, w, kPillHeight);
            // A background-coloured pill gets a border. A primary-soft pill is filled with the
            // surface colour and given primary text.
            p.setPen(fill == ColorRole::Background ? QPen(theme::color(ColorRole::Border), 1) : Qt::NoPen);
            p.setBrush(theme::color(fill == ColorRole::PrimarySoft ? ColorRole::Surface : fill));
            p.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
            p.setPen(theme::color(fill == ColorRole::AccentSoft ? ColorRole::AccentForeground
                                  : fill == ColorRole::PrimarySoft ? ColorRole::Primary
                                                                   : ColorRole::Muted));
            p.drawText(pill, Qt::AlignCenter, label);
            x -= w + 4;
        }
    }
    p.restore();
}

// --- focus and keyboard -------------------------------------------------------------------------

int DayGrid::itemAt(int column, int row) const
{
    // A block item matches every row it covers; a cell item matches only its own row. Both lookups
    // are linear scans.
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &it = m_items[i];
        if (it.column != column)
            continue;
        if (it.block >= 0) {
            const DayBlock &b = m_model.blocks[it.block];
            if (row >= b.firstRow && row < b.firstRow + b.rowCount)
                return i;
        } else if (it.row == row) {
            return i;
        }
    }
    return -1;
}

int DayGrid::focusedItem() const
{
    // Without a focus column nothing is focused, and itemName and announceFocus then do nothing.
    if (m_focusColumn < 0)
        return -1;
    return itemAt(m_focusColumn, m_focusRow);
}

QString DayGrid::itemName(int item) const
{
    if (item < 0 || item >= m_items.size())
        return QString();
    const Item &it = m_items[item];
    return it.block >= 0 ? blockAccessibleName(m_model, it.block) : cellAccessibleName(m_model, it.column, it.row);
}

QRect DayGrid::itemRect(int item) const
{
    if (item < 0 || item >= m_items.size())
        return {};
    const Item &it = m_items[item];
    const QRect content = it.block >= 0 ? m_blocks[it.block].rect : cellContentRect(it.column, it.row);
    return content.translated(-offset());
}

QString DayGrid::focusedName() const
{
    return itemName(focusedItem());
}

QStringList DayGrid::itemNames() const
{
    QStringList names;
    for (int i = 0; i < m_items.size(); ++i)
        names << itemName(i);
    return names;
}

void DayGrid::setFocusItem(int column, int row)
{
    m_focusColumn = column;
    // The row is clamped to the grid. A column is not checked here, and an unshown one gives no
    // item.
    m_focusRow = std::clamp(row, 0, std::max(0, m_model.rows - 1));
    const int item = focusedItem();
    if (item >= 0) {
        const Item &it = m_items[item];
        ensureVisible(it.block >= 0 ? m_blocks[it.block].rect : cellContentRect(it.column, it.row));
    }
    viewport()->update();
    announceFocus();
}

void DayGrid::moveFocus(int dColumn, int dRow)
{
    QList<int> order = m_shown;
    if (order.isEmpty()) {
        for (int c = 0; c < m_model.columns.size(); ++c)
            order << c;
    }
    if (order.isEmpty())
        return;
    // Focus outside the shown columns first lands on the first shown column at the current row.
    if (m_focusColumn < 0 || !order.contains(m_focusColumn)) {
        setFocusItem(order.first(), m_focusRow);
        return;
    }
    int column = m_focusColumn;
    int row = m_focusRow;
    if (dColumn != 0) {
        // A sideways move stops at the first or last shown column and keeps the row, even when
        // that row falls inside a block.
        const int i = std::clamp(int(order.indexOf(column)) + dColumn, 0, int(order.size()) - 1);
        column = order[i];
    }
    if (dRow != 0) {
        // Vertical moves step over a whole block. With a block on rows 4–7 and focus on it, Down
        // goes to 8 and Up goes to 3. Landing inside another block snaps to its first row. Moving
        // past the top or bottom does nothing.
        const int b = m_model.blockAt(column, row);
        if (b >= 0)
            row = dRow < 0 ? m_model.blocks[b].firstRow - 1 : m_model.blocks[b].firstRow + m_model.blocks[b].rowCount;
        else
            row += dRow;
        if (row < 0 || row >= m_model.rows)
            return;
        if (const int nb = m_model.blockAt(column, row); nb >= 0)
            row = m_model.blocks[nb].firstRow;
    }
    setFocusItem(column, row);
}

void DayGrid::activateItem(int item)
{
    if (item < 0 || item >= m_items.size())
        return;
    const Item &it = m_items[item];
    // Blocks always open. Cells emit only when Free; taken, closed and outside cells do nothing.
    if (it.block >= 0) {
        emit blockActivated(m_model.blocks[it.block].appointment.id);
        return;
    }
    if (m_model.columns[it.column].cells[it.row].kind == DayCellKind::Free)
        emit freeCellActivated(m_model.columns[it.column].resource.id, m_model.rowStart(it.row));
}

void DayGrid::keyPressEvent(QKeyEvent *event)
{
    // Any key press switches to keyboard focus, so the ring shows.
    m_keyboardFocus = true;
    switch (event->key()) {
    case Qt::Key_Up:
        moveFocus(0, -1);
        break;
    case Qt::Key_Down:
        moveFocus(0, 1);
        break;
    case Qt::Key_Left:
        moveFocus(-1, 0);
        break;
    case Qt::Key_Right:
        moveFocus(1, 0);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activateItem(focusedItem());
        break;
    case Qt::Key_Escape:
        // A drag under way is called off: the block stays where it was.
        if (!m_dragging) {
            // Without a drag, Escape goes to the base class like any other key.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // Cancelling a drag clears every piece of drag state, so the next press starts fresh.
        m_dragging = false;
        m_pressPos.reset();
        m_pressBlock = -1;
        m_ghost.reset();
        m_dragDays.clear();
        viewport()->setCursor(Qt::ArrowCursor);
        viewport()->update();
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DayGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The ring shows for focus that came from the keyboard, as on every control.
    m_keyboardFocus = event->reason() != Qt::MouseFocusReason;
    // On first focus, the focus goes to the first shown column one row below the scroll value's
    // row, snapped to a block's first row when one covers it.
    if (m_focusColumn < 0 && !m_model.columns.isEmpty()) {
        // The first stop is the quarter hour at the top of the view.
        const int row = std::clamp(verticalScrollBar()->value() / kRow + 1, 0, std::max(0, m_model.rows - 1));
        m_focusColumn = m_shown.isEmpty() ? 0 : m_shown.first();
        m_focusRow = row;
        if (const int b = m_model.blockAt(m_focusColumn, row); b >= 0)
            m_focusRow = m_model.blocks[b].firstRow;
    }
    viewport()->update();
    announceFocus();
}

void DayGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void DayGrid::announceFocus()
{
    const int item = focusedItem();
    // Accessibility is told only when it is active and the grid holds an item in focus. The child
    // index is the item index, as DayGridAccessible::child expects.
    if (!hasFocus() || item < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(item);
    QAccessible::updateAccessibility(&focus);
}

void DayGrid::dropAccessibleChildren()
{
    for (QAccessible::Id id : std::as_const(m_accessibleChildren))
        QAccessible::deleteAccessibleInterface(id);
    m_accessibleChildren.clear();
}

void DayGrid::ensureVisible(const QRect &content)
{
    // rect is in content coordinates. The vertical scroll keeps it between the header and the
    // bottom, and the horizontal scroll keeps it right of the gutter.
    const QSize view = viewport()->size();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    const int bodyHeight = view.height() - kHeader;
    if (content.top() - kTop < v->value())
        v->setValue(content.top() - kTop);
    else if (content.bottom() - kHeader > v->value() + bodyHeight)
        v->setValue(content.bottom() - kHeader - bodyHeight + 1);
    const int bodyWidth = view.width() - kGutter;
    if (content.left() - kGutter < h->value())
        h->setValue(content.left() - kGutter);
    else if (content.right() - kGutter > h->value() + bodyWidth)
        h->setValue(content.right() - kGutter - bodyWidth + 1);
}

QRect DayGrid::cellRect(int column, int row)
{
    // The cell is scrolled into view first, so the rectangle returned is the one actually visible,
    // in viewport coordinates. An unshown column gives an empty rectangle.
    const QRect content = cellContentRect(column, row);
    if (content.isEmpty())
        return {};
    ensureVisible(content);
    return content.translated(-offset());
}

QRect DayGrid::blockRect(const QString &appointmentId)
{
    // Likewise for a block. An unknown appointment or a block in an unshown column gives an empty
    // rectangle.
    const int b = m_model.blockOf(appointmentId);
    if (b < 0 || m_blocks[b].rect.isEmpty())
        return {};
    ensureVisible(m_blocks[b].rect);
    return m_blocks[b].rect.translated(-offset());
}

// --- mouse and drag -----------------------------------------------------------------------------

std::optional<std::pair<int, int>> DayGrid::cellAt(const QPoint &pos) const
{
    // Points in the gutter or header, past the shown columns or outside the rows give nothing.
    // Otherwise the shown position is mapped back to its model column.
    if (pos.x() < kGutter || pos.y() < kHeader)
        return std::nullopt;
    const QPoint content = pos + offset();
    const int i = (content.x() - kGutter) / columnWidth();
    const int row = content.y() < kTop ? -1 : (content.y() - kTop) / kRow;
    const int n = m_shown.isEmpty() ? int(m_model.columns.size()) : int(m_shown.size());
    if (i < 0 || i >= n || row < 0 || row >= m_model.rows)
        return std::nullopt;
    return std::pair{m_shown.isEmpty() ? i : m_shown[i], row};
}

bool DayGrid::viewportEvent(QEvent *event)
{
    // Mouse events are consumed here; Leave clears the hover and then still reaches the base
    // class.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mousePressed(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseMove:
        mouseMoved(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::MouseButtonRelease:
        mouseReleased(static_cast<QMouseEvent *>(event));
        return true;
    case QEvent::Leave:
        m_hover.reset();
        viewport()->update();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void DayGrid::mousePressed(QMouseEvent *event)
{
    // Only the left button starts a press. Any press switches to mouse focus, hiding the ring.
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    m_keyboardFocus = false;
    const auto cell = cellAt(event->position().toPoint());
    m_pressPos.reset();
    m_pressBlock = -1;
    // No press is recorded outside the cells or while a move is waiting for its answer.
    if (!cell || m_pending)
        return;
    m_pressPos = event->position().toPoint();
    const auto [c, row] = *cell;
    m_pressBlock = m_model.blockAt(c, row);
    // How many rows below its first row the block was grabbed. Grabbing the third row gives 2, so
    // the ghost starts two rows above the pointer.
    m_grabRows = m_pressBlock >= 0 ? row - m_model.blocks[m_pressBlock].firstRow : 0;
    m_focusColumn = c;
    m_focusRow = m_pressBlock >= 0 ? m_model.blocks[m_pressBlock].firstRow : row;
    viewport()->update();
    announceFocus();
}

void DayGrid::mouseMoved(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_pressPos) {
        // Without a press the pointer only hovers. The cursor and paint update only when the
        // hovered cell changes.
        const auto cell = cellAt(pos);
        if (cell != m_hover) {
            m_hover = cell;
            const bool free = cell && m_model.columns[cell->first].cells[cell->second].kind == DayCellKind::Free
                && m_model.blockAt(cell->first, cell->second) < 0;
            const bool block = cell && m_model.blockAt(cell->first, cell->second) >= 0;
            viewport()->setCursor(free || block ? Qt::PointingHandCursor : Qt::ArrowCursor);
            viewport()->update();
        }
        return;
    }
    if (!m_dragging) {
        // A drag starts only on a movable block, and only once the pointer has passed the
        // platform's drag distance.
        if (m_pressBlock < 0 || !m_blocks[m_pressBlock].movable
            || (pos - *m_pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // Where the block could go, column by column, with itself left out.
        m_dragDays.clear();
        // Each column's day without this appointment is computed once per drag and reused on every
        // move.
        for (int c = 0; c < m_model.columns.size(); ++c)
            m_dragDays.append(dayWithout(m_data, m_model, c, m_model.blocks[m_pressBlock].appointment.id));
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    m_lastPos = pos;
    // Near the edges the grid scrolls along with the drag.
    QScrollBar *v = verticalScrollBar();
    // Each move event near an edge scrolls one row vertically or one single step sideways.
    if (pos.y() < kHeader + kEdgeScroll)
        v->setValue(v->value() - kRow);
    else if (pos.y() > viewport()->height() - kEdgeScroll)
        v->setValue(v->value() + kRow);
    QScrollBar *h = horizontalScrollBar();
    if (pos.x() < kGutter + kEdgeScroll)
        h->setValue(h->value() - h->singleStep());
    else if (pos.x() > viewport()->width() - kEdgeScroll)
        h->setValue(h->value() + h->singleStep());
    updateGhost(pos);
}

void DayGrid::updateGhost(const QPoint &pos)
{
    // m_pressBlock must be a valid block here, which holds because only a drag or its continuation
    // in setDay calls this.
    const DayBlock &block = m_model.blocks[m_pressBlock];
    Ghost ghost;
    ghost.block = m_pressBlock;
    // The point is clamped into the body, so a pointer past the edges still aims at the nearest
    // edge cell.
    const QPoint clamped(std::clamp(pos.x(), kGutter, viewport()->width() - 1),
                         std::clamp(pos.y(), kHeader, viewport()->height() - 1));
    if (const auto cell = cellAt(clamped)) {
        ghost.column = cell->first;
        // The ghost row is clamped so the whole block stays inside the rows. With 40 rows and a
        // 4-row block the last start row is 36.
        ghost.row = std::clamp(cell->second - m_grabRows, 0, std::max(0, m_model.rows - block.rowCount));
        const Resource &target = m_model.columns[ghost.column].resource;
        const Instant start = m_model.rowStart(ghost.row);
        const bool same = ghost.column == block.column && start == block.appointment.startsAt;
        // A drop fits when it is a real change, the target is active, the day is bookable, and the
        // target's day without this appointment holds its length. Without a present moment the
        // epoch is used as now.
        ghost.fits = !same && target.active && m_model.bookable
            && m_dragDays.value(ghost.column).fits(start, blockMinutes(block.appointment),
                                                   m_model.now.value_or(Instant::fromMs(0)));
    }
    m_ghost = ghost;
    viewport()->update();
}

void DayGrid::mouseReleased(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPos)
        return;
    const QPoint pos = event->position().toPoint();
    const bool dragged = m_dragging;
    const int pressBlock = m_pressBlock;
    // The press state is cleared before any signal is emitted, so handlers see an idle grid.
    m_pressPos.reset();
    m_dragging = false;
    m_pressBlock = -1;
    viewport()->setCursor(Qt::ArrowCursor);
    if (dragged) {
        const std::optional<Ghost> ghost = m_ghost;
        m_ghost.reset();
        m_dragDays.clear();
        viewport()->update();
        if (!ghost || ghost->column < 0)
            return;
        const DayBlock &block = m_model.blocks[pressBlock];
        const Instant start = m_model.rowStart(ghost->row);
        // Dropping a block back where it started does nothing and sends no message.
        if (ghost->column == block.column && start == block.appointment.startsAt)
            return;
        if (!ghost->fits) {
            emit moveRefused();
            return;
        }
        // The pending move is recorded before the request is emitted, so the block is drawn at its
        // target straight away.
        m_pending = Pending{block.appointment.id, ghost->column, ghost->row, false};
        m_focusColumn = ghost->column;
        m_focusRow = ghost->row;
        viewport()->update();
        emit moveRequested(block.appointment.id, m_model.columns[ghost->column].resource.id, start);
        return;
    }
    const auto cell = cellAt(pos);
    if (!cell)
        return;
    const int item = itemAt(cell->first, cell->second);
    // A click activates the item under the release point. If the press was on a block, the release
    // must be on that same block.
    if (item >= 0 && (pressBlock < 0 || m_items[item].block == pressBlock))
        activateItem(item);
}

void DayGrid::moveStored()
{
    // Only marks the move as stored. The block stays drawn at its target until the next setDay
    // clears the pending move.
    if (m_pending)
        m_pending->stored = true;
}

void DayGrid::springBack()
{
    // Forgetting the pending move draws the block at its stored place again.
    m_pending.reset();
    viewport()->update();
}

} // namespace vorna
