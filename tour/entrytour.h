#pragma once
// The entry screens in the states worth looking at (field errors, banners, pending buttons, the
// loading mark, onboarding, the gate's error view), rendered by the screenshot tour after its own
// pictures. The signed-in states need the local emulators and are left out without them.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes entrada-*.png into `folder` at each size; false when a picture could not be written.
bool renderEntryTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
