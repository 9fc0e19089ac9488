#include "ui/elements/wraplabel.h"

#include <QPainter>
#include <QRegularExpression>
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
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrapLabel::setMaxLines(int lines)
{
    m_maxLines = qMax(0, lines);
    dropMeasures();
    updateGeometry();
    update();
}

void WrapLabel::setNoBreakPhrases(const QStringList &phrases)
{
    m_noBreak = phrases;
    dropMeasures();
    updateGeometry();
    update();
}

QString WrapLabel::displayText() const
{
    // A text layout breaks lines only at the Unicode line separator, not at "\n".
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    for (const QString &phrase : m_noBreak) {
        QString joined = phrase;
        joined.replace(QLatin1Char(' '), QChar(0x00A0));
        shown.replace(phrase, joined);
    }
    // A time of day never breaks: "9:00 a. m." stays on one line.
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}:\\d{2}) ([ap]\\.) (m\\.)"));
    if (shown.contains(QLatin1Char(':')))
        shown.replace(time, QStringLiteral("\\1\u00a0\\2\u00a0\\3"));
    return shown;
}

int WrapLabel::layoutText(int width, QPainter *painter) const
{
    const QMargins m = contentsMargins();
    const int inner = qMax(1, width - m.left() - m.right());
    const bool limited = m_maxLines > 0;

    const QString shown = displayText();
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    if (!limited)
        option.setAlignment(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    layout.setTextOption(option);
    const QFontMetricsF fm(font());
    int lines = 0;
    int lastStart = 0;
    bool cut = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(inner);
        if (limited && lines == m_maxLines) {
            // The text needs more lines than allowed; this one (laid out, as every line
            // created must be before the layout ends) is not shown.
            cut = true;
            break;
        }
        line.setPosition(QPointF(0, lines * fm.lineSpacing()));
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (limited)
        lines = qMax(lines, 1);
    const qreal textHeight = lines * fm.lineSpacing();

    if (painter) {
        const QRect area = contentsRect();
        qreal top = area.top();
        if (!limited) {
            if (alignment() & Qt::AlignVCenter)
                top += (area.height() - textHeight) / 2;
            else if (alignment() & Qt::AlignBottom)
                top += area.height() - textHeight;
        }
        painter->setPen(palette().color(foregroundRole()));
        painter->setFont(font());
        if (!cut) {
            layout.draw(painter, QPointF(area.left(), top));
        } else {
            // Every line but the last as laid out; the last one holds the rest of the text,
            // elided to the width.
            for (int i = 0; i < lines - 1; ++i)
                layout.lineAt(i).draw(painter, QPointF(area.left(), top));
            const QString rest = shown.mid(lastStart).simplified();
            const QString elided = fm.elidedText(rest, Qt::ElideRight, inner);
            painter->drawText(QPointF(area.left(), top + (lines - 1) * fm.lineSpacing() + fm.ascent()), elided);
        }
    }
    return int(std::ceil(textHeight)) + m.top() + m.bottom();
}

void WrapLabel::refreshMeasures() const
{
    if (m_measured && m_measuredText == text() && m_measuredFont == font() && m_measuredMargins == contentsMargins())
        return;
    m_measured = true;
    m_measuredText = text();
    m_measuredFont = font();
    m_measuredMargins = contentsMargins();
    m_sizeHint = QSize();
    m_heights.clear();
}

void WrapLabel::dropMeasures()
{
    m_measured = false;
    m_sizeHint = QSize();
    m_heights.clear();
}

int WrapLabel::heightForWidth(int width) const
{
    refreshMeasures();
    for (const auto &[measuredWidth, height] : std::as_const(m_heights)) {
        if (measuredWidth == width)
            return height;
    }
    const int height = layoutText(width);
    if (m_heights.size() == 4)
        m_heights.removeFirst();
    m_heights.append({width, height});
    return height;
}

QSize WrapLabel::sizeHint() const
{
    refreshMeasures();
    if (m_sizeHint.isValid())
        return m_sizeHint;
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    int natural = 0;
    if (m_maxLines > 0) {
        natural = fm.horizontalAdvance(text());
    } else {
        for (const QString &line : text().split(QLatin1Char('\n')))
            natural = qMax(natural, fm.horizontalAdvance(line));
    }
    const int width = natural + m.left() + m.right() + 1;
    m_sizeHint = QSize(width, heightForWidth(width));
    return m_sizeHint;
}

QSize WrapLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm(font());
    if (m_maxLines > 0) {
        // Narrow enough for the smallest window, and one line high: the real height comes from
        // heightForWidth. A minimum measured at the narrowest width would claim more lines than
        // the label ever shows at its real width, and make scroll areas scroll for nothing.
        const int width = qMin(sizeHint().width(), fm.averageCharWidth() * 6);
        return {width, fm.lineSpacing() + m.top() + m.bottom()};
    }
    // Narrow enough for the smallest window; the height follows from heightForWidth.
    const int width = qMin(sizeHint().width(), fm.averageCharWidth() * 8);
    return {width, heightForWidth(width)};
}

void WrapLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    layoutText(width(), &p);
}

} // namespace vorna
