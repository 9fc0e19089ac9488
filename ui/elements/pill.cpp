/*
 * Paints a QLabel as a fully rounded badge in one of five tones. The constructor sets the
 * caption-size bold font once; sizeHint measures the text plus 10 px on each side at a fixed
 * height of 26, and paintEvent draws the tone's fill and border and then the text, elided to the
 * width the pill actually gets. setTone changes only the colours, so it repaints without a new
 * size.
 */
#include "ui/elements/pill.h"

#include "ui/elements/theme.h"

#include <QPainter>

namespace vorna {

namespace {
constexpr int kPillPadding = 10;
} // namespace

Pill::Pill(const QString &text, PillTone tone, QWidget *parent)
    : QLabel(text, parent)
    , m_tone(tone)
{
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(theme::kTextCaption);
    f.setWeight(QFont::Bold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Pill::setTone(PillTone tone)
{
    m_tone = tone;
    update();
}

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(font());
    // A text 50 px wide gives 70 x 26.
    return {fm.horizontalAdvance(text()) + 2 * kPillPadding, kHeight};
}

QSize Pill::minimumSizeHint() const
{
    // Short labels never shrink; a long one may give way down to a few letters and "…".
    const QFontMetrics fm(font());
    // A text narrower than the sample keeps its full width; a wider one may be squeezed down to
    // the width of the sample plus padding.
    return {qMin(sizeHint().width(), fm.horizontalAdvance(QStringLiteral("Confirm…")) + 2 * kPillPadding), kHeight};
}

void Pill::paintEvent(QPaintEvent *)
{
    using theme::ColorRole;
    QColor fill;
    QColor line;
    // Tones that set no fill or no line leave that QColor invalid, and it is then drawn with no
    // brush or no pen.
    ColorRole ink = ColorRole::Foreground;
    switch (m_tone) {
    case PillTone::Primary:
        fill = theme::color(ColorRole::PrimarySoft);
        ink = ColorRole::Primary;
        break;
    case PillTone::Accent:
        fill = theme::color(ColorRole::AccentSoft);
        ink = ColorRole::AccentForeground;
        break;
    case PillTone::Danger:
        fill = theme::color(ColorRole::DangerSoft);
        line = theme::color(ColorRole::Danger);
        // The danger border is the danger colour at 40% opacity.
        line.setAlphaF(0.4);
        ink = ColorRole::Danger;
        break;
    case PillTone::Plain:
        line = theme::color(ColorRole::Border);
        ink = ColorRole::Foreground;
        break;
    case PillTone::PlainMuted:
        line = theme::color(ColorRole::Border);
        ink = ColorRole::Muted;
        break;
    }

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on pixel centres, so it is not clipped at the
    // widget's edges.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(line.isValid() ? QPen(line, 1) : QPen(Qt::NoPen));
    p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    // A radius of half the height turns both ends into half circles.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(theme::color(ink));
    p.setFont(font());
    const QFontMetrics fm(font());
    // At its own sizeHint the allowed width is the text width plus 2, so the text is elided only
    // when the pill is made narrower.
    p.drawText(rect(), Qt::AlignCenter, fm.elidedText(text(), Qt::ElideRight, width() - 2 * kPillPadding + 2));
}

} // namespace vorna
