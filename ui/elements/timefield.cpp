/*
 * Reads and writes times as minutes after midnight through readTime and writeTime. The arrow keys,
 * the Page keys and the wheel (while focused) all end in stepBy, which rewrites the text and
 * selects it. Enter and focus loss end in normalize. TimeField puts a TimeInput into its
 * FieldFrame and passes each text change on as its own signal.
 */
#include "ui/elements/timefield.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

#include <optional>

namespace vorna {

namespace {

constexpr int kTimeIcon = 20;
constexpr int kTimeIconRight = 14;
constexpr int kDay = 24 * 60;

// Minutes after midnight of "H:MM", "HH:MM", "HMM" or "HHMM" (00:00 to 23:59).
std::optional<int> readTime(const QString &text)
{
    // The hour takes one or two digits and the colon is optional, so "930" backtracks to hour "9"
    // and minutes "30"; spaces around the time are allowed.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*(\d{1,2}):?(\d{2})\s*$)"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    // Out-of-range parts such as "24:00" or "9:75" read as no time at all.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

QString writeTime(int minutes)
{
    // Each part is zero-padded to two digits, so 570 becomes "09:30".
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

TimeInput::TimeInput(QWidget *parent)
    : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("hh:mm"));
    setMaxLength(5);
    setInputMethodHints(Qt::ImhTime | Qt::ImhPreferNumbers);
    setMinimumHeight(theme::kControlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setProperty("iconRight", true);
}

void TimeInput::stepBy(int steps)
{
    if (steps == 0)
        return;
    const std::optional<int> now = readTime(text());
    int minutes = 0;
    if (!now) {
        // From an empty or unreadable text the first step lands on midnight either way round.
        minutes = steps > 0 ? 0 : kDay - kStepMinutes;
        steps += steps > 0 ? -1 : 1;
    } else {
        minutes = *now;
        const int offGrid = minutes % kStepMinutes;
        if (offGrid != 0) {
            // Snap to the quarter in the direction of travel; that is the first step.
            minutes += steps > 0 ? kStepMinutes - offGrid : -offGrid;
            steps += steps > 0 ? -1 : 1;
        }
    }
    // Adding kDay before the second modulo keeps negative totals in range: 00:00 minus one step
    // gives -15 % 1440 = -15, then 1425, which is 23:45.
    minutes = ((minutes + steps * kStepMinutes) % kDay + kDay) % kDay;
    setText(writeTime(minutes));
    selectAll();
}

void TimeInput::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(1);
        return;
    case Qt::Key_Down:
        stepBy(-1);
        return;
    case Qt::Key_PageUp:
        // Four quarter steps move a whole hour.
        stepBy(4);
        return;
    case Qt::Key_PageDown:
        stepBy(-4);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The form this Enter submits reads the time written out, as on leaving the field.
        normalize();
        QLineEdit::keyPressEvent(event);
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void TimeInput::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        // Without focus the event is ignored, so it goes on to the parent and scrolls that
        // instead.
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta != 0)
        stepBy(delta > 0 ? 1 : -1);
    event->accept();
}

void TimeInput::focusOutEvent(QFocusEvent *event)
{
    normalize();
    QLineEdit::focusOutEvent(event);
}

void TimeInput::normalize()
{
    if (const std::optional<int> minutes = readTime(text()); minutes && writeTime(*minutes) != text())
        setText(writeTime(*minutes));
}

void TimeInput::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(width() - kTimeIconRight - kTimeIcon, (height() - kTimeIcon) / 2.0, kTimeIcon, kTimeIcon);
    QColor color = palette().color(QPalette::PlaceholderText);
    paintIcon(p, icon, icons::clock(), color);
}

TimeField::TimeField(const QString &name, const QString &label, QWidget *parent)
    : FieldFrame(name, label, parent)
    , m_input(new TimeInput(this))
{
    setControl(m_input, m_input);
    connect(m_input, &QLineEdit::textChanged, this, &TimeField::textChanged);
}

} // namespace vorna
