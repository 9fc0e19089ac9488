/*
 * Builds the scaffolding that the workspace's data screens share, plus small helpers around it.
 * buildScreenPage puts a ScrollContent inside a frameless scroll area. The content's layout holds
 * a CenteredColumn and then a stretch. When a fixed header is given, the scroll area is wrapped in
 * a holder with the header above it, and the result goes to a LoadView that fills the screen
 * through a margin-less layout. A Breakpoints::follow callback then reapplies the paddings on
 * every width-class change. The remaining functions are independent builders that keep no state
 * between calls.
 */
#include "ui/workspace/common/screenpage.h"

#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/form.h"
#include "ui/elements/formerror.h"
#include "ui/elements/loadview.h"
#include "ui/elements/scrollcontent.h"
#include "ui/elements/statusline.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorna {

// body() and inner() forward to the column, so they only work on a ScreenPage returned by
// buildScreenPage; on a default-constructed one, column is null.
QVBoxLayout *ScreenPage::body() const
{
    return column->content();
}

QWidget *ScreenPage::inner() const
{
    return column->inner();
}

ScreenPage buildScreenPage(QWidget *screen, int maxWidth, const PagePadding &padding, QWidget *fixedHeader,
                           int headerRightInset)
{
    ScreenPage page;
    page.scroll = new QScrollArea;
    page.scroll->setWidgetResizable(true);
    page.scroll->setFrameShape(QFrame::NoFrame);
    // The page scrolls to the focused control; the scroll area itself is no Tab stop.
    page.scroll->setFocusPolicy(Qt::NoFocus);
    // With horizontal scrolling off and widgetResizable on, the content takes the viewport's width
    // instead of scrolling sideways.
    page.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new ScrollContent;
    page.page = new QVBoxLayout(content);
    page.page->setSpacing(0);
    page.column = new CenteredColumn(maxWidth, content);
    page.page->addWidget(page.column);
    // The stretch after the column keeps the column at the top when the content is shorter than
    // the viewport.
    page.page->addStretch(1);
    page.scroll->setWidget(content);

    // The LoadView shows this widget: either the scroll area alone, or the holder with the header
    // above it.
    QWidget *shown = page.scroll;
    QVBoxLayout *headerBoxLayout = nullptr;
    if (fixedHeader) {
        // The header stays above the scrolling part: on narrow windows it is the screen's top bar.
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->setSpacing(0);
        auto *headerBox = new QWidget(holder);
        headerBoxLayout = new QVBoxLayout(headerBox);
        auto *headerColumn = new CenteredColumn(maxWidth, headerBox);
        // The header is reparented into the header column's inner widget before it is added, so a
        // header created with another parent moves here.
        fixedHeader->setParent(headerColumn->inner());
        headerColumn->content()->addWidget(fixedHeader);
        headerBoxLayout->addWidget(headerColumn);
        holderLayout->addWidget(headerBox);
        page.scroll->setParent(holder);
        // Stretch 1 gives the scroll area all the height left under the header.
        holderLayout->addWidget(page.scroll, 1);
        shown = holder;
    }

    page.view = new LoadView(shown, screen);
    auto *outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page.view);

    // The callback captures the layouts, padding and inset by value, not the ScreenPage, which is
    // returned as a copy. Example with narrowEdgeToEdge and the default padding: on a narrow
    // window side is 0 and the top is 16; on a wide one, both sides are the screen padding and the
    // top is 32.
    Breakpoints::follow(screen, [pageLayout = page.page, headerBoxLayout, padding, headerRightInset](WidthClass c) {
        const bool wide = isWide(c);
        const int pad = screenPadding(c);
        const int side = wide || !padding.narrowEdgeToEdge ? pad : 0;
        pageLayout->setContentsMargins(side, wide ? padding.wideTop : padding.narrowTop, side, padding.bottom);
        // On wide windows the header gets the screen padding on the left, that padding plus
        // headerRightInset on the right, 28 above and 16 below; on narrow windows all margins are
        // zero, so it spans the width as a bar.
        if (headerBoxLayout)
            headerBoxLayout->setContentsMargins(wide ? pad : 0, wide ? 28 : 0, wide ? pad + headerRightInset : 0,
                                                wide ? 16 : 0);
    });
    return page;
}

void placeColumns(QGridLayout *grid, const QList<QWidget *> &left, QWidget *right, bool wide, int leftStretch,
                  int rightStretch)
{
    // Every widget is removed first, so the function can be called again on each width change and
    // re-add the widgets at their new cells.
    for (QWidget *w : left) {
        if (w)
            grid->removeWidget(w);
    }
    if (right)
        grid->removeWidget(right);
    // rows counts null entries as well; a null entry leaves its row empty, and the spare row is
    // still at index rows.
    const int rows = int(left.size());
    for (int i = 0; i < rows; ++i) {
        if (left[i])
            grid->addWidget(left[i], i, 0);
    }
    if (wide) {
        // The right column runs beside all of the left one; an empty row under the left column
        // takes the spare height, so both start at the top.
        if (right)
            grid->addWidget(right, 0, 1, rows + 1, 1, Qt::AlignTop);
        grid->setColumnStretch(0, leftStretch);
        grid->setColumnStretch(1, rightStretch);
        grid->setRowStretch(rows, 1);
    } else {
        if (right)
            grid->addWidget(right, rows, 0);
        // The narrow branch resets the column stretches and the spare row's stretch, because the
        // grid would otherwise keep the values set by an earlier wide call.
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 0);
        grid->setRowStretch(rows, 0);
    }
}

// A null slot skips the removal. The old widget is hidden at once because deleteLater only acts on
// a later event loop pass. with is not added to layout here; that is left to the caller.
void replaceIn(QLayout *layout, QWidget *&slot, QWidget *with)
{
    if (slot) {
        layout->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    }
    slot = with;
}

QFrame *card(QWidget *parent, const QMargins &margins, int spacing)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("card", true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return frame;
}

QVBoxLayout *cardColumn(QWidget *card)
{
    // Valid only for a widget built by card(), whose layout is a QVBoxLayout; the cast checks
    // nothing.
    return static_cast<QVBoxLayout *>(card->layout());
}

WrapLabel *styledText(const QString &value, const char *style, QWidget *parent, const char *tone)
{
    auto *label = new WrapLabel(value, parent);
    if (style)
        label->setProperty(theme::kTextStyle, QString::fromLatin1(style));
    if (tone)
        label->setProperty(theme::kTone, QString::fromLatin1(tone));
    return label;
}

QWidget *addHiddenValue(QWidget *form, const QString &name, const QString &value)
{
    // The widget is hidden and never put in a layout, so it takes no space; it carries the name
    // and the value as properties of a child of form.
    auto *hidden = new QWidget(form);
    hidden->hide();
    hidden->setProperty(Form::kFieldName, name);
    hidden->setProperty("fieldValue", value);
    return hidden;
}

FormParts makeForm(QWidget *parent, const QString &accessibleName, int spacing, bool withDone)
{
    FormParts parts;
    parts.form = new Form(parent);
    parts.form->setAccessibleName(accessibleName);
    parts.layout = new QVBoxLayout(parts.form);
    parts.layout->setContentsMargins(0, 0, 0, 0);
    parts.layout->setSpacing(spacing);
    // The banner and the optional done line start with empty text; done stays null when withDone
    // is false.
    parts.banner = new FormError(QString(), parts.form);
    parts.layout->addWidget(parts.banner);
    if (withDone) {
        parts.done = new StatusLine(QString(), StatusTone::Primary, parts.form);
        parts.layout->addWidget(parts.done);
    }
    return parts;
}

} // namespace vorna
