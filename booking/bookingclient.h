#pragma once
// The booking page's only way out: JSON requests to the booking service, and the reading of
// its replies into the page's records. The page never touches the cloud store.
//
// A request without a body is a GET with no header of its own; one with a body is a POST of
// that JSON with "content-type: application/json". A body that is not JSON reads as an empty
// object. A failure status whose object has no `reason` fails with the code in `error` (or
// "server"); otherwise the object is the result, even under a failure status. A request that
// gets no reply fails with no code.

#include "booking/schedule.h"
#include "store/cloud/http.h"
#include "store/cloud/jsonhttp.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vorna::booking {

// A JSON object whose members keep the order they are written in (the booking request lists
// its members in a fixed order).
using JsonFields = QList<QPair<QString, QJsonValue>>;
QByteArray compactJson(const JsonFields &fields);

struct BookingAnswer {
    bool ok = false;
    QJsonObject result;              // the reply object when ok
    std::optional<QString> error;    // when failed: the error code; none when nothing answered
};

// The answer an exchange stands for, by the rules above.
BookingAnswer readBookingReply(const cloud::JsonReply &reply);

// The HTTP request for `path` ("/api/negocio?n=...") under `base` ("http://host:port").
cloud::HttpRequest bookingHttpRequest(const QString &base, const QString &path, const std::optional<JsonFields> &body);

// Sends one request and reads its answer. Blocking: never on the interface thread.
BookingAnswer bookingRequest(cloud::HttpTransport &transport, const QString &base, const QString &path,
                             const std::optional<JsonFields> &body);

// The service at one base address, reached from the interface thread: requests run on the I/O
// pool and their answers come back on the interface thread while `context` lives. Requests are
// independent: none cancels another.
class BookingClient {
public:
    // Trailing "/" of `base` is ignored.
    explicit BookingClient(QString base, std::shared_ptr<cloud::HttpTransport> transport = {});

    QString base() const { return m_base; }
    void send(QObject *context, const QString &path, const std::optional<JsonFields> &body,
              std::function<void(const BookingAnswer &)> done) const;

private:
    QString m_base;
    std::shared_ptr<cloud::HttpTransport> m_transport;
};

// The base address configured for the booking service (NEXT_PUBLIC_VORNA_API).
QString configuredBookingApi();

// --- what goes out ------------------------------------------------------------------------------

struct ChatTurn {
    QString role;   // "user" (the customer) or "model" (the assistant)
    QString text;
};

// What a booking asks for: the barber, the start as the service wrote it (or as the page writes
// a cell's start: ISO 8601 UTC with milliseconds), the services in ticking order, the details.
struct BookingTarget {
    QString resourceId;
    QString startsAt;
    QStringList serviceIds;
    QString details;
};

struct CustomerDetails {
    QString name;
    QString cedula;
    QString phone;
};

// "/api/negocio?n=<slug>", with "&dia=<day>" when a day is given. Both percent-encoded.
QString dayPath(const QString &slug, const QString &day = QString());
inline const QString kChatPath = QStringLiteral("/api/chat");
inline const QString kBookingPath = QStringLiteral("/api/reservar");
JsonFields chatBody(const QString &slug, const QList<ChatTurn> &turns);
JsonFields bookingBody(const QString &slug, const BookingTarget &target, const CustomerDetails &customer);

// --- what comes back ----------------------------------------------------------------------------

struct Proposal {
    QString description;
    QString startsAtText;   // sent back unchanged
    Instant startsAt;
    QString resourceId;
    QString resourceName;
    int minutes = 0;
    qint64 totalCents = 0;
    QStringList serviceIds;
    QString details;

    BookingTarget target() const { return {resourceId, startsAtText, serviceIds, details}; }
};

struct BookingResult {
    Instant startsAt;
    QString resourceName;
    QString description;
    qint64 totalCents = 0;
};

// An ISO 8601 date-time text as an instant; the invalid instant when it is not one.
Instant parseInstant(const QString &text);

// The day's data; nullopt when the reply lacks a readable `now` or `day`.
std::optional<ShopDay> readShopDay(const QJsonObject &reply);
// A chat reply's proposal; nullopt when absent or without a readable start.
std::optional<Proposal> readProposal(const QJsonValue &value);
// A booking reply whose `ok` is true.
std::optional<BookingResult> readBookingResult(const QJsonObject &reply);

} // namespace vorna::booking
