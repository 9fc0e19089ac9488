#include "ui/elements/field.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/fieldframe.h"
#include "ui/elements/form.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vorna {

Field::Field(const QString &name, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_label = theme::makeLabel(label, "label", this);
    m_label->setObjectName(name + QStringLiteral("-label"));
    m_label->setWordWrap(true);

    m_input = new QLineEdit(this);
    m_input->setObjectName(name);
    m_input->setProperty(Form::kFieldName, name);
    m_input->setMinimumHeight(theme::kControlHeight);
    m_input->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_input->setAccessibleName(label);
    m_label->setBuddy(m_input);
    focusOnLabelClick(m_label, m_input);

    m_messageRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_messageRow);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(6);
    m_warning = theme::makeLabel(QStringLiteral("⚠"), "small", m_messageRow, "danger");
    m_warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    a11y::hide(m_warning);
    m_message = new WrapLabel(QString(), m_messageRow);
    m_message->setProperty(theme::kTextStyle, QStringLiteral("small"));
    row->addWidget(m_warning, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);

    layout->addWidget(m_label);
    layout->addSpacing(6);
    layout->addWidget(m_input);
    layout->addWidget(m_messageRow);

    refreshMessage();
}

QString Field::label() const
{
    return m_label->text();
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
    m_input->setEchoMode(type == FieldType::Password ? QLineEdit::Password : QLineEdit::Normal);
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

void Field::setError(const QString &error)
{
    m_error = error;
    refreshMessage();
}

void Field::setHint(const QString &hint)
{
    m_hint = hint;
    refreshMessage();
}

WrapLabel *Field::message() const
{
    return m_messageRow->isHidden() ? nullptr : m_message;
}

void Field::refreshMessage()
{
    const bool hasError = !m_error.isEmpty();
    const bool hasHint = !hasError && !m_hint.isEmpty();

    theme::setStyleProperty(m_input, theme::kInvalid, hasError);
    m_messageRow->setVisible(hasError || hasHint);
    m_warning->setVisible(hasError);
    if (hasError) {
        m_message->setObjectName(m_name + QStringLiteral("-error"));
        m_message->setText(m_error);
        theme::setStyleProperty(m_message, theme::kTone, QStringLiteral("danger"));
    } else if (hasHint) {
        m_message->setObjectName(m_name + QStringLiteral("-hint"));
        m_message->setText(m_hint);
        theme::setStyleProperty(m_message, theme::kTone, QStringLiteral("muted"));
    } else {
        m_message->setObjectName(QString());
        m_message->clear();
    }
    m_input->setAccessibleDescription(hasError ? m_error : hasHint ? m_hint : QString());
}

} // namespace vorna
