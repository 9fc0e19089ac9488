#include "ui/elements/focusring.h"

#include "ui/elements/theme.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFocusEvent>
#include <QPainter>

namespace vorna {

namespace {
constexpr int kRingGap = 2;    // between the control and the ring
constexpr int kWidth = 2;  // of the ring itself
} // namespace

class FocusTracker : public QObject {
public:
    using QObject::QObject;

    static FocusTracker *instance;
    QPointer<FocusRing> ring;
    bool pointerLast = false; // the last input was a click or a touch, not a key

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (!widget || !wantsRing(widget))
                break;
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Like a browser's focus-visible: a click gives focus without drawing the ring, and
            // so does focus that the program moves (a new screen's first control, a button
            // taking focus back) after the person last used the pointer.
            if (reason == Qt::MouseFocusReason)
                break;
            if (pointerLast && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason
                && reason != Qt::ShortcutFocusReason)
                break;
            show(widget);
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            pointerLast = true;
            break;
        case QEvent::KeyPress:
            pointerLast = false;
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
        case QEvent::EnabledChange:
            if (ring && ring->m_target == watched)
                ring->follow(nullptr);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // The control moves with any container between it and the ring's host, and such a
            // move sends the control itself no event (a banner appearing above a section).
            if (ring && ring->m_target && ring->isVisible() && watched->isWidgetType()) {
                auto *moved = static_cast<QWidget *>(watched);
                if (moved == ring->m_target || (moved != ring->parentWidget() && moved->isAncestorOf(ring->m_target)
                                                && ring->parentWidget()->isAncestorOf(moved)))
                    ring->place();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    static bool wantsRing(QWidget *widget)
    {
        const QVariant wants = widget->property(FocusRing::kWantsRing);
        if (wants.isValid())
            return wants.toBool();
        return qobject_cast<QAbstractButton *>(widget) != nullptr;
    }

    void show(QWidget *widget)
    {
        QWidget *host = ringHost(widget);
        if (!host)
            return;
        if (!ring)
            ring = new FocusRing(host);
        else if (ring->parentWidget() != host)
            ring->setParent(host);
        ring->follow(widget);
    }

    // The ring sits outside the control, so it lives in the nearest ancestor with room for it
    // (a form without margins would clip it), but never leaves a scrolling viewport.
    static QWidget *ringHost(QWidget *widget)
    {
        QWidget *host = widget->parentWidget();
        if (!host)
            return nullptr;
        const int out = kRingGap + kWidth;
        QRect ring = widget->geometry().adjusted(-out, -out, out, out);
        while (!host->rect().contains(ring) && host->parentWidget() && !host->isWindow()
               && !qobject_cast<QAbstractScrollArea *>(host->parentWidget())) {
            ring.translate(host->pos());
            host = host->parentWidget();
        }
        return host;
    }
};

FocusTracker *FocusTracker::instance = nullptr;

void FocusRing::install(QApplication &app)
{
    if (FocusTracker::instance)
        return;
    FocusTracker::instance = new FocusTracker(&app);
    app.installEventFilter(FocusTracker::instance);
}

QWidget *FocusRing::currentTarget()
{
    if (!FocusTracker::instance || !FocusTracker::instance->ring)
        return nullptr;
    FocusRing *ring = FocusTracker::instance->ring;
    return ring->isVisible() ? ring->m_target.data() : nullptr;
}

FocusRing::FocusRing(QWidget *parent)
    : QWidget(parent)
    , m_color(theme::color(theme::ColorRole::Focus))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::setRingColor(const QColor &color)
{
    m_color = color;
    update();
}

void FocusRing::follow(QWidget *target)
{
    m_target = target;
    if (!target) {
        hide();
        return;
    }
    place();
    raise();
    show();
}

void FocusRing::place()
{
    if (!m_target)
        return;
    const int out = kRingGap + kWidth;
    const QPoint origin = m_target->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(origin, m_target->size()).adjusted(-out, -out, out, out));
    update();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, kWidth);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QVariant r = m_target->property(kRadius);
    const qreal radius = (r.isValid() ? r.toInt() : theme::kRadiusControl) + kRingGap + kWidth / 2.0;
    const qreal half = kWidth / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius, radius);
}

} // namespace vorna
