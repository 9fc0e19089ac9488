#pragma once
// The surroundings of the entry screens (welcome, sign-in, registration, new business, not
// found): a page that scrolls when the window is short and centres a narrow column, and the
// card those screens sit on.

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace vorna {

class WrapLabel;

// A card with the surface colour, a 1 px border, radius 16 and a light shadow (blur 16, offset
// (0, 2), the foreground colour at 8 %). The shadow is painted in a margin around the card, so
// the widget is kShadowMargin wider than the card on each side.
class EntryCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShadowMargin = 12;

    explicit EntryCard(QWidget *parent = nullptr);

    // The card's own layout; its padding follows the window's width.
    QVBoxLayout *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect cardRect() const;

    QVBoxLayout *m_content;
    QImage m_shadow;   // rendered for the current size
};

// A scrolling page holding one centred column at most `maxWidth` wide (the width of the visible
// card), vertically centred while it fits. Padding follows the window: 24 from 768 wide, 16
// below, plus room above and below.
class EntryPage : public QScrollArea {
    Q_OBJECT

public:
    explicit EntryPage(int maxWidth, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    // Stops centring vertically: the column starts at the top (screens under a header).
    void alignTop();

private:
    QVBoxLayout *m_column;
    QVBoxLayout *m_page;
};

// A label that wraps and carries one of the theme's text styles and tones.
WrapLabel *entryText(const QString &text, const char *textStyle, const char *tone, QWidget *parent);

} // namespace vorna
