#include "ui/workspace/common/clamplabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>

#include <cmath>

namespace vorna {

ClampLabel::ClampLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(text, parent)
    , m_maxLines(qMax(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampLabel::setNoBreakPhrases(const QStringList &phrases)
{
    m_noBreak = phrases;
    updateGeometry();
    update();
}

QString ClampLabel::displayText() const
{
    QString shown = text();
    for (const QString &phrase : m_noBreak) {
        QString joined = phrase;
        joined.replace(QLatin1Char(' '), QChar(0x00A0));
        shown.replace(phrase, joined);
    }
    return shown;
}

int ClampLabel::layoutText(int width, QPainter *painter) const
{
    const QMargins m = contentsMargins();
    const int inner = qMax(1, width - m.left() - m.right());
    const QFontMetricsF fm(font());

    const QString shown = displayText();
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (lines == m_maxLines) {
            // A line created must be laid out before the layout ends.
            line.setLineWidth(inner);
            cut = true;
            break;
        }
        line.setLineWidth(inner);
        line.setPosition(QPointF(0, lines * fm.lineSpacing()));
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    lines = qMax(lines, 1);

    if (painter) {
        const QRect area = contentsRect();
        painter->setPen(palette().color(foregroundRole()));
        painter->setFont(font());
        if (!cut) {
            layout.draw(painter, area.topLeft());
        } else {
            // Every line but the last as laid out; the last one holds the rest of the text,
            // elided to the width.
            for (int i = 0; i < lines - 1; ++i)
                layout.lineAt(i).draw(painter, area.topLeft());
            const QString rest = shown.mid(lastStart).simplified();
            const QString elided = fm.elidedText(rest, Qt::ElideRight, inner);
            painter->drawText(QPointF(area.left(), area.top() + (lines - 1) * fm.lineSpacing() + fm.ascent()), elided);
        }
    }
    return int(std::ceil(lines * fm.lineSpacing())) + m.top() + m.bottom();
}

int ClampLabel::heightForWidth(int width) const
{
    return layoutText(width);
}

QSize ClampLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    const int width = fm.horizontalAdvance(text()) + m.left() + m.right() + 1;
    return {width, layoutText(width)};
}

QSize ClampLabel::minimumSizeHint() const
{
    // Narrow enough for the smallest window, and one line high: the real height comes from
    // heightForWidth. A minimum measured at the narrowest width would claim more lines than the
    // label ever shows at its real width, and make scroll areas scroll for nothing.
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    const int width = qMin(sizeHint().width(), fm.averageCharWidth() * 6);
    return {width, fm.lineSpacing() + m.top() + m.bottom()};
}

void ClampLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    layoutText(width(), &p);
}

} // namespace vorna
