#pragma once
// Screenshots of the business settings with real data: a demo owner with deposits to give back,
// days off ahead and the business's details, rendered at each size, whole and with the
// close-hours form open after closing hours over two appointments. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes ajustes-*.png files into `folder`; false when a screenshot could not be taken.
bool renderSettingsTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
