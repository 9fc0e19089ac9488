#pragma once
// A square outlined link showing only an icon (the agenda's previous and next day); its
// accessible name says where it goes.

#include "ui/elements/icons.h"

#include <QAbstractButton>

namespace vorna {

class SquareLink : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kSize = 44;

    SquareLink(IconShape icon, const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IconShape m_icon;
};

} // namespace vorna
