/*
 * Lays out a static screen with no actions. A CenteredColumn holds the 72-pixel logo, a title
 * marked as a heading and a muted description. Equal stretches above and below the column centre
 * it vertically inside 24-pixel margins.
 */
#include "host/placeholderroot.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/centeredcolumn.h"
#include "ui/elements/logomark.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QVBoxLayout>

namespace vorna {

PlaceholderRoot::PlaceholderRoot(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderRoot"));

    auto *column = new CenteredColumn(440, this);
    QVBoxLayout *layout = column->content();

    auto *mark = new LogoMark(72, QString(), column->inner());
    auto *title = new WrapLabel(QStringLiteral("Vorna"), column->inner());
    title->setProperty(theme::kTextStyle, QStringLiteral("screenTitle"));
    title->setAlignment(Qt::AlignHCenter);
    a11y::setRole(title, QAccessible::Heading);
    auto *text = new WrapLabel(QStringLiteral("Citas para negocios de servicios en Panamá: agenda del local, abonos e "
                                              "historial de clientes, en el celular y en la PC."),
                               column->inner());
    text->setProperty(theme::kTone, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignHCenter);

    // Only the mark is centred by the layout; the title and text fill the column width and centre
    // their own lines through setAlignment.
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(text);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    // Both stretches have factor 1, so any spare height is split evenly above and below the
    // column.
    outer->addStretch(1);
    outer->addWidget(column);
    outer->addStretch(1);
}

} // namespace vorna
