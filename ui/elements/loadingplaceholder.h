#pragma once
// The loading view of the workspace: a status region announced as "Cargando…" with no visible
// text, showing three gently pulsing shapes (a bar two thirds wide, then two full-width blocks).

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace vorna {

class LoadingPlaceholder : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor shapeColor READ shapeColor WRITE setShapeColor)

public:
    explicit LoadingPlaceholder(QWidget *parent = nullptr);

    QColor shapeColor() const { return m_color; }
    void setShapeColor(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation *m_pulse;
    qreal m_opacity = 1.0;
    int m_padding = 24;
};

} // namespace vorna
