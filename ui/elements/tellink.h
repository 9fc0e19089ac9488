#pragma once
// A call link: a telephone icon before its text ("Llamar · 6123-4567"), opening tel: and the
// stored number through the system's handler (the phone or softphone app), never the window's
// router. Drawn as a full-width secondary button or as an inline text link.

#include "ui/elements/routelink.h"

namespace vorna {

class TelLink : public RouteLink {
    Q_OBJECT

public:
    TelLink(const QString &text, const QString &number, LinkStyle style = LinkStyle::SecondaryButton,
            QWidget *parent = nullptr);
};

} // namespace vorna
