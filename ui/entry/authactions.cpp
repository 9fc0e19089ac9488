#include "ui/entry/authactions.h"

#include "ui/entry/entrytext.h"

#include <QRegularExpression>

namespace vorna {

namespace {

const QString kEmailField = QStringLiteral("email");
const QString kPasswordField = QStringLiteral("password");

constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMinPassword = 8;
constexpr qsizetype kMaxPassword = 128;

const QString kTooManyAttempts = QStringLiteral("Demasiados intentos. Espera unos segundos e intenta de nuevo.");
const QString kNoConnection = QStringLiteral("No hay conexión. Revisa tu internet e intenta de nuevo.");
const QString kSomethingWrong = QStringLiteral("Algo salió mal. Intenta de nuevo.");
const QString kWrongCredentials = QStringLiteral("Correo o contraseña incorrectos");
const QString kInvalidEmail = QStringLiteral("Escribe un correo válido");
const QString kShortPassword = QStringLiteral("La contraseña debe tener al menos 8 caracteres");

// One or more dot-separated groups of letters, digits, _ ' + -, not ending in an apostrophe;
// then labels that start with a letter or digit, each followed by a dot; then a final label of
// two or more letters.
const QRegularExpression &addressPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QRegularExpression::anchoredPattern(
            QStringLiteral(R"([A-Za-z0-9_'+\-]+(?:\.[A-Za-z0-9_'+\-]+)*(?<!')@(?:[A-Za-z0-9][A-Za-z0-9\-]*\.)+[A-Za-z]{2,})")));
        re.optimize();
        return re;
    }();
    return pattern;
}

// The code of a refusal, read only from the service's own error type; any other failure has none.
std::optional<QString> refusalCode(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::AuthError &e) {
        return e.code();
    } catch (...) {
        return std::nullopt;
    }
}

struct Checked {
    AuthFormResult result;   // values and field messages
    QString email;           // validated, to send
    QString password;
    bool ok = false;
};

Checked checkFields(const FormData &form, std::optional<QString> (*passwordRule)(const QString &))
{
    Checked c;
    const QString typed = formText(form, kEmailField);
    c.result.values.email = trimWhiteSpace(typed);
    const EmailCheck email = checkEmail(typed);
    c.password = formText(form, kPasswordField);
    c.result.fieldErrors.email = email.error;
    c.result.fieldErrors.password = passwordRule(c.password);
    c.email = email.email;
    c.ok = !c.result.fieldErrors.email && !c.result.fieldErrors.password;
    return c;
}

} // namespace

EmailCheck checkEmail(const QString &typed)
{
    EmailCheck check;
    check.email = trimWhiteSpace(typed).toLower();
    if (check.email.isEmpty())
        check.error = QStringLiteral("Escribe tu correo");
    else if (check.email.size() > kMaxEmail)
        check.error = QStringLiteral("El correo es demasiado largo");
    else if (!addressPattern().match(check.email).hasMatch())
        check.error = kInvalidEmail;
    return check;
}

std::optional<QString> checkNewPassword(const QString &password)
{
    if (password.size() < kMinPassword)
        return kShortPassword;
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
    Checked c = checkFields(form, &checkNewPassword);
    if (!c.ok)
        return c.result;

    AuthFormResult &result = c.result;
    try {
        auth.signUp(c.email, c.password);
        result.next = QStringLiteral("/app/nuevo-negocio/");
        return result;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const QString code = refusalCode(failure).value_or(QString());
        if (code == QLatin1String("auth/email-already-in-use")) {
            result.fieldErrors.email = QStringLiteral("Ya existe una cuenta con este correo. Ingresa con ella.");
        } else if (code == QLatin1String("auth/invalid-email")) {
            result.fieldErrors.email = kInvalidEmail;
        } else if (code == QLatin1String("auth/weak-password")) {
            result.fieldErrors.password = kShortPassword;
        } else if (code == QLatin1String("auth/too-many-requests")) {
            result.error = kTooManyAttempts;
        } else if (code == QLatin1String("auth/network-request-failed")) {
            result.error = kNoConnection;
        } else {
            logError(failure, QStringLiteral("auth.signUp"));
            result.error = kSomethingWrong;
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
        result.error = kWrongCredentials;
        return result;
    }
    try {
        auth.signIn(c.email, c.password);
        result.next = QStringLiteral("/app/");
        return result;
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        const QString code = refusalCode(failure).value_or(QString());
        static const QStringList credentialRefusals = {
            QStringLiteral("auth/invalid-credential"), QStringLiteral("auth/wrong-password"),
            QStringLiteral("auth/user-not-found"),     QStringLiteral("auth/invalid-email"),
            QStringLiteral("auth/user-disabled"),
        };
        if (code == QLatin1String("auth/too-many-requests")) {
            result.error = kTooManyAttempts;
        } else if (code == QLatin1String("auth/network-request-failed")) {
            result.error = kNoConnection;
        } else if (credentialRefusals.contains(code)) {
            result.error = kWrongCredentials;
        } else {
            logError(failure, QStringLiteral("auth.signIn"));
            result.error = kSomethingWrong;
        }
    }
    return result;
}

AuthFormResult signIn(const FormData &form)
{
    return signIn(form, *getCloud().auth);
}

} // namespace vorna
