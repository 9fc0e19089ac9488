/*
 * Draws a fixed-size round badge showing the initials computed from a name. The initials are
 * recomputed only on construction and setName.
 */
#include "ui/elements/initialsbadge.h"

#include "domain/identity.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QPainter>

namespace vorna {

InitialsBadge::InitialsBadge(const QString &name, int size, QWidget *parent)
    : QWidget(parent)
    , m_initials(vorna::initials(name))
    , m_size(size)
{
    a11y::hide(this);
    setFixedSize(size, size);
}

void InitialsBadge::setName(const QString &name)
{
    m_initials = vorna::initials(name);
    update();
}

void InitialsBadge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(theme::color(theme::ColorRole::PrimarySoft));
    p.drawEllipse(QRectF(rect()));
    QFont f = font();
    // The text scales with the badge: 38 % of the size, so 40 gives qRound(15.2) = 15 px.
    f.setPixelSize(qRound(m_size * 0.38));
    f.setWeight(QFont::ExtraBold);
    p.setFont(f);
    p.setPen(theme::color(theme::ColorRole::Primary));
    p.drawText(rect(), Qt::AlignCenter, m_initials);
}

} // namespace vorna
