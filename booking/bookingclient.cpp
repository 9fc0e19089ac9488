/*
 * Builds the booking service's requests and reads its replies. compactJson writes bodies in a
 * fixed member order, bookingHttpRequest turns a path and an optional body into a GET or POST, and
 * readBookingReply maps the exchange onto a BookingAnswer; BookingClient runs that pair away from
 * the interface thread through runAsync. The read functions turn a successful answer's object into
 * ShopDay, Proposal and BookingResult, with parseInstant and wholeNumber absorbing unreadable or
 * missing members so that only a few required ones can reject a reply.
 */
#include "booking/bookingclient.h"

#include "domain/businesstime.h"
#include "store/runtime.h"
#include "ui/elements/async.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>

namespace vorna::booking {

// Members are written in list order and duplicates are kept as given; an empty list gives "{}".
QByteArray compactJson(const JsonFields &fields)
{
    QByteArray out = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        // A one-element array writes a single value in JSON's own escaping; its brackets go.
        const QByteArray key = QJsonDocument(QJsonArray{fields[i].first}).toJson(QJsonDocument::Compact);
        const QByteArray value = QJsonDocument(QJsonArray{fields[i].second}).toJson(QJsonDocument::Compact);
        // Example: the key "n" becomes ["n"], and mid(1, size - 2) keeps "n" with its quotes; a
        // value 3 becomes [3] and then 3.
        out += key.mid(1, key.size() - 2);
        out += ':';
        out += value.mid(1, value.size() - 2);
    }
    out += '}';
    return out;
}

BookingAnswer readBookingReply(const cloud::JsonReply &reply)
{
    BookingAnswer answer;
    // A request with no reply leaves ok false and error empty, which tells an unreachable service
    // apart from one that answered with an error code.
    if (!reply.answered())
        return answer;
    // A body that is not a JSON object is read as an empty one, so the checks below find neither
    // `reason` nor `error`.
    const QJsonObject object = reply.document.isObject() ? reply.document.object() : QJsonObject();
    // A failure status that carries a `reason` member is passed on as a result, so the caller can
    // read that reason; one without it falls back to the `error` text, or "server" when that is
    // missing or not a string.
    if (!reply.isSuccess() && !object.contains(QLatin1String("reason"))) {
        const QJsonValue error = object.value(QLatin1String("error"));
        answer.error = error.isString() ? error.toString() : QStringLiteral("server");
        return answer;
    }
    answer.ok = true;
    answer.result = object;
    return answer;
}

cloud::HttpRequest bookingHttpRequest(const QString &base, const QString &path, const std::optional<JsonFields> &body)
{
    cloud::HttpRequest request;
    // `base` is expected without a trailing "/" and `path` to start with one, as BookingClient and
    // dayPath keep them.
    request.url = base + path;
    if (body) {
        request.method = "POST";
        request.headers.emplaceBack("content-type", "application/json");
        request.body = compactJson(*body);
    } else {
        request.method = "GET";
    }
    return request;
}

BookingAnswer bookingRequest(cloud::HttpTransport &transport, const QString &base, const QString &path,
                             const std::optional<JsonFields> &body)
{
    return readBookingReply(cloud::exchangeJson(transport, bookingHttpRequest(base, path, body)));
}

BookingClient::BookingClient(QString base, std::shared_ptr<cloud::HttpTransport> transport)
    : m_base(std::move(base))
    , m_transport(std::move(transport))
{
    while (m_base.endsWith(QLatin1Char('/')))
        m_base.chop(1);
    if (!m_transport) {
        // One transport for every page, so connections to the service are kept alive.
        static const std::shared_ptr<cloud::HttpTransport> shared = cloud::makeCurlTransport();
        // The function-local static is created once, on the first client built without a
        // transport, and every later such client reuses it.
        m_transport = shared;
    }
}

void BookingClient::send(QObject *context, const QString &path, const std::optional<JsonFields> &body,
                         std::function<void(const BookingAnswer &)> done) const
{
    // The worker lambda captures copies of the transport pointer and the base, so it keeps the
    // transport alive and does not depend on this client still existing.
    runAsync(
        context,
        [transport = m_transport, base = m_base, path, body] { return bookingRequest(*transport, base, path, body); },
        [done = std::move(done)](AsyncResult<BookingAnswer> result) {
            // bookingRequest does not throw; should anything else, it is a request with no reply.
            done(result.ok() ? result.value() : BookingAnswer{});
        });
}

QString configuredBookingApi()
{
    return CloudConfig::fromEnvironment().vornaApi;
}

QString dayPath(const QString &slug, const QString &day)
{
    // Both parts are percent-encoded, so a slug "don pepe" goes out as "n=don%20pepe"; an empty
    // day leaves out "&dia" altogether.
    QString path = QStringLiteral("/api/negocio?n=") + QString::fromLatin1(QUrl::toPercentEncoding(slug));
    if (!day.isEmpty())
        path += QStringLiteral("&dia=") + QString::fromLatin1(QUrl::toPercentEncoding(day));
    return path;
}

JsonFields chatBody(const QString &slug, const QList<ChatTurn> &turns)
{
    QJsonArray list;
    for (const ChatTurn &turn : turns)
        list.append(QJsonObject{{QStringLiteral("role"), turn.role}, {QStringLiteral("text"), turn.text}});
    return {{QStringLiteral("n"), slug}, {QStringLiteral("turns"), list}};
}

JsonFields bookingBody(const QString &slug, const BookingTarget &target, const CustomerDetails &customer)
{
    // The members go out in this fixed order, and serviceIds keep the order of target.serviceIds.
    return {{QStringLiteral("n"), slug},
            {QStringLiteral("resourceId"), target.resourceId},
            {QStringLiteral("startsAt"), target.startsAt},
            {QStringLiteral("serviceIds"), QJsonArray::fromStringList(target.serviceIds)},
            {QStringLiteral("details"), target.details},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("cedula"), customer.cedula},
            {QStringLiteral("phone"), customer.phone}};
}

Instant parseInstant(const QString &text)
{
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return Instant::invalid();
    return Instant::fromMs(parsed.toMSecsSinceEpoch());
}

namespace {

qint64 wholeNumber(const QJsonValue &value)
{
    const double number = value.toDouble();
    return std::isfinite(number) ? qint64(std::llround(number)) : 0;
}

QList<Interval> readIntervals(const QJsonValue &value)
{
    QList<Interval> out;
    // A missing or non-array value gives an empty list; items whose start or end does not parse
    // are dropped instead of failing the whole day.
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject object = item.toObject();
        const Interval interval{parseInstant(object.value(QLatin1String("start")).toString()),
                                parseInstant(object.value(QLatin1String("end")).toString())};
        if (interval.start.isValid() && interval.end.isValid())
            out.append(interval);
    }
    return out;
}

} // namespace

std::optional<ShopDay> readShopDay(const QJsonObject &reply)
{
    ShopDay day;
    day.name = reply.value(QLatin1String("name")).toString();
    day.address = reply.value(QLatin1String("address")).toString();
    day.now = parseInstant(reply.value(QLatin1String("now")).toString());
    // `now` and `day` are the only required members; name, address, barbers and services fall back
    // to empty when absent.
    const std::optional<QString> key = validDayKey(reply.value(QLatin1String("day")).toString());
    if (!day.now.isValid() || !key)
        return std::nullopt;
    day.day = *key;
    // Each barber's open hours and busy stretches are folded into one BookableDay by
    // fromIntervals.
    for (const QJsonValue &item : reply.value(QLatin1String("barbers")).toArray()) {
        const QJsonObject object = item.toObject();
        day.barbers.append({object.value(QLatin1String("id")).toString(), object.value(QLatin1String("name")).toString(),
                            BookableDay::fromIntervals(readIntervals(object.value(QLatin1String("open"))),
                                                       readIntervals(object.value(QLatin1String("busy"))))});
    }
    for (const QJsonValue &item : reply.value(QLatin1String("services")).toArray()) {
        const QJsonObject object = item.toObject();
        ServiceItem service;
        service.id = object.value(QLatin1String("id")).toString();
        service.name = object.value(QLatin1String("name")).toString();
        service.minutes = wholeNumber(object.value(QLatin1String("minutes")));
        service.priceCents = wholeNumber(object.value(QLatin1String("priceCents")));
        day.services.append(service);
    }
    return day;
}

std::optional<Proposal> readProposal(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Proposal p;
    p.description = object.value(QLatin1String("description")).toString();
    p.startsAtText = object.value(QLatin1String("startsAt")).toString();
    p.startsAt = parseInstant(p.startsAtText);
    // A proposal is rejected only for a non-object or an unreadable start; the remaining members
    // fall back to empty or 0.
    if (!p.startsAt.isValid())
        return std::nullopt;
    p.resourceId = object.value(QLatin1String("resourceId")).toString();
    p.resourceName = object.value(QLatin1String("resourceName")).toString();
    p.minutes = int(wholeNumber(object.value(QLatin1String("minutes"))));
    p.totalCents = wholeNumber(object.value(QLatin1String("totalCents")));
    for (const QJsonValue &id : object.value(QLatin1String("serviceIds")).toArray())
        p.serviceIds.append(id.toString());
    p.details = object.value(QLatin1String("details")).toString();
    return p;
}

std::optional<BookingResult> readBookingResult(const QJsonObject &reply)
{
    // Only a JSON true passes; 1, "true" or a missing member all read as false through toBool.
    if (reply.value(QLatin1String("ok")).toBool() != true)
        return std::nullopt;
    BookingResult r;
    // The other members are read without checks, so missing ones stay empty, zero or the invalid
    // instant.
    r.startsAt = parseInstant(reply.value(QLatin1String("startsAt")).toString());
    r.resourceName = reply.value(QLatin1String("resourceName")).toString();
    r.description = reply.value(QLatin1String("description")).toString();
    r.totalCents = wholeNumber(reply.value(QLatin1String("totalCents")));
    return r;
}

} // namespace vorna::booking
