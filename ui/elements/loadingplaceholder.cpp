/*
 * Draws a pulsing skeleton of a bar and two blocks while data loads. A QVariantAnimation drives
 * m_opacity back and forth, running only while the widget is shown. Breakpoints updates the side
 * padding as the width class changes, and paintEvent uses both values to lay out the shapes.
 */
#include "ui/elements/loadingplaceholder.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/theme.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace vorna {

namespace {
constexpr int kBarHeight = 28;
constexpr int kBlockHeight = 112;
constexpr int kBlockGap = 16;
} // namespace

LoadingPlaceholder::LoadingPlaceholder(QWidget *parent)
    : QWidget(parent)
    , m_color(theme::color(theme::ColorRole::Border))
    , m_pulse(new QVariantAnimation(this))
{
    a11y::setRole(this, QAccessible::StatusBar);
    setAccessibleName(QStringLiteral("Cargando…"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // One pulse is 1.2 s: from full to 40 % and back.
    m_pulse->setDuration(600);
    m_pulse->setStartValue(1.0);
    m_pulse->setEndValue(0.4);
    m_pulse->setEasingCurve(QEasingCurve::InOutSine);
    // Each animation step stores the new factor and repaints.
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    // Reversing and restarting on each finish makes the pulse loop without end: 1.0 to 0.4, then
    // 0.4 to 1.0.
    connect(m_pulse, &QVariantAnimation::finished, this, [this] {
        m_pulse->setDirection(m_pulse->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                   : QAbstractAnimation::Forward);
        m_pulse->start();
    });

    Breakpoints::follow(this, [this](WidthClass c) {
        m_padding = screenPadding(c);
        update();
    });
}

void LoadingPlaceholder::setShapeColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize LoadingPlaceholder::sizeHint() const
{
    // With the default padding of 24 this is 48 + 28 + 2 × 128 = 332 px.
    return {480, 2 * m_padding + kBarHeight + 2 * (kBlockGap + kBlockHeight)};
}

void LoadingPlaceholder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_pulse->start();
}

void LoadingPlaceholder::hideEvent(QHideEvent *event)
{
    // Stopping on hide means no repaints are scheduled for an unseen widget; the next show
    // restarts the pulse.
    m_pulse->stop();
    QWidget::hideEvent(event);
}

void LoadingPlaceholder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The shapes sit in the same column as a screen's content would.
    const int width = qMin(this->width() - 2 * m_padding, theme::kFormMaxWidth);
    const int left = (this->width() - width) / 2;
    QColor c = m_color;
    // The alpha ranges from 0.7 at full opacity down to 0.28 at the pulse's low point.
    c.setAlphaF(0.7 * m_opacity);
    p.setBrush(c);
    // The shapes' tops fall at padding, padding + 44 and padding + 172.
    int y = m_padding;
    p.drawRoundedRect(QRectF(left, y, width * 2.0 / 3.0, kBarHeight), 10, 10);
    y += kBarHeight + kBlockGap;
    for (int i = 0; i < 2; ++i) {
        p.drawRoundedRect(QRectF(left, y, width, kBlockHeight), theme::kRadiusCard, theme::kRadiusCard);
        y += kBlockHeight + kBlockGap;
    }
}

} // namespace vorna
