#pragma once
// The one error type of the store's cloud calls: a canonical Firestore code and a message for
// logs, and the mapping of replies to codes. Shared by the Firestore client and the
// JSON-over-HTTP helper under it.

#include <QString>

#include <stdexcept>

namespace vorna::cloud {

// Canonical error codes of the store, written as text by StoreError::code().
enum class ErrorCode {
    Cancelled,
    Unknown,
    InvalidArgument,
    DeadlineExceeded,
    NotFound,
    AlreadyExists,
    PermissionDenied,
    ResourceExhausted,
    FailedPrecondition,
    Aborted,
    OutOfRange,
    Unimplemented,
    Internal,
    Unavailable,
    DataLoss,
    Unauthenticated,
};

// The text form: "permission-denied", "not-found", "already-exists", ...
QString errorCodeText(ErrorCode code);
// The code for a text form; Unknown for text that names no code.
ErrorCode errorCodeFromText(const QString &text);

// Every failure of a store call: a code (as text) and a message for logs. A request that got
// no reply is "unavailable"; an unreadable reply is "internal".
class StoreError : public std::runtime_error {
public:
    StoreError(ErrorCode code, const QString &message);
    ErrorCode errorCode() const { return m_code; }
    QString code() const { return errorCodeText(m_code); }
    QString message() const { return m_message; }

    // True for a failed commit whose writes may nevertheless have been applied: the request
    // went out and its reply was missing, unreadable, a success carrying an error, or a server
    // failure (5xx). Only a refusal (4xx) proves that nothing was written.
    bool writeMayHaveApplied() const { return m_writeMayHaveApplied; }
    void setWriteMayHaveApplied() { m_writeMayHaveApplied = true; }

private:
    ErrorCode m_code;
    QString m_message;
    bool m_writeMayHaveApplied = false;
};

// The code a failed reply stands for: the reply's error.status when it names a canonical
// code, otherwise the HTTP status (400 failed-precondition, 401 unauthenticated,
// 403 permission-denied, 404 not-found, 409 aborted, 429 resource-exhausted, 500 unknown,
// 503 unavailable, 504 deadline-exceeded, other 4xx failed-precondition, other 5xx internal).
ErrorCode errorCodeForReply(int httpStatus, const QString &errorStatus);

// Throws StoreError("internal") with "malformed reply: " and `what`: the reply was received but
// does not say what the call expects.
[[noreturn]] void throwMalformedReply(const QString &what);

} // namespace vorna::cloud
