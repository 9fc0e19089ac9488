#pragma once
// The pieces the week view is drawn with: the texts of a day (its short name, the count of
// appointments, the free time left), the day's header that opens the day in the agenda and the
// compact block of one appointment or closure inside a day's column.

#include "store/aggregates.h"

#include <QAbstractButton>
#include <QWidget>

namespace vorna {

// "Lun 14", "Mié 16", "Sáb 19".
QString weekDayShortName(const QString &day);
// "14 al 20 de diciembre", or across two months "28 de diciembre al 3 de enero".
QString weekRangeLabel(const QString &monday);
// "1 cita", "3 citas", "0 citas".
QString appointmentCountText(int count);
// "2 h 30 min libres", or "Sin horas libres".
QString freeTimeText(int freeMinutes);
// The marks of an appointment as the agenda gives them: "Atendida", "No vino", "Por pagar abono",
// "Abono $10.00", "En línea", in that order, those that apply.
QStringList appointmentMarks(const Appointment &appointment);

// The head of a day's column, a link to that day in the agenda: the short name, the count and
// the free time; today's name in the primary colour.
class WeekDayHeader : public QAbstractButton {
    Q_OBJECT

public:
    WeekDayHeader(const WeekDaySummary &summary, bool today, QWidget *parent = nullptr);

    QString day() const { return m_day; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_day;
    QString m_count;
    QString m_free;
    bool m_today;
};

// One appointment in a day's column: its time, the customer and the marks (with every barber
// shown, the barber too), a link to its detail; anything not confirmed drawn dimmed.
class WeekBlock : public QAbstractButton {
    Q_OBJECT

public:
    WeekBlock(const Appointment &appointment, bool withBarber, QWidget *parent = nullptr);

    QString appointmentId() const { return m_id; }
    bool isDimmed() const { return m_dimmed; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    QString m_time;
    QString m_customer;
    QString m_barber;
    QStringList m_marks;
    bool m_dimmed;
};

// A closure reaching into a day, in the muted tint: "Cerrado", its hours on that day and reason.
class WeekClosure : public QWidget {
    Q_OBJECT

public:
    WeekClosure(const TimeOff &closure, const QString &day, QWidget *parent = nullptr);

    QString detail() const { return m_detail; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_detail;
};

} // namespace vorna
