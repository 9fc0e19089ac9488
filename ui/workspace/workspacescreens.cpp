#include "ui/workspace/workspacescreens.h"
#include "ui/elements/routes.h"

#include "ui/workspace/appointment/appointmentdetail.h"
#include "ui/workspace/appointment/newappointmentscreen.h"
#include "ui/workspace/customers/customercard.h"
#include "ui/workspace/customers/customerlist.h"
#include "ui/workspace/frame/agendaerrorview.h"
#include "ui/workspace/frame/workspaceframe.h"
#include "ui/workspace/settings/settingsscreen.h"
#include "ui/workspace/staff/staffscreen.h"
#include "ui/workspace/bookingsettings/bookingsettingsscreen.h"

namespace vorna {

void registerWorkspaceScreens(ScreenRegistry &registry)
{
    registerWorkspaceScreens(registry, systemNow);
}

void registerWorkspaceScreens(ScreenRegistry &registry, Clock clock)
{
    registry.addFrame(routes::kWorkspace, [] { return new WorkspaceFrame; });
    // A screen of the agenda section that fails gives way to the agenda's own error view, whose
    // "Intentar de nuevo" shows the section again from the start.
    registry.addSection({routes::kAgenda, routes::kNewAppointment, routes::kAppointment},
                        [](std::function<void()> retry) -> QWidget * {
                            auto *view = new AgendaErrorView;
                            QObject::connect(view, &AgendaErrorView::retryRequested, view, std::move(retry));
                            return view;
                        });
    registry.addScreen(routes::kAgenda,
                       [clock](const QUrlQuery &query) { return new AgendaScreen(query, clock); });
    registry.addScreen(routes::kAppointment,
                       [clock](const QUrlQuery &query) { return new AppointmentDetailScreen(query, clock); });
    registry.addScreen(routes::kNewAppointment,
                       [clock](const QUrlQuery &query) { return new NewAppointmentScreen(query, clock); });
    registry.addScreen(routes::kSettings,
                       [clock](const QUrlQuery &query) { return new SettingsScreen(query, clock); });
    registry.addScreen(routes::kStaff, [](const QUrlQuery &) { return new StaffScreen; });
    registry.addScreen(routes::kBookingSettings, [](const QUrlQuery &) { return new BookingSettingsScreen; });
    registry.addScreen(routes::kCustomers, [](const QUrlQuery &query) { return new CustomerListScreen(query); });
    registry.addScreen(routes::kCustomerCard, [](const QUrlQuery &query) { return new CustomerCardScreen(query); });
}

} // namespace vorna
