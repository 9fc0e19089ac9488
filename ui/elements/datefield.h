#pragma once
// A labelled date input bounded to a range of days (today to the last bookable day, for
// example). It shows the date as dd/mm/aaaa with a calendar icon. As in a browser's date field,
// Left and Right go from part to part (day, month, year), Up and Down change the part chosen and
// never leave the range, typing fills the parts one after another (a whole date typed over a
// selection, "16/12/2026", sets it), and Tab leaves the field in one step. Alt+Down or F4 opens a
// Spanish calendar in which the days outside the range cannot be picked. It submits the day key
// (YYYY-MM-DD).

#include "ui/elements/fieldframe.h"

#include <QDateEdit>

namespace vorna {

class DayInput : public QDateEdit {
    Q_OBJECT
    Q_PROPERTY(QString fieldValue READ dayKey)

public:
    explicit DayInput(QWidget *parent = nullptr);

    // The days that may be chosen. The spin box itself is left unbounded, because its own
    // bounds refuse a typed day whose first digit alone falls outside them.
    void setAllowedRange(const QDate &first, const QDate &last);
    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    QDate bounded(const QDate &day) const;
    bool inRange(const QDate &day) const;

    // The shown day, moved into the range when a typed one lies outside it.
    QString dayKey() const;

    QSize minimumSizeHint() const override;

    // Opens the calendar, as F4 or Alt+Down do.
    void openCalendar();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    bool focusNextPrevChild(bool next) override;

private:
    QDate m_first;
    QDate m_last;
    bool m_advanced = false;  // the last digit filled a part and moved the caret on
};

class DateField : public FieldFrame {
    Q_OBJECT

public:
    DateField(const QString &name, const QString &label, QWidget *parent = nullptr);

    DayInput *input() const { return m_input; }

    // Both day keys are included; a shown day outside them moves to the nearest end.
    void setRange(const QString &firstDay, const QString &lastDay);
    QString firstDay() const;
    QString lastDay() const;

    QString dayKey() const { return m_input->dayKey(); }
    // A day outside the range is clamped into it; an invalid key changes nothing.
    void setDayKey(const QString &dayKey);

signals:
    void dayChanged(const QString &dayKey);

private:
    DayInput *m_input;
};

} // namespace vorna
