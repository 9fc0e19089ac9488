/*
 * Decides whether a link target is an outside URL or a route of the window, and opens it by the
 * matching means. RouteLink is a push button with the link role and a variant style property
 * chosen by its LinkStyle; each click passes its current route to openLink.
 */
#include "ui/elements/routelink.h"

#include "store/runtime.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"
#include "ui/elements/services.h"

#include <QDesktopServices>
#include <QUrl>

namespace vorna {

bool isExternalLink(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('?')))
        return false;
    return !QUrl(target).scheme().isEmpty();
}

void openLink(const QString &target)
{
    if (isExternalLink(target))
        QDesktopServices::openUrl(QUrl(target));
    else
        navigateTo(target);
}

RouteLink::RouteLink(const QString &text, const QString &route, LinkStyle style, QWidget *parent)
    : QPushButton(text, parent)
    , m_route(route)
{
    a11y::setRole(this, QAccessible::Link);
    setCursor(Qt::PointingHandCursor);
    switch (style) {
    case LinkStyle::PrimaryButton:
        setProperty(theme::kVariant, QStringLiteral("primary"));
        // Button styles get the standard control height; the text style keeps its natural height
        // and a small focus radius.
        setMinimumHeight(theme::kControlHeight);
        break;
    case LinkStyle::SecondaryButton:
        setProperty(theme::kVariant, QStringLiteral("secondary"));
        setMinimumHeight(theme::kControlHeight);
        break;
    case LinkStyle::Text:
        setProperty(theme::kVariant, QStringLiteral("link"));
        setProperty("focusRadius", 4);
        break;
    }
    // m_route is read at click time, so setRoute takes effect for later clicks.
    connect(this, &QPushButton::clicked, this, [this] { openLink(m_route); });
}

} // namespace vorna
