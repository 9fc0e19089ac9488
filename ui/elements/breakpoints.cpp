/*
 * Maps a top-level window's width to one of four width classes and keeps one watcher per window,
 * found again by its object name among the window's direct children. The watcher filters the
 * window's resize events and emits changed only when the class differs, so resizes within one band
 * stay silent. follow hands a widget to a Follower, which calls its callback at once and on each
 * change, and moves to another window's watcher when the widget is shown there.
 */
#include "ui/elements/breakpoints.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace vorna {

// Checked from the widest band down, so each bound is inclusive: 768 gives Medium, 767 gives Small
// and 639 gives Phone.
WidthClass widthClassFor(int windowWidth)
{
    if (windowWidth >= kBreakpointLarge)
        return WidthClass::Large;
    if (windowWidth >= kBreakpointMedium)
        return WidthClass::Medium;
    if (windowWidth >= kBreakpointSmall)
        return WidthClass::Small;
    return WidthClass::Phone;
}

int screenPadding(WidthClass c)
{
    return isWide(c) ? 24 : 16;
}

Breakpoints::Breakpoints(QWidget *window)
    : QObject(window)
    , m_window(window)
    , m_class(widthClassFor(window->width()))
{
    // This name is what of() looks for; without it every call would create another watcher on the
    // same window.
    setObjectName(QStringLiteral("breakpoints"));
    window->installEventFilter(this);
}

Breakpoints *Breakpoints::of(QWidget *widget)
{
    QWidget *window = widget->window();
    if (auto *existing = window->findChild<Breakpoints *>(QStringLiteral("breakpoints"), Qt::FindDirectChildrenOnly))
        return existing;
    return new Breakpoints(window);
}

bool Breakpoints::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        const WidthClass now = widthClassFor(m_window->width());
        if (now != m_class) {
            m_class = now;
            emit changed(now);
        }
    }
    return false;
}

namespace {

// Connects a widget to its window's watcher, and moves the connection along when the widget
// is shown inside another window.
class Follower : public QObject {
public:
    Follower(QWidget *widget, std::function<void(WidthClass)> apply)
        : QObject(widget)
        , m_widget(widget)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        // A widget still being assembled has no window yet; it is attached when it is shown,
        // which comes before its first paint.
        if (widget->isVisible())
            attach();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show)
            attach();
        return false;
    }

private:
    void attach()
    {
        Breakpoints *watcher = Breakpoints::of(m_widget);
        // The same window as before needs no new connection and no extra call of the callback.
        if (watcher == m_watcher)
            return;
        if (m_watcher)
            disconnect(m_connection);
        m_watcher = watcher;
        m_connection = connect(watcher, &Breakpoints::changed, this, [this](WidthClass c) { m_apply(c); });
        m_apply(watcher->widthClass());
    }

    QWidget *m_widget;
    std::function<void(WidthClass)> m_apply;
    QPointer<Breakpoints> m_watcher;
    QMetaObject::Connection m_connection;
};

} // namespace

void Breakpoints::follow(QWidget *widget, std::function<void(WidthClass)> apply)
{
    new Follower(widget, std::move(apply));
}

} // namespace vorna
