#pragma once
// A labelled time-of-day input on the 24-hour clock (HH:MM) with a 15-minute step: Up and Down
// (and the wheel) move to the next or previous quarter hour, a time between quarters first
// snapping to the one in that direction, and the day wraps round (23:45 goes on to 00:00).
// Typing is free; on leaving, "930" or "9:30" is written as "09:30". A text that is not a time
// stays as typed (and an empty one empty) so that the form's own rules can name the mistake.
// It submits its text.

#include "ui/elements/fieldframe.h"

#include <QLineEdit>

namespace vorna {

class TimeInput : public QLineEdit {
    Q_OBJECT

public:
    static constexpr int kStepMinutes = 15;

    explicit TimeInput(QWidget *parent = nullptr);

    // Moves by whole steps, as the arrow keys do.
    void stepBy(int steps);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void normalize();
};

class TimeField : public FieldFrame {
    Q_OBJECT

public:
    TimeField(const QString &name, const QString &label, QWidget *parent = nullptr);

    TimeInput *input() const { return m_input; }
    QString text() const { return m_input->text(); }
    void setText(const QString &text) { m_input->setText(text); }

signals:
    void textChanged(const QString &text);

private:
    TimeInput *m_input;
};

} // namespace vorna
