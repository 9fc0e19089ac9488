#pragma once
// The printed sheet of a day: the owner's paper copy of the agenda for when the power or the
// internet goes. The shop's name, the day and, barber by barber, every appointment that still
// counts (cancelled ones are left out) with its time, the customer, their mobile and what is to
// be done. Black on white, to read on any printer. A customer's cédula is never on it: the sheet
// is built from names, mobiles and descriptions only.

#include "store/aggregates.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace vorna {

struct DaySheetLine {
    QString time;          // "9:00 a. m."
    QString length;        // "45 min"
    QString customer;
    QString mobile;        // "6123-4567", or empty for a walk-in without one
    QString description;
    QString marks;         // "Atendida", "Abono $10.00 · En línea", ... or empty

    friend bool operator==(const DaySheetLine &, const DaySheetLine &) = default;
};

struct DaySheetBarber {
    QString name;
    QList<DaySheetLine> lines;   // by start

    friend bool operator==(const DaySheetBarber &, const DaySheetBarber &) = default;
};

struct DaySheet {
    QString businessName;
    QString day;                    // the day key
    QString title;                  // "Agenda del lunes 14 de diciembre de 2026"
    int count = 0;                  // appointments on the sheet
    QList<DaySheetBarber> barbers;  // in the staff list's order, then any other column (the shop's own)

    friend bool operator==(const DaySheet &, const DaySheet &) = default;
};

// The sheet of `data.day` for the shop `businessName`: cancelled appointments left out, the
// mobiles from the customers read with the day.
DaySheet buildDaySheet(const DaySheetData &data, const QString &businessName);

// Paints `sheet` on `device` (a printer or a PDF writer), starting new pages as needed, every page
// numbered. Returns the number of pages.
int paintDaySheet(const DaySheet &sheet, QPagedPaintDevice &device);

// A file name for the sheet saved as a PDF: "agenda-2026-12-14.pdf".
QString daySheetFileName(const QString &day);

} // namespace vorna
