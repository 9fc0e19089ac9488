#pragma once
// A labelled single-line input: the label above (14, semibold), the input (48 high, full
// width), then the message line: the error in the danger colour after a warning sign, else the
// hint in muted text, else nothing. The input's object name and submitted name are both the
// field's name; it is described by the message line, whose object name is the field's name
// followed by "-error" or "-hint".

#include <QWidget>

class QLabel;
class QLineEdit;

namespace vorna {

class WrapLabel;

enum class FieldType { Text, Email, Password, Phone, Number };

class Field : public QWidget {
    Q_OBJECT

public:
    Field(const QString &name, const QString &label, QWidget *parent = nullptr);

    QString name() const { return m_name; }
    QString label() const;
    QLineEdit *input() const { return m_input; }

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setType(FieldType type);

    // An empty text removes the error (or the hint).
    void setError(const QString &error);
    void setHint(const QString &hint);
    QString error() const { return m_error; }
    QString hint() const { return m_hint; }

    // The message line's text widget, present only while there is an error or a hint.
    WrapLabel *message() const;

private:
    void refreshMessage();

    QString m_name;
    QString m_error;
    QString m_hint;
    QLabel *m_label;
    QLineEdit *m_input;
    QWidget *m_messageRow;
    QLabel *m_warning;
    WrapLabel *m_message;
};

} // namespace vorna
