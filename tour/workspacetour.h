#pragma once
// Screenshots of the workspace with real data, for the screenshot tour: it signs up demo owners
// on the local emulators, fills their agenda with a realistic day (long names, many bookings, a
// closure, free stretches, deposits, attended and missed bookings) and renders the frame and the
// agenda at each size with "now" pinned at 10:05 today. It never writes to a production cloud:
// without the emulator switch it renders nothing and says so.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes workspace-*.png files into `folder`; false when a screenshot could not be taken.
bool renderWorkspaceTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
