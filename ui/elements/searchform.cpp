/*
 * Builds the search row: a stretching line edit with a leading magnifier action beside a primary
 * button, both at the theme's control height. A click on the button runs Form::submit. The form's
 * submitted signal is turned into searched with the input's current text, so a screen listens to
 * searched instead of reading the submitted FormData.
 */
#include "ui/elements/searchform.h"

#include "ui/elements/icons.h"
#include "ui/elements/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace vorna {

SearchForm::SearchForm(const QString &fieldName, const QString &accessibleLabel, const QString &placeholder,
                       QWidget *parent)
    : Form(parent)
    , m_input(new QLineEdit(this))
    , m_button(new QPushButton(QStringLiteral("Buscar"), this))
{
    setAccessibleName(QStringLiteral("Búsqueda"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_input->setObjectName(fieldName);
    m_input->setProperty(kFieldName, fieldName);
    m_input->setAccessibleName(accessibleLabel);
    m_input->setPlaceholderText(placeholder);
    m_input->setProperty("search", true);
    m_input->setMinimumHeight(theme::kControlHeight);
    m_input->setClearButtonEnabled(false);
    m_input->addAction(buttonIcon(icons::search(), theme::color(theme::ColorRole::Muted), 20), QLineEdit::LeadingPosition);
    row->addWidget(m_input, 1);

    m_button->setProperty(theme::kVariant, QStringLiteral("primary"));
    m_button->setMinimumHeight(theme::kControlHeight);
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_button);

    connect(m_button, &QPushButton::clicked, this, &Form::submit);
    // The lambda ignores the FormData and reads text() when it runs, so searched carries what the
    // input shows when the submission completes.
    connect(this, &Form::submitted, this, [this](const FormData &) { emit searched(text()); });
}

QString SearchForm::text() const
{
    return m_input->text();
}

void SearchForm::setText(const QString &text)
{
    m_input->setText(text);
}

} // namespace vorna
