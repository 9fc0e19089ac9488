/*
 * Turns a day key, counts and appointments into the short Spanish texts and painted widgets that
 * make up the week view. The free functions build the labels; WeekDayHeader, WeekBlock and
 * WeekClosure compute all their strings once in the constructor and then only measure and paint
 * them. Each widget's sizeHint is built from the same font metrics, paddings and line gap that
 * paintEvent walks through with drawLine, so the two must change together. The header and the
 * block are buttons that navigate on click to the day or to the appointment; the closure is a
 * passive widget.
 */
#include "ui/workspace/agenda/weekviews.h"
#include "ui/workspace/common/screenpage.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/focusring.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/elements/theme.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace vorna {

namespace {

using theme::ColorRole;

// Shared by every sizeHint and paintEvent here; changing one side alone makes text overflow or
// leaves blank space.
constexpr int kPadX = 10;
constexpr int kPadY = 8;
constexpr int kLineGap = 2;
// Opacity of every block whose appointment is not confirmed.
constexpr qreal kDimmedOpacity = 0.6;
constexpr int kBlockRadius = 10;

// Starts from the application font so the family follows the app, and overrides only the pixel
// size and weight.
QFont fontOf(int pixels, QFont::Weight weight)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QFont timeFont() { return fontOf(theme::kTextCaption, QFont::DemiBold); }
QFont nameFont() { return fontOf(theme::kTextSmall, QFont::Bold); }
QFont captionFont() { return fontOf(12, QFont::DemiBold); }
QFont dayFont() { return fontOf(theme::kTextBase, QFont::ExtraBold); }

// The text without its first word ("lunes 14 de diciembre" -> "14 de diciembre").
QString withoutWeekday(const QString &label)
{
    // Everything from the second space-separated field to the end; a label with no space gives an
    // empty string.
    return label.section(QLatin1Char(' '), 1);
}

void paintBox(QPainter &p, const QRect &rect, const QColor &fill, const QColor &line)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    // Inset by half a pixel so the 1 px pen falls on pixel centres inside the rect and no edge is
    // clipped.
    p.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), kBlockRadius, kBlockRadius);
}

// The y argument is in and out: each call draws one line at y and advances it by the line height
// plus kLineGap, so consecutive calls stack lines. Text wider than the width minus both paddings
// is elided at the right.
void drawLine(QPainter &p, const QFont &font, const QColor &color, int &y, int width, const QString &text)
{
    const QFontMetrics fm(font);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(kPadX, y, width - 2 * kPadX, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(text, Qt::ElideRight, width - 2 * kPadX));
    y += fm.height() + kLineGap;
}

// Common setup for the header and the block: the accessible Link role, keyboard focus, and
// WA_Hover so entering or leaving repaints and the underMouse() checks in paintEvent take effect.
// The focus ring radius matches the painted corners.
void makeLink(QAbstractButton *button)
{
    a11y::setRole(button, QAccessible::Link);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAttribute(Qt::WA_Hover);
    button->setProperty(FocusRing::kRadius, kBlockRadius);
}

} // namespace

// The first word of the day label cut to three letters and capitalised, plus the day number:
// "miércoles 16 de diciembre" gives "Mié 16".
QString weekDayShortName(const QString &day)
{
    const QString label = dayLabel(day);
    return capitalised(label.section(QLatin1Char(' '), 0, 0).left(3)) + QLatin1Char(' ')
        + QString::number(parseDayKey(day).day);
}

QString weekRangeLabel(const QString &monday)
{
    // Sunday is Monday plus six days; when both fall in one month only Monday's number is kept
    // before " al ".
    const QString sunday = addDays(monday, 6);
    const QString last = withoutWeekday(dayLabel(sunday));
    if (parseDayKey(monday).month == parseDayKey(sunday).month)
        return QString::number(parseDayKey(monday).day) + QStringLiteral(" al ") + last;
    return withoutWeekday(dayLabel(monday)) + QStringLiteral(" al ") + last;
}

QString appointmentCountText(int count)
{
    // Only exactly 1 takes the singular; 0 gives "0 citas".
    return count == 1 ? QStringLiteral("1 cita") : QStringLiteral("%1 citas").arg(count);
}

QString freeTimeText(int freeMinutes)
{
    // Zero or a negative count of minutes both read "Sin horas libres".
    return freeMinutes > 0 ? durationLabel(freeMinutes) + QStringLiteral(" libres") : QStringLiteral("Sin horas libres");
}

QStringList appointmentMarks(const Appointment &appointment)
{
    QStringList marks;
    // A status label for these three statuses takes the place of the deposit mark, so a deposit is
    // named only for other statuses; the web-channel mark is added in either case.
    if (appointment.status == AppointmentStatus::Completed || appointment.status == AppointmentStatus::NoShow
        || appointment.status == AppointmentStatus::PendingDeposit)
        marks << appointmentStatusLabel(appointment.status);
    else if (appointment.deposit)
        marks << QStringLiteral("Abono ") + formatMoney(appointment.deposit->amountCents);
    if (appointment.channel == Channel::Web)
        marks << onlineBookingLabel();
    return marks;
}

// --- WeekDayHeader ----------------------------------------------------------------------------

WeekDayHeader::WeekDayHeader(const WeekDaySummary &summary, bool today, QWidget *parent)
    : QAbstractButton(parent)
    , m_day(summary.day)
    , m_count(appointmentCountText(int(summary.appointments.size())))
    , m_free(freeTimeText(summary.freeMinutes))
    , m_today(today)
{
    // Named by its day, so the focus finds the same header when the week is drawn anew.
    setObjectName(QStringLiteral("day-") + m_day);
    makeLink(this);
    setText(weekDayShortName(m_day));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The spoken name uses the full day label, with "hoy" placed right after it for today: "Lunes
    // 14 de diciembre, hoy, 3 citas, …".
    QStringList spoken{capitalised(dayLabel(m_day)), m_count, m_free};
    if (today)
        spoken.insert(1, QStringLiteral("hoy"));
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setToolTip(QStringLiteral("Abrir el día en la agenda"));
    // Goes through m_day, the copy stored in the widget, so nothing from the summary has to
    // outlive the constructor.
    connect(this, &QAbstractButton::clicked, this, [this] { navigateTo(routes::agendaDay(m_day)); });
}

QSize WeekDayHeader::sizeHint() const
{
    // Two paddings, the day line and two caption lines, matching the three drawLine calls in
    // paintEvent.
    const int height = 2 * kPadY + QFontMetrics(dayFont()).height() + 2 * (QFontMetrics(captionFont()).height() + kLineGap);
    return {120, height};
}

QSize WeekDayHeader::minimumSizeHint() const
{
    // Only the width may shrink, to 60; the height stays that of the sizeHint, so the text lines
    // never get cut.
    return {60, sizeHint().height()};
}

void WeekDayHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const bool hover = underMouse() || isDown();
    // Today always has the soft fill and primary border; other days switch to both only while
    // hovered or pressed.
    const QColor fill = theme::color(m_today ? ColorRole::PrimarySoft : ColorRole::Surface);
    paintBox(p, rect(), hover && !m_today ? theme::color(ColorRole::PrimarySoft) : fill,
             theme::color(hover || m_today ? ColorRole::Primary : ColorRole::Border));
    int y = kPadY;
    drawLine(p, dayFont(), theme::color(m_today ? ColorRole::Primary : ColorRole::Foreground), y, width(), text());
    drawLine(p, captionFont(), theme::color(ColorRole::Foreground), y, width(), m_count);
    drawLine(p, captionFont(), theme::color(ColorRole::Muted), y, width(), m_free);
}

// --- WeekBlock --------------------------------------------------------------------------------

WeekBlock::WeekBlock(const Appointment &appointment, bool withBarber, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(appointment.id)
    , m_time(timeLabel(appointment.startsAt))
    , m_customer(appointment.customerName)
    , m_barber(withBarber ? appointment.resourceName : QString())
    , m_marks(appointmentMarks(appointment))
    , m_dimmed(appointment.status != AppointmentStatus::Confirmed)
{
    setObjectName(QStringLiteral("appointment-") + m_id);
    makeLink(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Time, customer, the barber only when asked for, then the marks; the tooltip joins the same
    // parts with dots.
    QStringList spoken{m_time, m_customer};
    if (!m_barber.isEmpty())
        spoken << m_barber;
    spoken << m_marks;
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setToolTip(spoken.join(QStringLiteral(" · ")));
    connect(this, &QAbstractButton::clicked, this, [this] { navigateTo(routes::appointment(m_id)); });
}

QSize WeekBlock::sizeHint() const
{
    int height = 2 * kPadY + QFontMetrics(timeFont()).height() + kLineGap + QFontMetrics(nameFont()).height();
    const int caption = QFontMetrics(captionFont()).height() + kLineGap;
    // One caption line more for each of the barber and the marks, just as paintEvent draws them
    // only when they are not empty.
    height += (m_barber.isEmpty() ? 0 : caption) + (m_marks.isEmpty() ? 0 : caption);
    return {120, height};
}

QSize WeekBlock::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void WeekBlock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Set before the box is painted, so the border, the fill and every line of text are dimmed
    // together.
    if (m_dimmed)
        p.setOpacity(kDimmedOpacity);
    const bool hover = underMouse() || isDown();
    QColor line = theme::color(hover ? ColorRole::Primary : ColorRole::Border);
    paintBox(p, rect(), theme::color(ColorRole::Surface), line);
    // A confirmed appointment carries the primary bar at its left edge, as the time it holds.
    if (!m_dimmed) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color(ColorRole::Primary));
        // A 3 px bar at x = 3, inset 6 px at the top and bottom so it stays clear of the rounded
        // corners.
        p.drawRoundedRect(QRectF(3, 6, 3, height() - 12), 1.5, 1.5);
    }
    int y = kPadY;
    drawLine(p, timeFont(), theme::color(ColorRole::Muted), y, width(), m_time);
    drawLine(p, nameFont(), theme::color(ColorRole::Foreground), y, width(), m_customer);
    if (!m_barber.isEmpty())
        drawLine(p, captionFont(), theme::color(ColorRole::Muted), y, width(), m_barber);
    if (!m_marks.isEmpty())
        drawLine(p, captionFont(), theme::color(ColorRole::Primary), y, width(), m_marks.join(QStringLiteral(" · ")));
}

// --- WeekClosure ------------------------------------------------------------------------------

WeekClosure::WeekClosure(const TimeOff &closure, const QString &day, QWidget *parent)
    : QWidget(parent)
{
    const DayRange range = dayRange(day);
    const Instant from = std::max(closure.startsAt, range.start);
    const Instant to = std::min(closure.endsAt, range.end);
    if (from == range.start && to == range.end)
        m_detail = QStringLiteral("Todo el día");
    else
        m_detail = timeLabel(from) + QStringLiteral(" a ")
            + (to == range.end ? QStringLiteral("medianoche") : timeLabel(to));
    // The reason is trimmed, and one that is missing or blank adds nothing.
    if (closure.reason && !closure.reason->trimmed().isEmpty())
        m_detail += QStringLiteral(" · ") + closure.reason->trimmed();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Cerrado, ") + m_detail);
    setToolTip(QStringLiteral("Cerrado · ") + m_detail);
}

QSize WeekClosure::sizeHint() const
{
    return {120, 2 * kPadY + QFontMetrics(nameFont()).height() + kLineGap + QFontMetrics(captionFont()).height()};
}

QSize WeekClosure::minimumSizeHint() const
{
    return {60, sizeHint().height()};
}

void WeekClosure::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBox(p, rect(), theme::color(ColorRole::Background), theme::color(ColorRole::Border));
    QColor wash = theme::color(ColorRole::Muted);
    // The muted colour at 7 % alpha lies over the background as a light tint.
    wash.setAlphaF(0.07);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    // Inset by 1 px, with the radius reduced by the same amount, so the tint stays inside the
    // border.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kBlockRadius - 1, kBlockRadius - 1);
    int y = kPadY;
    drawLine(p, nameFont(), theme::color(ColorRole::Foreground), y, width(), QStringLiteral("Cerrado"));
    drawLine(p, captionFont(), theme::color(ColorRole::Muted), y, width(), m_detail);
}

} // namespace vorna
