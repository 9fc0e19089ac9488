/*
 * Builds the shared label-control-message column of labelled inputs. The constructor lays out the
 * label and the message row; a subclass then calls setControl to insert its control between them.
 * setError, setHint and setCounter store their text and funnel into refreshMessage, which picks
 * what the message line shows, its object name, the input's invalid style and its accessible
 * description.
 */
#include "ui/elements/fieldframe.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/form.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vorna {

namespace {

// Clicking the label focuses the control, as a label tied to its input does.
class LabelClick : public QObject {
public:
    // Parented to the label, so the filter is deleted with it and focusOnLabelClick needs to keep
    // nothing.
    LabelClick(QLabel *label, QWidget *input)
        : QObject(label)
        , m_input(input)
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            m_input->setFocus(Qt::MouseFocusReason);
        return false;
    }

private:
    QWidget *m_input;
};

} // namespace

void focusOnLabelClick(QLabel *label, QWidget *input)
{
    new LabelClick(label, input);
}

FieldFrame::FieldFrame(const QString &name, const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    m_label = theme::makeLabel(label, "label", this);
    m_label->setObjectName(name + QStringLiteral("-label"));
    m_label->setWordWrap(true);
    // With no label, neither the label nor the 6 px gap below it takes space.
    m_label->setVisible(!label.isEmpty());

    m_messageRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_messageRow);
    row->setContentsMargins(0, 6, 0, 0);
    row->setSpacing(6);
    m_warning = theme::makeLabel(QStringLiteral("⚠"), "small", m_messageRow, "danger");
    a11y::hide(m_warning);
    m_message = new WrapLabel(QString(), m_messageRow);
    m_message->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_counter = theme::makeLabel(QString(), "caption", m_messageRow, "muted");
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The count is read out with the field on request, not announced on every key.
    a11y::hide(m_counter);
    row->addWidget(m_warning, 0, Qt::AlignTop);
    row->addWidget(m_message, 1);
    row->addWidget(m_counter, 0, Qt::AlignTop);

    m_layout->addWidget(m_label);
    m_layout->addSpacing(label.isEmpty() ? 0 : 6);
    m_layout->addWidget(m_messageRow);
}

QString FieldFrame::label() const
{
    return m_label->text();
}

void FieldFrame::setControl(QWidget *control, QWidget *input)
{
    m_input = input;
    // The name goes on the input, not on a row holding it, so Form::values and lookups by object
    // name find the focusable widget.
    input->setObjectName(m_name);
    input->setProperty(Form::kFieldName, m_name);
    // Without a label the input has no accessible name until setAccessibleLabel supplies one.
    if (!m_label->text().isEmpty()) {
        input->setAccessibleName(m_label->text());
        m_label->setBuddy(input);
        focusOnLabelClick(m_label, input);
    }
    // Inserted just before the message row, so the control sits between the label (and its gap)
    // and the message.
    m_layout->insertWidget(m_layout->indexOf(m_messageRow), control);
    refreshMessage();
}

void FieldFrame::setAccessibleLabel(const QString &label)
{
    // Before setControl there is no input, and the name is dropped.
    if (m_input)
        m_input->setAccessibleName(label);
}

void FieldFrame::setCounter(const QString &text, bool over)
{
    m_counter->setText(text);
    theme::setStyleProperty(m_counter, theme::kTone, over ? QStringLiteral("danger") : QStringLiteral("muted"));
    refreshMessage();
}

void FieldFrame::setError(const QString &error)
{
    m_error = error;
    refreshMessage();
}

void FieldFrame::setHint(const QString &hint)
{
    m_hint = hint;
    refreshMessage();
}

WrapLabel *FieldFrame::message() const
{
    // Null when the row is hidden or carries only a counter, e.g. a counter "12/500" with no error
    // or hint.
    return m_messageRow->isHidden() || m_message->text().isEmpty() ? nullptr : m_message;
}

void FieldFrame::refreshMessage()
{
    const bool hasError = !m_error.isEmpty();
    // The error wins over the hint: with both set only the error shows, and the hint comes back
    // once the error is cleared.
    const bool hasHint = !hasError && !m_hint.isEmpty();
    const bool hasCounter = !m_counter->text().isEmpty();

    if (m_input)
        theme::setStyleProperty(m_input, theme::kInvalid, hasError);
    m_messageRow->setVisible(hasError || hasHint || hasCounter);
    m_warning->setVisible(hasError);
    m_counter->setVisible(hasCounter);
    if (hasError) {
        m_message->setObjectName(m_name + QStringLiteral("-error"));
        m_message->setText(m_error);
        theme::setStyleProperty(m_message, theme::kTone, QStringLiteral("danger"));
    } else if (hasHint) {
        m_message->setObjectName(m_name + QStringLiteral("-hint"));
        m_message->setText(m_hint);
        theme::setStyleProperty(m_message, theme::kTone, QStringLiteral("muted"));
    } else {
        // Clearing the object name keeps a stale "-error" or "-hint" name from pointing at an
        // empty label.
        m_message->setObjectName(QString());
        m_message->clear();
    }
    if (m_input)
        m_input->setAccessibleDescription(hasError ? m_error : hasHint ? m_hint : QString());
}

} // namespace vorna
