#pragma once
// The actions of the sign-in and registration screens: the input rules shared by both, and what
// each screen does with the service's answer. Both are blocking (they talk to the service) and
// run off the interface thread; the screen applies the result, navigation included.

#include "store/cloud/auth.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QString>

#include <optional>

namespace vorna {

// What one submission of the sign-in or registration form gives back. The password is never
// kept: after every submission the password input is emptied.
struct AuthFieldErrors {
    std::optional<QString> email;
    std::optional<QString> password;
};
struct AuthValues {
    QString email;   // as typed, without surrounding white space (capitals kept)

    static AuthValues fromForm(const FormData &form);
};
using AuthFormResult = FormResult<AuthFieldErrors, AuthValues>;

// The email rule: the trimmed, lower-cased address to send, or the message for the field.
struct EmailCheck {
    QString email;
    std::optional<QString> error;
};
EmailCheck checkEmail(const QString &typed);

// The registration password rule (8 to 128 UTF-16 units); nullopt when it passes.
std::optional<QString> checkNewPassword(const QString &password);
// The sign-in password rule (not empty); nullopt when it passes.
std::optional<QString> checkPassword(const QString &password);

// Registration: creates the account (which signs it in) and goes on to the new-business screen.
// Refusals become field messages or the banner; unknown failures are logged as "auth.signUp"
// when the result is applied.
AuthFormResult signUp(const FormData &form, cloud::Auth &auth);
AuthFormResult signUp(const FormData &form);

// Sign-in: signs in and goes on to the workspace. Every refusal of the credentials gives the
// same banner; unknown failures are logged as "auth.signIn" when the result is applied.
AuthFormResult signIn(const FormData &form, cloud::Auth &auth);
AuthFormResult signIn(const FormData &form);

} // namespace vorna
