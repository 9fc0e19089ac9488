#pragma once
// "Resumen", /app/resumen/: the business in numbers over a period (today, this week, this
// month or a chosen range), for every barber or one: appointments, attendance, cancellations,
// revenue from stored prices, deposits and refunds, where bookings came from and new customers;
// attended revenue per day by barber and the busiest hours of the week as charts; "Exportar"
// writes the figures to a CSV file.

#include "store/summary.h"
#include "ui/elements/asyncloader.h"

#include <QUrlQuery>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace vorna {

class DateField;
class LoadView;
class PanelContext;
class ScreenRegistry;
class SelectField;
class StatusLine;
class ToggleGroup;

void registerSummaryScreens(ScreenRegistry &registry);

// What one load of the screen brings back: the summary and the staff to choose a barber from.
struct SummaryScreenData {
    Summary summary;
    QList<Resource> staff;
};

class SummaryScreen : public QWidget {
    Q_OBJECT

public:
    SummaryScreen(const PanelContext &context, QWidget *parent = nullptr);
    ~SummaryScreen() override;

    SummaryPeriod period() const;
    // The barber chosen, or empty for all.
    QString barberId() const;
    // Shows a chosen range, as picking "Rango" and its two days does.
    void chooseRange(const SummaryPeriod &range);
    // The data on screen; none before the first answer.
    const std::optional<SummaryScreenData> &data() const { return m_loader->data(); }
    // Where the export asks for its file; tests replace the save dialog with a fixed answer.
    using SavePathPrompt = std::function<QString(QWidget *parent, const QString &suggested)>;
    static void setSavePathPrompt(SavePathPrompt prompt);

private:
    void load();
    void render(const SummaryScreenData &data);
    void exportFigures();
    void setWide(bool wide);

    const PanelContext &m_context;
    AsyncLoader<SummaryScreenData> *m_loader = nullptr;
    LoadView *m_view;
    ToggleGroup *m_periods;
    QWidget *m_range;
    DateField *m_from;
    DateField *m_to;
    SelectField *m_barber;
    QPushButton *m_export;
    StatusLine *m_exportStatus;
    QVBoxLayout *m_results;
    QWidget *m_content = nullptr;
    bool m_wide = true;
};

} // namespace vorna
