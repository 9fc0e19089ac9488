/*
 * Builds the summary screen: a title with an export button, a card to pick the period (today, this
 * week, this month or a chosen range) and a barber, and a results column filled from an
 * asynchronous read. Each change of period, range day or barber calls load, which reads the
 * summary and the staff list in parallel through one AsyncLoader fed the first day, last day and
 * barber. When data arrives the bound LoadView calls render, which rebuilds the barber options and
 * swaps in a freshly built results widget. Crossing the wide breakpoint re-renders the last data
 * so the figure tiles change between three and two columns. Export writes the last loaded summary
 * as CSV to a path asked through a replaceable prompt.
 */
#include "ui/workspace/summary/summaryscreen.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/businessops.h"
#include "store/parallel.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/async.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/datefield.h"
#include "ui/elements/loadview.h"
#include "ui/elements/routes.h"
#include "ui/elements/screenregistry.h"
#include "ui/elements/selectfield.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/elements/togglegroup.h"
#include "ui/elements/wraplabel.h"
#include "ui/workspace/common/screenpage.h"
#include "ui/workspace/customers/customercsv.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/summary/summarycharts.h"
#include "ui/workspace/summary/summarycsv.h"

#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace vorna {

namespace {

constexpr int kPageWidth = 1040;
// Values of the period toggles; period() compares m_periods->value() against them and reads
// anything that matches none as the current month.
const QString kToday = QStringLiteral("today");
const QString kWeek = QStringLiteral("week");
const QString kMonth = QStringLiteral("month");
const QString kRange = QStringLiteral("range");

// A function-local static, so the dialog lambda is built on first use and setSavePathPrompt can
// swap it for every screen, e.g. for one that returns a fixed path without showing a dialog. An
// empty returned path means the user gave up and nothing is written.
SummaryScreen::SavePathPrompt &savePathPrompt()
{
    static SummaryScreen::SavePathPrompt prompt = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar resumen"), suggested,
                                            QStringLiteral("Archivo CSV (*.csv)"));
    };
    return prompt;
}

QString percent(double value)
{
    // One decimal only for values strictly between 0 and 10, so 4.25 keeps a decimal while 0, 37.5
    // and 100 are rounded to whole numbers.
    return QLocale(QLocale::Spanish, QLocale::Panama).toString(value, 'f', value < 10 && value > 0 ? 1 : 0)
           + QStringLiteral(" %");
}

QString count(int n, const QString &one, const QString &many)
{
    // The singular is used only for exactly 1, so 0 and 2 both take the plural: count(0, "nuevo",
    // "nuevos") gives "0 nuevos".
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

// One figure: caption, value and a muted line under it.
QFrame *figureTile(const QString &caption, const QString &value, const QString &note, QWidget *parent,
                   const char *valueTone = nullptr)
{
    auto *tile = new QFrame(parent);
    tile->setProperty("card", true);
    a11y::setRole(tile, QAccessible::Grouping);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(4);
    layout->addWidget(styledText(caption, "smallStrong", tile, "muted"));
    WrapLabel *number = styledText(value, "heading", tile, valueTone);
    number->setObjectName(QStringLiteral("figure"));
    layout->addWidget(number);
    if (!note.isEmpty())
        layout->addWidget(styledText(note, "caption", tile, "muted"));
    layout->addStretch(1);
    // The tile is read out as one phrase, e.g. "Citas: 12. 3 canceladas", and drops the note part
    // when there is none.
    tile->setAccessibleName(caption + QStringLiteral(": ") + value + (note.isEmpty() ? QString() : QStringLiteral(". ") + note));
    return tile;
}

} // namespace

void registerSummaryScreens(ScreenRegistry &registry)
{
    registry.addScreen<PanelContext>(routes::kSummary, [](const PanelContext &context, const QUrlQuery &) {
        return new SummaryScreen(context);
    });
}

void SummaryScreen::setSavePathPrompt(SavePathPrompt prompt)
{
    // The prompt is shared static state, so replacing it affects every SummaryScreen, including
    // ones already open.
    savePathPrompt() = std::move(prompt);
}

SummaryScreen::SummaryScreen(const PanelContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("summary"));
    const ScreenPage page = buildScreenPage(this, kPageWidth, {});
    m_view = page.view;
    QVBoxLayout *body = page.body();
    body->setSpacing(16);

    auto *titleRow = new QHBoxLayout;
    QLabel *title = theme::makeLabel(QStringLiteral("Resumen"), "screenTitle", page.inner());
    a11y::setRole(title, QAccessible::Heading);
    titleRow->addWidget(title, 1);
    m_export = new QPushButton(QStringLiteral("Exportar"), page.inner());
    m_export->setProperty(theme::kVariant, QStringLiteral("secondary"));
    m_export->setAccessibleName(QStringLiteral("Exportar el resumen a un archivo CSV"));
    m_export->setCursor(Qt::PointingHandCursor);
    m_export->setMinimumSize(120, 40);
    titleRow->addWidget(m_export, 0, Qt::AlignVCenter);
    body->addLayout(titleRow);
    m_exportStatus = new StatusLine(QString(), StatusTone::Primary, page.inner());
    body->addWidget(m_exportStatus);

    // The period and the barber.
    QFrame *controls = card(page.inner(), {20, 18, 20, 20}, 14);
    controls->setAccessibleName(QStringLiteral("Periodo"));
    QVBoxLayout *controlsLayout = cardColumn(controls);
    m_periods = new ToggleGroup(QStringLiteral("Periodo"), ToggleMode::Single, controls);
    m_periods->addOption(QStringLiteral("Hoy"), kToday);
    m_periods->addOption(QStringLiteral("Semana"), kWeek, QStringLiteral("Esta semana"));
    m_periods->addOption(QStringLiteral("Mes"), kMonth, QStringLiteral("Este mes"));
    m_periods->addOption(QStringLiteral("Rango"), kRange, QStringLiteral("Rango elegido"));
    // The month is the starting period, and the range fields below start on the same month, so
    // switching to Rango first shows that month.
    m_periods->setSelected({kMonth});
    controlsLayout->addWidget(m_periods);

    const QString today = todayKey(m_context.now());
    const SummaryPeriod month = summaryPeriod(PeriodKind::Month, m_context.now());
    m_range = new QWidget(controls);
    auto *rangeLayout = new QHBoxLayout(m_range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->setSpacing(12);
    m_from = new DateField(QStringLiteral("from"), QStringLiteral("Desde"), m_range);
    m_to = new DateField(QStringLiteral("to"), QStringLiteral("Hasta"), m_range);
    for (DateField *f : {m_from, m_to})
        f->setRange(addDays(today, -5 * 366), addDays(today, 366));
    m_from->setDayKey(month.firstDay);
    m_to->setDayKey(month.lastDay);
    rangeLayout->addWidget(m_from, 1);
    rangeLayout->addWidget(m_to, 1);
    // Hidden until Rango is chosen; the selection handler shows it again.
    m_range->hide();
    controlsLayout->addWidget(m_range);

    m_barber = new SelectField(QStringLiteral("barber"), QStringLiteral("Barbero"), controls);
    m_barber->setObjectName(QStringLiteral("barber"));
    // The empty value stands for all barbers; load turns it into std::nullopt for loadSummary.
    m_barber->addOption(QStringLiteral("Todos los barberos"), QString());
    controlsLayout->addWidget(m_barber);
    body->addWidget(controls);

    auto *results = new QWidget(page.inner());
    m_results = new QVBoxLayout(results);
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(12);
    body->addWidget(results);

    connect(m_periods, &ToggleGroup::selectionChanged, this, [this](const QStringList &chosen) {
        // An empty selection is not allowed to stand: the month is reselected and nothing is
        // loaded in this call.
        if (chosen.isEmpty()) {
            m_periods->setSelected({kMonth});
            return;
        }
        m_range->setVisible(chosen.first() == kRange);
        load();
    });
    connect(m_from, &DateField::dayChanged, this, &SummaryScreen::load);
    connect(m_to, &DateField::dayChanged, this, &SummaryScreen::load);
    connect(m_barber, &SelectField::valueChanged, this, &SummaryScreen::load);
    connect(m_export, &QPushButton::clicked, this, &SummaryScreen::exportFigures);

    // load has to run before bind because load is what creates m_loader on its first call.
    load();
    m_view->bind<SummaryScreenData>(m_loader, [this](const SummaryScreenData &data) {
        render(data);
        return LoadView::Page::Ready;
    });
    // Only a change between wide and narrow matters; then the data already loaded, if any, is
    // rendered again with the new column count, without a new read.
    Breakpoints::follow(this, [this](WidthClass c) {
        const bool wide = isWide(c);
        if (wide != m_wide) {
            m_wide = wide;
            if (m_loader->data())
                render(*m_loader->data());
        }
    });
}

SummaryScreen::~SummaryScreen() = default;

SummaryPeriod SummaryScreen::period() const
{
    const QString kind = m_periods->value();
    const Instant now = m_context.now();
    if (kind == kToday)
        return summaryPeriod(PeriodKind::Today, now);
    if (kind == kWeek)
        return summaryPeriod(PeriodKind::Week, now);
    if (kind == kRange) {
        // Days chosen the wrong way round are read the right way.
        QString first = m_from->dayKey(), last = m_to->dayKey();
        // Day keys are compared as strings, and a reversed pair is swapped instead of rejected.
        if (last < first)
            std::swap(first, last);
        SummaryPeriod chosen{first, last};
        // With both days valid but a span that isValidSummaryPeriod rejects, the last day is
        // clipped to first + maxSummaryDays − 1, giving exactly maxSummaryDays days. Invalid day
        // keys pass through unchanged, so load's own check then skips the read.
        if (validDayKey(first) && validDayKey(last) && !isValidSummaryPeriod(chosen))
            chosen.lastDay = addDays(first, maxSummaryDays - 1);
        return chosen;
    }
    return summaryPeriod(PeriodKind::Month, now);
}

void SummaryScreen::chooseRange(const SummaryPeriod &range)
{
    {
        // Both fields are set with their dayChanged signals blocked, so the two setDayKey calls do
        // not each start a load.
        const QSignalBlocker quietFrom(m_from);
        const QSignalBlocker quietTo(m_to);
        m_from->setDayKey(range.firstDay);
        m_to->setDayKey(range.lastDay);
    }
    // Loads once here when Rango is already chosen; otherwise selects Rango instead of loading
    // here.
    if (m_periods->value() == kRange)
        load();
    else
        m_periods->setSelected({kRange});
}

QString SummaryScreen::barberId() const
{
    return m_barber->value();
}

void SummaryScreen::load()
{
    const SummaryPeriod p = period();
    // An invalid period starts no read, so the loader keeps the data and results it last had.
    if (!isValidSummaryPeriod(p))
        return;
    const QString barber = barberId();
    // The read captures db, uid, period and barber by value, so it uses none of the widget's
    // fields once it runs.
    auto read = [db = m_context.db(), uid = m_context.uid(), p, barber] {
        auto [summary, staff] = readInParallel(
            [&] { return loadSummary(db, uid, p, barber.isEmpty() ? std::nullopt : std::optional<QString>(barber)); },
            [&] { return listStaff(*db, uid); });
        return SummaryScreenData{std::move(summary), std::move(staff)};
    };
    // The first day, last day and barber go to the loader with each read; the loader is made on
    // the first call and only updated after.
    const QVariantList inputs{p.firstDay, p.lastDay, barber};
    if (!m_loader)
        m_loader = new AsyncLoader<SummaryScreenData>(std::move(read), inputs, this);
    else
        m_loader->update(std::move(read), inputs);
}

void SummaryScreen::render(const SummaryScreenData &data)
{
    // The barbers to choose from: the staff, and whoever the period names that no longer is.
    {
        // Signals stay blocked while the options are rebuilt and the choice restored, so
        // re-rendering does not call load again. A choice no longer among the staff falls back to
        // all barbers, and the field is hidden when there is one barber or none and all barbers
        // are chosen.
        const QSignalBlocker quiet(m_barber);
        const QString chosen = m_barber->value();
        m_barber->clearOptions();
        m_barber->addOption(QStringLiteral("Todos los barberos"), QString());
        for (const Resource &r : data.staff)
            m_barber->addOption(r.name, r.id);
        if (!m_barber->setValue(chosen))
            m_barber->setValue(QString());
        m_barber->setVisible(data.staff.size() > 1 || !chosen.isEmpty());
    }

    // The new results are built in a widget with no parent and go into the results column only at
    // the end, in place of the previous one.
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const Summary &s = data.summary;
    const SummaryFigures &f = s.figures;

    const QString span = s.period.firstDay == s.period.lastDay
                             ? dayLabel(s.period.firstDay)
                             : dayLabel(s.period.firstDay) + QStringLiteral(" – ") + dayLabel(s.period.lastDay);
    // dayLabel's text is shown with its first letter upper-cased, e.g. the span of a one-day
    // period is just that day's label.
    WrapLabel *spanLabel = styledText(span.left(1).toUpper() + span.mid(1), "label", content, "muted");
    spanLabel->setObjectName(QStringLiteral("summaryPeriod"));
    layout->addWidget(spanLabel);

    // An empty summary gets a single card asking for another period or barber instead of the tiles
    // and both charts.
    if (s.isEmpty()) {
        QFrame *empty = card(content, {24, 28, 24, 28}, 8);
        empty->setObjectName(QStringLiteral("summaryEmpty"));
        QVBoxLayout *emptyLayout = cardColumn(empty);
        emptyLayout->addWidget(styledText(QStringLiteral("No hay citas en este periodo."), "cardTitle", empty));
        emptyLayout->addWidget(styledText(
            QStringLiteral("Elige otro periodo u otro barbero. Las cifras y los gráficos aparecen en cuanto haya citas."),
            nullptr, empty, "muted"));
        empty->setAccessibleName(QStringLiteral("No hay citas en este periodo."));
        layout->addWidget(empty);
    } else {
        auto *grid = new QGridLayout;
        grid->setSpacing(12);
        const QList<QFrame *> tiles{
            figureTile(QStringLiteral("Citas"), QString::number(f.appointments),
                       count(f.cancelledByBusiness + f.cancelledByCustomer, QStringLiteral("cancelada"),
                             QStringLiteral("canceladas")),
                       content),
            figureTile(QStringLiteral("Atendidas"), QString::number(f.attended), QString(), content, "primary"),
            figureTile(QStringLiteral("No vinieron"), QString::number(f.noShows),
                       percent(f.noShowRate()) + QStringLiteral(" de las citas que tocaban"), content),
            figureTile(QStringLiteral("Canceladas"), QString::number(f.cancelledByBusiness + f.cancelledByCustomer),
                       QString::number(f.cancelledByBusiness) + QStringLiteral(" por el negocio · ")
                           + QString::number(f.cancelledByCustomer) + QStringLiteral(" por el cliente"),
                       content),
            figureTile(QStringLiteral("Ingreso atendido"), formatMoney(f.attendedCents),
                       f.withoutPrice ? count(f.withoutPrice, QStringLiteral("cita sin precio"),
                                              QStringLiteral("citas sin precio"))
                                      : QString(),
                       content, "primary"),
            figureTile(QStringLiteral("Ingreso esperado"), formatMoney(f.expectedCents),
                       QStringLiteral("Precios de las citas no canceladas"), content),
            figureTile(QStringLiteral("Abonos recibidos"), formatMoney(f.depositsCents),
                       formatMoney(f.refundsOwedCents) + QStringLiteral(" por devolver · ")
                           + formatMoney(f.refundsReturnedCents) + QStringLiteral(" devueltos"),
                       content),
            figureTile(QStringLiteral("Reservas"), QString::number(f.online) + QStringLiteral(" en línea"),
                       QString::number(f.desk) + QStringLiteral(" en el local"), content),
            figureTile(QStringLiteral("Clientes"), count(f.newCustomers, QStringLiteral("nuevo"), QStringLiteral("nuevos")),
                       count(f.returningCustomers, QStringLiteral("de antes"), QStringLiteral("de antes")), content),
        };
        // The nine tiles fill row by row: with 3 columns they make three full rows; with 2, tile i
        // sits at row i/2, column i%2, so the ninth (i = 8) stands alone at row 4, column 0.
        const int columns = m_wide ? 3 : 2;
        for (qsizetype i = 0; i < tiles.size(); ++i)
            grid->addWidget(tiles[i], int(i / columns), int(i % columns));
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        layout->addLayout(grid);

        QFrame *revenue = card(content, {20, 18, 20, 16}, 10);
        revenue->setAccessibleName(QStringLiteral("Ingreso atendido por día"));
        QVBoxLayout *revenueLayout = cardColumn(revenue);
        revenueLayout->addWidget(styledText(
            s.days.size() > 62 ? QStringLiteral("Ingreso atendido por mes") : QStringLiteral("Ingreso atendido por día"),
            "cardTitle", revenue));
        revenueLayout->addWidget(revenueChart(s, revenue));
        // A single barber's bars need no key, so the legend is added only from two barbers on.
        if (s.barbers.size() > 1)
            revenueLayout->addWidget(new ChartLegend(s, revenue));
        layout->addWidget(revenue);

        QFrame *hours = card(content, {20, 18, 20, 20}, 10);
        hours->setAccessibleName(QStringLiteral("Horas con más citas"));
        QVBoxLayout *hoursLayout = cardColumn(hours);
        hoursLayout->addWidget(styledText(QStringLiteral("Horas con más citas"), "cardTitle", hours));
        hoursLayout->addWidget(styledText(QStringLiteral("Citas no canceladas por día de la semana y hora de inicio."),
                                          "small", hours, "muted"));
        hoursLayout->addWidget(new HeatGrid(s, hours));
        layout->addWidget(hours);
    }
    replaceIn(m_results, m_content, content);
    m_results->addWidget(content);
}

void SummaryScreen::exportFigures()
{
    // Nothing is exported before the first data arrives; what is exported is the last loaded
    // summary, even if a newer read is still running.
    const std::optional<SummaryScreenData> &data = m_loader->data();
    if (!data)
        return;
    const Summary summary = data->summary;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The prompt suggests resumen-<first day>-<last day>.csv in the user's documents folder.
    const QString path = savePathPrompt()(
        this, QDir(dir).filePath(QStringLiteral("resumen-%1-%2.csv").arg(summary.period.firstDay, summary.period.lastDay)));
    if (path.isEmpty())
        return;
    const QString barber = m_barber->value().isEmpty() ? QStringLiteral("Todos los barberos") : m_barber->comboBox()->currentText();
    // writeExportFile returns an empty string on success; any other text is the failure message
    // and is shown in the danger tone.
    const QString failure = writeExportFile(path, summaryCsv(summary, barber));
    m_exportStatus->setTone(failure.isEmpty() ? StatusTone::Primary : StatusTone::Danger);
    m_exportStatus->setText(failure.isEmpty() ? QStringLiteral("Exportamos el resumen.") : failure);
}

} // namespace vorna
