#pragma once
// The appointment detail, /app/agenda/cita/ with the query key "id": the summary of one
// appointment, the customer's previous visits and what the owner can do with it in its current
// status (attend, no-show, move, cancel, reopen, note a deposit, call, remind by WhatsApp).

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"

#include <QUrlQuery>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace vorna {

class LoadView;
class PageHeader;
class PanelContext;

class AppointmentDetailScreen : public QWidget {
    Q_OBJECT

public:
    AppointmentDetailScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~AppointmentDetailScreen() override;

    QString appointmentId() const { return m_id; }

private:
    LoadView::Page render(const std::optional<AppointmentDetail> &data);
    void renderHeader(const QString &day);
    QWidget *buildSummary(const AppointmentDetail &data);
    QWidget *buildPrevious(const AppointmentDetail &data);
    QWidget *buildActions(const AppointmentDetail &data);
    void placeColumns();
    void replace(QWidget *&slot, QWidget *with);

    const PanelContext &m_context;
    QString m_id;
    bool m_wide = true;
    AsyncLoader<std::optional<AppointmentDetail>> *m_loader;

    LoadView *m_view;
    QVBoxLayout *m_headerSlot;
    QGridLayout *m_columns;
    PageHeader *m_header = nullptr;
    QString m_headerTarget;
    QWidget *m_summary = nullptr;
    QWidget *m_previous = nullptr;
    QWidget *m_actions = nullptr;
    QString m_actionsKey;   // the status the action block was built for
};

} // namespace vorna
