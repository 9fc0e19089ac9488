/*
 * Turns customers and appointments into export rows, quotes those rows into semicolon-separated
 * CSV text and writes the bytes to a file. customerExportRows counts per national id in one pass
 * over the appointments, then walks the customers in their order; customersCsv adds the header and
 * byte-order mark; writeExportFile is the only step that touches the file system.
 */
#include "ui/workspace/customers/customercsv.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"

#include <QHash>
#include <QSaveFile>

namespace vorna {

QList<CustomerExportRow> customerExportRows(const QList<Customer> &customers, const QList<Appointment> &appointments)
{
    struct Figures {
        int visits = 0;
        int absences = 0;
        std::optional<Instant> last;
    };
    QHash<QString, Figures> byCustomer;
    for (const Appointment &a : appointments) {
        // A visit is an appointment the customer came to; booked, missed or cancelled ones are not.
        if (a.status == AppointmentStatus::Completed) {
            // operator[] creates a zeroed entry on a customer's first appointment; entries whose
            // id matches no customer are counted but never read.
            Figures &f = byCustomer[a.customerId];
            ++f.visits;
            // Keeps the latest start among completed visits whatever the input order: with starts
            // t1 before t2, t2 stays.
            if (!f.last || *f.last < a.startsAt)
                f.last = a.startsAt;
        } else if (a.status == AppointmentStatus::NoShow) {
            ++byCustomer[a.customerId].absences;
        }
    }
    QList<CustomerExportRow> rows;
    rows.reserve(customers.size());
    for (const Customer &c : customers) {
        // value() returns a zeroed Figures for a customer with no appointments, so that row shows
        // 0, 0 and an empty last visit.
        const Figures f = byCustomer.value(c.nationalId);
        rows.append({c.name, c.nationalId, formatMobile(c.phone), f.visits, f.absences,
                     f.last ? dayKeyOf(*f.last) : QString(), c.notes.value_or(QString())});
    }
    return rows;
}

QString csvField(const QString &value)
{
    QString out = value;
    if (!out.isEmpty()) {
        // Only the first character is checked: "-5" becomes "'-5" and is written as "'-5" inside
        // quotes.
        const QChar first = out.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@')
            out.prepend(u'\'');
    }
    // Quotes are doubled after the apostrophe is added, then the whole field is wrapped in quotes.
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << csvField(f);
    return quoted.join(u';') + QStringLiteral("\r\n");
}

QByteArray customersCsv(const QList<CustomerExportRow> &rows)
{
    QString text;
    const auto line = [&text](const QStringList &fields) { text += csvLine(fields); };
    line({QStringLiteral("Nombre"), QStringLiteral("Cédula"), QStringLiteral("Celular"), QStringLiteral("Visitas"),
          QStringLiteral("Ausencias"), QStringLiteral("Última visita"), QStringLiteral("Notas")});
    for (const CustomerExportRow &r : rows)
        line({r.name, r.nationalId, r.mobile, QString::number(r.visits), QString::number(r.absences), r.lastVisit,
              r.notes});
    // The three bytes are the UTF-8 byte-order mark, placed before the encoded text.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QString writeExportFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // A failed open, a short write or a failed commit all end here; cancelWriting drops the
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        file.cancelWriting();
        return QStringLiteral("No pudimos guardar el archivo. Revisa que la carpeta exista y que puedas escribir "
                              "en ella, y vuelve a intentarlo.");
    }
    return QString();
}

} // namespace vorna
