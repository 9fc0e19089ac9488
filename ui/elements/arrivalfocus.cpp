#include "ui/elements/arrivalfocus.h"

#include "ui/elements/carryover.h"

#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

namespace vorna::arrival {

namespace {

bool takesTab(const QWidget *w)
{
    // A scroll area takes Tab focus only to scroll; it is a container, not a control.
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !qobject_cast<const QScrollArea *>(w);
}

// Set on a screen from its arrival until focus is inside it.
constexpr char kArriving[] = "arrivalPending";
// Set on a screen while the focus waits on it for a block drawn anew (holdFocus, passOnFocus).
constexpr char kHandingOver[] = "focusHandingOver";

bool handingOver(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (w->property(kHandingOver).toBool())
            return true;
    }
    return false;
}

void settle(QWidget *screen)
{
    if (!screen->property(kArriving).toBool())
        return;
    // Only a control of the content counts: while that loads, the back link would be a stop the
    // content could not take over from.
    if (focusFirstControl(screen, false)) {
        screen->setProperty(kArriving, false);
        return;
    }
    if (!screen->isAncestorOf(screen->window()->focusWidget()))
        screen->setFocus(Qt::OtherFocusReason);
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
    if (!screen)
        return;
    screen->setProperty(kArriving, true);
    settle(screen);
    // A screen shown inside a frame that is itself still being put up is settled once it is.
    if (!screen->isVisible())
        QTimer::singleShot(0, screen, [screen] { settle(screen); });
}

void contentShown(QWidget *content)
{
    if (!content)
        return;
    for (QWidget *w = content; w; w = w->parentWidget()) {
        if (!w->property(kArriving).toBool())
            continue;
        // The screen is still arriving: whatever took focus meanwhile (the window coming up, the
        // panel) gives it to the content.
        w->setProperty(kArriving, false);
        // Content without controls (the not-found page) keeps it on the screen itself.
        if ((!w->isAncestorOf(w->window()->focusWidget()) || restsAbove(content)) && !focusFirstControl(content))
            w->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A block drawn anew hands the focus on by itself (passOnFocus).
    if (restsAbove(content) && !handingOver(content))
        focusFirstControl(content);
}

bool holdFocus(QWidget *leaving, QWidget *screen)
{
    if (!leaving || !screen)
        return false;
    const QWidget *focus = leaving->window()->focusWidget();
    const auto waitsForFocus = [leaving] {
        for (const QWidget *w : leaving->findChildren<QWidget *>())
            if (w->property(kFocusReturns).toBool())
                return true;
        return false;
    };
    if (!(focus && leaving->isAncestorOf(focus)) && !(!focus && waitsForFocus()))
        return false;
    screen->setProperty(kHandingOver, true);
    screen->setFocus(Qt::OtherFocusReason);
    return true;
}

void passOnFocus(QWidget *screen, QWidget *next, QWidget *heading, const QString &samePath)
{
    if (!screen)
        return;
    // Widgets just put into a shown layout appear a moment later.
    QTimer::singleShot(0, screen, [screen, next = QPointer<QWidget>(next), heading = QPointer<QWidget>(heading), samePath] {
        screen->setProperty(kHandingOver, false);
        if (screen->window()->focusWidget() != screen)
            return;
        if (QWidget *same = findByPath(next, samePath); same && same->isVisible() && same->isEnabled()
                                                            && (same->focusPolicy() & Qt::TabFocus)) {
            same->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (next && focusFirstControl(next, false))
            return;
        if (heading && heading->isVisible())
            heading->setFocus(Qt::OtherFocusReason);
    });
}

bool restsAbove(const QWidget *w)
{
    const QWidget *f = w->window()->focusWidget();
    return !f || f == w || f->isAncestorOf(w);
}

} // namespace vorna::arrival
