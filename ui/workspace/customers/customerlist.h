#pragma once
// The customer list, /app/clientes/ with the optional query key "q": every customer of the
// business read once, searched in memory by name, national id or mobile digits, at most 50 rows
// drawn, each leading to the customer's card. "Exportar" writes the whole list to a CSV file.

#include "store/customerops.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"
#include "ui/workspace/frame/workspaceframe.h"

#include <QUrlQuery>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace vorna {

class CustomerRows;
class PanelContext;
class SearchForm;
class StatusLine;

class CustomerListScreen : public QWidget, public RouteQueryReceiver {
    Q_OBJECT

public:
    static constexpr int kSearchLimit = 80;
    // Customers read first, to fill the first screen while the whole list is read.
    static constexpr int kFirstRows = 25;

    CustomerListScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent = nullptr);
    ~CustomerListScreen() override;

    QString search() const { return m_search; }
    // Whether the whole list has arrived (until then only its first rows are on show).
    bool hasWholeList() const;
    // A new search text: the held list is filtered again, without reading it.
    bool takeQuery(const QUrlQuery &query) override;
    // Where the export asks for its file; tests replace the save dialog with a fixed answer.
    using SavePathPrompt = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void setSavePathPrompt(SavePathPrompt prompt);

private:
    void start();
    // Draws what has arrived: the whole list, else its first rows, else the loading page.
    void showArrived();
    // Keeps the first screenful of a whole list that arrived, when it differs from the kept one.
    void keepFirstRows();
    void exportList();

    const PanelContext &m_context;
    QString m_search;
    AsyncLoader<CustomerDirectory> *m_loader = nullptr;
    std::optional<CustomerDirectory> m_firstRows;
    bool m_firstRowsKept = false;   // the first rows on show are the kept ones
    // The first screenful kept in the store for the next opening, as last read or written.
    std::optional<CustomerDirectory> m_kept;
    LoadView *m_view;
    SearchForm *m_form;
    QPushButton *m_export;
    StatusLine *m_exportStatus;
    CustomerRows *m_rows;
};

} // namespace vorna
