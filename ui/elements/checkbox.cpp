/*
 * Draws the whole check box itself: a rounded box centred up and down at the left and the elided
 * label after it, with size hints built from the same constants.
 */
#include "ui/elements/checkbox.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QPainter>

namespace vorna {

namespace {
constexpr int kBox = 22;
constexpr int kBoxRadius = 6;
constexpr int kLabelGap = 12;
constexpr int kRowHeight = 44;
} // namespace

CheckBox::CheckBox(const QString &label, QWidget *parent)
    : QCheckBox(label, parent)
{
    setCursor(Qt::PointingHandCursor);
    setProperty("focusRadius", 10);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CheckBox::sizeHint() const
{
    return {kBox + kLabelGap + QFontMetrics(font()).horizontalAdvance(text()) + 4, kRowHeight};
}

QSize CheckBox::minimumSizeHint() const
{
    return {kBox + kLabelGap + QFontMetrics(font()).horizontalAdvance(QStringLiteral("…")) + 4, kRowHeight};
}

bool CheckBox::hitButton(const QPoint &pos) const
{
    // The whole row, label included, toggles the box, not only the square.
    return rect().contains(pos);
}

void CheckBox::paintEvent(QPaintEvent *)
{
    using theme::ColorRole;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.5);

    // In a 44 high row the box spans y 11 to 33; x starts at 1 so the left stroke is not clipped.
    const QRectF box(1, (height() - kBox) / 2.0, kBox, kBox);
    const bool checked = checkState() != Qt::Unchecked;
    if (checked) {
        p.setPen(QPen(theme::color(ColorRole::Primary), 1.5));
        p.setBrush(theme::color(ColorRole::Primary));
    } else {
        p.setPen(QPen(theme::color(underMouse() ? ColorRole::Primary : ColorRole::Muted), 1.5));
        p.setBrush(theme::color(underMouse() ? ColorRole::PrimarySoft : ColorRole::Surface));
    }
    // Inset by half the 1.5 pen width so the stroke stays inside the 22 px box.
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), kBoxRadius, kBoxRadius);
    if (checked)
        paintIcon(p, box.adjusted(3, 3, -3, -3), icons::check(), theme::color(ColorRole::PrimaryForeground));

    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const int x = kBox + kLabelGap;
    // Elided to the width left after the box and gap, less 2, and never below zero.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, width() - x - 2));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace vorna
