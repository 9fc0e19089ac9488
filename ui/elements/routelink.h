#pragma once
// A link to a route of the interface, drawn as a primary or secondary button or as an
// underlined text link. It navigates in the window when pressed.

#include <QPushButton>

namespace vorna {

enum class LinkStyle { PrimaryButton, SecondaryButton, Text };

class RouteLink : public QPushButton {
    Q_OBJECT

public:
    RouteLink(const QString &text, const QString &route, LinkStyle style = LinkStyle::Text,
              QWidget *parent = nullptr);

    QString route() const { return m_route; }

private:
    QString m_route;
};

} // namespace vorna
