/*
 * Draws the mark as eight filled rounded rectangles laid out on a 120 x 120 grid, and offers it
 * painted into any square of a caller's painter, rendered into a transparent square image, or
 * bundled as a multi-size icon. paintLogoMark is the one drawing path: logoImage and the LogoMark
 * widget call it with a square of their own size, and logoIcon calls logoImage once for each icon
 * size.
 */
#include "ui/elements/logomark.h"

#include "ui/elements/accessibility.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace vorna {

namespace {

// One shape of the mark, with one radius used for both corner axes, drawn with no outline.
struct MarkShape {
    QRectF rect;    // on the 120 x 120 grid
    qreal radius;
    QRgb rgb;
};

// Drawn in this order; the last entry is the dot, a circle of radius 11 at (86, 86).
constexpr MarkShape kShapes[] = {
    {{0, 0, 120, 120}, 30, 0x0F766E},    // background
    {{22, 30, 76, 68}, 14, 0xFFFFFF},    // page
    {{22, 30, 76, 18}, 9, 0xCDEBE6},     // top band
    {{38, 20, 9, 20}, 4.5, 0xFFFFFF},    // left ring
    {{73, 20, 9, 20}, 4.5, 0xFFFFFF},    // right ring
    {{39, 56, 42, 10}, 5, 0x0F766E},     // bar
    {{55, 56, 10, 32}, 5, 0x0F766E},     // stem
    {{75, 75, 22, 22}, 11, 0xF5B83D},    // dot
};

} // namespace

void paintLogoMark(QPainter &painter, const QRectF &rect)
{
    // Saving first and restoring at the end keeps the transform, pen, brush and hint from leaking
    // into the caller's painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // Grid units become pixels here; for a 32 px square the factor is 32 / 120, so the dot's
    // radius of 11 comes out near 2.9 px.
    painter.scale(rect.width() / 120.0, rect.height() / 120.0);
    painter.setPen(Qt::NoPen);
    for (const MarkShape &shape : kShapes) {
        // QColor::fromRgb ignores the alpha byte of a QRgb, so every shape is opaque.
        painter.setBrush(QColor::fromRgb(shape.rgb));
        painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    }
    painter.restore();
}

QImage logoImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so the pixels outside the background's rounded corners stay
    // clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintLogoMark(p, QRectF(0, 0, size, size));
    // The painter is ended before the image is returned and copied out.
    p.end();
    return image;
}

QIcon logoIcon()
{
    QIcon icon;
    // Each size is drawn on its own rather than scaled from one bitmap, so small icons stay sharp.
    for (int size : {16, 20, 24, 32, 40, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(logoImage(size)));
    return icon;
}

LogoMark::LogoMark(int size, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    if (label.isEmpty()) {
        a11y::hide(this);
    } else {
        a11y::setRole(this, QAccessible::Graphic);
        setAccessibleName(label);
    }
}

QSize LogoMark::sizeHint() const
{
    return {m_size, m_size};
}

void LogoMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintLogoMark(p, QRectF(0, 0, m_size, m_size));
}

} // namespace vorna
