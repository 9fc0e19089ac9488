#pragma once
// A plain-text label that wraps at word boundaries and, when a single word is wider than the
// line (a long surname, an e-mail address), breaks inside it instead of pushing the layout
// wider. It may be limited to a number of lines: the last one then ends with "…" when the text
// needs more, so a long Spanish name or description never makes a list row wider or taller
// than its design. The label's text stays complete, for assistive technology and tooltips.
// Everything else (text, font, colour, accessibility) is QLabel's.

#include <QFont>
#include <QLabel>
#include <QList>
#include <QPair>
#include <QStringList>

namespace vorna {

class WrapLabel : public QLabel {
    Q_OBJECT

public:
    explicit WrapLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // The most lines shown; 0 (the default) shows them all. A limited label lays its lines out
    // from its top-left corner whatever the alignment, so its first line sits level with
    // whatever is beside it in a row.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }

    // Phrases whose words stay on one line ("30 min"); only the drawing changes, not the text.
    // Times of day ("9:00 a. m.") always stay on one line.
    void setNoBreakPhrases(const QStringList &phrases);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at `width` and returns its height; draws it when a painter is given.
    int layoutText(int width, QPainter *painter = nullptr) const;
    QString displayText() const;
    // Drops the kept measurements unless they were taken with the current text, font and
    // margins. Layouts ask for a label's size many times in one pass and each answer shapes the
    // whole text, so the answers are kept until something they depend on changes.
    void refreshMeasures() const;
    void dropMeasures();

    int m_maxLines = 0;
    QStringList m_noBreak;
    mutable bool m_measured = false;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QMargins m_measuredMargins;
    mutable QSize m_sizeHint;
    mutable QList<QPair<int, int>> m_heights; // (width, height), the few widths asked lately
};

} // namespace vorna
