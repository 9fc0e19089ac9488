#pragma once
// A labelled single-line input in the frame every labelled control shares (FieldFrame): the label
// above (14, semibold), the input (48 high, full width), then the message line: the error in the
// danger colour after a warning sign, else the hint in muted text, else nothing. The input's
// object name and submitted name are both the field's name; it is described by the message line,
// whose object name is the field's name followed by "-error" or "-hint".

#include "ui/elements/fieldframe.h"

class QLineEdit;

namespace vorna {

enum class FieldType { Text, Email, Password, Phone, Number };

class Field : public FieldFrame {
    Q_OBJECT

public:
    Field(const QString &name, const QString &label, QWidget *parent = nullptr);

    QLineEdit *input() const { return m_input; }

    QString text() const;
    void setText(const QString &text);
    void setPlaceholder(const QString &placeholder);
    void setType(FieldType type);

private:
    QLineEdit *m_input;
};

} // namespace vorna
