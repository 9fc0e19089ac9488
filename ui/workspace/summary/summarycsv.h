#pragma once
// The summary export: the figures of the period, then the attended revenue per day and barber,
// written like the customer export (UTF-8 with byte-order mark, ";" between quoted fields).

#include "store/summary.h"

#include <QByteArray>
#include <QString>

namespace vorna {

// `barber` names who the figures are of ("Todos los barberos" or a name).
QByteArray summaryCsv(const Summary &summary, const QString &barber);

} // namespace vorna
