#pragma once
// The agenda day view, /app/agenda/ with the optional query key "dia": one day of the business
// as a single time-ordered list of appointments, closures, free stretches and, today, the present
// moment; day-by-day navigation and the way to a new appointment.

#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/agenda/agendarows.h"
#include "ui/elements/asyncloader.h"
#include "ui/workspace/frame/workspaceframe.h"

#include <QPointer>
#include <QUrlQuery>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vorna {

class CenteredColumn;
class DayByBarber;
class DaySheetPrinter;
class LoadView;
class PanelContext;
class RouteLink;
class SquareLink;
class WrapLabel;

class AgendaScreen : public QWidget, public RouteQueryReceiver {
    Q_OBJECT

public:
    AgendaScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~AgendaScreen() override;

    // Another day of the agenda: the header follows at once, the list when the day has loaded.
    bool takeQuery(const QUrlQuery &query) override;

    // The day asked for (today when "dia" is missing or not a real day).
    QString day() const { return m_day; }
    // The rows on screen, and the day they belong to.
    const QList<AgendaRow> &rows() const { return m_rows; }
    // The day by barber, shown instead of the list when that is the layout.
    DayByBarber *byBarber() const { return m_byBarber; }
    AgendaLayout agendaLayout() const { return m_layout; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AsyncLoader<AgendaDay>::Load makeLoad() const;
    void renderHeader();
    void renderRows(const AgendaDay &data);
    void setWide(bool wide);
    void placeFloatingButton();
    void refreshBusinessName();
    void applyLayout();

    const PanelContext &m_context;
    QString m_day;
    bool m_wide = true;
    AsyncLoader<AgendaDay> *m_loader = nullptr;
    QList<AgendaRow> m_rows;

    QScrollArea *m_scroll;
    LoadView *m_view;
    QVBoxLayout *m_pageLayout;

    QWidget *m_brandRow;
    WrapLabel *m_businessName;
    SquareLink *m_previous;
    SquareLink *m_next;
    WrapLabel *m_title;
    QLabel *m_dayLabel;
    RouteLink *m_backToToday;
    QPushButton *m_newWide;
    QPushButton *m_newFloating;
    RouteLink *m_reminders;
    RouteLink *m_freeNow;
    RouteLink *m_week;
    DaySheetPrinter *m_print;
    QGridLayout *m_tools;
    QWidget *m_section;
    QLabel *m_summary;
    QVBoxLayout *m_rowsLayout;
    AgendaLayoutSwitch *m_layoutSwitch;
    DayByBarber *m_byBarber;
    AgendaLayout m_layout = AgendaLayout::List;
};

} // namespace vorna
