#include "ui/workspace/customers/customerlist.h"

#include "domain/identity.h"
#include "store/aggregates.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/initialsbadge.h"
#include "ui/elements/linkcard.h"
#include "ui/elements/routes.h"
#include "ui/elements/searchform.h"
#include "ui/elements/services.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/customers/customercsv.h"
#include "ui/workspace/gate/panelgate.h"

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

QWidget *emptyBox(const QString &message)
{
    auto *box = new QFrame;
    box->setProperty("card", true);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *label = new WrapLabel(message, box);
    label->setProperty(theme::kTone, QStringLiteral("muted"));
    layout->addWidget(label);
    return box;
}

} // namespace

void CustomerListScreen::setSavePathPrompt(SavePathPrompt prompt)
{
    savePathPrompt() = std::move(prompt);
}

CustomerListScreen::CustomerListScreen(const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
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

    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_rows);

    connect(m_form, &SearchForm::searched, this,
            [](const QString &text) { navigateTo(routes::customers(text)); });
    connect(m_export, &QPushButton::clicked, this, &CustomerListScreen::exportList);

    Breakpoints::follow(this, [pageLayout](WidthClass c) {
        const int pad = screenPadding(c);
        pageLayout->setContentsMargins(pad, isWide(c) ? 32 : 16, pad, 40);
    });
}

CustomerListScreen::~CustomerListScreen() = default;

bool CustomerListScreen::takeQuery(const QUrlQuery &query)
{
    m_search = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).left(kSearchLimit);
    m_form->setText(m_search);
    m_view->redraw();
    return true;
}

void CustomerListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_started)
        start();
}

void CustomerListScreen::start()
{
    m_started = true;
    const PanelContext &context = usePanel(this);
    m_loader = new AsyncLoader<QList<Customer>>(
        [db = context.db, uid = context.uid] { return listCustomers(*db, uid); }, {}, this);
    m_view->bind<QList<Customer>>(m_loader, [this](const QList<Customer> &data) { return render(data); });
}

LoadView::Page CustomerListScreen::render(const QList<Customer> &customers)
{
    if (m_rowsHolder) {
        m_rows->removeWidget(m_rowsHolder);
        m_rowsHolder->hide();
        m_rowsHolder->deleteLater();
    }
    m_rowsHolder = new QWidget;
    m_rowsHolder->setObjectName(QStringLiteral("customerRows"));
    auto *layout = new QVBoxLayout(m_rowsHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QList<Customer> shown = filterCustomers(customers, m_search);
    if (shown.size() > kRowLimit)
        shown.resize(kRowLimit);
    if (shown.isEmpty()) {
        layout->addWidget(emptyBox(m_search.isEmpty()
                                       ? QStringLiteral("Todavía no tienes clientes. Aparecen aquí cuando agendas su "
                                                        "primera cita.")
                                       : QStringLiteral("No encontramos clientes con esa búsqueda.")));
    } else {
        for (const Customer &c : std::as_const(shown)) {
            auto *row = new LinkCard(c.name, routes::customerCard(c.nationalId), m_rowsHolder);
            row->setLeading(new InitialsBadge(c.name, 40));
            row->setDetail(formatMobile(c.phone) + QStringLiteral(" · ") + c.nationalId);
            layout->addWidget(row);
        }
        if (shown.size() == kRowLimit) {
            layout->addWidget(new StatusLine(QStringLiteral("Mostramos los primeros ") + QString::number(kRowLimit) +
                                                 QStringLiteral(". Escribe más para encontrar a quien buscas."),
                                             StatusTone::Primary, m_rowsHolder));
        }
    }
    m_rows->addWidget(m_rowsHolder);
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
    const PanelContext &context = usePanel(this);
    runAsync(this, [db = context.db, uid = context.uid] { return loadCustomerExport(db, uid); },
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
