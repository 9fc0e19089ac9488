#include "ui/elements/scrollcontent.h"

#include <QLayout>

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
