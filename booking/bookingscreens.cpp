/*
 * Binds the booking route to a factory that builds a new page on each opening, with the decoded n
 * item as its slug and a client for the configured service.
 */
#include "booking/bookingscreens.h"

#include "booking/bookingpage.h"
#include "ui/elements/routes.h"

namespace vorna {

void registerBookingScreens(ScreenRegistry &registry)
{
    registry.addScreen(routes::kBookingPage, [](const QUrlQuery &query) {
        return new booking::BookingPage(query.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded),
                                        booking::BookingClient(booking::configuredBookingApi()));
    });
}

} // namespace vorna
