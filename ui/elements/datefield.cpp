#include "ui/elements/datefield.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QCalendarWidget>
#include <QPainter>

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
    calendarWidget()->setLocale(spanish);
    calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendarWidget()->setGridVisible(false);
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
