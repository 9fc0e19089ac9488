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

} // namespace vorna
