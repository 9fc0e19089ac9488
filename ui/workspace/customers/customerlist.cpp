/*
 * Shows the customer directory with a search box and an export button. Opening the screen runs a
 * small read of the first customers so something shows at once, and only when that answers does it
 * start an AsyncLoader for the whole directory. showArrived picks the page and the rows from the
 * loader state and the first rows, and keepFirstRows stores the start of each newly loaded whole
 * list for the next opening. Searching navigates to a new route, takeQuery takes a new query on
 * the same screen, and export loads customers and appointments through runAsync and writes a CSV
 * to a path from a replaceable save prompt.
 */
#include "ui/workspace/customers/customerlist.h"

#include "store/aggregates.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/routes.h"
#include "ui/elements/searchform.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/workspace/customers/customercsv.h"
#include "ui/workspace/customers/customerrows.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace vorna {

namespace {

// A function-local static: built on first use, and once setSavePathPrompt replaces it every later
// export on any list screen uses the replacement.
CustomerListScreen::SavePathPrompt &savePathPrompt()
{
    static CustomerListScreen::SavePathPrompt prompt = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar clientes"), suggested,
                                            QStringLiteral("Archivo CSV (*.csv)"));
    };
    return prompt;
}

} // namespace

void CustomerListScreen::setSavePathPrompt(SavePathPrompt prompt)
{
    savePathPrompt() = std::move(prompt);
}

CustomerListScreen::CustomerListScreen(const PanelContext &context, const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_search(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).left(kSearchLimit))
{
    setObjectName(QStringLiteral("customerList"));
    auto *scroll = new QScrollArea;
    m_view = new LoadView(scroll, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    auto *pageLayout = new QVBoxLayout(content);
    pageLayout->setSpacing(0);
    auto *centred = new CenteredColumn(theme::kFormMaxWidth, content);
    pageLayout->addWidget(centred);
    pageLayout->addStretch(1);
    scroll->setWidget(content);

    QVBoxLayout *layout = centred->content();
    layout->setSpacing(16);
    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Clientes"));
    title->setProperty(theme::kTextStyle, QStringLiteral("screenTitle"));
    title->setAccessibleName(title->text());
    titleRow->addWidget(title, 1);
    m_export = new QPushButton(QStringLiteral("Exportar"));
    m_export->setProperty(theme::kVariant, QStringLiteral("secondary"));
    m_export->setAccessibleName(QStringLiteral("Exportar clientes a un archivo CSV"));
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setMinimumSize(120, 40);
    titleRow->addWidget(m_export, 0, Qt::AlignVCenter);
    layout->addLayout(titleRow);

    m_form = new SearchForm(QStringLiteral("q"), QStringLiteral("Buscar cliente"),
                            QStringLiteral("Nombre, cédula o celular"));
    // The limit matches the cut applied to q in the constructor and in takeQuery, so a query from
    // the route is never longer than what can be typed.
    m_form->input()->setMaxLength(kSearchLimit);
    m_form->setText(m_search);
    layout->addWidget(m_form);
    // Starts empty; exportList fills it with progress, the count exported or a failure.
    m_exportStatus = new StatusLine(QString(), StatusTone::Primary);
    layout->addWidget(m_exportStatus);

    m_rows = new CustomerRows;
    layout->addWidget(m_rows);

    // Searching does not filter in place; it navigates to the customers route with the typed text.
    connect(m_form, &SearchForm::searched, this,
            [](const QString &text) { navigateTo(routes::customers(text)); });
    connect(m_export, &QPushButton::clicked, this, &CustomerListScreen::exportList);

    // Side padding follows the width class; top padding is 32 on wide widths, else 16, and bottom
    // padding is always 40.
    Breakpoints::follow(this, [pageLayout](WidthClass c) {
        const int pad = screenPadding(c);
        pageLayout->setContentsMargins(pad, isWide(c) ? 32 : 16, pad, 40);
    });

    start();
}

CustomerListScreen::~CustomerListScreen() = default;

bool CustomerListScreen::takeQuery(const QUrlQuery &query)
{
    // Keeps the loaded list: only the search text changes and showArrived filters again; returns
    // true in every case.
    m_search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).left(kSearchLimit);
    m_form->setText(m_search);
    showArrived();
    return true;
}

void CustomerListScreen::start()
{
    // The first screenful is a small read of its own and shows at once: the one kept from the
    // last whole read (one document, however many customers there are), else the first names
    // the store finds. The whole directory, which the search needs, is asked for once it is in,
    // so that the store answers the small read first, and then replaces it (and is read again on
    // every change).
    runAsync(this, [db = m_context.db(), uid = m_context.uid()] { return readFirstCustomers(*db, uid, kFirstRows); },
             [this, db = m_context.db(), uid = m_context.uid()](const AsyncResult<FirstCustomers> &answer) {
                 // A failure here is the whole read's to report.
                 if (answer.ok()) {
                     m_firstRows = answer.value().rows;
                     m_firstRowsKept = answer.value().kept;
                     if (m_firstRowsKept)
                         m_kept = answer.value().rows;
                 }
                 // The whole-directory loader is created here even when the small read failed, so
                 // its own error page reports the failure; until now m_loader was null.
                 m_loader = new AsyncLoader<CustomerDirectory>([db, uid] { return listCustomerDirectory(*db, uid); },
                                                               {}, this);
                 connect(m_loader, &AsyncLoaderBase::stateChanged, this, &CustomerListScreen::showArrived);
                 // Both handlers run on each state change: showArrived first redraws, then
                 // keepFirstRows may store the new start.
                 connect(m_loader, &AsyncLoaderBase::stateChanged, this, &CustomerListScreen::keepFirstRows);
                 showArrived();
             });
    // No loader exists yet at this point, so this shows the loading page.
    showArrived();
}

void CustomerListScreen::keepFirstRows()
{
    if (!hasWholeList())
        return;
    const CustomerDirectory &whole = *m_loader->data();
    // Skips the write when the kept list already starts with the same first kFirstRows customers
    // as the new whole list.
    if (m_kept && sameFirstCustomers(*m_kept, whole, kFirstRows))
        return;
    // Taken as written: a failed write only means the next opening reads the first names anew.
    m_kept = whole;
    // `whole` is captured by value, so the write does not depend on the loader's data staying put.
    runAsync(this, [db = m_context.db(), uid = m_context.uid(), whole] { keepFirstCustomers(*db, uid, whole, kFirstRows); },
             [](const auto &) {});
}

bool CustomerListScreen::hasWholeList() const
{
    return m_loader && m_loader->state() == LoadState::Ready;
}

void CustomerListScreen::showArrived()
{
    if (!m_loader) {
        m_view->showPage(LoadView::Page::Loading);
        return;
    }
    switch (m_loader->state()) {
    case LoadState::Ready:
        // Once the whole list is in, the first rows are dropped; if the loader later reports
        // Loading again, the loading page shows rather than stale first rows.
        m_firstRows.reset();
        m_rows->showMatches(*m_loader->data(), m_search);
        m_view->showPage(LoadView::Page::Ready);
        return;
    case LoadState::Error:
        m_view->showPage(LoadView::Page::Error);
        return;
    case LoadState::Loading:
        if (!m_firstRows) {
            m_view->showPage(LoadView::Page::Loading);
        } else if (m_firstRows->size() < kFirstRows && !m_firstRowsKept) {
            // Fewer than the store was asked for: that is every customer, ready to be searched.
            // Kept rows are as many as there were when they were kept.
            m_rows->showMatches(*m_firstRows, m_search);
            m_view->showPage(LoadView::Page::Ready);
        } else {
            // A full first read, or a kept one, may not be every customer, so the rows are shown
            // as first rows rather than as search matches.
            m_rows->showFirstRows(*m_firstRows, m_search);
            m_view->showPage(LoadView::Page::Ready);
        }
        return;
    }
}

void CustomerListScreen::exportList()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The dialog suggests clientes.csv in the user's documents folder.
    const QString path = savePathPrompt()(this, QDir(dir).filePath(QStringLiteral("clientes.csv")));
    // An empty path means the prompt was cancelled; nothing is read or written.
    if (path.isEmpty())
        return;
    // The button stays disabled until the answer arrives, so only one export runs at a time.
    m_export->setEnabled(false);
    m_exportStatus->setText(QStringLiteral("Exportando…"));
    runAsync(this, [db = m_context.db(), uid = m_context.uid()] { return loadCustomerExport(db, uid); },
             [this, path](const AsyncResult<CustomerExport> &answer) {
                 m_export->setEnabled(true);
                 if (!answer.ok()) {
                     logError(answer.failure(), QStringLiteral("exportCustomers"));
                     m_exportStatus->setTone(StatusTone::Danger);
                     m_exportStatus->setText(
                         QStringLiteral("No pudimos leer tus clientes para exportarlos. Intenta de nuevo."));
                     return;
                 }
                 const CustomerExport &data = answer.value();
                 // The CSV is built and written in the answer handler, after the load; an empty
                 // failure means the file was written.
                 const QString failure =
                     writeExportFile(path, customersCsv(customerExportRows(data.customers, data.appointments)));
                 // The count reported is the number of customers loaded, one row per customer;
                 // "cliente" is singular only for exactly one.
                 const qsizetype n = data.customers.size();
                 m_exportStatus->setTone(failure.isEmpty() ? StatusTone::Primary : StatusTone::Danger);
                 m_exportStatus->setText(failure.isEmpty() ? QStringLiteral("Exportamos ") + QString::number(n) +
                                                                 (n == 1 ? QStringLiteral(" cliente.")
                                                                         : QStringLiteral(" clientes."))
                                                           : failure);
             });
}

} // namespace vorna
