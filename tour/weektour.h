#pragma once
// Screenshots of the week at a glance with real data (three barbers, a busy week with attended,
// missed, deposit and online appointments, a closed Sunday and a barber's own closure), one
// barber's week, the agenda with its "Semana" and "Imprimir", and the printed day sheet: its PDF
// written as the print dialog would and its first page rendered to PNG. Emulators only.

#include "tour/tourwindow.h"

#include <QList>
#include <QSize>
#include <QString>

namespace vorna {

// Writes semana-*.png, agenda-imprimir-*.png and hoja-del-dia.{pdf,png} into `folder`; false when
// a picture could not be made.
bool renderWeekTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow);

} // namespace vorna
