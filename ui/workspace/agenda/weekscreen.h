#pragma once
// The week at a glance, /app/agenda/semana/ with the optional query keys "dia" (any day of the
// week; this week when missing or not a real day) and "barbero" (one barber's resource id; every
// barber when missing): Monday to Sunday side by side, each day with its count of appointments,
// the free time left and its appointments as compact blocks; narrow windows show the seven days
// as rows of counts. A day's header opens that day in the agenda.

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"
#include "ui/workspace/frame/workspaceframe.h"

#include <QUrlQuery>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class PageHeader;
class PanelContext;
class RouteLink;
class SelectField;
class WrapLabel;

class WeekScreen : public QWidget, public RouteQueryReceiver {
    Q_OBJECT

public:
    WeekScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~WeekScreen() override;

    // Another week or barber: the header follows at once, the days when they have loaded.
    bool takeQuery(const QUrlQuery &query) override;

    // The week's Monday, and the barber shown (empty: every barber).
    QString monday() const { return m_monday; }
    QString barber() const { return m_barber; }
    // The days on screen, Monday first.
    const QList<WeekDaySummary> &days() const { return m_days; }
    // Whether the days stand side by side (else as rows of counts).
    bool showsColumns() const { return m_columns; }

private:
    void readQuery(const QUrlQuery &query);
    AsyncLoader<AgendaWeek>::Load makeLoad() const;
    void renderHeader();
    LoadView::Page render(const AgendaWeek &data);
    void refreshChooser(const AgendaWeek &data);
    QWidget *buildColumns(QWidget *parent) const;
    QWidget *buildRows(QWidget *parent) const;

    const PanelContext &m_context;
    QString m_monday;
    QString m_barber;
    QString m_shownBarber;   // the barber of the days on screen: empty when the asked one takes no bookings
    bool m_columns = true;
    QList<WeekDaySummary> m_days;
    QList<Resource> m_choices;
    AsyncLoader<AgendaWeek> *m_loader = nullptr;
    LoadView *m_view;
    PageHeader *m_header;
    WrapLabel *m_range;
    RouteLink *m_thisWeek;
    SelectField *m_chooser;
    WrapLabel *m_summary;
    QVBoxLayout *m_slot;
    QWidget *m_list = nullptr;
};

} // namespace vorna
