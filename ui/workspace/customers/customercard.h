#pragma once
// The customer card, /app/clientes/ficha/ with the query key "id" (any typed form of a national
// id): identity and contact, the missed appointments, the editable name and notes, the history
// notes about the work done and every appointment of the customer with its status.

#include "store/aggregates.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"

#include <QUrlQuery>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace vorna {

class PanelContext;

// The status badge of a visit: its label and tone.
QString visitStatusLabel(const QString &status);

class CustomerCardScreen : public QWidget {
    Q_OBJECT

public:
    CustomerCardScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~CustomerCardScreen() override;

private:
    LoadView::Page render(const std::optional<CustomerCard> &data);
    QWidget *buildTop(const CustomerCard &data);
    QWidget *buildData(const CustomerCard &data);
    QWidget *buildHistory(const CustomerCard &data);
    QWidget *buildRecordForm(const CustomerCard &data);
    QWidget *buildVisits(const CustomerCard &data);
    void place();
    void replace(QWidget *&slot, QWidget *with);

    const PanelContext &m_context;
    QString m_id;
    bool m_wide = true;
    AsyncLoader<std::optional<CustomerCard>> *m_loader;
    LoadView *m_view;
    QVBoxLayout *m_topSlot;
    QGridLayout *m_columns;
    QWidget *m_top = nullptr;
    QWidget *m_data = nullptr;
    QWidget *m_history = nullptr;
    QWidget *m_recordForm = nullptr;
    QWidget *m_visits = nullptr;
    qsizetype m_recordCount = -1;   // the record form is renewed when this changes
    std::function<void(const CustomerCard &)> m_refreshData;
};

} // namespace vorna
