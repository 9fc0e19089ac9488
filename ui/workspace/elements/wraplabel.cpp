/*
 * Lays out and paints the label's text itself through QTextLayout, with breaks allowed inside
 * words, so one long word cannot force the label wider. layoutText is the single path for both
 * measuring and drawing. heightForWidth, sizeHint and minimumSizeHint call it without a painter to
 * get heights. paintEvent calls it with one at the current width. The height reported and the text
 * drawn therefore come from the same line breaking.
 */
#include "ui/workspace/elements/wraplabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>

namespace vorna {

WrapLabel::WrapLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With height-for-width, layouts ask heightForWidth once the width is known, so a narrower
    // column gets a taller label.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrapLabel::layoutText(int width, QPainter *painter) const
{
    const QMargins m = contentsMargins();
    // Keeps the line width positive when the margins eat the whole width. For example, width 10
    // with margins of 8 and 8 lays out at 1.
    const int inner = qMax(1, width - m.left() - m.right());
    QTextLayout layout(text(), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Only the horizontal part goes to QTextLayout; vertical alignment is applied below when
    // drawing.
    option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    const QFontMetricsF fm(font());
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner);
        line.setPosition(QPointF(0, y));
        // Every line advances by the font's line spacing, so n lines measure n × lineSpacing; the
        // ceil below rounds a fractional total up.
        y += fm.lineSpacing();
    }
    layout.endLayout();
    const int height = int(std::ceil(y)) + m.top() + m.bottom();
    if (painter) {
        const QRect area = contentsRect();
        qreal top = area.top();
        // Centres or bottom-aligns the measured text block inside the contents rect, using the
        // height y just computed.
        if (alignment() & Qt::AlignVCenter)
            top += (area.height() - y) / 2;
        else if (alignment() & Qt::AlignBottom)
            top += area.height() - y;
        painter->setPen(palette().color(foregroundRole()));
        layout.draw(painter, QPointF(area.left(), top));
    }
    return height;
}

int WrapLabel::heightForWidth(int width) const
{
    return layoutText(width);
}

QSize WrapLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    int natural = 0;
    for (const QString &line : text().split(QLatin1Char('\n')))
        natural = qMax(natural, fm.horizontalAdvance(line));
    // At this width no paragraph wraps, so the height is one line per newline-separated paragraph.
    const int width = natural + m.left() + m.right() + 1;
    return {width, layoutText(width)};
}

QSize WrapLabel::minimumSizeHint() const
{
    // Narrow enough for the smallest window; the height follows from heightForWidth.
    const QFontMetrics fm(font());
    // With an average character width of 7 this is 56 px, unless the text's natural width is
    // smaller.
    const int width = qMin(sizeHint().width(), fm.averageCharWidth() * 8);
    return {width, layoutText(width)};
}

void WrapLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    // The style primitive fills the widget background first, so style-sheet backgrounds show under
    // the text.
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    layoutText(width(), &p);
}

} // namespace vorna
