#include "ui/elements/datefield.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextCharFormat>
#include <QToolButton>

namespace vorna {

namespace {

constexpr int kDateIcon = 20;
constexpr int kDateIconRight = 14;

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
    explicit DayCalendar(const DayInput *owner, QWidget *parent = nullptr)
        : QCalendarWidget(parent)
        , m_owner(owner)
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
    // The input hands the calendar its own (unbounded) range each time it pops up; the days that
    // may be chosen are the input's allowed ones.
    void showEvent(QShowEvent *event) override
    {
        if (m_owner)
            setDateRange(m_owner->firstDate(), m_owner->lastDate());
        QCalendarWidget::showEvent(event);
    }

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

private:
    QPointer<const DayInput> m_owner;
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
    // A typed day that ended up outside the range moves to the nearest end when the owner
    // leaves the input or presses Enter.
    // A click on a part of the date selects that part, so the digits typed next replace it
    // (a bare caret would take them as extra digits and refuse them).
    lineEdit()->installEventFilter(this);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
        if (date() != bounded(date()))
            setDate(bounded(date()));
    });
}

bool DayInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        QMetaObject::invokeMethod(this, [this] {
            if (!lineEdit()->hasSelectedText())
                setSelectedSection(currentSection());
        }, Qt::QueuedConnection);
    }
    return QDateEdit::eventFilter(watched, event);
}

void DayInput::setAllowedRange(const QDate &first, const QDate &last)
{
    m_first = first;
    m_last = last;
    if (date() != bounded(date()))
        setDate(bounded(date()));
}

QDate DayInput::bounded(const QDate &day) const
{
    if (!m_first.isValid() || !m_last.isValid())
        return day;
    return qBound(m_first, day, m_last);
}

bool DayInput::inRange(const QDate &day) const
{
    return day == bounded(day);
}

QString DayInput::dayKey() const
{
    return toKey(bounded(date()));
}

void DayInput::stepBy(int steps)
{
    QDateEdit::stepBy(steps);
    if (date() != bounded(date()))
        setDate(bounded(date()));
}

QAbstractSpinBox::StepEnabled DayInput::stepEnabled() const
{
    StepEnabled enabled = QDateEdit::stepEnabled();
    if (m_last.isValid() && date() >= m_last)
        enabled &= ~StepUpEnabled;
    if (m_first.isValid() && date() <= m_first)
        enabled &= ~StepDownEnabled;
    return enabled;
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
    const QPointF arrow(width() - kDateIconRight - kDateIcon / 2.0, height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

bool DayInput::focusNextPrevChild(bool next)
{
    // Tab leaves the field: the parts are the arrows' and the typing's, not Tab stops.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void DayInput::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        openCalendar();
        return;
    }
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && event->modifiers() == Qt::NoModifier) {
        const int to = currentSectionIndex() + (event->key() == Qt::Key_Right ? 1 : -1);
        if (to >= 0 && to < sectionCount())
            setCurrentSectionIndex(to);
        setSelectedSection(currentSection());
        m_advanced = false;
        return;
    }
    // Typing over a selection of more than one part (the whole date, after a click and Ctrl+A)
    // starts at the first part selected, so the date typed fills the parts in turn.
    const QString typed = event->text();
    if (typed.size() == 1 && typed.at(0).isDigit() && lineEdit()->selectedText().size() > 4) {
        const int from = lineEdit()->selectionStart();
        setSelectedSection(from < 3 ? DaySection : from < 6 ? MonthSection : YearSection);
        m_advanced = false;
    }
    // A full day or month moves the caret on by itself, so the slash typed after it, as the
    // date is written, must not move it a second time; otherwise a slash goes on to the next
    // part ("3/1/2027"). Tab no longer does (see focusNextPrevChild), so that is done here.
    if (typed == QLatin1String("/") || typed == QLatin1String("-") || typed == QLatin1String(".")) {
        if (!m_advanced && currentSectionIndex() + 1 < sectionCount())
            QDateEdit::focusNextPrevChild(true);
        m_advanced = false;
        return;
    }
    const Section before = currentSection();
    QDateEdit::keyPressEvent(event);
    m_advanced = typed.size() == 1 && typed.at(0).isDigit() && currentSection() != before;
}

void DayInput::paintEvent(QPaintEvent *event)
{
    QDateEdit::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF icon(width() - kDateIconRight - kDateIcon, (height() - kDateIcon) / 2.0, kDateIcon, kDateIcon);
    paintIcon(p, icon, icons::calendar(), palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
}

DateField::DateField(const QString &name, const QString &label, QWidget *parent)
    : FieldFrame(name, label, parent)
    , m_input(new DayInput(this))
{
    setControl(m_input, m_input);
    // While a day is being typed it may pass through days outside the range (the "2" of "24"
    // before the 13th); only days inside it are announced.
    connect(m_input, &QDateEdit::dateChanged, this, [this](const QDate &date) {
        if (m_input->inRange(date))
            emit dayChanged(toKey(date));
    });
}

void DateField::setRange(const QString &firstDay, const QString &lastDay)
{
    const QDate first = fromKey(firstDay);
    const QDate last = fromKey(lastDay);
    if (!first.isValid() || !last.isValid() || last < first)
        return;
    m_input->setAllowedRange(first, last);
}

QString DateField::firstDay() const
{
    return toKey(m_input->firstDate());
}

QString DateField::lastDay() const
{
    return toKey(m_input->lastDate());
}

void DateField::setDayKey(const QString &dayKey)
{
    const QDate date = fromKey(dayKey);
    if (!date.isValid())
        return;
    m_input->setDate(m_input->bounded(date));
}

} // namespace vorna
