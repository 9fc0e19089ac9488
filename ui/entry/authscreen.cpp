/*
 * Builds the sign-in and registration screens around one form. textsFor picks each mode's wording,
 * password hint, link to the other screen, log label and action. AuthScreen places the brand, then
 * a card with heading, intro, the AuthForm and the link line, inside an EntryPage. AuthForm hands
 * its action and a callback into showFields to Form::setAction; showResult sets the banner as
 * well. Focus given to the screen goes to the email input.
 */
#include "ui/entry/authscreen.h"
#include "ui/elements/routes.h"

#include "store/runtime.h"
#include "ui/entry/entrylayout.h"
#include "ui/elements/accessibility.h"
#include "ui/elements/brandlink.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "ui/elements/routelink.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/theme.h"
#include "ui/elements/wraplabel.h"
#include "ui/elements/services.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vorna {

namespace {

struct ScreenTexts {
    QString heading;
    QString intro;
    QString submit;
    QString pending;
    QString passwordHint;
    QString question;
    QString linkText;
    QString linkRoute;
    QString opLabel;
    AuthForm::Action action;
};

// Each mode pairs its texts with the blocking action to run; the lambdas call the overloads that
// use the cloud service.
ScreenTexts textsFor(AuthMode mode)
{
    switch (mode) {
    case AuthMode::SignIn:
        return {QStringLiteral("Ingresar"),
                QStringLiteral("Entra para ver tu agenda y tus citas."),
                QStringLiteral("Ingresar"),
                QStringLiteral("Ingresando…"),
                QString(),
                QStringLiteral("¿No tienes cuenta?"),
                QStringLiteral("Crea una"),
                routes::kSignUp,
                QStringLiteral("auth.signIn"),
                [](const FormData &form) { return signIn(form); }};
    case AuthMode::SignUp:
        return {QStringLiteral("Crea tu cuenta"),
                QStringLiteral("Organiza las citas de tu negocio en minutos."),
                QStringLiteral("Crear cuenta"),
                QStringLiteral("Creando…"),
                QStringLiteral("Mínimo 8 caracteres."),
                QStringLiteral("¿Ya tienes cuenta?"),
                QStringLiteral("Ingresa aquí"),
                routes::kSignIn,
                QStringLiteral("auth.signUp"),
                [](const FormData &form) { return signUp(form); }};
    }
    // Both enum values return inside the switch; Q_UNREACHABLE marks falling out of it as
    // impossible.
    Q_UNREACHABLE();
}

} // namespace

// The field names "email" and "password" are the keys the actions read from FormData. Each child
// is created with this form as its parent.
AuthForm::AuthForm(Action action, const QString &opLabel, const QString &submitLabel,
                   const QString &pendingLabel, const QString &passwordHint, QWidget *parent)
    : Form(parent)
    , m_error(new FormError(QString(), this))
    , m_email(new Field(QStringLiteral("email"), QStringLiteral("Correo"), this))
    , m_password(new Field(QStringLiteral("password"), QStringLiteral("Contraseña"), this))
    , m_submit(new SubmitButton(submitLabel, pendingLabel, ButtonVariant::Primary, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    m_email->setType(FieldType::Email);
    m_email->setPlaceholder(QStringLiteral("nombre@ejemplo.com"));
    // Addresses are typed as they are: no spell checking or word suggestions.
    m_email->input()->setInputMethodHints(m_email->input()->inputMethodHints() | Qt::ImhNoPredictiveText);
    m_password->setType(FieldType::Password);
    m_password->setHint(passwordHint);

    layout->addWidget(m_error);
    layout->addWidget(m_email);
    layout->addWidget(m_password);
    layout->addSpacing(4);
    layout->addWidget(m_submit);

    // Tab moves from the email input to the password input, then to the submit button.
    setTabOrder(m_email->input(), m_password->input());
    setTabOrder(m_password->input(), m_submit);

    // The generic message and m_error are handed to Form along with the action; the callback lets
    // a result refill the fields through showFields.
    setAction<AuthFormResult>(opLabel, QStringLiteral("Algo salió mal. Intenta de nuevo."), std::move(action), m_error,
                              [this](const AuthFormResult &result) { showFields(result); });
}

void AuthForm::showResult(const AuthFormResult &result)
{
    // An absent error sets an empty message on the banner.
    m_error->setMessage(result.error.value_or(QString()));
    showFields(result);
}

void AuthForm::showFields(const AuthFormResult &result)
{
    m_email->setText(result.values.email);
    m_email->setError(result.fieldErrors.email.value_or(QString()));
    // The password is emptied on every result, whether or not it had a message.
    m_password->setText(QString());
    m_password->setError(result.fieldErrors.password.value_or(QString()));
    // The caret goes where the owner has to act next. A long address left behind shows its
    // beginning rather than its end.
    if (result.fieldErrors.email) {
        m_email->input()->setFocus(Qt::OtherFocusReason);
    } else {
        m_email->input()->setCursorPosition(0);
        // With a valid email, focus moves to the password only when the result carries a password
        // message or a banner; otherwise focus stays where it is.
        if (result.fieldErrors.password || result.error)
            m_password->input()->setFocus(Qt::OtherFocusReason);
    }
}

AuthScreen::AuthScreen(AuthMode mode, QWidget *parent)
    : QWidget(parent)
{
    const ScreenTexts texts = textsFor(mode);
    // The object name tells the two screens apart.
    setObjectName(mode == AuthMode::SignIn ? QStringLiteral("signInScreen") : QStringLiteral("signUpScreen"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // 440 is the widest the visible card may be; EntryPage adds the shadow margin on each side.
    auto *page = new EntryPage(440, this);
    outer->addWidget(page);
    QVBoxLayout *column = page->column();

    auto *brand = new BrandLink;
    column->addWidget(brand, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto *card = new EntryCard;
    QVBoxLayout *body = card->content();
    auto *heading = entryText(texts.heading, "screenTitle", nullptr, card);
    // Marks the title as a heading for assistive technology.
    a11y::setRole(heading, QAccessible::Heading);
    body->addWidget(heading);
    body->addSpacing(6);
    body->addWidget(entryText(texts.intro, nullptr, "muted", card));
    body->addSpacing(24);

    // The card is the form's parent.
    m_form = new AuthForm(texts.action, texts.opLabel, texts.submit, texts.pending, texts.passwordHint, card);
    body->addWidget(m_form);
    body->addSpacing(24);

    auto *line = new QHBoxLayout;
    line->setSpacing(6);
    // The stretches on both sides centre the question and link together.
    line->addStretch(1);
    line->addWidget(entryText(texts.question, nullptr, "muted", card), 0, Qt::AlignVCenter);
    line->addWidget(new RouteLink(texts.linkText, texts.linkRoute, LinkStyle::Text, card), 0, Qt::AlignVCenter);
    line->addStretch(1);
    body->addLayout(line);

    column->addWidget(card);
    // Focus given to the screen goes to the email input.
    setFocusProxy(m_form->emailField()->input());
}

} // namespace vorna
