#pragma once
// The summary's two charts, in the theme's colours and type: attended revenue per day (per month
// for periods over two months) as bars stacked by barber, and the busiest hours of the week as a
// heat grid of weekdays by hours.

#include "store/summary.h"

#include <QWidget>

class QChartView;

namespace vorna {

// A bucket of the revenue chart: a day, or a month of a long period.
struct RevenueBucket {
    QString label;                // "7" (a day of the month), "dic" (a month)
    QList<qint64> cents;          // per barber, in the summary's barber order
};
// The days of the summary, or its months when it covers more than 62 days.
QList<RevenueBucket> revenueBuckets(const Summary &summary);

// Bars by barber; the value axis in dollars. The view owns its chart and names as many buckets
// under the bars as its width has room for.
QChartView *revenueChart(const Summary &summary, QWidget *parent = nullptr);

// Which bucket labels a bar axis `plotWidth` pixels wide names when each label needs
// `labelWidth`: every one, or every 2nd, 5th, 10th... from the first. Unnamed buckets get "".
QStringList spacedLabels(const QStringList &labels, int plotWidth, int labelWidth);

// The revenue chart's key: a dot in each barber's colour and the barber's whole name, wrapping
// onto more lines on a narrow window. Empty with fewer than two barbers.
class ChartLegend : public QWidget {
    Q_OBJECT

public:
    explicit ChartLegend(const Summary &summary, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Each entry's box when laid out `width` pixels wide, centred line by line.
    QList<QRect> layoutFor(int width) const;

    QStringList m_names;
};

// Weekdays (Monday first) down, hours across: each cell tinted by its share of the busiest one.
class HeatGrid : public QWidget {
    Q_OBJECT

public:
    explicit HeatGrid(const Summary &summary, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The hours shown: 7 to 20 at least, wider when appointments start earlier or later.
    int firstHour() const { return m_first; }
    int lastHour() const { return m_last; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<std::array<int, 24>, 7> m_counts{};
    int m_max = 0;
    int m_first = 7;
    int m_last = 20;
};

} // namespace vorna
