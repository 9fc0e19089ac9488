#pragma once
// The sign-in (/ingresar/) and registration (/registro/) screens: one form, AuthForm, on a card
// under the brand, with the texts, rules and refusals of each screen. Neither screen is gated: a
// signed-in owner who opens them sees the form.

#include "ui/entry/authactions.h"
#include "ui/elements/form.h"
#include "ui/elements/services.h"

#include <QWidget>

#include <functional>

namespace vorna {

class Field;
class FormError;
class SubmitButton;

// The form shared by both screens: banner, email, password and the submit button. Enter in a
// field submits; while the action runs the button is pending. A result with a next route
// navigates there; any other result is shown, the email as kept in it and the password emptied.
class AuthForm : public Form {
    Q_OBJECT

public:
    using Action = std::function<AuthFormResult(const FormData &form)>;

    // `opLabel` names the form in the error log ("auth.signIn", "auth.signUp").
    AuthForm(Action action, const QString &opLabel, const QString &submitLabel, const QString &pendingLabel,
             const QString &passwordHint = QString(), QWidget *parent = nullptr);

    // Shows a result: the banner, both fields' messages, the email kept, an empty password.
    void showResult(const AuthFormResult &result);

    Field *emailField() const { return m_email; }
    Field *passwordField() const { return m_password; }
    FormError *formError() const { return m_error; }
    SubmitButton *submitButton() const { return m_submit; }

private:
    void showFields(const AuthFormResult &result);

    FormError *m_error;
    Field *m_email;
    Field *m_password;
    SubmitButton *m_submit;
};

enum class AuthMode { SignIn, SignUp };

class AuthScreen : public QWidget {
    Q_OBJECT

public:
    explicit AuthScreen(AuthMode mode, QWidget *parent = nullptr);

    AuthForm *form() const { return m_form; }

private:
    AuthForm *m_form;
};

} // namespace vorna
