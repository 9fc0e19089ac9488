#pragma once
// JSON over HTTP, the one way the cloud clients talk: send a request with a JSON (or form) body,
// read the reply as JSON, and turn a failed exchange into the StoreError it stands for. The
// Firestore client raises those errors as they are; the Auth client maps the same exchange to
// its `auth/...` codes.

#include "store/cloud/http.h"
#include "store/cloud/storeerror.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace vorna::cloud {

// One exchange as it went: whether anything answered, the status, and the body read as JSON.
struct JsonReply {
    int status = 0;               // 0 when nothing answered (see transportError)
    QString transportError;       // why nothing answered: refused, timeout, reset mid-reply
    QJsonDocument document;       // the body; null when it was empty or not JSON
    QString unreadable;           // why the body is not JSON, with its first characters; empty when it is

    bool answered() const { return status != 0; }
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// A POST of `body` as compact JSON with "Content-Type: application/json".
HttpRequest jsonPost(const QString &url, const QJsonObject &body);

// Sends the request and reads the reply. Never throws for a failed exchange: a transport that
// throws counts as no answer.
JsonReply exchangeJson(HttpTransport &transport, const HttpRequest &request);

// The reply's JSON when it is a readable success; otherwise throws the StoreError it stands
// for, with `what` (the call's name) in the message: "unavailable" when nothing answered; the
// code of an error object in the body (or the first element of an array body), from its
// error.status, else the HTTP status; "internal" for a success that is not JSON; the HTTP
// status's code for any other failure (see errorCodeForReply).
QJsonDocument storeAnswer(const JsonReply &reply, const QString &what);

// Throws when `element` is an error object: the streaming calls report a failure as an element
// of their array.
void throwIfErrorElement(const QJsonValue &element, int httpStatus, const QString &what);

} // namespace vorna::cloud
