/*
 * Builds the widgets that draw one row of the agenda day list: a time column beside an appointment
 * card, a closure card, a link to book a free stretch, or the marker for the present moment.
 * makeAgendaRowView chooses the pieces by the row's kind and lays them out side by side. The time
 * column's width comes from agendaTimeColumnWidth, so the cards in different rows start at the
 * same x. AppointmentCard and FreeRowLink are buttons whose clicks call navigateTo with their
 * route, and their labels let clicks pass through to them. The cards draw their own rounded
 * outline through paintCard.
 */
#include "ui/workspace/agenda/agendaviews.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "store/runtime.h"
#include "ui/elements/pill.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/routes.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/elements/services.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vorna {

namespace {

using theme::ColorRole;

// Opacity of a card whose appointment status is anything but Confirmed, applied through a graphics
// effect on the whole card.
constexpr qreal kDimmedOpacity = 0.6;
// Height of a free row. The TimeLabel of a free row gets the same fixed height, so its centred
// time sits in the middle of the link.
constexpr int kFreeRowHeight = 52;
// Card padding shared by AppointmentCard and BlockCard. kCardPadY also sets TimeLabel's top
// offset, so a time lines up with its card's first line.
constexpr int kCardPadX = 16;
constexpr int kCardPadY = 14;

// Takes the font by value and returns the changed copy, so the caller's font is left as it was.
QFont withSize(QFont f, int pixels, QFont::Weight weight)
{
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

// Labels inside a link card let the clicks through to the card.
void passClicks(QWidget *w)
{
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void paintCard(QPainter &p, const QRect &rect, const QColor &fill, const QPen &line)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(line);
    p.setBrush(fill);
    // The half-pixel inset puts a 1px pen on pixel centres inside the widget, so the outline isn't
    // clipped at the edges.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(box, theme::kRadiusCard, theme::kRadiusCard);
}

// Only Completed and NoShow give a status pill. The empty string lets the card fall back to its
// deposit pill.
QString statusPillText(const Appointment &a)
{
    if (a.status == AppointmentStatus::Completed || a.status == AppointmentStatus::NoShow)
        return appointmentStatusLabel(a.status);
    return QString();
}

QFont timeFont(bool stacked)
{
    QFont f = QApplication::font();
    // Stacked times use a larger bold font, since the time stands alone on its line. One-line
    // times use the theme's small size.
    return stacked ? withSize(f, 15, QFont::Bold) : withSize(f, theme::kTextSmall, QFont::DemiBold);
}

QFont suffixFont()
{
    return withSize(QApplication::font(), 12, QFont::DemiBold);
}

// "9:05 a. m." as the time and its "a. m." / "p. m.".
std::pair<QString, QString> splitTime(const QString &label)
{
    // Splits at the first space only, so "9:05 a. m." gives "9:05" and "a. m.". A label without a
    // space comes back whole, with an empty suffix.
    const qsizetype space = label.indexOf(QLatin1Char(' '));
    if (space < 0)
        return {label, QString()};
    return {label.left(space), label.mid(space + 1)};
}

} // namespace

int agendaTimeColumnWidth(bool stackedTimes)
{
    const QFontMetrics fm(timeFont(stackedTimes));
    int widest = 0;
    // The samples include both suffixes and a two-digit hour, to measure the widest labels. In
    // stacked mode the time part and the suffix are measured each in its own font, and the larger
    // wins.
    for (const char *sample : {"12:00 a. m.", "12:00 p. m.", "10:00 a. m."}) {
        const QString text = QString::fromLatin1(sample);
        if (stackedTimes) {
            const auto [time, suffix] = splitTime(text);
            widest = std::max({widest, fm.horizontalAdvance(time), QFontMetrics(suffixFont()).horizontalAdvance(suffix)});
        } else {
            widest = qMax(widest, fm.horizontalAdvance(text));
        }
    }
    // Four pixels of slack beyond the widest sample.
    return widest + 4;
}

// --- TimeLabel --------------------------------------------------------------------------------

TimeLabel::TimeLabel(Instant at, bool stacked, QWidget *parent)
    : QLabel(timeLabel(at), parent)
    , m_stacked(stacked)
{
    setTextFormat(Qt::PlainText);
    // A fixed width keeps every row's time column the same, so the cards in all rows start at one
    // x.
    setFixedWidth(agendaTimeColumnWidth(stacked));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TimeLabel::setCentred(bool centred)
{
    m_centred = centred;
    update();
}

QSize TimeLabel::sizeHint() const
{
    const QFontMetrics fm(timeFont(m_stacked));
    int height = fm.height();
    if (m_stacked)
        height += QFontMetrics(suffixFont()).height();
    // When not centred, the hint adds the same kCardPadY + 1 top offset that paintEvent uses, so
    // the drawn text fits inside the hint.
    return {agendaTimeColumnWidth(m_stacked), (m_centred ? 0 : kCardPadY + 1) + height};
}

void TimeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont main = timeFont(m_stacked);
    const QFontMetrics fm(main);
    const int blockHeight = fm.height() + (m_stacked ? QFontMetrics(suffixFont()).height() : 0);
    // A centred time sits in the middle of the row. For example, a height of 52 and a block of 20
    // give a top of 16.
    const int top = m_centred ? (height() - blockHeight) / 2 : kCardPadY + 1;
    p.setPen(theme::color(ColorRole::Foreground));
    p.setFont(main);
    if (!m_stacked) {
        p.drawText(QRect(0, top, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        return;
    }
    // text() keeps the whole label. In stacked mode it is painted as two lines, with the suffix
    // below in the muted colour.
    const auto [time, suffix] = splitTime(text());
    p.drawText(QRect(0, top, width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, time);
    p.setFont(suffixFont());
    p.setPen(theme::color(ColorRole::Muted));
    p.drawText(QRect(0, top + fm.height(), width(), QFontMetrics(suffixFont()).height()),
               Qt::AlignLeft | Qt::AlignVCenter, suffix);
}

// --- AppointmentCard --------------------------------------------------------------------------

AppointmentCard::AppointmentCard(const Appointment &appointment, bool byBarber, QWidget *parent)
    : QAbstractButton(parent)
    , m_id(appointment.id)
    , m_dimmed(appointment.status != AppointmentStatus::Confirmed)
{
    // Named by the appointment, so the focus finds the same card when the list is drawn anew.
    setObjectName(QStringLiteral("appointment-") + appointment.id);
    a11y::setRole(this, QAccessible::Link);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("focusRadius", theme::kRadiusCard);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width, because the wrapped name and detail get taller as the card gets narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    auto *name = new WrapLabel(appointment.customerName, this);
    name->setMaxLines(2);
    name->setFont(withSize(font(), theme::kTextBase, QFont::Bold));
    passClicks(name);
    // The same detail text is reused for the card's accessible name further down.
    const QString detailText = appointmentDetailText(appointment, byBarber);
    auto *detail = new WrapLabel(detailText, this);
    detail->setMaxLines(2);
    // A duration, and a separator with the word before it, never split across lines.
    detail->setNoBreakPhrases({durationLabel(qMax(0, int(msBetween(appointment.startsAt, appointment.endsAt) / 60000))),
                               QStringLiteral(" ·")});
    detail->setProperty(theme::kTextStyle, QStringLiteral("small"));
    detail->setProperty(theme::kTone, QStringLiteral("muted"));
    passClicks(detail);

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(kCardPadX, kCardPadY, kCardPadX, kCardPadY);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(4);
    layout->addWidget(name, 0, 0);
    layout->addWidget(detail, 1, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // Every first line as high as a pill, so cards with and without one line up alike.
    layout->setRowMinimumHeight(0, Pill::kHeight);

    // The status pill comes before the deposit pill, so a card carries one or the other, never
    // both. pillText is kept for the spoken name.
    QString pillText = statusPillText(appointment);
    if (!pillText.isEmpty()) {
        m_pill = new Pill(pillText, PillTone::Primary, this);
    } else if (appointment.deposit) {
        pillText = QStringLiteral("Abono ") + formatMoney(appointment.deposit->amountCents);
        m_pill = new Pill(pillText, PillTone::Accent, this);
    }
    // Booked by the customer on the booking page, and a reminder sent for a coming appointment:
    // small marks before any other badge.
    Pill *online = appointment.channel == Channel::Web ? new Pill(onlineBookingLabel(), PillTone::PlainMuted, this) : nullptr;
    Pill *reminded = nullptr;
    // The reminder mark appears only while the appointment is still Confirmed.
    if (appointment.reminderSentAt && appointment.status == AppointmentStatus::Confirmed)
        reminded = new Pill(QStringLiteral("Recordado"), PillTone::PlainMuted, this);
    if (m_pill || online || reminded) {
        auto *badges = new QHBoxLayout;
        badges->setSpacing(6);
        // Badges go left to right as online, reminded, then status or deposit, skipping any that
        // are null.
        for (Pill *pill : {online, reminded, m_pill}) {
            if (pill) {
                passClicks(pill);
                badges->addWidget(pill, 0, Qt::AlignTop);
            }
        }
        layout->addLayout(badges, 0, 1, Qt::AlignRight | Qt::AlignTop);
    }

    // Screen readers hear the time, the customer, the detail and each badge's text, joined by
    // commas.
    QStringList spoken{timeLabel(appointment.startsAt), appointment.customerName, detailText};
    if (!pillText.isEmpty())
        spoken << pillText;
    if (online)
        spoken << onlineBookingLabel();
    if (reminded)
        spoken << QStringLiteral("recordatorio enviado");
    setAccessibleName(spoken.join(QStringLiteral(", ")));
    setToolTip(appointment.customerName);

    if (m_dimmed) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(kDimmedOpacity);
        setGraphicsEffect(effect);
    }
    // The lambda captures only the stored id, so it doesn't depend on the appointment object
    // passed to the constructor.
    connect(this, &QAbstractButton::clicked, this, [this] { navigateTo(routes::appointment(m_id)); });
}

void AppointmentCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // While hovered or pressed, the outline takes the primary colour at 55% alpha. Otherwise it
    // takes the border colour.
    const bool hover = underMouse() || isDown();
    QColor line = theme::color(hover ? ColorRole::Primary : ColorRole::Border);
    if (hover)
        line.setAlphaF(0.55);
    paintCard(p, rect(), theme::color(ColorRole::Surface), QPen(line, 1));
}

// --- BlockCard --------------------------------------------------------------------------------

BlockCard::BlockCard(const QString &detail, QWidget *parent)
    : QFrame(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *title = new QLabel(QStringLiteral("Cerrado"), this);
    title->setFont(withSize(font(), theme::kTextBase, QFont::Bold));
    auto *text = new WrapLabel(detail, this);
    text->setMaxLines(2);
    text->setProperty(theme::kTextStyle, QStringLiteral("small"));
    text->setProperty(theme::kTone, QStringLiteral("muted"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kCardPadX, kCardPadY, kCardPadX, kCardPadY);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addWidget(text);
    setAccessibleName(QStringLiteral("Cerrado, ") + detail);
}

void BlockCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The muted tint: the page's background with a wash of the muted role.
    QColor wash = theme::color(ColorRole::Muted);
    wash.setAlphaF(0.07);
    // The card is painted in the page background first. The wash then goes 1px inside it, with a
    // radius one smaller, so it stays inside the outline.
    paintCard(p, rect(), theme::color(ColorRole::Background), QPen(theme::color(ColorRole::Border), 1));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(box, theme::kRadiusCard - 1, theme::kRadiusCard - 1);
}

// --- FreeRowLink ------------------------------------------------------------------------------

FreeRowLink::FreeRowLink(const QString &text, const QString &route, QWidget *parent)
    : QAbstractButton(parent)
    , m_route(route)
{
    setText(text);
    a11y::setRole(this, QAccessible::Link);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setProperty("focusRadius", theme::kRadiusCard);
    setFont(withSize(font(), theme::kTextBase, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] { navigateTo(m_route); });
}

QSize FreeRowLink::sizeHint() const
{
    const QFontMetrics fm(font());
    // Padding on both sides, plus the text, a 12px gap and the 20px icon.
    return {kCardPadX * 2 + fm.horizontalAdvance(text()) + 12 + 20, kFreeRowHeight};
}

QSize FreeRowLink::minimumSizeHint() const
{
    // Leaves room for the icon and 40px of text. Narrower text is elided in paintEvent.
    return {kCardPadX * 2 + 20 + 40, kFreeRowHeight};
}

void FreeRowLink::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool hover = underMouse() || isDown();
    const QColor primary = theme::color(ColorRole::Primary);
    QPen dashed(primary, 1.5);
    dashed.setDashPattern({4, 3});
    paintCard(p, rect(), hover ? theme::color(ColorRole::PrimarySoft) : QColor(Qt::transparent), dashed);

    constexpr int icon = 20;
    // The text area ends before the icon and its 12px gap. Text too long for it is cut with an
    // ellipsis on the right.
    const QRect textRect(kCardPadX, 0, width() - 2 * kCardPadX - icon - 12, height());
    p.setPen(primary);
    p.setFont(font());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(font()).elidedText(text(), Qt::ElideRight, textRect.width()));
    // The plus icon sits at the right padding, centred vertically.
    paintIcon(p, QRectF(width() - kCardPadX - icon, (height() - icon) / 2.0, icon, icon), icons::plus(), primary);
}

// --- NowMarker --------------------------------------------------------------------------------

NowMarker::NowMarker(Instant now, QWidget *parent)
    : QWidget(parent)
    , m_pill(new Pill(nowPillText(now), PillTone::Accent, this))
{
    a11y::setRole(this, QAccessible::StaticText);
    setAccessibleName(QStringLiteral("Ahora, ") + timeLabel(now));
    // The pill is hidden from accessibility, since the marker's own accessible name already gives
    // the time.
    a11y::hide(m_pill);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at the pill's height plus 4, while the width stretches with the row.
    setFixedHeight(sizeHint().height());
}

QSize NowMarker::sizeHint() const
{
    return {m_pill->sizeHint().width() + 40, m_pill->sizeHint().height() + 4};
}

void NowMarker::resizeEvent(QResizeEvent *)
{
    const QSize pill = m_pill->sizeHint();
    // The pill sits 16px from the left, over the rule, centred vertically.
    m_pill->setGeometry(16, (height() - pill.height()) / 2, pill.width(), pill.height());
}

void NowMarker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = theme::color(ColorRole::Accent);
    const qreal mid = height() / 2.0;
    // A 2px rule runs from x = 4 to the right edge, centred on the middle. Over its start goes a
    // dot of radius 5 centred at x = 5.
    p.fillRect(QRectF(4, mid - 1, width() - 4, 2), accent);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(5, mid), 5, 5);
}

// --- rows -------------------------------------------------------------------------------------

QWidget *makeAgendaRowView(const AgendaRow &row, const AgendaDay &data, bool stackedTimes, QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // Rows in the stacked mode get a little less spacing, to leave more width for the cards.
    layout->setSpacing(stackedTimes ? 10 : 12);

    switch (row.kind) {
    case AgendaRowKind::Now:
        // No time of its own: the marker starts at the cards' edge.
        layout->addSpacing(agendaTimeColumnWidth(stackedTimes));
        layout->addWidget(new NowMarker(row.at, view), 1);
        break;
    case AgendaRowKind::Appointment:
        // AlignTop keeps the time level with the card's first line when the card grows taller.
        layout->addWidget(new TimeLabel(row.at, stackedTimes, view), 0, Qt::AlignTop);
        layout->addWidget(new AppointmentCard(row.appointment, data.byBarber, view), 1);
        break;
    case AgendaRowKind::Block:
        layout->addWidget(new TimeLabel(row.at, stackedTimes, view), 0, Qt::AlignTop);
        layout->addWidget(new BlockCard(blockDetailText(row, data.day), view), 1);
        break;
    case AgendaRowKind::Free: {
        // A free row is one line high: the time sits in its middle.
        auto *time = new TimeLabel(row.at, stackedTimes, view);
        time->setCentred(true);
        time->setFixedHeight(kFreeRowHeight);
        layout->addWidget(time, 0, Qt::AlignTop);
        // The link's route asks for a new appointment on the whole day, built from data.day rather
        // than from the row's own time.
        auto *link = new FreeRowLink(freeRowText(row), routes::newAppointment(data.day), view);
        // Named by the row's instant in milliseconds, so each free row on the day gets its own
        // object name.
        link->setObjectName(QStringLiteral("free-") + QString::number(row.at.ms()));
        layout->addWidget(link, 1);
        break;
    }
    }
    return view;
}

} // namespace vorna
