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
    m_form->input()->setMaxLength(kSearchLimit);
    m_form->setText(m_search);
    layout->addWidget(m_form);
    m_exportStatus = new StatusLine(QString(), StatusTone::Primary);
    layout->addWidget(m_exportStatus);

    m_rows = new CustomerRows;
    layout->addWidget(m_rows);

    connect(m_form, &SearchForm::searched, this,
            [](const QString &text) { navigateTo(routes::customers(text)); });
    connect(m_export, &QPushButton::clicked, this, &CustomerListScreen::exportList);

    Breakpoints::follow(this, [pageLayout](WidthClass c) {
        const int pad = screenPadding(c);
        pageLayout->setContentsMargins(pad, isWide(c) ? 32 : 16, pad, 40);
    });

    m_loader = new AsyncLoader<CustomerDirectory>(
        [db = m_context.db(), uid = m_context.uid()] { return listCustomerDirectory(*db, uid); }, {}, this);
    m_view->bind<CustomerDirectory>(m_loader, [this](const CustomerDirectory &data) { return render(data); });
}

CustomerListScreen::~CustomerListScreen() = default;

bool CustomerListScreen::takeQuery(const QUrlQuery &query)
{
    m_search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).left(kSearchLimit);
    m_form->setText(m_search);
    m_view->redraw();
    return true;
}

LoadView::Page CustomerListScreen::render(const CustomerDirectory &customers)
{
    m_rows->showMatches(customers, m_search);
    return LoadView::Page::Ready;
}

void CustomerListScreen::exportList()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path = savePathPrompt()(this, QDir(dir).filePath(QStringLiteral("clientes.csv")));
    if (path.isEmpty())
        return;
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
                 const QString failure =
                     writeExportFile(path, customersCsv(customerExportRows(data.customers, data.appointments)));
                 const qsizetype n = data.customers.size();
                 m_exportStatus->setTone(failure.isEmpty() ? StatusTone::Primary : StatusTone::Danger);
                 m_exportStatus->setText(failure.isEmpty() ? QStringLiteral("Exportamos ") + QString::number(n) +
                                                                 (n == 1 ? QStringLiteral(" cliente.")
                                                                         : QStringLiteral(" clientes."))
                                                           : failure);
             });
}

} // namespace vorna
