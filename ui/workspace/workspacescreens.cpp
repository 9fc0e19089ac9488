#include "ui/workspace/workspacescreens.h"

#include "ui/workspace/frame/workspaceframe.h"

namespace vorna {

void registerWorkspaceScreens(ScreenRegistry &registry)
{
    registerWorkspaceScreens(registry, systemNow);
}

void registerWorkspaceScreens(ScreenRegistry &registry, Clock clock)
{
    registry.addFrame(QStringLiteral("/app/"), [] { return new WorkspaceFrame; });
    registry.addScreen(QStringLiteral("/app/agenda/"),
                       [clock](const QUrlQuery &query) { return new AgendaScreen(query, clock); });
}

} // namespace vorna
