#pragma once
// The product's brand as a link to the root route: the mark at 34 and the word "vorna" with
// its amber dot.

#include <QAbstractButton>
#include <QColor>

namespace vorna {

class BrandLink : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor dotColor READ dotColor WRITE setDotColor)

public:
    explicit BrandLink(QWidget *parent = nullptr);

    QColor dotColor() const { return m_dotColor; }
    void setDotColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont wordFont() const;

    QColor m_dotColor;
};

} // namespace vorna
