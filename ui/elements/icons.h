#pragma once
// Line icons: SVG shapes on a 24 x 24 grid, stroked (width 2 unless given, round caps and
// joins, no fill) in the colour of the text around them.

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

class QIcon;
class QPainter;

namespace vorna {

struct IconShape {
    QString body;            // SVG elements on the 24 x 24 grid
    double strokeWidth = 2;
};

namespace icons {
IconShape chevronLeft();     // back links, the previous day
IconShape chevronRight();    // the next day, link cards
IconShape calendar();        // agenda
IconShape people();          // customers
IconShape sliders();         // settings
IconShape chart();           // the summary
IconShape plus();            // free rows, new entries
IconShape fallback();        // any entry without an icon of its own
IconShape chevronDown();     // drop-downs, expandable sections
IconShape phone();           // call links
IconShape check();           // ticked boxes, success lines
IconShape close();           // closing dialogs and banners
IconShape search();          // search forms
IconShape clock();           // time inputs
IconShape alert();           // danger status lines
} // namespace icons

// Draws the icon scaled into `rect` in `color`.
void paintIcon(QPainter &painter, const QRectF &rect, const IconShape &shape, const QColor &color);

// An icon for a button's QIcon, drawn in `color` at `size` (sharp on high-density screens).
QIcon buttonIcon(const IconShape &shape, const QColor &color, int size);

// A square icon drawn in the widget's text colour (or an explicit one). Decorative: it is kept
// away from assistive technology, so the control around it carries the accessible name.
class IconView : public QWidget {
    Q_OBJECT

public:
    IconView(IconShape shape, int size, QWidget *parent = nullptr);

    void setShape(IconShape shape);
    // Overrides the text colour; an invalid colour goes back to the text colour.
    void setColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconShape m_shape;
    int m_size;
    QColor m_color;
};

} // namespace vorna
