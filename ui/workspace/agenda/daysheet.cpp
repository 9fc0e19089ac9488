/*
 * Turns a day's appointments into a printable sheet and paints it on a paged device. buildDaySheet
 * keeps the day's appointments that are not cancelled, groups them by column in the staff list's
 * order, and adds each customer's formatted mobile. paintDaySheet runs the same writer twice. The
 * first run has no painter and only counts the pages the layout needs; the second paints, so each
 * footer can show the total. The writer keeps a running y in points and starts a new page whenever
 * the next row would cross into the footer.
 */
#include "ui/workspace/agenda/daysheet.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "ui/workspace/agenda/weekviews.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace vorna {

DaySheet buildDaySheet(const DaySheetData &data, const QString &businessName)
{
    DaySheet sheet;
    sheet.businessName = businessName;
    sheet.day = data.day;
    sheet.title = QStringLiteral("Agenda del ") + dayLabel(data.day) + QStringLiteral(" de ")
        + QString::number(parseDayKey(data.day).year);

    QHash<QString, QString> mobiles;
    // Keyed by national id and read with the appointment's customerId. A customer without a phone,
    // or one not in the list, gives an empty mobile, which the row prints as a dash.
    for (const Customer &c : data.customers)
        mobiles.insert(c.nationalId, c.phone.isEmpty() ? QString() : formatMobile(c.phone));

    // The barbers in the staff list's order; any other column the day uses (the shop's own) after them.
    QStringList order;
    QHash<QString, QString> names;
    for (const Resource &r : data.staff) {
        order.append(r.id);
        names.insert(r.id, r.name);
    }
    QHash<QString, QList<DaySheetLine>> lines;
    // Columns missing from the staff list are added in the order their first appointment appears,
    // named by the appointment's resourceName.
    for (const Appointment &a : data.appointments) {
        if (a.status == AppointmentStatus::Cancelled || dayKeyOf(a.startsAt) != data.day)
            continue;
        if (!names.contains(a.resourceId)) {
            order.append(a.resourceId);
            names.insert(a.resourceId, a.resourceName);
        }
        DaySheetLine line;
        line.time = timeLabel(a.startsAt);
        // Whole minutes, clamped at zero when the end comes before the start. For example, 9:00 to
        // 9:45 is 2 700 000 ms / 60000 = 45.
        line.length = durationLabel(qMax(0, int(msBetween(a.startsAt, a.endsAt) / 60000)));
        line.customer = a.customerName;
        line.mobile = mobiles.value(a.customerId);
        // Collapses newlines and runs of spaces so the description wraps as one paragraph in its
        // column.
        line.description = a.description.simplified();
        line.marks = appointmentMarks(a).join(QStringLiteral(" · "));
        // Lines keep the order of data.appointments; nothing here sorts them.
        lines[a.resourceId].append(line);
        ++sheet.count;
    }
    // Only columns with at least one line reach the sheet, so a barber with no appointments that
    // day is left out.
    for (const QString &id : order) {
        if (lines.contains(id))
            sheet.barbers.append({names.value(id), lines.value(id)});
    }
    return sheet;
}

QString daySheetFileName(const QString &day)
{
    return QStringLiteral("agenda-") + day + QStringLiteral(".pdf");
}

namespace {

// Everything is laid out in points (1/72 inch) and drawn in black: the sheet must read the same
// on any printer, colour or not.
QFont sheetFont(qreal points, QFont::Weight weight = QFont::Normal)
{
    // The size is set in pixels with the point value because the painter is scaled so that one
    // unit is one point. It is rounded and never below 1.
    QFont f(QApplication::font().family());
    f.setPixelSize(qMax(1, qRound(points)));
    f.setWeight(weight);
    return f;
}

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

class SheetWriter {
public:
    SheetWriter(const DaySheet &sheet, QPagedPaintDevice &device, QPainter *painter, int pages)
        : m_sheet(sheet)
        , m_device(device)
        , m_p(painter)
        , m_pages(pages)
    {
        // Device size converted to points through the logical DPI. For example, 794 px at 96 dpi
        // gives 595.5 pt.
        m_width = device.width() * 72.0 / device.logicalDpiX();
        m_height = device.height() * 72.0 / device.logicalDpiY();
        m_bottom = m_height - footerHeight();
        if (m_p) {
            // Scaled only when painting; after this every coordinate passed to the painter is in
            // points.
            m_p->scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
            m_p->setRenderHint(QPainter::Antialiasing);
            m_p->setRenderHint(QPainter::TextAntialiasing);
        }
        // Columns: the time, the customer, the mobile and what is to be done.
        m_cols[0] = 0;
        m_cols[1] = 72;
        // Time gets 72 pt and mobile gets 84 pt; customer takes 36% of what is left and the
        // description the rest. With a width of 540: rest = 384, customer 72–210.24, mobile
        // 210.24–294.24, description to 540.
        const qreal rest = m_width - m_cols[1] - 84;
        m_cols[2] = m_cols[1] + rest * 0.36;
        m_cols[3] = m_cols[2] + 84;
        m_cols[4] = m_width;
    }

    // Returns the last page number. With no painter, text, rules and footers draw nothing, but
    // heights are still measured, so both runs break pages at the same rows.
    int write()
    {
        firstHeader();
        if (m_sheet.barbers.isEmpty()) {
            text(0, m_y, m_width, QStringLiteral("No hay citas para este día."), sheetFont(12));
            m_y += 20;
        }
        for (const DaySheetBarber &barber : m_sheet.barbers) {
            // A barber's heading never stands alone at the foot of a page.
            ensure(barberHeadHeight() + rowHeight(barber.lines.value(0)));
            barberHead(barber, false);
            for (const DaySheetLine &line : barber.lines) {
                const qreal h = rowHeight(line);
                // A row that would pass the footer goes to a new page, and the barber's heading is
                // repeated there marked "(continúa)".
                if (m_y + h > m_bottom) {
                    newPage();
                    barberHead(barber, true);
                }
                row(line, h);
            }
            m_y += 14;
        }
        footer();
        return m_page;
    }

private:
    static qreal footerHeight() { return 24; }
    qreal barberHeadHeight() const { return 46; }

    qreal measure(const QString &value, const QFont &font, qreal width) const
    {
        // Empty text takes no height, so an empty mobile or empty marks add nothing to a row. The
        // very tall rect lets only the width limit the wrapping.
        if (value.isEmpty())
            return 0;
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), kTextFlags, value).height();
    }

    void text(qreal x, qreal y, qreal width, const QString &value, const QFont &font, int align = Qt::AlignLeft) const
    {
        if (!m_p || value.isEmpty())
            return;
        m_p->setFont(font);
        m_p->setPen(Qt::black);
        // The requested alignment replaces AlignLeft while top alignment and wrapping stay. The
        // tall rect keeps text from being clipped.
        m_p->drawText(QRectF(x, y, width, 1e4), (kTextFlags & ~Qt::AlignLeft) | align, value);
    }

    void rule(qreal y, qreal thickness) const
    {
        if (!m_p)
            return;
        m_p->setPen(QPen(Qt::black, thickness));
        m_p->drawLine(QPointF(0, y), QPointF(m_width, y));
    }

    void firstHeader()
    {
        const QFont name = sheetFont(18, QFont::ExtraBold);
        // Measured because a long business name can wrap onto several lines, and the title must
        // start below it.
        const qreal nameHeight = measure(m_sheet.businessName, name, m_width);
        text(0, 0, m_width, m_sheet.businessName, name);
        m_y = nameHeight + 4;
        text(0, m_y, m_width, m_sheet.title, sheetFont(13, QFont::DemiBold));
        m_y += 19;
        text(0, m_y, m_width, appointmentCountText(m_sheet.count) + QStringLiteral(" · canceladas no incluidas"),
             sheetFont(9));
        m_y += 16;
        rule(m_y, 1.2);
        m_y += 14;
    }

    void continuationHeader()
    {
        text(0, 0, m_width, m_sheet.businessName + QStringLiteral(" · ") + m_sheet.title, sheetFont(9, QFont::DemiBold));
        m_y = 16;
        rule(m_y, 0.6);
        m_y += 12;
    }

    void barberHead(const DaySheetBarber &barber, bool continued)
    {
        const QFont head = sheetFont(13, QFont::Bold);
        const QString count = appointmentCountText(int(barber.lines.size()));
        text(0, m_y, m_width - 90, barber.name + (continued ? QStringLiteral(" (continúa)") : QString()), head);
        // The count is right-aligned in the last 90 pt, which the name leaves free.
        text(m_width - 90, m_y + 2, 90, count, sheetFont(10, QFont::DemiBold), Qt::AlignRight);
        m_y += 19;
        const QFont label = sheetFont(8, QFont::Bold);
        const QStringList heads{QStringLiteral("HORA"), QStringLiteral("CLIENTE"), QStringLiteral("CELULAR"),
                                QStringLiteral("QUÉ SE HACE")};
        for (int i = 0; i < 4; ++i)
            text(m_cols[i], m_y, m_cols[i + 1] - m_cols[i] - 8, heads[i], label);
        m_y += 12;
        rule(m_y, 0.9);
        // Total advance is 19 for the name line, 12 for the labels, then 46 − 31 − 13 = 2 after
        // the rule.
        m_y += barberHeadHeight() - 31 - 13;
    }

    // Height of the tallest of the four cells plus 10: row draws 5 pt below the top, and the other
    // 5 is left under the text. Time stacks over length, and description stacks over marks, each
    // with a 2 pt gap, as row paints them.
    qreal rowHeight(const DaySheetLine &line) const
    {
        const qreal time = measure(line.time, sheetFont(10, QFont::Bold), colWidth(0)) + 2
            + measure(line.length, sheetFont(8), colWidth(0));
        const qreal customer = measure(line.customer, sheetFont(10, QFont::Bold), colWidth(1));
        const qreal mobile = measure(line.mobile, sheetFont(10), colWidth(2));
        qreal work = measure(line.description, sheetFont(10), colWidth(3));
        if (!line.marks.isEmpty())
            work += 2 + measure(line.marks, sheetFont(8, QFont::Bold), colWidth(3));
        return std::max({time, customer, mobile, work}) + 10;
    }

    // Each column leaves 8 pt free on its right before the next one.
    qreal colWidth(int i) const { return m_cols[i + 1] - m_cols[i] - 8; }

    void row(const DaySheetLine &line, qreal height)
    {
        const qreal top = m_y + 5;
        text(m_cols[0], top, colWidth(0), line.time, sheetFont(10, QFont::Bold));
        text(m_cols[0], top + measure(line.time, sheetFont(10, QFont::Bold), colWidth(0)) + 2, colWidth(0), line.length,
             sheetFont(8));
        text(m_cols[1], top, colWidth(1), line.customer, sheetFont(10, QFont::Bold));
        text(m_cols[2], top, colWidth(2), line.mobile.isEmpty() ? QStringLiteral("—") : line.mobile, sheetFont(10));
        text(m_cols[3], top, colWidth(3), line.description, sheetFont(10));
        if (!line.marks.isEmpty())
            text(m_cols[3], top + measure(line.description, sheetFont(10), colWidth(3)) + 2, colWidth(3), line.marks,
                 sheetFont(8, QFont::Bold));
        m_y += height;
        rule(m_y, 0.3);
    }

    void ensure(qreal height)
    {
        if (m_y + height > m_bottom)
            newPage();
    }

    void newPage()
    {
        // The footer of the page being left is drawn before the device advances. The counter
        // advances in both runs, but only the painting run asks the device for a page.
        footer();
        if (m_p)
            m_device.newPage();
        ++m_page;
        continuationHeader();
    }

    void footer() const
    {
        if (!m_p)
            return;
        // A single page reads "Página 1". In the counting run m_pages is 0, but the footer returns
        // early there.
        const QString label = m_pages > 1 ? QStringLiteral("Página %1 de %2").arg(m_page).arg(m_pages)
                                          : QStringLiteral("Página %1").arg(m_page);
        text(0, m_height - 12, m_width, label, sheetFont(8), Qt::AlignRight);
    }

    const DaySheet &m_sheet;
    QPagedPaintDevice &m_device;
    QPainter *m_p;
    int m_pages;
    int m_page = 1;
    qreal m_width = 0;
    qreal m_height = 0;
    qreal m_bottom = 0;
    qreal m_y = 0;
    qreal m_cols[5] = {};
};

} // namespace

// Returns 0 without painting if the painter cannot start on the device.
int paintDaySheet(const DaySheet &sheet, QPagedPaintDevice &device)
{
    // Laid out once without painting to know the number of pages for the footers.
    const int pages = SheetWriter(sheet, device, nullptr, 0).write();
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    return SheetWriter(sheet, device, &painter, pages).write();
}

} // namespace vorna
