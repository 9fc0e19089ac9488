#pragma once
// The customer export: one row per customer with their visit figures, written as a CSV file that
// a spreadsheet set to Spanish opens as it is (UTF-8 with byte-order mark, ";" between fields,
// every field quoted, and cells that a spreadsheet would run as a formula made inert).

#include "store/schema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorna {

struct CustomerExportRow {
    QString name;
    QString nationalId;
    QString mobile;      // as the owner reads it ("6123-4567")
    int visits = 0;      // attended appointments (status completed)
    int absences = 0;    // appointments with status no_show
    QString lastVisit;   // day key of the newest attended visit, or empty
    QString notes;       // the customer's notes, line breaks kept; empty without any
};

// The rows of `customers` in their order, counted over `appointments` (any order, any status).
QList<CustomerExportRow> customerExportRows(const QList<Customer> &customers, const QList<Appointment> &appointments);

// One field as written: quoted, inner quotes doubled, and a leading "=", "+", "-" or "@" preceded
// by an apostrophe so that the cell is shown as text and never evaluated.
QString csvField(const QString &value);
// One record: every field as csvField gives it, separated by ";", ended by CRLF.
QString csvLine(const QStringList &fields);

// The whole file: byte-order mark, the header line, then one line per row; lines end in CRLF.
// The notes come last, as they may run long.
QByteArray customersCsv(const QList<CustomerExportRow> &rows);

// Writes `data` to `path` through a temporary file that replaces the target only when complete;
// on failure an existing file stays as it was and the answer is a Spanish message (empty on
// success).
QString writeExportFile(const QString &path, const QByteArray &data);

} // namespace vorna
