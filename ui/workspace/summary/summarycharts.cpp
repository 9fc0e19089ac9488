/*
 * Draws the summary's charts. The first is a stacked bar chart of revenue per day, or per month
 * for periods over 62 days, split by barber. The second is a legend that wraps barber names across
 * lines, and the third is a weekday-by-hour grid shaded by how many appointments fall in each
 * cell. revenueBuckets turns the summary's day rows into bars, revenueChart builds the Qt Charts
 * objects, and RevenueChartView writes the bar labels itself, thinned by spacedLabels. barberColor
 * gives a bar set and its legend dot the same colour, because both use the barber's index in
 * summary.barbers.
 */
#include "ui/workspace/summary/summarycharts.h"

#include "domain/businesstime.h"
#include "ui/elements/theme.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QLegend>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <utility>

namespace vorna {

namespace {

using theme::ColorRole;

// The barbers' colours, from the theme's roles, in turn.
QColor barberColor(qsizetype index)
{
    static const ColorRole roles[] = {ColorRole::Primary, ColorRole::Accent, ColorRole::AccentForeground,
                                      ColorRole::Muted, ColorRole::Danger, ColorRole::PrimaryHover};
    // Colours repeat after six barbers. For example, index 7 takes roles[1], the same as index 1.
    return theme::color(roles[index % std::size(roles)]);
}

QFont chartFont(int pixels, QFont::Weight weight = QFont::Medium)
{
    QFont f;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

const QString kMonths[] = {QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("abr"),
                           QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("ago"),
                           QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic")};
const QString kWeekdays[] = {QStringLiteral("lu"), QStringLiteral("ma"), QStringLiteral("mi"), QStringLiteral("ju"),
                             QStringLiteral("vi"), QStringLiteral("sá"), QStringLiteral("do")};

// Legend geometry in pixels: dot diameter, gap from dot to name, gap between entries on a line,
// and gap between lines.
constexpr int kDot = 10;
constexpr int kDotGap = 6;
constexpr int kEntryGap = 16;
constexpr int kLineGap = 6;

QFont legendFont()
{
    return chartFont(theme::kTextSmall, QFont::DemiBold);
}

// The revenue chart's view. It writes the day (or month) names under the bars itself: the axis's
// own labels are cut to the width of one bar, which on a phone leaves only "…".
class RevenueChartView : public QChartView {
public:
    RevenueChartView(QChart *chart, QStringList labels, QWidget *parent)
        : QChartView(chart, parent)
        , m_labels(std::move(labels))
    {
    }

protected:
    // Paints after the chart, writing labels below the plot area into the bottom margin
    // revenueChart reserves. Nothing is drawn before the plot has a width.
    void drawForeground(QPainter *painter, const QRectF &rect) override
    {
        QChartView::drawForeground(painter, rect);
        const QRectF plot = chart()->plotArea();
        if (m_labels.isEmpty() || plot.width() <= 0)
            return;
        const QFont font = chartFont(theme::kTextCaption);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString &label : m_labels)
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // Spacing uses the widest label plus 10 px, so each label kept has room. The others come
        // back empty and are skipped below.
        const QStringList shown = spacedLabels(m_labels, int(plot.width()), widest + 10);
        // Each bar has an equal slot, and label i is centred on slot i. For example, 30 bars over
        // 600 px give 20 px slots, with label 0 centred at left + 10.
        const qreal slot = plot.width() / qreal(m_labels.size());
        painter->save();
        painter->setFont(font);
        painter->setPen(theme::color(ColorRole::Muted));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            // Strips the zero-width spaces spacedLabels adds to keep labels distinct, so blanked
            // labels are empty again and get skipped.
            const QString label = QString(shown[i]).remove(QChar(0x200B));
            if (label.isEmpty())
                continue;
            const qreal centre = plot.left() + (qreal(i) + 0.5) * slot;
            // The box is twice the widest label and centred on the bar, so a label can spill over
            // its slot without being clipped.
            const QRectF box(centre - widest, plot.bottom() + 6, 2.0 * widest, metrics.height());
            painter->drawText(box, Qt::AlignHCenter | Qt::AlignTop, label);
        }
        painter->restore();
    }

private:
    QStringList m_labels;
};

} // namespace

// Picks the first step from the list at which the kept labels, each given labelWidth, fit in
// plotWidth. For example, 31 labels 40 wide in 400 px: step 1 needs 1240, step 2 needs 640, and
// step 5 needs 7 × 40 = 280, so labels 0, 5, 10, … are kept. If no step fits, 120 is used.
QStringList spacedLabels(const QStringList &labels, int plotWidth, int labelWidth)
{
    static constexpr int steps[] = {1, 2, 5, 10, 15, 30, 60, 120};
    const qsizetype n = labels.size();
    int step = steps[std::size(steps) - 1];
    for (int s : steps) {
        // (n + s − 1) / s is the number of labels kept, rounded up. The product is taken in 64
        // bits, and labelWidth counts as at least 1.
        if ((n + s - 1) / s * qint64(std::max(1, labelWidth)) <= plotWidth) {
            step = s;
            break;
        }
    }
    QStringList shown;
    for (qsizetype i = 0; i < n; ++i) {
        // Only every step-th label is kept; the rest become empty strings.
        QString label = (i % step == 0) ? labels[i] : QString();
        // Category labels must differ from each other.
        while (shown.contains(label))
            label += QChar(0x200B);
        shown.append(label);
    }
    return shown;
}

ChartLegend::ChartLegend(const Summary &summary, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("revenueLegend"));
    for (const auto &barber : summary.barbers)
        m_names.append(barber.name);
    // With fewer than two barbers there is no legend. The names are cleared, so the layout has no
    // boxes, the height is 0 and nothing is painted.
    if (m_names.size() < 2)
        m_names.clear();
    setAccessibleName(m_names.join(QStringLiteral(", ")));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on the width, because names wrap onto more lines as the widget narrows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Fills lines greedily. Each entry is the dot, the gap, the name and 2 px, capped at the whole
// width. An entry starts a new line when adding it with the entry gap would overflow, but every
// line takes at least one entry. Lines are then centred and stacked lineHeight + kLineGap apart.
// For example, at width 200 with entries 80 and 110 wide: 80 + 16 + 110 = 206 > 200, so the second
// entry goes on line two, at x = 45, and the first sits at x = 60.
QList<QRect> ChartLegend::layoutFor(int width) const
{
    const QFontMetrics metrics(legendFont());
    const int lineHeight = std::max(kDot, metrics.height());
    QList<QRect> boxes;
    QList<QList<qsizetype>> lines{{}};
    QList<int> lineWidths{0};
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        // A pixel or two to spare: the advance is rounded, the drawn text is not.
        const int w = std::min(width, kDot + kDotGap + metrics.horizontalAdvance(m_names[i]) + 2);
        if (!lines.last().isEmpty() && lineWidths.last() + kEntryGap + w > width) {
            lines.append(QList<qsizetype>());
            lineWidths.append(0);
        }
        lineWidths.last() += (lines.last().isEmpty() ? 0 : kEntryGap) + w;
        lines.last().append(i);
        boxes.append(QRect(0, 0, w, lineHeight));
    }
    for (qsizetype l = 0; l < lines.size(); ++l) {
        int x = std::max(0, (width - lineWidths[l]) / 2);
        for (qsizetype i : lines[l]) {
            boxes[i].moveTo(x, int(l) * (lineHeight + kLineGap));
            x += boxes[i].width() + kEntryGap;
        }
    }
    return boxes;
}

int ChartLegend::heightForWidth(int width) const
{
    // The lowest box's bottom edge plus one: lines × lineHeight + (lines − 1) × kLineGap, or 0
    // with no names.
    int bottom = 0;
    for (const QRect &box : layoutFor(width))
        bottom = std::max(bottom, box.bottom() + 1);
    return bottom;
}

QSize ChartLegend::sizeHint() const
{
    // Asks for at least 200 px of width before it has a width of its own, with the height that
    // width needs.
    const int w = std::max(width(), 200);
    return {w, heightForWidth(w)};
}

QSize ChartLegend::minimumSizeHint() const
{
    // Allows any width, but asks for the height its current width (at least 1) needs for all
    // lines.
    return {0, heightForWidth(std::max(width(), 1))};
}

void ChartLegend::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(legendFont());
    const QFontMetrics metrics(legendFont());
    // Box i belongs to barber i, so barberColor(i) matches the colour revenueChart gave that
    // barber's bars.
    const QList<QRect> boxes = layoutFor(width());
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        const QRect &box = boxes[i];
        p.setPen(Qt::NoPen);
        p.setBrush(barberColor(i));
        // The dot is centred on the line's middle, whether the line height comes from the font or
        // from the dot.
        p.drawEllipse(QRectF(box.left(), box.center().y() - kDot / 2.0 + 0.5, kDot, kDot));
        p.setPen(theme::color(ColorRole::Foreground));
        const QRect text(box.left() + kDot + kDotGap, box.top(), box.width() - kDot - kDotGap, box.height());
        // A name wider than its box, which is capped at the widget's width, is elided on the
        // right.
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_names[i], Qt::ElideRight, text.width()));
    }
}

// Turns day rows into bars, each holding one cents entry per barber. Up to 62 days, each day is
// its own bar, labelled with its day number. Beyond that, consecutive days sharing their first
// seven characters, the month part of the key, add into one bar labelled with the month's short
// name.
QList<RevenueBucket> revenueBuckets(const Summary &summary)
{
    QList<RevenueBucket> buckets;
    const bool byMonth = summary.days.size() > 62;
    QString lastMonth;
    for (qsizetype i = 0; i < summary.days.size(); ++i) {
        const CalendarDate d = parseDayKey(summary.days[i]);
        const QString month = summary.days[i].left(7);
        // A new bucket starts at each change of month, so days must arrive in order for a month
        // not to be split.
        if (!byMonth || month != lastMonth) {
            RevenueBucket b;
            b.label = byMonth ? kMonths[d.month - 1] : QString::number(d.day);
            b.cents = QList<qint64>(summary.barbers.size(), 0);
            buckets.append(b);
            lastMonth = month;
        }
        // value(i) gives an empty row when revenue has fewer rows than days, and the inner bound
        // ignores per-barber values beyond the barber count. Mismatched sizes therefore add
        // nothing rather than reading past the end.
        const QList<qint64> &row = summary.revenue.value(i);
        for (qsizetype b = 0; b < row.size() && b < buckets.last().cents.size(); ++b)
            buckets.last().cents[b] += row[b];
    }
    return buckets;
}

QChartView *revenueChart(const Summary &summary, QWidget *parent)
{
    const QList<RevenueBucket> buckets = revenueBuckets(summary);
    auto *series = new QStackedBarSeries;
    series->setBarWidth(0.7);
    qint64 highest = 0;
    // Sums each bucket across barbers, since stacked bars are as tall as their total. The tallest
    // total sets the value axis.
    QList<qint64> totals(buckets.size(), 0);
    for (qsizetype b = 0; b < summary.barbers.size(); ++b) {
        auto *set = new QBarSet(summary.barbers[b].name);
        set->setColor(barberColor(b));
        set->setBorderColor(barberColor(b));
        for (qsizetype i = 0; i < buckets.size(); ++i) {
            // Cents become currency units, matching the axis's "$%.0f" labels.
            set->append(double(buckets[i].cents.value(b)) / 100.0);
            totals[i] += buckets[i].cents.value(b);
        }
        series->append(set);
    }
    for (qint64 t : totals)
        highest = std::max(highest, t);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    // Room under the bars for the day names the view writes.
    chart->setMargins(QMargins(0, 4, 0, theme::kTextCaption + 10));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto *days = new QBarCategoryAxis;
    QStringList labels;
    for (const RevenueBucket &bucket : buckets)
        labels.append(bucket.label);
    // The axis gets every bucket's label, made distinct by spacedLabels with a huge width and a
    // width of 1 so that none is blanked, but shows none of them. The view draws the visible ones.
    days->append(spacedLabels(labels, 1 << 20, 1));
    days->setLabelsVisible(false);
    days->setGridLineVisible(false);
    days->setLinePen(QPen(theme::color(ColorRole::Border), 1));
    chart->addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);

    auto *money = new QValueAxis;
    // The axis top is at least 10, so an empty or tiny period still has an axis, plus 5% headroom.
    // For example, a tallest total of 123400 cents is 1234, giving a range up to 1295.7 before
    // applyNiceNumbers rounds it.
    const double top = std::max(10.0, double(highest) / 100.0);
    money->setRange(0, top * 1.05);
    money->setTickCount(5);
    money->applyNiceNumbers();
    money->setLabelFormat(QStringLiteral("$%.0f"));
    money->setLabelsFont(chartFont(theme::kTextCaption));
    money->setLabelsColor(theme::color(ColorRole::Muted));
    money->setGridLinePen(QPen(theme::color(ColorRole::Border), 1));
    money->setLineVisible(false);
    chart->addAxis(money, Qt::AlignLeft);
    series->attachAxis(money);

    // The key is drawn under the view, where long names can wrap.
    chart->legend()->setVisible(false);

    // The view gets the plain labels and thins them at each paint, using the plot width it has at
    // that time.
    auto *view = new RevenueChartView(chart, labels, parent);
    view->setObjectName(QStringLiteral("revenueChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setMinimumHeight(280);
    view->setAccessibleName(QStringLiteral("Ingreso atendido por día y barbero"));
    return view;
}

// --- the heat grid ------------------------------------------------------------------------------

namespace {
constexpr int kLabelWidth = 32;
constexpr int kHeaderHeight = 22;
constexpr int kCellHeight = 28;
constexpr int kGap = 3;
} // namespace

HeatGrid::HeatGrid(const Summary &summary, QWidget *parent)
    : QWidget(parent)
    , m_counts(summary.busyHours)
{
    setObjectName(QStringLiteral("busyHours"));
    int busiestDay = 0, busiestHour = 0;
    for (int d = 0; d < 7; ++d) {
        for (int h = 0; h < 24; ++h) {
            const int n = m_counts[d][h];
            if (n > 0) {
                // Narrows the columns to the first and last hour with any appointment on any day.
                m_first = std::min(m_first, h);
                m_last = std::max(m_last, h);
            }
            // Only a strictly larger count replaces the busiest cell. On a tie the earliest
            // weekday, from Sunday, and then the earliest hour is kept for the spoken summary.
            if (n > m_max) {
                m_max = n;
                busiestDay = d;
                busiestHour = h;
            }
        }
    }
    static const QString names[] = {QStringLiteral("domingo"), QStringLiteral("lunes"),   QStringLiteral("martes"),
                                    QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                                    QStringLiteral("sábado")};
    setAccessibleName(m_max == 0 ? QStringLiteral("Horas con más citas: ninguna")
                                 : QStringLiteral("Horas con más citas: la más llena, %1 a las %2:00, con %3")
                                       .arg(names[busiestDay])
                                       .arg(busiestHour)
                                       .arg(m_max));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize HeatGrid::sizeHint() const
{
    // Wants 40 px per shown hour (14 at least, in minimumSizeHint). The height is the header,
    // seven rows of 28 + 3 and 24 for the scale: 22 + 217 + 24 = 263.
    return {kLabelWidth + (m_last - m_first + 1) * 40, kHeaderHeight + 7 * (kCellHeight + kGap) + 24};
}

QSize HeatGrid::minimumSizeHint() const
{
    return {kLabelWidth + (m_last - m_first + 1) * 14, sizeHint().height()};
}

void HeatGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int hours = m_last - m_first + 1;
    const double cell = double(width() - kLabelWidth) / hours;
    const QColor empty = theme::color(ColorRole::Background);
    const QColor full = theme::color(ColorRole::Primary);
    const QFont caption = chartFont(theme::kTextCaption, QFont::DemiBold);
    p.setFont(caption);

    // Hours across the top, every other one when cells are narrow.
    const int every = cell < 30 ? 3 : (cell < 44 ? 2 : 1);
    p.setPen(theme::color(ColorRole::Muted));
    for (int h = 0; h < hours; ++h) {
        if ((m_first + h) % every != 0)
            continue;
        const int hour = m_first + h;
        // 12-hour labels: hour 0 reads "12a", 12 reads "12p" and 13 reads "1p".
        const QString label = QString::number(hour % 12 == 0 ? 12 : hour % 12) + (hour < 12 ? QStringLiteral("a") : QStringLiteral("p"));
        p.drawText(QRectF(kLabelWidth + h * cell - 10, 0, cell + 20, kHeaderHeight), Qt::AlignCenter, label);
    }
    // Monday first, as the week of the period.
    for (int row = 0; row < 7; ++row) {
        // Row 0 is Monday: (0 + 1) % 7 = 1. Row 6 is (6 + 1) % 7 = 0, Sunday. This matches
        // kWeekdays' Monday-first order while busyHours stays Sunday-first.
        const int weekday = (row + 1) % 7;
        const double y = kHeaderHeight + row * (kCellHeight + kGap);
        p.setPen(theme::color(ColorRole::Muted));
        p.drawText(QRectF(0, y, kLabelWidth - 6, kCellHeight), Qt::AlignVCenter | Qt::AlignLeft, kWeekdays[row]);
        for (int h = 0; h < hours; ++h) {
            const int n = m_counts[weekday][m_first + h];
            const double share = m_max == 0 ? 0.0 : double(n) / m_max;
            QColor c = empty;
            if (n > 0) {
                // From a light tint to the full primary colour.
                const double t = 0.18 + 0.82 * share;
                c = QColor::fromRgbF(float(empty.redF() + (full.redF() - empty.redF()) * t),
                                     float(empty.greenF() + (full.greenF() - empty.greenF()) * t),
                                     float(empty.blueF() + (full.blueF() - empty.blueF()) * t));
            }
            // Cells with appointments are filled without an outline. Empty cells keep the
            // background fill with a border.
            p.setPen(n > 0 ? Qt::NoPen : QPen(theme::color(ColorRole::Border), 1));
            p.setBrush(c);
            p.drawRoundedRect(QRectF(kLabelWidth + h * cell + 1.5, y + 0.5, cell - 3, kCellHeight - 1), 6, 6);
        }
    }
    // The scale under the grid.
    const double y = kHeaderHeight + 7 * (kCellHeight + kGap) + 6;
    p.setPen(theme::color(ColorRole::Muted));
    const QString less = QStringLiteral("Menos");
    const QString more = QStringLiteral("Más");
    const QFontMetrics fm(caption);
    // The scale is laid out right to left: "Más" flush right, then five swatches 18 px apart, from
    // the full colour (i = 4, t = 1) to the lightest tint (t = 0.18). "Menos" goes 6 px left of
    // the last swatch.
    double x = width() - fm.horizontalAdvance(more);
    p.drawText(QPointF(x, y + 13), more);
    for (int i = 4; i >= 0; --i) {
        x -= 18;
        const double t = 0.18 + 0.82 * i / 4.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(float(empty.redF() + (full.redF() - empty.redF()) * t),
                                    float(empty.greenF() + (full.greenF() - empty.greenF()) * t),
                                    float(empty.blueF() + (full.blueF() - empty.blueF()) * t)));
        p.drawRoundedRect(QRectF(x, y + 2, 14, 14), 4, 4);
    }
    p.setPen(theme::color(ColorRole::Muted));
    p.drawText(QPointF(x - 6 - fm.horizontalAdvance(less), y + 13), less);
}

} // namespace vorna
