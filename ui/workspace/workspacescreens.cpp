/*
 * Fills the window's screen registry for the workspace: one frame over the workspace route, a
 * shared error fallback for the six agenda-section routes, and one factory per route that builds a
 * screen from the owner's PanelContext and, for most routes, the URL query. Registration only
 * stores lambdas, so no widget is created here. The one-argument overload forwards to the clocked
 * one, so both register the same routes.
 */
#include "ui/workspace/workspacescreens.h"
#include "ui/elements/routes.h"

#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/freenowscreen.h"
#include "ui/workspace/agenda/remindersscreen.h"
#include "ui/workspace/agenda/weekscreen.h"
#include "ui/workspace/appointment/appointmentdetail.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "ui/workspace/customers/customercard.h"
#include "ui/workspace/customers/customerlist.h"
#include "ui/workspace/frame/agendaerrorview.h"
#include "ui/workspace/frame/workspaceframe.h"
#include "ui/workspace/gate/panelcontext.h"
#include "ui/workspace/settings/settingsscreen.h"
#include "ui/workspace/staff/staffscreen.h"
#include "ui/workspace/bookingsettings/bookingsettingsscreen.h"

namespace vorna {

void registerWorkspaceScreens(ScreenRegistry &registry)
{
    // Forwarding with systemNow keeps a single registration list for the running app and for
    // pinned clocks.
    registerWorkspaceScreens(registry, systemNow);
}

void registerWorkspaceScreens(ScreenRegistry &registry, Clock clock)
{
    // The frame's session gate hands every screen below it the context of the signed-in owner,
    // with `clock` as its "now".
    registry.addFrame(routes::kWorkspace, [clock] { return new WorkspaceFrame(clock); });
    // A screen of the agenda section that fails gives way to the agenda's own error view, whose
    // "Intentar de nuevo" shows the section again from the start.
    registry.addSection({routes::kAgenda, routes::kNewAppointment, routes::kAppointment, routes::kReminders,
                         routes::kFreeNow, routes::kWeek},
                        [](std::function<void()> retry) -> QWidget * {
                            auto *view = new AgendaErrorView;
                            // The view is the connection's context object, so the retry callback
                            // is disconnected once the view is destroyed; `retry` is moved in
                            // because the view becomes its holder.
                            QObject::connect(view, &AgendaErrorView::retryRequested, view, std::move(retry));
                            return view;
                        });
    registry.addScreen<PanelContext>(routes::kAgenda, [](const PanelContext &context, const QUrlQuery &query) {
        return new AgendaScreen(context, query);
    });
    registry.addScreen<PanelContext>(routes::kAppointment, [](const PanelContext &context, const QUrlQuery &query) {
        return new AppointmentDetailScreen(context, query);
    });
    registry.addScreen<PanelContext>(routes::kReminders, [](const PanelContext &context, const QUrlQuery &query) {
        return new RemindersScreen(context, query);
    });
    // FreeNow, Staff and BookingSettings ignore the query, and the unnamed parameter keeps the
    // signature the registry expects.
    registry.addScreen<PanelContext>(routes::kFreeNow, [](const PanelContext &context, const QUrlQuery &) {
        return new FreeNowScreen(context);
    });
    registry.addScreen<PanelContext>(routes::kWeek, [](const PanelContext &context, const QUrlQuery &query) {
        return new WeekScreen(context, query);
    });
    registry.addScreen<PanelContext>(routes::kNewAppointment, [](const PanelContext &context, const QUrlQuery &query) {
        return new NewAppointmentScreen(context, query);
    });
    // Settings, staff, booking settings and the customer routes are not in the agenda section
    // above, so AgendaErrorView is not their fallback.
    registry.addScreen<PanelContext>(routes::kSettings, [](const PanelContext &context, const QUrlQuery &query) {
        return new SettingsScreen(context, query);
    });
    registry.addScreen<PanelContext>(routes::kStaff, [](const PanelContext &context, const QUrlQuery &) { return new StaffScreen(context); });
    registry.addScreen<PanelContext>(routes::kBookingSettings, [](const PanelContext &context, const QUrlQuery &) { return new BookingSettingsScreen(context); });
    registry.addScreen<PanelContext>(routes::kCustomers, [](const PanelContext &context, const QUrlQuery &query) { return new CustomerListScreen(context, query); });
    registry.addScreen<PanelContext>(routes::kCustomerCard, [](const PanelContext &context, const QUrlQuery &query) { return new CustomerCardScreen(context, query); });
}

} // namespace vorna
