/*
 * Draws each service as a checkable row and keeps the rows in step with the service list.
 * setServices rebuilds the rows, and m_options and m_services stay index-aligned, so row i stands
 * for service i; chosen, setChosenIds, fieldValue and option all walk that pairing. Every change
 * to the checks ends in refresh, which ticks the "Otra" row exactly when nothing is chosen,
 * updates the total line and hides the whole chooser while no services are on offer. Only clicks
 * emit chosenChanged; setServices and setChosenIds just refresh.
 */
#include "ui/workspace/appointment/servicechooser.h"

#include <algorithm>

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/appointmentops.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorna {

namespace {

using theme::ColorRole;

// Fixed height of every row, reported by both size hints.
constexpr int kRowHeight = 52;
// Side of the painted check box; the name starts 12 px to its right.
constexpr int kBox = 20;

// The right-hand text of a row: the service's duration label, " · ", then its formatted price.
QString detailOf(const ServiceItem &s)
{
    return durationLabel(int(s.minutes)) + QStringLiteral(" · ") + formatMoney(s.priceCents);
}

} // namespace

ServiceOption::ServiceOption(const QString &name, const QString &detail, QWidget *parent)
    : QAbstractButton(parent)
    , m_detail(detail)
{
    setText(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("focusRadius", theme::kRadiusControl);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Name and detail are joined so a screen reader also hears duration and price; an empty detail
    // leaves just the name.
    setAccessibleName(detail.isEmpty() ? name : name + QStringLiteral(", ") + detail);
}

QSize ServiceOption::sizeHint() const
{
    const QFontMetrics fm(font());
    // Asks for room to show the whole name and the whole detail unelided, with 16 px margins at
    // both ends and 16 px between the two texts.
    return {16 + kBox + 12 + fm.horizontalAdvance(text()) + 16 + fm.horizontalAdvance(m_detail) + 16, kRowHeight};
}

QSize ServiceOption::minimumSizeHint() const
{
    // Smallest row: margin, box, gap and 80 px for an elided name; the detail is not counted here.
    return {16 + kBox + 12 + 80, kRowHeight};
}

void ServiceOption::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    // Pressed counts as hover, so the row stays tinted while the mouse button is held on it.
    const bool hover = underMouse() || isDown();
    // The half-pixel inset keeps the 1 px border on whole pixels under antialiasing.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(theme::color(on ? ColorRole::Primary : ColorRole::Border), 1));
    p.setBrush(theme::color(on || hover ? ColorRole::PrimarySoft : ColorRole::Surface));
    p.drawRoundedRect(frame, theme::kRadiusControl, theme::kRadiusControl);

    // The check box: filled with a tick when chosen.
    const QRectF box(16, (height() - kBox) / 2.0, kBox, kBox);
    p.setPen(QPen(theme::color(on ? ColorRole::Primary : ColorRole::Muted), 1.5));
    p.setBrush(on ? theme::color(ColorRole::Primary) : theme::color(ColorRole::Surface));
    p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
    if (on) {
        QPainterPath tick;
        tick.moveTo(box.left() + 5, box.center().y());
        tick.lineTo(box.left() + 8.5, box.bottom() - 6);
        tick.lineTo(box.right() - 5, box.top() + 6);
        p.setPen(QPen(theme::color(ColorRole::PrimaryForeground), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }

    QFont detailFont = font();
    detailFont.setPixelSize(theme::kTextSmall);
    detailFont.setWeight(QFont::DemiBold);
    const QFontMetrics dm(detailFont);
    // The detail is measured and drawn first, right-aligned 16 px from the edge, so the name can
    // take whatever width is left.
    const int detailWidth = m_detail.isEmpty() ? 0 : dm.horizontalAdvance(m_detail);
    const int right = width() - 16;
    if (!m_detail.isEmpty()) {
        p.setFont(detailFont);
        p.setPen(theme::color(on ? ColorRole::Primary : ColorRole::Muted));
        p.drawText(QRect(right - detailWidth, 0, detailWidth, height()), Qt::AlignVCenter | Qt::AlignRight, m_detail);
    }
    QFont nameFont = font();
    nameFont.setPixelSize(theme::kTextBase);
    nameFont.setWeight(on ? QFont::Bold : QFont::DemiBold);
    p.setFont(nameFont);
    p.setPen(theme::color(ColorRole::Foreground));
    const int left = int(box.right()) + 12;
    // The name runs from 12 px after the box up to 12 px before the detail, or to the right margin
    // when there is no detail; elidedText then cuts it with an ellipsis to fit that width.
    const QRect nameRect(left, 0, right - left - (detailWidth ? detailWidth + 12 : 0), height());
    p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(nameFont).elidedText(text(), Qt::ElideRight, nameRect.width()));
}

ServiceChooser::ServiceChooser(QWidget *parent)
    : QWidget(parent)
{
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(QStringLiteral("Servicios"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    layout->addLayout(m_rows);
    m_other = new ServiceOption(QStringLiteral("Otra"), QStringLiteral("Descripción libre"), this);
    // Overrides the joined "name, detail" accessible name the constructor set, so this row is
    // announced as just "Otra".
    m_other->setAccessibleName(QStringLiteral("Otra"));
    // Clicking "Otra" unchecks every service. chosenChanged fires with an empty list only when
    // something was chosen before, so a second click on "Otra" emits nothing. Refresh re-checks
    // "Otra" even when the click toggled it off.
    connect(m_other, &QAbstractButton::clicked, this, [this] {
        const bool changed = !chosen().isEmpty();
        for (ServiceOption *o : std::as_const(m_options))
            o->setChecked(false);
        refresh();
        if (changed)
            emit chosenChanged({});
    });
    layout->addWidget(m_other);
    m_total = theme::makeLabel(QString(), "label", this, "primary");
    m_total->setObjectName(QStringLiteral("servicesTotal"));
    a11y::setRole(m_total, QAccessible::StatusBar);
    layout->addWidget(m_total);
    // Starts with no services, so this refresh hides the chooser until setServices brings some.
    refresh();
}

void ServiceChooser::setServices(const QList<ServiceItem> &offered)
{
    QStringList kept;
    QList<ServiceItem> services = offered;
    // The chosen ids are remembered before the rows are destroyed, then checked again on the new
    // rows by id.
    for (const ServiceItem &s : chosen()) {
        kept.append(s.id);
        // Taken off the booking page elsewhere while chosen here: it stays chosen, so that saving
        // says it is no longer offered instead of booking less than the owner picked.
        const bool stillOffered = std::any_of(offered.begin(), offered.end(),
                                              [&s](const ServiceItem &o) { return o.id == s.id; });
        if (!stillOffered)
            services.append(s);
    }
    // Old rows are deleted outright; new rows go into m_rows, which sits above "Otra" in the outer
    // layout.
    for (ServiceOption *o : std::as_const(m_options))
        delete o;
    m_options.clear();
    // Replaced before the rows are built, so index i of m_services matches index i of m_options.
    m_services = services;
    for (const ServiceItem &s : services) {
        auto *row = new ServiceOption(s.name, detailOf(s), this);
        connect(row, &QAbstractButton::clicked, this, [this] {
            refresh();
            emit chosenChanged(chosen());
        });
        m_options.append(row);
        m_rows->addWidget(row);
    }
    // setChosenIds only refreshes, so rebuilding the rows never reports a change.
    setChosenIds(kept);
}

QList<ServiceItem> ServiceChooser::chosen() const
{
    QList<ServiceItem> out;
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options[i]->isChecked())
            out.append(m_services[i]);
    }
    return out;
}

void ServiceChooser::setChosenIds(const QStringList &ids)
{
    for (qsizetype i = 0; i < m_options.size(); ++i)
        m_options[i]->setChecked(ids.contains(m_services[i].id));
    refresh();
}

QVariant ServiceChooser::fieldValue() const
{
    QStringList ids;
    for (const ServiceItem &s : chosen())
        ids.append(s.id);
    // For example, two chosen ids "a1" and "b2" submit "a1,b2"; with nothing chosen the value is
    // an empty string.
    return ids.join(u',');
}

ServiceOption *ServiceChooser::option(const QString &id) const
{
    // Returns the first row whose service has the id, or nullptr when none does.
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_services[i].id == id)
            return m_options[i];
    }
    return nullptr;
}

QString ServiceChooser::totalText(const QList<ServiceItem> &services)
{
    // Minutes are summed in 64 bits and narrowed to int for durationLabel; the price total comes
    // from totalPriceCents.
    qint64 minutes = 0;
    for (const ServiceItem &s : services)
        minutes += s.minutes;
    return durationLabel(int(minutes)) + QStringLiteral(" · ") + formatMoney(totalPriceCents(services));
}

void ServiceChooser::refresh()
{
    const QList<ServiceItem> now = chosen();
    // Nothing chosen means the work is "Otra", so that row is checked and the total line is
    // hidden.
    m_other->setChecked(now.isEmpty());
    m_total->setText(QStringLiteral("Total: ") + totalText(now));
    m_total->setVisible(!now.isEmpty());
    // A shop with no services on offer shows no chooser at all, not even "Otra".
    setVisible(!m_services.isEmpty());
}

} // namespace vorna
