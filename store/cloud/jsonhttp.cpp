/*
 * Builds JSON POST requests, runs one exchange through an HttpTransport into a JsonReply, and
 * turns that reply into its JSON or a thrown StoreError. exchangeJson only records what happened,
 * so callers can choose their own error mapping; storeAnswer is the mapping Firestore uses, and
 * throwIfErrorElement also serves streaming replies element by element.
 */
#include "store/cloud/jsonhttp.h"

#include <QJsonArray>

#include <optional>

namespace vorna::cloud {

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
    // A throwing transport is recorded as no answer (status stays 0), so this function itself
    // never throws for a failed exchange.
    try {
        response = transport.send(request);
    } catch (const std::exception &e) {
        reply.transportError = QString::fromUtf8(e.what());
        return reply;
    }
    if (response.status == 0) {
        // Keeps transportError non-empty even when the transport gave no reason.
        reply.transportError = response.error.isEmpty() ? QStringLiteral("no reply") : response.error;
        return reply;
    }
    reply.status = response.status;
    QJsonParseError parseError;
    reply.document = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // An unparseable body leaves the document null; unreadable keeps the parser's reason plus
        // at most 200 bytes of the body, whitespace collapsed.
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
        // A 2xx body that is not JSON is Internal; a failure status maps from the HTTP status
        // alone.
        throw StoreError(reply.isSuccess() ? ErrorCode::Internal : errorCodeForReply(reply.status, QString()), detail);
    }
    // Error elements are checked before the status, so an error inside a 200 reply still throws.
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
    // A missing code falls back to the HTTP status.
    const int code = object.value(QStringLiteral("code")).toInt(httpStatus);
    // A status of 300 or more outranks the body's code; e.g. a 200 stream whose element carries
    // code 404 is mapped with 404.
    throw StoreError(errorCodeForReply(httpStatus >= 300 ? httpStatus : code, status),
                     QStringLiteral("%1: HTTP %2 %3: %4")
                         .arg(rpc)
                         .arg(httpStatus)
                         .arg(status, object.value(QStringLiteral("message")).toString().trimmed()));
}

} // namespace vorna::cloud
