#include "ui/elements/pill.h"

#include "ui/elements/theme.h"

#include <QPainter>

namespace vorna {

namespace {
constexpr int kPadding = 10;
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

QSize Pill::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 2 * kPadding, kHeight};
}

void Pill::paintEvent(QPaintEvent *)
{
    using theme::ColorRole;
    const ColorRole fill = m_tone == PillTone::Primary ? ColorRole::PrimarySoft : ColorRole::AccentSoft;
    const ColorRole ink = m_tone == PillTone::Primary ? ColorRole::Primary : ColorRole::AccentForeground;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(fill));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setPen(theme::color(ink));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vorna
