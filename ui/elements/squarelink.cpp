/*
 * Builds and paints the icon-only square link. The constructor fixes its size and sets its
 * accessible role, name, tooltip, pointer cursor and focus policy. paintEvent draws an outlined
 * rounded square with the icon centred in it.
 */
#include "ui/elements/squarelink.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QPainter>

namespace vorna {

using theme::ColorRole;

SquareLink::SquareLink(IconShape icon, const QString &accessibleName, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
{
    a11y::setRole(this, QAccessible::Link);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(kSize, kSize);
}

QSize SquareLink::sizeHint() const
{
    return {kSize, kSize};
}

void SquareLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressing uses the same soft fill as hovering, so the feedback stays while the button is held
    // down.
    const bool hover = underMouse() || isDown();
    p.setPen(QPen(theme::color(ColorRole::Border), 1));
    p.setBrush(theme::color(hover ? ColorRole::PrimarySoft : ColorRole::Surface));
    // The half-pixel inset puts the 1 px border on whole pixels rather than across two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), theme::kRadiusControl, theme::kRadiusControl);
    constexpr int icon = 22;
    // With kSize 44 and a 22 px icon, the icon starts at (44 - 22) / 2 = 11 on each axis.
    paintIcon(p, QRectF((width() - icon) / 2.0, (height() - icon) / 2.0, icon, icon), m_icon,
              theme::color(ColorRole::Foreground));
}

} // namespace vorna
