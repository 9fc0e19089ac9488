/*
 * Wraps a QLineEdit in a FieldFrame. The constructor hands the input to setControl, which names it
 * and places it, and the accessors read and write the input directly.
 */
#include "ui/elements/field.h"

#include "ui/elements/theme.h"

#include <QLineEdit>

namespace vorna {

Field::Field(const QString &name, const QString &label, QWidget *parent)
    : FieldFrame(name, label, parent)
    , m_input(new QLineEdit(this))
{
    m_input->setMinimumHeight(theme::kControlHeight);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setControl(m_input, m_input);
}

QString Field::text() const
{
    return m_input->text();
}

void Field::setText(const QString &text)
{
    m_input->setText(text);
}

void Field::setPlaceholder(const QString &placeholder)
{
    m_input->setPlaceholderText(placeholder);
}

void Field::setType(FieldType type)
{
    // Only Password hides the echo; any other type, including a switch back from Password, resets
    // it to Normal.
    m_input->setEchoMode(type == FieldType::Password ? QLineEdit::Password : QLineEdit::Normal);
    // Hints are replaced, not added, so a change of type drops the previous type's hints; Text
    // clears them.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case FieldType::Text:
        break;
    case FieldType::Email:
        hints = Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
        break;
    case FieldType::Password:
        hints = Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
        break;
    case FieldType::Phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case FieldType::Number:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    }
    m_input->setInputMethodHints(hints);
}

} // namespace vorna
