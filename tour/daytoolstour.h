#pragma once
// Screenshots of the day's tools with real data: tomorrow's reminders (some sent, a walk-in
// without a mobile apart), who is free now with the walk-in booking open, and the national
// holidays in the settings, one of them closed. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes dia-*.png files into `folder`; false when a screenshot could not be taken.
bool renderDayToolsTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
