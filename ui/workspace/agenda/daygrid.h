#pragma once
// The day by barber drawn as one widget: a grid of quarter hours under the barbers' names with
// the appointments painted over it as blocks, the closures and the hours outside work shaded
// with their reason, and the present moment as a line across every column. The barbers' names
// and the hour labels stay in place while the grid scrolls under them. Scrolling only repaints:
// everything the paint needs is laid out when the day or the size changes.
//
// Keyboard: the arrows move between quarter hours and blocks, Enter or Space opens the one with
// the focus. Each quarter hour and block is an accessible child with its own name. A block can be
// dragged to another quarter hour or barber: a ghost shows where it would land and whether it
// fits; dropping where it fits asks for the move, anywhere else springs it back, and Escape
// calls the drag off.

#include "ui/workspace/agenda/daycolumns.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QHash>
#include <QPoint>
#include <QRect>

#include <optional>

namespace vorna {

class DayGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int kGutter = 92;      // the hour labels
    static constexpr int kHeader = 44;      // the barbers' names
    static constexpr int kRow = 22;         // one quarter hour
    static constexpr int kMinColumn = 148;

    explicit DayGrid(QWidget *parent = nullptr);
    ~DayGrid() override;

    // A new load of the day. The focus, the scroll position and a move waiting for its answer
    // stay; the first model of a day scrolls to the present moment (today) or to the first
    // appointment.
    void setDay(const AgendaDay &data, DayGridModel model);
    const DayGridModel &model() const { return m_model; }

    // Only these columns (indices into the model's columns), or every one when empty.
    void setShownColumns(const QList<int> &columns);
    QList<int> shownColumns() const { return m_shown; }

    // The quarter hour `row` of the model's column `column` and the block of an appointment, in
    // viewport coordinates after scrolling them into view; empty when not shown.
    QRect cellRect(int column, int row);
    QRect blockRect(const QString &appointmentId);

    // The accessible name of the quarter hour or block with the focus.
    QString focusedName() const;
    // Every accessible child's name, in order (columns, then rows).
    QStringList itemNames() const;
    int itemCount() const { return int(m_items.size()); }
    QString itemName(int item) const;
    QRect itemRect(int item) const;
    int focusedItem() const;
    void activateItem(int item);

    // The drag under way: the ghost's column and row, and whether the block fits there.
    struct Ghost {
        int block = -1;
        int column = -1;
        int row = -1;
        bool fits = false;
    };
    std::optional<Ghost> ghost() const { return m_ghost; }
    // A move asked for and not yet answered: the block stands at its new place meanwhile.
    bool isMovePending() const { return m_pending.has_value(); }
    // The move was refused: the block goes back to where it was.
    void springBack();
    // The move was stored: the block stays at its new place until the next load of the day shows
    // where it is.
    void moveStored();

signals:
    void freeCellActivated(const QString &resourceId, vorna::Instant start);
    void blockActivated(const QString &appointmentId);
    void moveRequested(const QString &appointmentId, const QString &resourceId, vorna::Instant start);
    // A block dropped where it does not fit.
    void moveRefused();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    struct Item {
        int column = 0;   // model column
        int row = 0;
        int block = -1;   // a block, or -1 for a quarter hour
    };
    struct Run {
        QRect rect;       // content coordinates
        DayCellKind kind;
        QString text;
    };
    struct BlockLayout {
        QRect rect;       // content coordinates, at the block's own place
        QString name;
        QString detail;
        QString status;
        QString deposit;
        bool online = false;
        bool dimmed = false;
        bool movable = false;
        bool pillsOnTop = false;
    };

    void relayout();
    void updateScrollBars();
    void applyFirstScroll();
    int columnWidth() const;
    int shownIndex(int column) const;
    int columnX(int column) const;   // content x of a model column, -1 when not shown
    QRect cellContentRect(int column, int row) const;
    QRect blockContentRect(int block, int column, int row) const;
    QPoint offset() const;
    // The model column and row under a viewport point, or nullopt outside the body.
    std::optional<std::pair<int, int>> cellAt(const QPoint &pos) const;
    int itemAt(int column, int row) const;
    void setFocusItem(int column, int row);
    void moveFocus(int dColumn, int dRow);
    void ensureVisible(const QRect &content);
    void announceFocus();
    void dropAccessibleChildren();
    void paintBlock(QPainter &p, int block, const QRect &rect, qreal opacity) const;
    void mousePressed(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void updateGhost(const QPoint &pos);

    AgendaDay m_data;
    DayGridModel m_model;
    QList<int> m_shown;
    QList<Item> m_items;
    QList<Run> m_runs;
    QList<BlockLayout> m_blocks;
    int m_width = 0;     // content size
    int m_height = 0;
    int m_focusColumn = -1;
    int m_focusRow = 0;
    QString m_scrolledDay;   // the day the first scroll was made for
    bool m_firstScrollDue = false;
    bool m_keyboardFocus = false;

    // Mouse and drag.
    std::optional<QPoint> m_pressPos;
    int m_pressBlock = -1;
    int m_grabRows = 0;
    QPoint m_lastPos;
    bool m_dragging = false;
    std::optional<Ghost> m_ghost;
    QList<BookableDay> m_dragDays;
    std::optional<std::pair<int, int>> m_hover;
    struct Pending {
        QString id;
        int column;
        int row;
        bool stored = false;
    };
    std::optional<Pending> m_pending;

    mutable QHash<int, QAccessible::Id> m_accessibleChildren;
    friend class DayGridAccessible;
    friend class DayGridItemAccessible;
};

} // namespace vorna
