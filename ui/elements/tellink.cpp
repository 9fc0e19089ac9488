/*
 * TelLink is a RouteLink whose target is tel: plus the trimmed number. It carries a phone icon
 * whose colour and size follow the link style.
 */
#include "ui/elements/tellink.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

namespace vorna {

TelLink::TelLink(const QString &text, const QString &number, LinkStyle style, QWidget *parent)
    : RouteLink(text, QStringLiteral("tel:") + number.trimmed(), style, parent)
{
    using theme::ColorRole;
    // The icon ink matches each style's text colour; the inline text style gets a 16 px icon and
    // the button styles 20 px.
    const ColorRole ink = style == LinkStyle::PrimaryButton ? ColorRole::PrimaryForeground
                          : style == LinkStyle::Text      ? ColorRole::Primary
                                                          : ColorRole::Foreground;
    const int size = style == LinkStyle::Text ? 16 : 20;
    setIcon(buttonIcon(icons::phone(), theme::color(ink), size));
    setIconSize(QSize(size, size));
}

} // namespace vorna
