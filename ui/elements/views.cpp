/*
 * messageColumn lays out both views the same way: a heading and a muted message in a centred
 * column held to the form width, pushed to the top. The screen padding around them follows the
 * width class.
 */
#include "ui/elements/views.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QVBoxLayout>

namespace vorna {

namespace {

// The heading and message, in a column no wider than a form, padded like a screen.
void messageColumn(QWidget *view, const QString &heading, WrapLabel *message)
{
    auto *outer = new QVBoxLayout(view);
    auto *column = new CenteredColumn(theme::kFormMaxWidth, view);
    QVBoxLayout *layout = column->content();
    layout->setSpacing(8);

    auto *title = new WrapLabel(heading, column->inner());
    title->setProperty(theme::kTextStyle, QStringLiteral("heading"));
    a11y::setRole(title, QAccessible::Heading);
    // The constructors create the label without a parent, and the column adopts it here.
    message->setParent(column->inner());
    message->setProperty(theme::kTone, QStringLiteral("muted"));

    layout->addWidget(title);
    layout->addWidget(message);
    outer->addWidget(column);
    outer->addStretch(1);
    Breakpoints::follow(view, [outer](WidthClass c) {
        const int pad = screenPadding(c);
        // Left, right and bottom take the width class's padding, and the top takes 16 more, so a
        // padding of 24 gives a top margin of 40.
        outer->setContentsMargins(pad, pad + 16, pad, pad);
    });
}

} // namespace

QString ErrorView::defaultMessage()
{
    return QStringLiteral("No pudimos cargar estos datos. Revisa tu conexión y vuelve a intentar.");
}

ErrorView::ErrorView(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_message(new WrapLabel(message.isEmpty() ? defaultMessage() : message))
{
    a11y::setRole(m_message, QAccessible::AlertMessage);
    messageColumn(this, QStringLiteral("Algo salió mal"), m_message);
}

QString ErrorView::message() const
{
    return m_message->text();
}

NotFoundView::NotFoundView(QWidget *parent)
    : QWidget(parent)
{
    messageColumn(this, QStringLiteral("No encontramos esta página"),
                  new WrapLabel(QStringLiteral("Puede que el enlace esté mal escrito o que ya no exista.")));
}

} // namespace vorna
