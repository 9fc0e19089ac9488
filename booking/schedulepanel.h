#pragma once
// "Horario": one day of the schedule, with day navigation above it. A column per barber and a
// row per 30 minutes; free cells are buttons that open the booking dialog, other runs of rows
// are joined into one labelled cell. A day on which nobody works says so instead.

#include "booking/schedule.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace vorna::booking {

class SchedulePanel : public QFrame {
    Q_OBJECT

public:
    explicit SchedulePanel(QWidget *parent = nullptr);

    // Draws the day's grid; the navigation follows its day and present.
    void showDay(const ShopDay &day);
    // A day asked for and not shown yet: "‹" and "›" step from it, so quick taps each move a day.
    void setAskedDay(const QString &day);
    // Scrolls the grid so that the row holding `instant` is in view (a booking just made).
    void bringIntoView(Instant instant);

    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QLabel *heading() const { return m_heading; }
    QWidget *grid() const { return m_grid; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void dayRequested(const QString &day);
    void cellChosen(int barber, vorna::Instant start);

private:
    QWidget *buildGrid(const ShopDay &day, const ScheduleGrid &grid);
    void placeNames();

    QString m_day;      // the day last asked for (or shown)
    QString m_today;    // the service's today, from the day last shown
    QPushButton *m_previous;
    QPushButton *m_next;
    QLabel *m_heading;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    QLabel *m_closedDay;
    QWidget *m_grid = nullptr;
    QList<QPair<Instant, QWidget *>> m_rowHeads;
    QWidget *m_names;
    QList<QWidget *> m_nameLabels;
};

} // namespace vorna::booking
