#pragma once
// Screenshots of "Resumen" with a month of a busy three-chair shop: the figures, the revenue bars
// by barber and the heat grid of busy hours, one barber alone, and a period without appointments.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes workspace-resumen-*.png files into `folder`; false when a screenshot could not be taken.
bool renderSummaryTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
