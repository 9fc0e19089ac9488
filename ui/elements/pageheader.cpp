/*
 * Builds a screen header from a 40 x 40 back button, presented as a link with a left chevron,
 * beside a wrapping title marked as a heading. Pressing the button navigates to the target given
 * at construction. The header's margins and its "compact" style property follow the width class
 * that Breakpoints reports, with no margins when wide and the bar's own padding when narrow.
 */
#include "ui/elements/pageheader.h"

#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/arrivalfocus.h"
#include "ui/elements/breakpoints.h"
#include "ui/elements/icons.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/elements/services.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorna {

QString PageHeader::defaultBackLabel()
{
    return QStringLiteral("Volver a la agenda");
}

PageHeader::PageHeader(const QString &target, const QString &title, const QString &backLabel, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
{
    // Lets a style sheet paint a background and border on this plain QWidget.
    setAttribute(Qt::WA_StyledBackground);

    auto *back = new QPushButton(this);
    back->setObjectName(QStringLiteral("backLink"));
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    back->setAccessibleName(backLabel);
    back->setToolTip(backLabel);
    a11y::setRole(back, QAccessible::Link);
    // Arriving on the screen goes on to its content; the way back is one Shift+Tab away.
    back->setProperty(arrival::kPassOver, true);
    auto *chevron = new IconView(icons::chevronLeft(), 24, back);
    // (40 - 24) / 2 = 8 centres the 24 px chevron in the 40 px button.
    chevron->move(8, 8);
    // The target is captured by copy, so a click always goes to the route given here.
    connect(back, &QPushButton::clicked, this, [target] { navigateTo(target); });
    m_back = back;

    m_title = new WrapLabel(title, this);
    m_title->setProperty(theme::kTextStyle, QStringLiteral("screenTitle"));
    a11y::setRole(m_title, QAccessible::Heading);

    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(12);
    // Top alignment keeps the button in place when a long title wraps onto several lines.
    layout->addWidget(back, 0, Qt::AlignTop);
    layout->addWidget(m_title, 1, Qt::AlignVCenter);

    // Runs for each width class the header is given.
    Breakpoints::follow(this, [this, layout](WidthClass c) {
        const bool wide = isWide(c);
        theme::setStyleProperty(this, "compact", !wide);
        const int pad = screenPadding(c);
        // Wide: the header is part of the page and shares its padding. Narrow: a bar of its own.
        layout->setContentsMargins(wide ? 0 : pad - 8, wide ? 0 : 10, wide ? 0 : pad, wide ? 0 : 10);
    });
}

// Returns the title label.
QWidget *PageHeader::heading() const
{
    return m_title;
}

QString PageHeader::title() const
{
    return m_title->text();
}

} // namespace vorna
