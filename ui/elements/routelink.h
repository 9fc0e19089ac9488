#pragma once
// A link to a route of the interface, drawn as a primary or secondary button or as an
// underlined text link. It navigates in the window when pressed; a target with a scheme of its
// own (tel:, mailto:, https:) is handed to the system instead (openLink).

#include <QPushButton>

namespace vorna {

// Whether the target names a scheme of its own ("tel:+5076123", "https://...") rather than a
// route of the window ("/app/clientes/").
bool isExternalLink(const QString &target);

// Opens a link target: an external one through the system's handler (the phone app for tel:,
// the browser for https:), never the window's router; a route by in-app navigation.
void openLink(const QString &target);

enum class LinkStyle { PrimaryButton, SecondaryButton, Text };

class RouteLink : public QPushButton {
    Q_OBJECT

public:
    RouteLink(const QString &text, const QString &route, LinkStyle style = LinkStyle::Text,
              QWidget *parent = nullptr);

    QString route() const { return m_route; }
    void setRoute(const QString &route) { m_route = route; }

private:
    QString m_route;
};

} // namespace vorna
