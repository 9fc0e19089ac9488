#pragma once
// Screenshots of the agenda's day by barber with a shop of four barbers: today with the present
// moment, attended, missed, deposit and online appointments, the lunch closure and a barber's
// own time off; tomorrow; and a block being dragged with its ghost where it would land.
// Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes agenda-por-barbero-*.png files into `folder`; false when a screenshot could not be taken.
bool renderDayByBarberTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
