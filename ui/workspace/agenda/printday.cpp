/*
 * A print button for the agenda's day sheet. A click runs `print()`, which loads the sheet off the
 * UI thread through `runAsync`. On success `m_sheet` is built and `openDialog()` shows a print
 * dialog for a fresh `QPrinter`. Accepting that dialog calls `paintTo()`, which paints `m_sheet`
 * onto the chosen printer and reports the result in `m_status` and through `printed`. `m_sheet` is
 * written before the dialog opens and read only after it is accepted, so the pages always match
 * the sheet just loaded.
 */
#include "ui/workspace/agenda/printday.h"

#include "store/runtime.h"
#include "ui/elements/async.h"
#include "ui/elements/statusline.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace vorna {

DaySheetPrinter::DaySheetPrinter(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_button(new SubmitButton(QStringLiteral("Imprimir"), QStringLiteral("Preparando…"), ButtonVariant::Secondary, this))
    , m_status(new StatusLine(QString(), StatusTone::Danger, this))
{
    setObjectName(QStringLiteral("printDay"));
    m_button->setObjectName(QStringLiteral("printDayButton"));
    m_button->setAccessibleName(QStringLiteral("Imprimir la agenda del día"));
    m_button->setToolTip(QStringLiteral("En papel o como PDF, por si se va la luz o el internet"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_status->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_button);
    layout->addWidget(m_status);
    connect(m_button, &QPushButton::clicked, this, &DaySheetPrinter::print);
}

DaySheetPrinter::~DaySheetPrinter()
{
    // The dialog belongs to the window; it goes with the screen that opened it.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

void DaySheetPrinter::print()
{
    // A click while a load is still running does nothing, and so does a click before `setDay` has
    // given a day.
    if (m_button->isPending() || m_day.isEmpty())
        return;
    m_button->setPending(true);
    m_status->hide();
    // The database handle, uid and day are captured by value, so a `setDay` during the load does
    // not change the day being read.
    runAsync(this, [db = m_context.db(), uid = m_context.uid(), day = m_day] { return loadDaySheet(db, uid, day); },
             [this](const AsyncResult<DaySheetData> &answer) {
                 // The button leaves its pending state on both outcomes, so a failed read can be
                 // retried at once.
                 m_button->setPending(false);
                 if (!answer.ok()) {
                     logError(answer.failure(), QStringLiteral("loadDaySheet"));
                     m_status->setTone(StatusTone::Danger);
                     m_status->setText(QStringLiteral("No pudimos leer las citas del día para imprimirlas. Intenta de nuevo."));
                     m_status->show();
                     return;
                 }
                 // On a failed read `m_sheet` keeps the last sheet; it is replaced only here.
                 m_sheet = buildDaySheet(answer.value(), m_context.business().name);
                 openDialog();
             });
}

void DaySheetPrinter::openDialog()
{
    // A dialog still open from an earlier click is hidden and scheduled for deletion, so only one
    // dialog is ever on show.
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The name the dialog suggests for a PDF file.
    m_printer->setDocName(daySheetFileName(m_sheet.day).chopped(4));
    m_printer->setCreator(QStringLiteral("Vorna"));
    m_printer->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    // Black on white: the sheet reads the same on any printer.
    m_printer->setColorMode(QPrinter::GrayScale);
    // The dialog is parented to the window rather than to this widget, which is why the destructor
    // hides and deletes it explicitly.
    auto *dialog = new QPrintDialog(m_printer.get(), window());
    m_dialog = dialog;
    dialog->setWindowTitle(QStringLiteral("Imprimir la agenda del día"));
    // Printing to a file is allowed, while selection and page ranges are turned off, so every page
    // of the sheet is always printed.
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
    // Closing the dialog either way deletes it, and the `QPointer` in `m_dialog` then reads null.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // The overload that carries the `QPrinter` is used, so `paintTo` receives the dialog's printer
    // with the settings the user chose.
    connect(dialog, qOverload<QPrinter *>(&QPrintDialog::accepted), this, &DaySheetPrinter::paintTo);
    dialog->open();
}

void DaySheetPrinter::paintTo(QPrinter *printer)
{
    // `paintDaySheet` returns the number of pages it painted; zero is treated as a failed print.
    const int pages = paintDaySheet(m_sheet, *printer);
    if (pages == 0) {
        m_status->setTone(StatusTone::Danger);
        m_status->setText(QStringLiteral("No pudimos imprimir la hoja. Revisa la impresora e intenta de nuevo."));
        m_status->show();
        return;
    }
    // Only PDF output has a file to name; printing on paper leaves the status line hidden.
    const QString file = printer->outputFormat() == QPrinter::PdfFormat ? printer->outputFileName() : QString();
    if (!file.isEmpty()) {
        m_status->setTone(StatusTone::Primary);
        m_status->setText(QStringLiteral("Guardamos la hoja en ") + QFileInfo(file).fileName());
        m_status->show();
    }
    // `printed` is emitted for paper and PDF alike, but not when nothing was painted.
    emit printed(pages);
}

} // namespace vorna
