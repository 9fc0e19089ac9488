// The routes of the entry screens.

#include "ui/entry/entryscreens.h"
#include "ui/elements/routes.h"

#include "ui/entry/authscreen.h"
#include "ui/entry/newbusiness.h"
#include "ui/entry/rootscreen.h"
#include "ui/elements/screenregistry.h"

namespace vorna {

// Every factory ignores the query it receives and returns a newly made screen; the screens that
// follow sign-in get no watch here, so they use AuthWatch::shared().
void registerEntryScreens(ScreenRegistry &registry)
{
    registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new RootScreen; });
    registry.addScreen(routes::kSignIn, [](const QUrlQuery &) { return new AuthScreen(AuthMode::SignIn); });
    registry.addScreen(routes::kSignUp, [](const QUrlQuery &) { return new AuthScreen(AuthMode::SignUp); });
    // /app/ gets WorkspaceEntry, which only shows a placeholder and redirects to the agenda.
    registry.addScreen(routes::kWorkspace, [](const QUrlQuery &) { return new WorkspaceEntry; });
    registry.addScreen(routes::kNewBusiness, [](const QUrlQuery &) { return new NewBusinessScreen; });
    registry.addScreen(routes::kNotFound, [](const QUrlQuery &) { return new NotFoundPage; });
}

} // namespace vorna
