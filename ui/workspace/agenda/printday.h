#pragma once
// "Imprimir" on the agenda's day: reads the day's sheet (every barber's appointments with the
// customers' mobiles) and hands it to the system's print dialog, which prints it on paper or
// saves it as a PDF. A failed read says so under the button; nothing is printed half.

#include "ui/workspace/agenda/daysheet.h"

#include <QPointer>
#include <QPrintDialog>
#include <QWidget>

#include <memory>

class QPrinter;

namespace vorna {

class PanelContext;
class StatusLine;
class SubmitButton;

class DaySheetPrinter : public QWidget {
    Q_OBJECT

public:
    explicit DaySheetPrinter(const PanelContext &context, QWidget *parent = nullptr);
    ~DaySheetPrinter() override;

    // The day the button prints (a day key).
    void setDay(const QString &day) { m_day = day; }
    QString day() const { return m_day; }

    SubmitButton *button() const { return m_button; }
    StatusLine *status() const { return m_status; }
    // The print dialog on show, if any.
    QPrintDialog *dialog() const { return m_dialog; }
    // The sheet last handed to the dialog.
    const DaySheet &sheet() const { return m_sheet; }

    // What the button does: read the day, then open the print dialog.
    void print();

signals:
    // The sheet went to the printer or the file, in `pages` pages.
    void printed(int pages);

private:
    void openDialog();
    void paintTo(QPrinter *printer);

    const PanelContext &m_context;
    QString m_day;
    DaySheet m_sheet;
    SubmitButton *m_button;
    StatusLine *m_status;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<QPrintDialog> m_dialog;
};

} // namespace vorna
