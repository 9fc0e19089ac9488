// The routes of the entry screens.

#include "ui/entry/entryscreens.h"

#include "ui/entry/authscreen.h"
#include "ui/entry/newbusiness.h"
#include "ui/entry/rootscreen.h"
#include "ui/elements/screenregistry.h"

namespace vorna {

void registerEntryScreens(ScreenRegistry &registry)
{
    registry.addScreen(QStringLiteral("/"), [](const QUrlQuery &) { return new RootScreen; });
    registry.addScreen(QStringLiteral("/ingresar/"), [](const QUrlQuery &) { return new AuthScreen(AuthMode::SignIn); });
    registry.addScreen(QStringLiteral("/registro/"), [](const QUrlQuery &) { return new AuthScreen(AuthMode::SignUp); });
    registry.addScreen(QStringLiteral("/app/"), [](const QUrlQuery &) { return new WorkspaceEntry; });
    registry.addScreen(QStringLiteral("/app/nuevo-negocio/"), [](const QUrlQuery &) { return new NewBusinessScreen; });
    registry.addScreen(QStringLiteral("/404/"), [](const QUrlQuery &) { return new NotFoundPage; });
}

} // namespace vorna
