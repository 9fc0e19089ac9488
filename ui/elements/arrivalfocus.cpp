#include "ui/elements/arrivalfocus.h"

#include <QScrollArea>
#include <QWidget>

namespace vorna::arrival {

namespace {

bool takesTab(const QWidget *w)
{
    // A scroll area takes Tab focus only to scroll; it is a container, not a control.
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !qobject_cast<const QScrollArea *>(w);
}

bool passedOver(const QWidget *w, const QWidget *within)
{
    for (; w && w != within; w = w->parentWidget()) {
        if (w->property(kPassOver).toBool())
            return true;
    }
    return false;
}

} // namespace

bool focusFirstControl(QWidget *within, bool orPassedOver)
{
    if (!within || !within->isVisible())
        return false;
    QWidget *fallback = nullptr;
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
        if (!within->isAncestorOf(w) || !takesTab(w))
            continue;
        if (!passedOver(w, within)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (!fallback)
            fallback = w;
    }
    if (!fallback || !orPassedOver)
        return false;
    fallback->setFocus(Qt::OtherFocusReason);
    return true;
}

void arrive(QWidget *screen)
{
    // Only a control of the content counts: while that loads, the back link would be a stop the
    // content could not take over from.
    if (!screen || focusFirstControl(screen, false))
        return;
    screen->setFocus(Qt::OtherFocusReason);
}

bool restsAbove(const QWidget *w)
{
    const QWidget *f = w->window()->focusWidget();
    return !f || f == w || f->isAncestorOf(w);
}

} // namespace vorna::arrival
