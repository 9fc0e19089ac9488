#pragma once
// Screenshots of the appointment detail with real data: a demo owner with a regular customer
// (earlier visits, a stored mobile, a named barber) and appointments in each status, rendered at
// each size, with the move section open and with a refusal on show. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes cita-*.png files into `folder`; false when a screenshot could not be taken.
bool renderAppointmentTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
