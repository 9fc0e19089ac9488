#pragma once
// The agenda's day by barber: the grid of the day's columns, on narrow windows one barber at a
// time chosen with a row of chips, and the line that tells why a dragged appointment went back.
// A free quarter hour opens the new-appointment form with the barber, the day and the time
// chosen; a block opens the appointment; a block dropped elsewhere is moved as the detail's move
// form moves it.

#include "ui/workspace/agenda/daycolumns.h"
#include "ui/workspace/appointment/appointmentactions.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QScrollArea;

namespace vorna {

class DayGrid;
class PanelContext;
class StatusLine;

// The new-appointment form for `resourceId` at `start` on `day`: "/app/agenda/nueva/?dia=...
// &barbero=...&hora=15:00".
QString newAppointmentAt(const QString &day, const QString &resourceId, Instant start);

class DayByBarber : public QWidget {
    Q_OBJECT

public:
    // Told when a dragged block went back: the move form's words for a time that is not free.
    static inline const QString kTakenText = QStringLiteral("Ese horario ya está ocupado");

    // Fills the height `page` shows below the widgets that stand above it in the page.
    DayByBarber(const PanelContext &context, QScrollArea *page, QWidget *parent = nullptr);

    // A new load of the day (a day change, or a change made elsewhere).
    void setDay(const AgendaDay &data);
    // Narrow windows show one barber at a time.
    void setNarrow(bool narrow);

    DayGrid *grid() const { return m_grid; }
    StatusLine *message() const { return m_message; }
    // The chip of each column shown on narrow windows, in column order.
    QList<QPushButton *> chips() const { return m_chips; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();
    void showColumn(int column);
    void rebuildChips();
    void move(const QString &appointmentId, const QString &resourceId, Instant start);
    void moveAnswered(const AppointmentActionResult &result);

    const PanelContext &m_context;
    QPointer<QScrollArea> m_page;
    DayGrid *m_grid;
    StatusLine *m_message;
    QWidget *m_chipRow;
    QGridLayout *m_chipLayout;
    QList<QPushButton *> m_chips;
    QStringList m_chipIds;
    QString m_chosenId;   // the barber shown on narrow windows
    bool m_narrow = false;
};

} // namespace vorna
