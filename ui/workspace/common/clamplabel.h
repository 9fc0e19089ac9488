#pragma once
// A plain-text label that wraps (inside long words too) up to a number of lines and ends the
// last one with "…" when the text needs more, so a long Spanish name or description never
// pushes a list row wider or taller than its design. The label's text stays complete, for
// assistive technology and tooltips.

#include <QLabel>

namespace vorna {

class ClampLabel : public QLabel {
    Q_OBJECT

public:
    explicit ClampLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    // Phrases whose words stay on one line ("30 min"); only the drawing changes, not the text.
    void setNoBreakPhrases(const QStringList &phrases);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at `width`; returns the height used, drawing when a painter is given.
    int layoutText(int width, QPainter *painter = nullptr) const;
    QString displayText() const;

    int m_maxLines;
    QStringList m_noBreak;
};

} // namespace vorna
