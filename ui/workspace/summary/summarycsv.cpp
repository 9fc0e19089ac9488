/*
 * Builds the summary export as one text: a two-column table of the period's figures under a
 * Cifra/Valor header, a blank line, then the attended revenue table with a Día column and one
 * column per barber, one row per entry of summary.days. Every line goes through csvLine from the
 * customer export, so quoting and separators match that file, and the whole text is encoded as
 * UTF-8 behind a byte-order mark.
 */
#include "ui/workspace/summary/summarycsv.h"

#include "domain/identity.h"
#include "ui/workspace/customers/customercsv.h"

namespace vorna {

QByteArray summaryCsv(const Summary &summary, const QString &barber)
{
    QString text;
    const auto line = [&text](const QStringList &fields) { text += csvLine(fields); };
    const SummaryFigures &f = summary.figures;
    const auto n = [](qint64 v) { return QString::number(v); };
    line({QStringLiteral("Cifra"), QStringLiteral("Valor")});
    line({QStringLiteral("Desde"), summary.period.firstDay});
    line({QStringLiteral("Hasta"), summary.period.lastDay});
    line({QStringLiteral("Barbero"), barber});
    line({QStringLiteral("Citas"), n(f.appointments)});
    line({QStringLiteral("Atendidas"), n(f.attended)});
    line({QStringLiteral("No vinieron"), n(f.noShows)});
    // QString::number ignores the locale, so the rate is written with a dot and one decimal, e.g.
    // 12.5, whatever the user's language.
    line({QStringLiteral("Tasa de ausencias (%)"), QString::number(f.noShowRate(), 'f', 1)});
    line({QStringLiteral("Canceladas por el negocio"), n(f.cancelledByBusiness)});
    line({QStringLiteral("Canceladas por el cliente"), n(f.cancelledByCustomer)});
    line({QStringLiteral("Ingreso esperado"), formatMoney(f.expectedCents)});
    line({QStringLiteral("Ingreso atendido"), formatMoney(f.attendedCents)});
    line({QStringLiteral("Citas sin precio"), n(f.withoutPrice)});
    line({QStringLiteral("Abonos recibidos"), formatMoney(f.depositsCents)});
    line({QStringLiteral("Abonos por devolver"), formatMoney(f.refundsOwedCents)});
    line({QStringLiteral("Abonos devueltos"), formatMoney(f.refundsReturnedCents)});
    line({QStringLiteral("Reservas en línea"), n(f.online)});
    line({QStringLiteral("Reservas en el local"), n(f.desk)});
    line({QStringLiteral("Clientes nuevos"), n(f.newCustomers)});
    line({QStringLiteral("Clientes de antes"), n(f.returningCustomers)});

    // The chart's numbers: attended revenue per day, one column per barber.
    text += QStringLiteral("\r\n");
    QStringList head{QStringLiteral("Día")};
    for (const SummaryBarber &b : summary.barbers)
        head << b.name;
    line(head);
    for (qsizetype i = 0; i < summary.days.size(); ++i) {
        QStringList row{summary.days[i]};
        // QList::value gives an empty list when revenue has fewer entries than days, so such a
        // day's row holds only its label instead of reading past the end.
        for (qint64 cents : summary.revenue.value(i))
            row << formatMoney(cents);
        line(row);
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace vorna
