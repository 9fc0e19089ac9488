/*
 * Checks the sign-in and registration forms and turns the auth service's answer, or the exception
 * it throws, into a form result. checkFields reads both inputs, applies checkEmail and the
 * password rule it is given, and fills the result's values and field messages. signUp and signIn
 * call the service only when both rules pass. A success sets the next route; a caught exception is
 * decoded into a failure kind and placed on a field, on the banner, or recorded through fail. The
 * overloads without a service use the one from getCloud().
 */
#include "ui/entry/authactions.h"
#include "ui/elements/routes.h"

#include "ui/entry/entrytext.h"
#include "ui/elements/services.h"

#include <QRegularExpression>

namespace vorna {

namespace {

const QString kEmailField = QStringLiteral("email");
const QString kPasswordField = QStringLiteral("password");

constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMinPassword = 8;
constexpr qsizetype kMaxPassword = 128;

const QString kSomethingWrong = QStringLiteral("Algo salió mal. Intenta de nuevo.");
const QString kSignUpOp = QStringLiteral("auth.signUp");
const QString kSignInOp = QStringLiteral("auth.signIn");

// One or more dot-separated groups of letters, digits, _ ' + -, not ending in an apostrophe;
// then labels that start with a letter or digit, each followed by a dot; then a final label of
// two or more letters.
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern = [] {
        // anchoredPattern makes the whole address match, not just a part of it; the expression is
        // built and optimized once, on first use.
        QRegularExpression re(QRegularExpression::anchoredPattern(
            QStringLiteral(R"([A-Za-z0-9_'+\-]+(?:\.[A-Za-z0-9_'+\-]+)*(?<!')@(?:[A-Za-z0-9][A-Za-z0-9\-]*\.)+[A-Za-z]{2,})")));
        re.optimize();
        return re;
    }();
    return pattern;
}

struct Checked {
    AuthFormResult result;   // values and field messages
    QString email;           // validated, to send
    QString password;
    bool ok = false;
};

// The password rule is passed in so both screens share the email check: checkNewPassword for
// registration, checkPassword for sign-in. values keeps the email as typed, while c.email holds
// the lower-cased form to send; ok is true only when neither rule gave a message.
Checked checkFields(const FormData &form, std::optional<QString> (*passwordRule)(const QString &))
{
    Checked c;
    const QString typed = formText(form, kEmailField);
    c.result.values = AuthValues::fromForm(form);
    const EmailCheck email = checkEmail(typed);
    c.password = formText(form, kPasswordField);
    c.result.fieldErrors.email = email.error;
    c.result.fieldErrors.password = passwordRule(c.password);
    c.email = email.email;
    c.ok = !c.result.fieldErrors.email && !c.result.fieldErrors.password;
    return c;
}

} // namespace

AuthValues AuthValues::fromForm(const FormData &form)
{
    return {trimWhiteSpace(formText(form, kEmailField))};
}

EmailCheck checkEmail(const QString &typed)
{
    EmailCheck check;
    check.email = trimWhiteSpace(typed).toLower();
    if (check.email.isEmpty())
        check.error = QStringLiteral("Escribe tu correo");
    else if (check.email.size() > kMaxEmail)
        check.error = QStringLiteral("El correo es demasiado largo");
    else if (!addressPattern().match(check.email).hasMatch())
        check.error = failureText(FailureKind::EmailRefused, kSomethingWrong);
    return check;
}

std::optional<QString> checkNewPassword(const QString &password)
{
    // Sizes count UTF-16 units of the untrimmed password: 7 fails, 8 through 128 pass, 129 fails.
    if (password.size() < kMinPassword)
        return failureText(FailureKind::WeakPassword, kSomethingWrong);
    if (password.size() > kMaxPassword)
        return QStringLiteral("La contraseña puede tener como máximo 128 caracteres");
    return std::nullopt;
}

std::optional<QString> checkPassword(const QString &password)
{
    if (password.isEmpty())
        return QStringLiteral("Escribe tu contraseña");
    return std::nullopt;
}

AuthFormResult signUp(const FormData &form, cloud::Auth &auth)
{
    // A failed rule returns the messages at once, without asking the service.
    Checked c = checkFields(form, &checkNewPassword);
    if (!c.ok)
        return c.result;

    AuthFormResult &result = c.result;
    try {
        auth.signUp(c.email, c.password);
        result.next = routes::kNewBusiness;
        return result;
    } catch (...) {
        const Failure failure = decodeFailure(std::current_exception());
        // Address problems go on the email field, a weak password on the password field, too many
        // attempts and offline on the banner; the remaining kinds are recorded through fail under
        // "auth.signUp" with the generic text.
        switch (failure.kind) {
        case FailureKind::EmailTaken:
        case FailureKind::EmailRefused:
            result.fieldErrors.email = failureText(failure.kind, kSomethingWrong);
            break;
        case FailureKind::WeakPassword:
            result.fieldErrors.password = failureText(failure.kind, kSomethingWrong);
            break;
        case FailureKind::TooManyAttempts:
        case FailureKind::Offline:
            result.error = failureText(failure.kind, kSomethingWrong);
            break;
        case FailureKind::WrongCredentials:
        case FailureKind::Unexpected:
            result.fail(kSignUpOp, failure, failureText(FailureKind::Unexpected, kSomethingWrong));
            break;
        }
    }
    return result;
}

AuthFormResult signUp(const FormData &form)
{
    return signUp(form, *getCloud().auth);
}

AuthFormResult signIn(const FormData &form, cloud::Auth &auth)
{
    Checked c = checkFields(form, &checkPassword);
    if (!c.ok)
        return c.result;

    AuthFormResult &result = c.result;
    // No account can hold a longer password, so the service is not asked.
    if (c.password.size() > kMaxPassword) {
        // checkPassword only rejects an empty password, so the length ceiling is applied here,
        // with the same banner as wrong credentials.
        result.error = failureText(FailureKind::WrongCredentials, kSomethingWrong);
        return result;
    }
    try {
        auth.signIn(c.email, c.password);
        result.next = routes::kWorkspace;
        return result;
    } catch (...) {
        const Failure failure = decodeFailure(std::current_exception());
        switch (failure.kind) {
        case FailureKind::TooManyAttempts:
        case FailureKind::Offline:
        case FailureKind::WrongCredentials:
            result.error = failureText(failure.kind, kSomethingWrong);
            break;
        case FailureKind::EmailRefused:
            // Every refusal of the credentials reads the same, so the form tells nothing about
            // which addresses have accounts.
            result.error = failureText(FailureKind::WrongCredentials, kSomethingWrong);
            break;
        case FailureKind::EmailTaken:
        case FailureKind::WeakPassword:
        case FailureKind::Unexpected:
            // These kinds, along with Unexpected, are recorded under "auth.signIn" and shown with
            // the generic text.
            result.fail(kSignInOp, failure, failureText(FailureKind::Unexpected, kSomethingWrong));
            break;
        }
    }
    return result;
}

AuthFormResult signIn(const FormData &form)
{
    // Runs against the auth service held by getCloud().
    return signIn(form, *getCloud().auth);
}

} // namespace vorna
