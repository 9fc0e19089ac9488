/*
 * Turns whatever a form action caught into a FailureKind plus the service's raw code, maps each
 * kind to the sentence the owner reads, and applies a finished FormOutcome on the interface
 * thread. decodeFailure relies on the two private mappers, authKind for authentication codes and
 * storeKind for store error codes. failureText is used when building a result. applyFormResult
 * always writes the log first, through logFormFailure, and then either navigates or redraws the
 * form.
 */
#include "ui/elements/formresult.h"

#include "store/cloud/auth.h"
#include "store/cloud/firestore.h"
#include "ui/elements/formerror.h"
#include "ui/elements/services.h"

namespace vorna {

namespace {

// Matches the authentication service's string codes exactly; any code not listed, including an
// empty one, is Unexpected. Four codes share WrongCredentials, so "auth/user-disabled" reads the
// same as a wrong password.
FailureKind authKind(const QString &code)
{
    if (code == QLatin1String("auth/network-request-failed"))
        return FailureKind::Offline;
    if (code == QLatin1String("auth/too-many-requests"))
        return FailureKind::TooManyAttempts;
    if (code == QLatin1String("auth/email-already-in-use"))
        return FailureKind::EmailTaken;
    if (code == QLatin1String("auth/invalid-email"))
        return FailureKind::EmailRefused;
    if (code == QLatin1String("auth/weak-password"))
        return FailureKind::WeakPassword;
    if (code == QLatin1String("auth/invalid-credential") || code == QLatin1String("auth/wrong-password")
        || code == QLatin1String("auth/user-not-found") || code == QLatin1String("auth/user-disabled"))
        return FailureKind::WrongCredentials;
    return FailureKind::Unexpected;
}

// Only Unavailable maps to a kind of its own (Offline); every other store code falls back to the
// action's own sentence.
FailureKind storeKind(cloud::ErrorCode code)
{
    switch (code) {
    case cloud::ErrorCode::Unavailable:
        return FailureKind::Offline;
    case cloud::ErrorCode::Cancelled:
    case cloud::ErrorCode::Unknown:
    case cloud::ErrorCode::InvalidArgument:
    case cloud::ErrorCode::DeadlineExceeded:
    case cloud::ErrorCode::NotFound:
    case cloud::ErrorCode::AlreadyExists:
    case cloud::ErrorCode::PermissionDenied:
    case cloud::ErrorCode::ResourceExhausted:
    case cloud::ErrorCode::FailedPrecondition:
    case cloud::ErrorCode::Aborted:
    case cloud::ErrorCode::OutOfRange:
    case cloud::ErrorCode::Unimplemented:
    case cloud::ErrorCode::Internal:
    case cloud::ErrorCode::DataLoss:
    case cloud::ErrorCode::Unauthenticated:
        return FailureKind::Unexpected;
    }
    // Reached only for a value outside the listed enumerators, which a switch over an enum does
    // not rule out.
    return FailureKind::Unexpected;
}

} // namespace

// A null pointer or an exception of any other type gives the default Failure: Unexpected with no
// code, so nothing specific is shown or logged.
Failure decodeFailure(const std::exception_ptr &failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::AuthError &e) {
        return {authKind(e.code()), e.code()};
    } catch (const cloud::StoreError &e) {
        // The kind comes from the numeric errorCode(), while the logged text is the service's own
        // code() string.
        return {storeKind(e.errorCode()), e.code()};
    } catch (...) {
        return {};
    }
}

QString failureText(FailureKind kind, const QString &unexpected)
{
    switch (kind) {
    case FailureKind::Unexpected:
        return unexpected;
    case FailureKind::Offline:
        return QStringLiteral("No hay conexión. Revisa tu internet e intenta de nuevo.");
    case FailureKind::WrongCredentials:
        return QStringLiteral("Correo o contraseña incorrectos");
    case FailureKind::EmailTaken:
        return QStringLiteral("Ya existe una cuenta con este correo. Ingresa con ella.");
    case FailureKind::EmailRefused:
        return QStringLiteral("Escribe un correo válido");
    case FailureKind::WeakPassword:
        return QStringLiteral("La contraseña debe tener al menos 8 caracteres");
    case FailureKind::TooManyAttempts:
        return QStringLiteral("Demasiados intentos. Espera unos segundos e intenta de nuevo.");
    }
    // Covers values outside the enumerators, so the caller's sentence is the fallback.
    return unexpected;
}

void logFormFailure(const FormOutcome &outcome)
{
    // A result with no logged entry writes nothing; the code itself may still be empty.
    if (outcome.logged)
        logErrorCode(outcome.logged->code, outcome.logged->op);
}

void applyFormResult(const FormOutcome &outcome, FormError *banner, const std::function<void()> &showFields)
{
    logFormFailure(outcome);
    // A next route means success. The change is broadcast before navigating, so the destination
    // opens after the workspace has been told to reread.
    if (outcome.next) {
        if (outcome.change == DataChange::Stored)
            notifyChanged();
        navigateTo(*outcome.next);
        return;
    }
    // A null banner or empty showFields is skipped. A missing error clears the banner with an
    // empty string.
    if (banner)
        banner->setMessage(outcome.error.value_or(QString()));
    if (showFields)
        showFields();
    // On the staying path the change is broadcast only after the fields are redrawn.
    if (outcome.change == DataChange::Stored)
        notifyChanged();
}

} // namespace vorna
