#include "store/cloud/jsonhttp.h"

#include <QJsonArray>

#include <optional>

namespace vorna::cloud {

namespace {

// Canonical codes, in the order of ErrorCode, as the store writes them in error.status.
std::optional<ErrorCode> codeFromStatus(const QString &status)
{
    if (status.isEmpty())
        return std::nullopt;
    const QString text = status.toLower().replace(u'_', u'-');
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
    if (status >= 400 && status < 500)
        return ErrorCode::FailedPrecondition;
    if (status >= 500 && status < 600)
        return ErrorCode::Internal;
    return ErrorCode::Unknown;
}

} // namespace

// ---- Errors ----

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

StoreError::StoreError(ErrorCode code, const QString &message)
    : std::runtime_error((errorCodeText(code) + QStringLiteral(": ") + message).toStdString())
    , m_code(code)
    , m_message(message)
{
}

ErrorCode errorCodeForReply(int httpStatus, const QString &errorStatus)
{
    return codeFromStatus(errorStatus).value_or(codeFromHttpStatus(httpStatus));
}

// ---- JSON over HTTP ----

HttpRequest jsonPost(const QString &url, const QJsonObject &body)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplaceBack("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

JsonReply exchangeJson(HttpTransport &transport, const HttpRequest &request)
{
    JsonReply reply;
    HttpResponse response;
    try {
        response = transport.send(request);
    } catch (const std::exception &e) {
        reply.transportError = QString::fromUtf8(e.what());
        return reply;
    }
    if (response.status == 0) {
        reply.transportError = response.error.isEmpty() ? QStringLiteral("no reply") : response.error;
        return reply;
    }
    reply.status = response.status;
    QJsonParseError parseError;
    reply.document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        reply.document = QJsonDocument();
        reply.unreadable = QStringLiteral("%1: %2").arg(parseError.errorString(),
                                                        QString::fromUtf8(response.body.left(200)).simplified());
    }
    return reply;
}

QJsonDocument storeAnswer(const JsonReply &reply, const QString &what)
{
    if (!reply.answered())
        throw StoreError(ErrorCode::Unavailable, QStringLiteral("%1: no reply: %2").arg(what, reply.transportError));
    if (!reply.unreadable.isEmpty()) {
        const QString detail = QStringLiteral("%1: HTTP %2, unreadable reply (%3)").arg(what).arg(reply.status).arg(reply.unreadable);
        throw StoreError(reply.isSuccess() ? ErrorCode::Internal : errorCodeForReply(reply.status, QString()), detail);
    }
    if (reply.document.isObject())
        throwIfErrorElement(reply.document.object(), reply.status, what);
    else if (reply.document.isArray() && !reply.document.array().isEmpty())
        throwIfErrorElement(reply.document.array().first(), reply.status, what);
    if (!reply.isSuccess()) {
        throw StoreError(errorCodeForReply(reply.status, QString()),
                         QStringLiteral("%1: HTTP %2 without an error description").arg(what).arg(reply.status));
    }
    return reply.document;
}

void throwIfErrorElement(const QJsonValue &element, int httpStatus, const QString &rpc)
{
    const QJsonValue error = element.toObject().value(QStringLiteral("error"));
    if (!error.isObject())
        return;
    const QJsonObject object = error.toObject();
    const QString status = object.value(QStringLiteral("status")).toString();
    const int code = object.value(QStringLiteral("code")).toInt(httpStatus);
    throw StoreError(errorCodeForReply(httpStatus >= 300 ? httpStatus : code, status),
                     QStringLiteral("%1: HTTP %2 %3: %4")
                         .arg(rpc)
                         .arg(httpStatus)
                         .arg(status, object.value(QStringLiteral("message")).toString().trimmed()));
}

} // namespace vorna::cloud
