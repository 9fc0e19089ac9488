#pragma once
// Screenshots of the public booking page (/reservar/) against the real booking service with a
// demo business: the page, its schedule tab, a conversation with a proposal, the booking
// dialog (fitting and not), a booking made, a day nobody works and a missing page. Emulators
// and the service executable only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes reservar-*.png files into `folder`; false when one could not be taken.
bool renderBookingTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
