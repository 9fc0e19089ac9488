#pragma once
// A check box in the theme: a 22 px rounded box (filled in the primary colour with a white tick
// when checked) before its label, at least 44 high so it is easy to hit. Space toggles it; in a
// form it submits "on" when checked and nothing otherwise. A long label is elided with "…"
// (the full text stays its accessible name).

#include <QCheckBox>

namespace vorna {

class CheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace vorna
