#pragma once
// The frame every labelled control shares (Field, TextArea, SelectField, DateField, TimeField):
// the label above (14, semibold), the control, then the message line: the error in the danger
// colour after a warning sign, else the hint in muted text, else nothing; a counter ("12/500")
// may stand at the right of that line.
// The control's object name is the field's name, its accessible name the label, and it is
// described by the message line, whose object name is the name followed by "-error" or "-hint".

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vorna {

class WrapLabel;

// Clicking `label` focuses `input`, as a label tied to its input does.
void focusOnLabelClick(QLabel *label, QWidget *input);

class FieldFrame : public QWidget {
    Q_OBJECT

public:
    QString name() const { return m_name; }
    QString label() const;

    // An empty text removes the error (or the hint).
    void setError(const QString &error);
    void setHint(const QString &hint);
    QString error() const { return m_error; }
    QString hint() const { return m_hint; }

    // The message line's text widget, present only while there is an error or a hint.
    WrapLabel *message() const;

protected:
    // An empty label shows none; `accessibleLabel` then names the control.
    FieldFrame(const QString &name, const QString &label, QWidget *parent);

    // Puts the control (or a row holding it) under the label; `input` is the focusable part
    // that carries the name, the invalid look and the description.
    void setControl(QWidget *control, QWidget *input);
    void setAccessibleLabel(const QString &label);
    // Text at the right of the message line; empty hides it.
    void setCounter(const QString &text, bool over = false);

private:
    void refreshMessage();

    QString m_name;
    QString m_error;
    QString m_hint;
    QVBoxLayout *m_layout;
    QLabel *m_label;
    QWidget *m_input = nullptr;
    QWidget *m_messageRow;
    QLabel *m_warning;
    WrapLabel *m_message;
    QLabel *m_counter;
};

} // namespace vorna
