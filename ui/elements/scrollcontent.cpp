#include "ui/elements/scrollcontent.h"

#include <QLayout>
#include <QScrollArea>
#include <QTimer>

namespace vorna {

ScrollContent::ScrollContent(QWidget *parent)
    : QWidget(parent)
{
}

QSize ScrollContent::minimumSizeHint() const
{
    QLayout *own = layout();
    if (!own)
        return QWidget::minimumSizeHint();
    const QSize minimum = own->totalMinimumSize();
    // With wrapping text the scroll area asks heightForWidth at the viewport's width, which
    // covers everything the content needs there; only a layout without it needs its minimum
    // height for the scroll area to scroll.
    if (own->hasHeightForWidth())
        return {minimum.width(), 0};
    return minimum;
}

} // namespace vorna

namespace vorna {

void bringIntoView(QWidget *w)
{
    if (!w)
        return;
    // A widget just shown is laid out on the next turn of the event loop; its place is known
    // only then.
    QTimer::singleShot(0, w, [w] {
        if (!w->isVisible())
            return;
        for (QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
            auto *area = qobject_cast<QScrollArea *>(p);
            if (area && area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w, 0, 16);
        }
    });
}

} // namespace vorna
