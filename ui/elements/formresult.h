#pragma once
// What a form's action gives back, and the one way a screen applies it. Actions are blocking
// functions from the submitted fields to a result; they run on the I/O pool, decode any failure
// there into a FailureKind, and leave the interface thread only one thing to do: applyFormResult.

#include "store/runtime.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vorna {

class FormError;

// What the owner is told about a failure of the store or the authentication service.
enum class FailureKind {
    Unexpected,         // nothing more specific: told with the action's own sentence
    Offline,            // no reply: the service could not be reached
    WrongCredentials,   // the address and password were refused
    EmailTaken,         // an account with this address exists
    EmailRefused,       // the service does not accept the address
    WeakPassword,       // the service does not accept the password
    TooManyAttempts,    // the service asks to wait
};

struct Failure {
    FailureKind kind = FailureKind::Unexpected;
    std::optional<QString> code;   // as the service gave it ("unavailable", "auth/..."), for the log
};

// Decodes what an action caught. Worker threads; never throws.
Failure decodeFailure(const std::exception_ptr &failure);

// The one map from failures to the Spanish the owner reads; `unexpected` is the action's own
// sentence for a failure it has nothing more specific to say about.
QString failureText(FailureKind kind, const QString &unexpected);

// The sentence of a save that failed for no reason the owner can act on; the barber cards and
// the booking page say it shorter.
inline const QString kSaveFailedText = QStringLiteral("No pudimos guardar los cambios. Intenta de nuevo.");
inline const QString kSaveFailedShortText = QStringLiteral("No pudimos guardar. Intenta de nuevo.");

// Whether a success changed business data, so the workspace reads it again (sign-in,
// registration and creating the business do not).
enum class DataChange { None, Stored };

// The part of every form result that is applied the same way in every form.
struct FormOutcome {
    std::optional<QString> error;   // the banner above the form
    std::optional<QString> next;    // on success, the route to open
    DataChange change = DataChange::None;
    // A failure to write to the error log when the result is applied: the op label and the code.
    struct Logged {
        QString op;
        std::optional<QString> code;
    };
    std::optional<Logged> logged;

    // A failure the owner is told about in the banner and that is logged under `op`.
    void fail(const QString &op, const Failure &failure, const QString &banner)
    {
        error = banner;
        logged = Logged{op, failure.code};
    }
};

// One form's result: its own field messages and submitted values (kept in the fields after a
// refusal) beside the common outcome.
template <typename FieldErrors, typename Values>
struct FormResult : FormOutcome {
    FieldErrors fieldErrors;
    Values values;
};

// Writes the result's failure, if any, to the error log under its op label.
void logFormFailure(const FormOutcome &outcome);

// Applies a result on the interface thread: a failure is logged; a result with a next route
// broadcasts the change (when it stored one) and then navigates; any other result shows its
// banner in `banner` (when given), calls `showFields` for the field messages and values, and
// then broadcasts the change it stored, so the screen's own data and the session follow.
void applyFormResult(const FormOutcome &outcome, FormError *banner, const std::function<void()> &showFields);

} // namespace vorna
