/*
 * Gives buttons Enter activation through one application-wide event filter and removes the style's
 * dotted focus rectangle through a proxy style. install must run once the application exists;
 * repeated calls keep the first filter.
 */
#include "ui/elements/keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QRadioButton>

namespace vorna::keyboard {

namespace {

class EnterActivation : public QObject {
public:
    using QObject::QObject;

    // Sees key presses for every object in the application, so it returns false for anything that
    // is not a plain Enter on a focused push-style button, leaving the event untouched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Shift+Enter and the like keep their own meaning (a new line in a text area).
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->hasFocus() || isChoice(button))
            return false;
        // Holding Enter presses once, as holding Space does.
        if (!key->isAutoRepeat() && button->isEnabled())
            button->click();
        // The press is consumed even when it is an auto-repeat or the button is disabled, so it
        // never travels on to the form.
        return true;
    }

private:
    static bool isChoice(QAbstractButton *button)
    {
        return qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
    }
};

class NoFocusFrameStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Owned by the application once installed; it serves only as the guard that makes install
// idempotent.
EnterActivation *filter = nullptr;

} // namespace

void install(QApplication &app)
{
    if (filter)
        return;
    filter = new EnterActivation(&app);
    app.installEventFilter(filter);
}

QStyle *withoutFocusFrame(QStyle *base)
{
    // The proxy style owns `base`, and the caller owns the returned style.
    return new NoFocusFrameStyle(base);
}

} // namespace vorna::keyboard
