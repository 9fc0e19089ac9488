#pragma once
// The widget a resizable scroll area holds. Its height is the height its layout needs at the
// viewport's real width (heightForWidth), never a minimum worked out for the narrowest width
// any wrapping text could take: such a minimum is taller than the content really is, and made
// pages and dialogs whose content fits show a scroll bar and scroll into empty space.

#include <QWidget>

namespace vorna {

class ScrollContent : public QWidget {
    Q_OBJECT

public:
    explicit ScrollContent(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
};

// Scrolls the scroll areas holding `w` so that it is whole in view, once the layout has placed
// it: a banner or a status that appears where the page is scrolled away from (a refusal above a
// form scrolled down) is seen where it is announced.
void bringIntoView(QWidget *w);

} // namespace vorna
