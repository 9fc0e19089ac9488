#pragma once
// The HTTP transport under the Firestore and Auth REST clients. One interface so that tests
// and benchmarks can count or fail requests; production and the emulators use CurlTransport.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace vorna::cloud {

struct HttpRequest {
    QByteArray method = "POST";          // GET, POST, PATCH, PUT, DELETE
    QString url;                         // absolute URL
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30000;               // whole request, connect included
};

struct HttpResponse {
    // 0 when nothing answered (refused connection, timeout, DNS, TLS); see `error`.
    int status = 0;
    QByteArray body;
    QString error;                       // transport failure text for logs, empty on an answer
};

// Thread-safe: several threads may call send() at once on one transport.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse send(const HttpRequest &request) = 0;
};

// libcurl, TLS verification on for https. All requests of one transport, from any thread, share
// one cache of keep-alive connections, DNS answers and TLS sessions.
std::shared_ptr<HttpTransport> makeCurlTransport();

// TCP connections a transport made by makeCurlTransport() has opened so far (libcurl's own
// count, summed over its requests); -1 for any other transport. For benchmarks and tests.
qint64 connectionsOpened(const HttpTransport &transport);

} // namespace vorna::cloud
