/*
 * Shows a form's banner error. setMessage sets the text and accessible name together, hides the
 * frame when the message is empty, and otherwise announces it as an alert and scrolls it into
 * view.
 */
#include "ui/elements/formerror.h"

#include "ui/elements/accessibility.h"
#include "ui/elements/scrollcontent.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"

#include <QAccessible>
#include <QVBoxLayout>

namespace vorna {

FormError::FormError(const QString &message, QWidget *parent)
    : QFrame(parent)
    , m_text(new WrapLabel(QString(), this))
{
    setObjectName(QStringLiteral("formError"));
    a11y::setRole(this, QAccessible::AlertMessage);
    m_text->setProperty(theme::kTextStyle, QStringLiteral("small"));
    m_text->setProperty(theme::kTone, QStringLiteral("danger"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_text);
    // Goes through setMessage, so an empty initial message starts hidden.
    setMessage(message);
}

void FormError::setMessage(const QString &message)
{
    m_text->setText(message);
    setAccessibleName(message);
    // An empty message takes no space at all, so the form does not shift.
    setVisible(!message.isEmpty());
    // The alert is sent only when the block is actually visible, so a banner inside a hidden
    // screen stays silent.
    if (!message.isEmpty() && isVisible()) {
        QAccessibleEvent event(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&event);
    }
    if (!message.isEmpty())
        bringIntoView(this);
}

QString FormError::message() const
{
    return m_text->text();
}

} // namespace vorna
