#pragma once
// The building blocks the workspace's data screens share: the scrolling page with its centred
// column and optional fixed header, shown through a LoadView; the two columns of the wide
// layouts; cards; styled text; forms with their banner and success line; hidden form values.

#include <QList>
#include <QMargins>
#include <QString>

class QFrame;
class QGridLayout;
class QLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vorna {

class CenteredColumn;
class Form;
class FormError;
class LoadView;
class StatusLine;
class WrapLabel;

// The padding of a page's scrolling content: the screen padding left and right, these above and
// below. A narrow page "edge to edge" leaves its sides to the content (a header bar across the
// whole width, cards that pad themselves).
struct PagePadding {
    int wideTop = 32;      // from 768 wide
    int narrowTop = 16;    // below 768
    int bottom = 40;
    bool narrowEdgeToEdge = false;
};

struct ScreenPage {
    LoadView *view = nullptr;        // fills the screen; shows the page once loaded
    QScrollArea *scroll = nullptr;
    QVBoxLayout *page = nullptr;     // the scrolling content's layout: the column, then a stretch
    CenteredColumn *column = nullptr;

    QVBoxLayout *body() const;
    QWidget *inner() const;
};

// Builds the page of `screen` (which gets a layout of its own): a scroll area holding a column no
// wider than `maxWidth`, centred, padded as `padding` says. A `fixedHeader` (a PageHeader) stands
// above the scrolling part in a column of the same width: its own bar on narrow windows, part of
// the page from 768 wide, where it is inset by the screen padding (plus `headerRightInset`).
ScreenPage buildScreenPage(QWidget *screen, int maxWidth, const PagePadding &padding,
                           QWidget *fixedHeader = nullptr, int headerRightInset = 0);

// Places `left` one under the other in the grid's first column and `right` beside them, spanning
// them, from the top; on narrow screens all in one column, `right` last. Stretches divide the
// width between the two columns.
void placeColumns(QGridLayout *grid, const QList<QWidget *> &left, QWidget *right, bool wide, int leftStretch,
                  int rightStretch);

// Takes `slot` out of `layout` and deletes it later, then makes `with` the slot's widget.
void replaceIn(QLayout *layout, QWidget *&slot, QWidget *with);

// A card: the surface with a border and round corners, a column inside.
QFrame *card(QWidget *parent = nullptr, const QMargins &margins = {20, 20, 20, 20}, int spacing = 12);
QVBoxLayout *cardColumn(QWidget *card);

// The text with its first letter in capitals: a day label that starts a heading or a line.
inline QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A wrapping label in a text style and tone of the theme (either may be null).
WrapLabel *styledText(const QString &value, const char *style, QWidget *parent, const char *tone = nullptr);

// A value submitted with `form` without being shown.
QWidget *addHiddenValue(QWidget *form, const QString &name, const QString &value);

// A form in a column of `spacing`, named for assistive technology, starting with its error banner
// and, when asked, the line that tells its success.
struct FormParts {
    Form *form = nullptr;
    QVBoxLayout *layout = nullptr;
    FormError *banner = nullptr;
    StatusLine *done = nullptr;
};
FormParts makeForm(QWidget *parent, const QString &accessibleName, int spacing = 16, bool withDone = true);

} // namespace vorna
