#pragma once
// How a request to the booking service fails: one code for each thing that can go wrong, named
// as the public page's protocol names it, with its one HTTP status and its one body.

#include <QByteArray>
#include <QLatin1String>

#include <variant>

namespace vorna::bookingapi {

enum class Failure {
    Invalid,          // 400 "invalid": a request the service cannot take as it is
    NotFound,         // 404 "not_found": no such page, or it is switched off
    NotFree,          // 409 "not_free": the time is no longer free
    TooMany,          // 409 "too_many": the customer holds the most bookings allowed
    PhoneTaken,       // 409 "phone_taken": the mobile belongs to another cédula
    RateLimited,      // 429 "rate_limited"
    BadRequest,       // 400 "bad_request": a request that is not HTTP the library can read
    MethodNotAllowed, // 405 "method_not_allowed"
    Timeout,          // 408 "timeout": the request did not arrive whole in time
    TooLarge,         // 413 "too_large"
    UriTooLong,       // 414 "uri_too_long"
    Unavailable,      // 503 "unavailable": the store failed
    Server,           // 500 "server": a fault of the service itself
};

QLatin1String failureCode(Failure failure);
int failureStatus(Failure failure);
// The failure a status stands for, for the answers the HTTP library makes itself.
Failure failureOfStatus(int status);

// How an endpoint writes its failures. The booking endpoint answers them as refusals,
// {"ok":false,"reason":code}, which the page reads as the booking's result; every other one as
// {"error":code}.
enum class FailureShape { Error, Refusal };
QByteArray failureBody(Failure failure, FailureShape shape);

// What an operation of the service gives: its result, or why there is none.
template <class T>
using Outcome = std::variant<T, Failure>;

} // namespace vorna::bookingapi
