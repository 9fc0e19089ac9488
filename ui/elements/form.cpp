#include "ui/elements/form.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/services.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace vorna {

Form::Form(QWidget *parent)
    : QWidget(parent)
{
    a11y::setRole(this, QAccessible::Form);
}

FormData Form::values() const
{
    FormData data;
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->property(kFieldName).toString();
        if (name.isEmpty())
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            data.insert(name, line->text());
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(w)) {
            data.insert(name, text->toPlainText());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            const QVariant value = combo->currentData();
            data.insert(name, value.isValid() ? value : QVariant(combo->currentText()));
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable()) {
            // As on the web, an unchecked box submits nothing and a checked one "on".
            if (button->isChecked())
                data.insert(name, QStringLiteral("on"));
        } else {
            data.insert(name, w->property("fieldValue"));
        }
    }
    return data;
}

void Form::submit()
{
    if (m_submitting)
        return;
    const FormData data = values();
    emit submitted(data);
    if (!m_run)
        return;
    setSubmitting(true);
    m_run(data);
}

void Form::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged(submitting);
}

void Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter on a focused button presses that button (the application's Enter filter usually got
    // there first); on a check box, a radio choice or a field it submits the form.
    auto *button = qobject_cast<QAbstractButton *>(focusWidget());
    if (button && (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)))
        button = nullptr;
    if (button) {
        if (button->isEnabled())
            button->click();
    } else {
        submit();
    }
    event->accept();
}

} // namespace vorna
