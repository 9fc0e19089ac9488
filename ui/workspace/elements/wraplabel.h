#pragma once
// A plain-text label that wraps at word boundaries and, when a single word is wider than the
// line (a long surname, an e-mail address), breaks inside it instead of pushing the layout
// wider. Everything else (text, font, colour, accessibility) is QLabel's.

#include <QLabel>

namespace vorna {

class WrapLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrapLabel(const QString &text = QString(), QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at `width` and returns its height; draws it when a painter is given.
    int layoutText(int width, QPainter *painter = nullptr) const;
};

} // namespace vorna
