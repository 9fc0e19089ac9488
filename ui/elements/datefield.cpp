#include "ui/elements/datefield.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>

namespace vorna {

namespace {

constexpr int kIcon = 20;
constexpr int kIconRight = 14;

QDate fromKey(const QString &key)
{
    return QDate::fromString(key, Qt::ISODate);
}

QString toKey(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

// The calendar of the date input: the chosen day filled in the primary colour, the days that
// cannot be chosen (outside the range, or of the neighbouring months) faint, weekends like any
// other day, and the month arrows drawn as the product's chevrons.
class DayCalendar : public QCalendarWidget {
public:
    explicit DayCalendar(QWidget *parent = nullptr)
        : QCalendarWidget(parent)
    {
        using theme::ColorRole;
        setFirstDayOfWeek(Qt::Monday);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setGridVisible(false);
        QTextCharFormat header;
        header.setForeground(theme::color(ColorRole::Muted));
        header.setFontWeight(QFont::DemiBold);
        setHeaderTextFormat(header);
        for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
            setWeekdayTextFormat(day, header);
        const struct {
            const char *name;
            IconShape shape;
            const char *label;
        } arrows[] = {{"qt_calendar_prevmonth", icons::chevronLeft(), "Mes anterior"},
                      {"qt_calendar_nextmonth", icons::chevronRight(), "Mes siguiente"}};
        for (const auto &arrow : arrows) {
            if (auto *button = findChild<QToolButton *>(QLatin1String(arrow.name))) {
                button->setIcon(buttonIcon(arrow.shape, theme::color(ColorRole::Foreground), 20));
                button->setIconSize(QSize(20, 20));
                button->setAccessibleName(QString::fromUtf8(arrow.label));
            }
        }
    }

protected:
    void paintCell(QPainter *painter, const QRect &rect, QDate date) const override
    {
        using theme::ColorRole;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect, theme::color(ColorRole::Surface));
        const bool choosable = date >= minimumDate() && date <= maximumDate() && date.month() == monthShown();
        QColor ink = theme::color(ColorRole::Foreground);
        if (date == selectedDate()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme::color(ColorRole::Primary));
            const int side = qMin(rect.width(), rect.height()) - 4;
            painter->drawRoundedRect(QRectF(rect.center().x() - side / 2.0 + 0.5, rect.center().y() - side / 2.0 + 0.5, side, side), 8, 8);
            ink = theme::color(ColorRole::PrimaryForeground);
        } else if (!choosable) {
            ink = theme::color(ColorRole::Muted);
            ink.setAlphaF(0.4);
        }
        QFont f = font();
        f.setWeight(date == selectedDate() ? QFont::Bold : QFont::Medium);
        painter->setFont(f);
        painter->setPen(ink);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

} // namespace

DayInput::DayInput(QWidget *parent)
    : QDateEdit(parent)
{
    const QLocale spanish(QLocale::Spanish, QLocale::Panama);
    setLocale(spanish);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setMinimumHeight(theme::kControlHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *calendar = new DayCalendar(this);
    calendar->setLocale(spanish);
    setCalendarWidget(calendar);
}

QString DayInput::dayKey() const
{
    return toKey(date());
}

QSize DayInput::minimumSizeHint() const
{
    // The date and its icon; the spin box's own hint also counts the widest date it can show
    // in every section, which would make a phone's form scroll sideways.
    return {fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 13 + 44 + 8, theme::kControlHeight};
}

void DayInput::openCalendar()
{
    // The spin box opens its calendar only from a press on its arrow area, so that press is
    // what the keyboard gives it.
    const QPointF arrow(width() - kIconRight - kIcon / 2.0, height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void DayInput::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openCalendar();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DayInput::paintEvent(QPaintEvent *event)
{
    QDateEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(width() - kIconRight - kIcon, (height() - kIcon) / 2.0, kIcon, kIcon);
    paintIcon(p, icon, icons::calendar(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

DateField::DateField(const QString &name, const QString &label, QWidget *parent)
    : FieldFrame(name, label, parent)
    , m_input(new DayInput(this))
{
    setControl(m_input, m_input);
    connect(m_input, &QDateEdit::dateChanged, this, [this](const QDate &date) { emit dayChanged(toKey(date)); });
}

void DateField::setRange(const QString &firstDay, const QString &lastDay)
{
    const QDate first = fromKey(firstDay);
    const QDate last = fromKey(lastDay);
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    m_input->setDateRange(first, last);
}

QString DateField::firstDay() const
{
    return toKey(m_input->minimumDate());
}

QString DateField::lastDay() const
{
    return toKey(m_input->maximumDate());
}

void DateField::setDayKey(const QString &dayKey)
{
    const QDate date = fromKey(dayKey);
    if (!date.isValid())
        return;
    m_input->setDate(qBound(m_input->minimumDate(), date, m_input->maximumDate()));
}

} // namespace vorna
