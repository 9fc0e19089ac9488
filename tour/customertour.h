#pragma once
// Screenshots of the customer list and the customer card with real data: a demo owner with a
// few dozen customers, one regular with visits in every status and history notes, rendered at
// each size. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes clientes-*.png and ficha-*.png files into `folder`; false when one could not be taken.
bool renderCustomerTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
