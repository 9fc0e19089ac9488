/*
 * Maps each Failure to its wire code and its HTTP status, maps a status the HTTP library chose
 * back to a Failure, and writes the compact JSON body a failure is sent with. failureBody takes
 * its text from failureCode, so a body's code and the enum's code never differ. A route picks the
 * shape: a refusal body carries the code under "reason" beside "ok":false, and an error body
 * carries it under "error".
 */
#include "failure.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vorna::bookingapi {

QLatin1String failureCode(Failure failure)
{
    switch (failure) {
    case Failure::Invalid: return QLatin1String("invalid");
    case Failure::NotFound: return QLatin1String("not_found");
    case Failure::NotFree: return QLatin1String("not_free");
    case Failure::TooMany: return QLatin1String("too_many");
    case Failure::PhoneTaken: return QLatin1String("phone_taken");
    case Failure::RateLimited: return QLatin1String("rate_limited");
    case Failure::BadRequest: return QLatin1String("bad_request");
    case Failure::MethodNotAllowed: return QLatin1String("method_not_allowed");
    case Failure::Timeout: return QLatin1String("timeout");
    case Failure::TooLarge: return QLatin1String("too_large");
    case Failure::UriTooLong: return QLatin1String("uri_too_long");
    case Failure::Unavailable: return QLatin1String("unavailable");
    case Failure::Server: return QLatin1String("server");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Failure; it is
    // then answered as a fault of the service.
    return QLatin1String("server");
}

int failureStatus(Failure failure)
{
    switch (failure) {
    case Failure::Invalid: return 400;
    case Failure::NotFound: return 404;
    // These three conflicts share 409; only the code in the body tells the page which one it was.
    case Failure::NotFree:
    case Failure::TooMany:
    case Failure::PhoneTaken: return 409;
    case Failure::RateLimited: return 429;
    case Failure::BadRequest: return 400;
    case Failure::MethodNotAllowed: return 405;
    case Failure::Timeout: return 408;
    case Failure::TooLarge: return 413;
    case Failure::UriTooLong: return 414;
    case Failure::Unavailable: return 503;
    case Failure::Server: return 500;
    }
    // Same fallback as in failureCode: a value outside the enumerators answers 500.
    return 500;
}

Failure failureOfStatus(int status)
{
    switch (status) {
    case 404: return Failure::NotFound;
    case 405: return Failure::MethodNotAllowed;
    case 408: return Failure::Timeout;
    case 413: return Failure::TooLarge;
    case 414: return Failure::UriTooLong;
    case 429: return Failure::RateLimited;
    case 503: return Failure::Unavailable;
    // Any unlisted status of 500 or more becomes Server and any other becomes BadRequest. For
    // example, 502 gives Server, while 400 and 401 give BadRequest. A 400 the library made is
    // therefore never read back as Invalid.
    default: return status >= 500 ? Failure::Server : Failure::BadRequest;
    }
}

QByteArray failureBody(Failure failure, FailureShape shape)
{
    const QString code = failureCode(failure);
    // For NotFree, Refusal gives {"ok":false,"reason":"not_free"} and Error gives
    // {"error":"not_free"}.
    const QJsonObject body = shape == FailureShape::Refusal ? QJsonObject{{"ok", false}, {"reason", code}}
                                                            : QJsonObject{{"error", code}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace vorna::bookingapi
