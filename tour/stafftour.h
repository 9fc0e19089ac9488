#pragma once
// Screenshots of "Barberos" and "Página de reservas" with a demo owner: barbers with their
// weeks (one switched off), the add form open, and the booking page published with its
// services and link, and refusing a slug another business holds. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes barberos-*.png and reservas-*.png files into `folder`; false when one could not be taken.
bool renderStaffTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
