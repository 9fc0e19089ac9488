/*
 * Holds the line-icon set and the two ways of drawing it. Each function in icons returns only SVG
 * body elements plus a stroke width. paintIcon wraps that body in a complete 24 × 24 SVG document
 * on every call and renders it into any rectangle. IconView repaints through paintIcon whenever
 * its shape or colour changes. buttonIcon renders the same shape into fixed pixmaps for a QIcon.
 */
#include "ui/elements/icons.h"

#include "ui/elements/accessibility.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vorna {

namespace icons {

// Chevrons use a 2.2 stroke and check uses 2.4; every other shape keeps the struct's default of 2.
IconShape chevronLeft()
{
    return {QStringLiteral(R"(<path d="M15 6l-6 6 6 6"/>)"), 2.2};
}

IconShape calendar()
{
    return {QStringLiteral(R"(<rect x="3" y="5" width="18" height="16" rx="3"/>)"
                           R"(<path d="M3 10h18M8 3v4M16 3v4"/>)")};
}

IconShape people()
{
    return {QStringLiteral(R"(<circle cx="9" cy="8" r="3.5"/>)"
                           R"(<path d="M2.5 20a6.5 6.5 0 0 1 13 0M16 4.5a3.5 3.5 0 0 1 0 7)"
                           R"(M18 14.5a6.5 6.5 0 0 1 3.5 5.5"/>)")};
}

IconShape sliders()
{
    return {QStringLiteral(R"(<path d="M4 7h10M18 7h2M4 17h4M12 17h8"/>)"
                           R"(<circle cx="16" cy="7" r="2"/><circle cx="10" cy="17" r="2"/>)")};
}

IconShape chart()
{
    return {QStringLiteral(R"(<path d="M4 20h16M7 16v-5M12 16V6M17 16v-8"/>)")};
}

IconShape plus()
{
    return {QStringLiteral(R"(<path d="M12 5v14M5 12h14"/>)")};
}

IconShape fallback()
{
    return {QStringLiteral(R"(<circle cx="12" cy="12" r="4"/>)")};
}

IconShape chevronRight()
{
    return {QStringLiteral(R"(<path d="M9 6l6 6-6 6"/>)"), 2.2};
}

IconShape chevronDown()
{
    return {QStringLiteral(R"(<path d="M6 9l6 6 6-6"/>)"), 2.2};
}

IconShape phone()
{
    return {QStringLiteral(R"(<path d="M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2)"
                           R"(A16 16 0 0 1 3 6a2 2 0 0 1 2-2"/>)")};
}

IconShape check()
{
    return {QStringLiteral(R"(<path d="M5 12l5 5L20 7"/>)"), 2.4};
}

IconShape close()
{
    return {QStringLiteral(R"(<path d="M18 6L6 18M6 6l12 12"/>)")};
}

IconShape search()
{
    return {QStringLiteral(R"(<circle cx="11" cy="11" r="7"/><path d="M21 21l-4.3-4.3"/>)")};
}

IconShape clock()
{
    return {QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 2"/>)")};
}

IconShape alert()
{
    return {QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 8v5M12 16.5v.01"/>)")};
}

} // namespace icons

void paintIcon(QPainter &painter, const QRectF &rect, const IconShape &shape, const QColor &color)
{
    // HexRgb drops the alpha, so the alpha goes into stroke-opacity. For example, red at alpha 128
    // becomes "#ff0000" with an opacity of about 0.502.
    const QString svg = QStringLiteral(
                            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                            R"(stroke="%1" stroke-opacity="%2" stroke-width="%3" stroke-linecap="round" )"
                            R"(stroke-linejoin="round">%4</svg>)")
                            .arg(color.name(QColor::HexRgb))
                            .arg(color.alphaF())
                            .arg(shape.strokeWidth)
                            .arg(shape.body);
    // The renderer scales the 24 × 24 viewBox to fill `rect`, so a non-square rect stretches the
    // icon.
    QSvgRenderer renderer(svg.toUtf8());
    renderer.render(&painter, rect);
}

IconView::IconView(IconShape shape, int size, QWidget *parent)
    : QWidget(parent)
    , m_shape(std::move(shape))
    , m_size(size)
{
    // Mouse transparency lets clicks reach the control underneath, which also carries the
    // accessible name.
    a11y::hide(this);
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setShape(IconShape shape)
{
    m_shape = std::move(shape);
    update();
}

void IconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize IconView::sizeHint() const
{
    return {m_size, m_size};
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A default-constructed m_color is invalid, so the icon follows the palette's text colour
    // until setColor gives a valid one.
    const QColor color = m_color.isValid() ? m_color : palette().color(foregroundRole());
    paintIcon(p, QRectF(rect()), m_shape, color);
}

QIcon buttonIcon(const IconShape &shape, const QColor &color, int size)
{
    QIcon icon;
    // Draws at 1× and 2×. For size 16 the pixmaps are 16 and 32 pixels, and the ratio set below
    // makes both 16 logical pixels.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            paintIcon(p, QRectF(0, 0, size * scale, size * scale), shape, color);
        }
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap, QIcon::Normal);
        // Giving Disabled its own pixmap keeps the same colour instead of the greyed version QIcon
        // would otherwise derive.
        icon.addPixmap(pixmap, QIcon::Disabled);
    }
    return icon;
}

} // namespace vorna
