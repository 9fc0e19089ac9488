#pragma once
// The product's mark: a teal tile with a calendar page, its rings, a "T" bar and an amber dot,
// drawn from its shapes on a 120 x 120 grid at any size.

#include <QIcon>
#include <QWidget>

class QPainter;

namespace vorna {

// Draws the mark scaled into the square `rect`.
void paintLogoMark(QPainter &painter, const QRectF &rect);

// The application icon: the mark rendered at the sizes window systems ask for.
QIcon logoIcon();
// One rendering of the mark, `size` pixels square, transparent around the tile.
QImage logoImage(int size);

class LogoMark : public QWidget {
    Q_OBJECT

public:
    // With a label the mark is an image with that accessible name; without one it is decorative
    // and hidden from assistive technology.
    explicit LogoMark(int size = 32, const QString &label = QString(), QWidget *parent = nullptr);

    int markSize() const { return m_size; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
};

} // namespace vorna
