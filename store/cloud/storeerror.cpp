/*
 * Turns failed store replies into canonical ErrorCode values and builds the StoreError exception
 * that carries them. A reply's error.status text is tried first, by normalising it and matching it
 * against errorCodeText, so that one switch serves both directions; only when the text names no
 * code does the HTTP status decide. errorCodeFromText and throwMalformedReply reuse the same
 * pieces for status text read elsewhere and for replies that parse but lack what a call expects.
 */
#include "store/cloud/storeerror.h"

#include <optional>

namespace vorna::cloud {

namespace {

// Canonical codes, in the order of ErrorCode, as the store writes them in error.status.
std::optional<ErrorCode> codeFromStatus(const QString &status)
{
    // An empty status matches nothing, so errorCodeForReply falls back to the HTTP status.
    if (status.isEmpty())
        return std::nullopt;
    // Lower-casing and turning underscores into hyphens lets "PERMISSION_DENIED" compare equal to
    // "permission-denied".
    const QString text = status.toLower().replace(u'_', u'-');
    // The loop walks the enum by integer value, so it relies on Cancelled and Unauthenticated
    // being the first and last enumerators with no gaps between them; a code placed outside that
    // range would never be matched.
    for (int i = int(ErrorCode::Cancelled); i <= int(ErrorCode::Unauthenticated); ++i) {
        if (errorCodeText(ErrorCode(i)) == text)
            return ErrorCode(i);
    }
    return std::nullopt;
}

ErrorCode codeFromHttpStatus(int status)
{
    switch (status) {
    case 400: return ErrorCode::FailedPrecondition;
    case 401: return ErrorCode::Unauthenticated;
    case 403: return ErrorCode::PermissionDenied;
    case 404: return ErrorCode::NotFound;
    case 409: return ErrorCode::Aborted;
    case 416: return ErrorCode::OutOfRange;
    case 429: return ErrorCode::ResourceExhausted;
    case 499: return ErrorCode::Cancelled;
    case 500: return ErrorCode::Unknown;
    case 501: return ErrorCode::Unimplemented;
    case 503: return ErrorCode::Unavailable;
    case 504: return ErrorCode::DeadlineExceeded;
    }
    // Unlisted statuses fall back by class: 418 becomes FailedPrecondition, 502 becomes Internal,
    // and anything outside 400 to 599, such as 302, becomes Unknown.
    if (status >= 400 && status < 500)
        return ErrorCode::FailedPrecondition;
    if (status >= 500 && status < 600)
        return ErrorCode::Internal;
    return ErrorCode::Unknown;
}

} // namespace

QString errorCodeText(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Cancelled: return QStringLiteral("cancelled");
    case ErrorCode::Unknown: return QStringLiteral("unknown");
    case ErrorCode::InvalidArgument: return QStringLiteral("invalid-argument");
    case ErrorCode::DeadlineExceeded: return QStringLiteral("deadline-exceeded");
    case ErrorCode::NotFound: return QStringLiteral("not-found");
    case ErrorCode::AlreadyExists: return QStringLiteral("already-exists");
    case ErrorCode::PermissionDenied: return QStringLiteral("permission-denied");
    case ErrorCode::ResourceExhausted: return QStringLiteral("resource-exhausted");
    case ErrorCode::FailedPrecondition: return QStringLiteral("failed-precondition");
    case ErrorCode::Aborted: return QStringLiteral("aborted");
    case ErrorCode::OutOfRange: return QStringLiteral("out-of-range");
    case ErrorCode::Unimplemented: return QStringLiteral("unimplemented");
    case ErrorCode::Internal: return QStringLiteral("internal");
    case ErrorCode::Unavailable: return QStringLiteral("unavailable");
    case ErrorCode::DataLoss: return QStringLiteral("data-loss");
    case ErrorCode::Unauthenticated: return QStringLiteral("unauthenticated");
    }
    Q_UNREACHABLE();
    return {};
}

ErrorCode errorCodeFromText(const QString &text)
{
    return codeFromStatus(text).value_or(ErrorCode::Unknown);
}

// what() reads as the code text, ": " and the message, for example "not-found: no such document",
// while message() keeps the message alone.
StoreError::StoreError(ErrorCode code, const QString &message)
    : std::runtime_error((errorCodeText(code) + QStringLiteral(": ") + message).toStdString())
    , m_code(code)
    , m_message(message)
{
}

ErrorCode errorCodeForReply(int httpStatus, const QString &errorStatus)
{
    // The status text wins over the HTTP status: (404, "ABORTED") gives Aborted, while (503, "")
    // gives Unavailable.
    return codeFromStatus(errorStatus).value_or(codeFromHttpStatus(httpStatus));
}

void throwMalformedReply(const QString &what)
{
    throw StoreError(ErrorCode::Internal, QStringLiteral("malformed reply: ") + what);
}

} // namespace vorna::cloud
