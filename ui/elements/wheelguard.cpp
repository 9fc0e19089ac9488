#include "ui/elements/wheelguard.h"

#include "ui/elements/timefield.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace vorna::wheelguard {

namespace {

// The input `widget` belongs to (itself, or the spin box around its line edit), or null.
QWidget *wheelInputOf(QWidget *widget)
{
    for (QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (changesOnWheel(w))
            return w;
        // Only the input's own parts count: a page holding inputs is not one.
        if (!qobject_cast<QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget()))
            break;
    }
    return nullptr;
}

QAbstractScrollArea *scrollingPageOf(QWidget *widget)
{
    for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
            return area;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish) {
            // Qt's own policy for these inputs takes the focus on the wheel, which would let the
            // very wheel turn that passes over them change them.
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && changesOnWheel(widget) && widget->focusPolicy() == Qt::WheelFocus)
                widget->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
            return false;
        QWidget *input = wheelInputOf(static_cast<QWidget *>(watched));
        // Inside a pop-up the owner opened (a calendar's year) the wheel is meant for it.
        if (!input || input->hasFocus() || !input->isEnabled() || input->window()->windowType() == Qt::Popup)
            return false;
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (QAbstractScrollArea *page = scrollingPageOf(input)) {
            QWidget *viewport = page->viewport();
            QWheelEvent scroll(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                               wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                               wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
            QCoreApplication::sendEvent(viewport, &scroll);
        }
        // Taken here either way: the input never sees it.
        wheel->accept();
        return true;
    }
};

WheelGuard *guard = nullptr;

} // namespace

bool changesOnWheel(const QWidget *widget)
{
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const TimeInput *>(widget);
}

void install(QApplication &app)
{
    if (guard)
        return;
    guard = new WheelGuard(&app);
    app.installEventFilter(guard);
}

} // namespace vorna::wheelguard
