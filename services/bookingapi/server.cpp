/*
 * Wraps the HTTP server for the public booking API. The constructor sets the connection limits and
 * registers every route. Each API route reads its request into a typed struct, runs the operation
 * through answered, and lets endpoint turn the result or a thrown error into a JSON reply or
 * failure body. The pre-routing handler stamps the start time in the thread-local t_started; the
 * logger reads and clears it to write one JSON line per request, naming only known paths. The two
 * rate limiters are checked before a body is parsed. Call bind, then run; stop may come from
 * another thread.
 */
#include "server.h"

#include "chat.h"
#include "domain/businesstime.h"
#include "reservation.h"
#include "store/cloud/storeerror.h"
#include "store/runtime.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>

namespace vorna::bookingapi {

namespace {

// Sent as the content type of every JSON reply and failure from this file.
const char *kJson = "application/json; charset=utf-8";

// When the request now being answered on this thread began; 0 when its reading failed before
// the routes saw it.
thread_local std::chrono::steady_clock::time_point t_started{};

// Always status 200; failures go through fail instead.
void reply(httplib::Response &res, const QJsonObject &body)
{
    res.status = 200;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), kJson);
}

// The status and the body come from the same Failure, so they always agree.
void fail(httplib::Response &res, Failure failure, FailureShape shape)
{
    res.status = failureStatus(failure);
    res.set_content(failureBody(failure, shape).toStdString(), kJson);
}

// Runs a handler that answers a JSON object or a failure and writes either. A store failure
// reads as the service being unavailable, anything else thrown as a fault of its own; both are
// logged.
template <class Handler>
httplib::Server::Handler endpoint(FailureShape shape, Handler handler)
{
    // out starts as Server and is replaced by the handler's outcome or by a catch clause. A store
    // failure answers 503 "unavailable" and any other exception answers 500 "server".
    return [shape, handler](const httplib::Request &req, httplib::Response &res) {
        Outcome<QJsonObject> out = Failure::Server;
        try {
            out = handler(req);
        } catch (const cloud::StoreError &error) {
            logError(error, QStringLiteral("store"));
            out = Failure::Unavailable;
        } catch (const std::exception &error) {
            logError(error, QStringLiteral("request"));
            out = Failure::Server;
        }
        // The route's shape decides whether a failure is written as an error or as a refusal.
        if (const QJsonObject *body = std::get_if<QJsonObject>(&out))
            reply(res, *body);
        else
            fail(res, std::get<Failure>(out), shape);
    };
}

QJsonArray intervalsJson(const QList<Interval> &list)
{
    // Each interval becomes {"start","end"} in ISO text, in list order.
    QJsonArray out;
    for (const Interval &i : list)
        out.append(QJsonObject{{"start", i.start.toIsoString()}, {"end", i.end.toIsoString()}});
    return out;
}

QJsonArray servicesJson(const QList<ServiceItem> &services)
{
    QJsonArray out;
    // The page needs the id to send back when booking, and the minutes and price to show.
    for (const ServiceItem &s : services)
        out.append(QJsonObject{{"id", s.id}, {"name", s.name}, {"minutes", s.minutes}, {"priceCents", s.priceCents}});
    return out;
}

// The routes of this service and the fixed paths registered with it; anything else is logged
// without its path, which may carry anything a client typed.
QString loggedPath(const std::string &path, const QStringList &alsoKnown)
{
    // Built once and shared by all threads. It lists this file's own routes; alsoKnown adds the
    // paths registered by name.
    static const QStringList known{QStringLiteral("/healthz"), QStringLiteral("/api/negocio"),
                                   QStringLiteral("/api/chat"), QStringLiteral("/api/reservar")};
    const QString p = QString::fromStdString(path);
    // For example, "/api/negocio" is logged as it stands, while "/abc" is logged as "-".
    if (known.contains(p) || alsoKnown.contains(p) || p == QLatin1String("/reservar/") || p == QLatin1String("/"))
        return p;
    return QStringLiteral("-");
}

// One request line of the log, its members in this order.
void logRequest(const QString &method, const QString &path, int status, double ms)
{
    // Built by formatting rather than as a JSON object. The method reaching here is only capital
    // letters or "-", and the path is a known one or "-", so no quote can break the line. ms keeps
    // one decimal: 12.34 gives "12.3".
    writeLogLine(QStringLiteral("{\"method\":\"%1\",\"path\":\"%2\",\"status\":%3,\"ms\":%4}")
                     .arg(method, path)
                     .arg(status)
                     .arg(ms, 0, 'f', 1)
                     .toUtf8());
}

// A member that must be text when present: nullopt for any other kind.
std::optional<QString> textMember(const QJsonObject &o, const char *name, bool required = true)
{
    // A string gives its text. An absent optional member gives an empty string. Null, a number, or
    // an absent required member gives nullopt; so a missing "details" reads as "", but
    // "details":null is rejected.
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString())
        return v.toString();
    if (v.isUndefined() && !required)
        return QString();
    return std::nullopt;
}

std::optional<QJsonObject> jsonObjectBody(const httplib::Request &req)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    // The body must parse and be a JSON object; a body of "[]" or a truncated body gives nullopt.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// --- what the requests ask for --------------------------------------------------------------

struct DayRequest {
    QString slug;
    std::optional<QString> day;
};

Outcome<DayRequest> readDayRequest(const httplib::Request &req)
{
    // A missing "n" leaves an empty slug, which the day lookup then has to refuse.
    DayRequest request{QString::fromStdString(req.get_param_value("n")), std::nullopt};
    // "dia" is optional. If it is present it must be a valid day key, or the request is Invalid;
    // if it is absent, day stays unset for pageDay.
    if (req.has_param("dia")) {
        request.day = validDayKey(QString::fromStdString(req.get_param_value("dia")));
        if (!request.day)
            return Failure::Invalid;
    }
    return request;
}

struct ChatRequest {
    QString slug;
    QList<assistant::Turn> turns;   // the last ones the service reads, each cut to its length
};

Outcome<ChatRequest> readChatRequest(const httplib::Request &req)
{
    const auto body = jsonObjectBody(req);
    if (!body)
        return Failure::Invalid;
    const auto slug = textMember(*body, "n");
    const QJsonValue turnsValue = body->value(QLatin1String("turns"));
    if (!slug || !turnsValue.isArray())
        return Failure::Invalid;
    ChatRequest request{*slug, {}};
    for (const QJsonValue &v : turnsValue.toArray()) {
        const QJsonObject o = v.toObject();
        const auto role = textMember(o, "role");
        const auto text = textMember(o, "text");
        // A non-object turn converts to an empty object, which would already fail on role;
        // isObject makes the rule explicit. Only the roles "user" and "model" pass.
        if (!v.isObject() || !role || !text || (*role != QLatin1String("user") && *role != QLatin1String("model")))
            return Failure::Invalid;
        // Overlong text is cut to maxChatTextLength UTF-16 units rather than refused.
        request.turns.append({*role, text->left(maxChatTextLength)});
    }
    // An empty "turns" array is Invalid; the chat needs at least one turn.
    if (request.turns.isEmpty())
        return Failure::Invalid;
    // Keeps the last maxChatTurns turns. With 25 turns and a limit of 20, mid(5) drops the first
    // five; with fewer turns than the limit, mid(0) keeps them all.
    request.turns = request.turns.mid(std::max<qsizetype>(0, request.turns.size() - maxChatTurns));
    return request;
}

Outcome<ReservationRequest> readReservationRequest(const httplib::Request &req)
{
    const auto body = jsonObjectBody(req);
    if (!body)
        return Failure::Invalid;
    const auto slug = textMember(*body, "n");
    const auto resourceId = textMember(*body, "resourceId");
    const auto startsAt = textMember(*body, "startsAt");
    const auto details = textMember(*body, "details", false);
    const auto name = textMember(*body, "name");
    const auto cedula = textMember(*body, "cedula");
    const auto phone = textMember(*body, "phone");
    const QJsonValue services = body->value(QLatin1String("serviceIds"));
    // Only "details" may be absent; every other member must be text, and "serviceIds" must be an
    // array.
    if (!slug || !resourceId || !startsAt || !details || !name || !cedula || !phone || !services.isArray())
        return Failure::Invalid;
    ReservationRequest request{*slug, *resourceId, *startsAt, {}, *details, *name, *cedula, *phone};
    // One non-string element makes the whole request Invalid. The count and duplicates are checked
    // later, in reserve.
    for (const QJsonValue &v : services.toArray()) {
        if (!v.isString())
            return Failure::Invalid;
        request.serviceIds.append(v.toString());
    }
    return request;
}

// --- what the answers hold ------------------------------------------------------------------

QJsonObject dayJson(const PageDay &page, Instant now)
{
    // Each barber carries the open and busy intervals of that day.
    QJsonArray barbers;
    for (const BarberDay &b : page.barbers)
        barbers.append(QJsonObject{
            {"id", b.id}, {"name", b.name}, {"open", intervalsJson(b.day.open())}, {"busy", intervalsJson(b.day.busy())}});
    const Business &business = page.shop->business;
    QJsonObject body{{"name", business.name},
                     {"now", now.toIsoString()},
                     {"day", page.day},
                     {"barbers", barbers},
                     {"services", servicesJson(page.shop->services)}};
    // The address is sent only when it is set and not empty.
    if (business.address && !business.address->isEmpty())
        body.insert(QStringLiteral("address"), *business.address);
    return body;
}

QJsonObject chatJson(const assistant::Answer &answer)
{
    QJsonObject out{{"text", answer.text}};
    // The proposal is sent only when the assistant made one. Its fields are those the booking
    // request needs, so the page can book it as it stands.
    if (const auto &p = answer.proposal) {
        out.insert(QStringLiteral("proposal"),
                   QJsonObject{{"description", p->description},
                               {"startsAt", p->startsAt.toIsoString()},
                               {"resourceId", p->resourceId},
                               {"resourceName", p->resourceName},
                               {"minutes", p->minutes},
                               {"totalCents", p->totalCents},
                               {"serviceIds", QJsonArray::fromStringList(p->serviceIds)},
                               {"details", p->details}});
    }
    return out;
}

QJsonObject reservationJson(const Reservation &r)
{
    // "ok":true matches the "ok":false of the refusal shape that failures on this route use.
    return QJsonObject{{"ok", true},
                       {"startsAt", r.startsAt.toIsoString()},
                       {"resourceName", r.resourceName},
                       {"description", r.description},
                       {"totalCents", r.totalCents}};
}

// The answer to a request read into `Request`, from an operation on it.
template <class Request, class Result, class Operation, class Answer>
Outcome<QJsonObject> answered(const Outcome<Request> &request, Operation operation, Answer answer)
{
    // A request that failed to read never reaches the operation. Request and Result are given
    // explicitly because they cannot be deduced from the lambdas.
    if (const Failure *failure = std::get_if<Failure>(&request))
        return *failure;
    const Outcome<Result> result = operation(std::get<Request>(request));
    if (const Failure *failure = std::get_if<Failure>(&result))
        return *failure;
    return answer(std::get<Result>(result));
}

} // namespace

// m_shops and m_http read m_config after it is moved in, so m_config must be initialized first.
// Without an injected clock, wall-clock milliseconds are used. Both limiters count over a
// 60-second window.
BookingServer::BookingServer(ServiceConfig config, std::shared_ptr<cloud::Firestore> db, std::function<qint64()> clockMs)
    : m_config(std::move(config))
    , m_shops(std::move(db), m_config.dayCacheMs)
    , m_clockMs(clockMs ? std::move(clockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_bookingLimit(maxBookingsPerMinute, 60000)
    , m_chatLimit(maxChatMessagesPerMinute, 60000)
    , m_http(ConnectionLimits{.workers = m_config.workers})
{
    // Idle keep-alive connections close after 3 s, and each connection serves at most 1000
    // requests. Bodies above maxBodyBytes are refused by the library, and the error handler
    // answers them as "too_large".
    m_http.set_keep_alive_timeout(3);
    m_http.set_keep_alive_max_count(1000);
    m_http.set_payload_max_length(maxBodyBytes);
    routes();
}

Instant BookingServer::now() const
{
    // Both the booking and the day view take "now" from the injected clock.
    return Instant::fromMs(m_clockMs());
}

QString BookingServer::clientOf(const httplib::Request &req) const
{
    // Behind a trusted proxy, the first X-Forwarded-For entry names the client. "a, b" gives "a",
    // trimmed and cut to 64 characters; without a comma, the whole header is taken. An empty or
    // absent header falls back to the socket's address.
    if (m_config.trustProxy) {
        const std::string forwarded = req.get_header_value("X-Forwarded-For");
        const QString first = QString::fromStdString(forwarded.substr(0, forwarded.find(','))).trimmed().left(64);
        if (!first.isEmpty())
            return first;
    }
    return QString::fromStdString(req.remote_addr);
}

void BookingServer::routes()
{
    // Unhandled lets routing continue. The start time is stamped here so the logger can measure
    // the request.
    m_http.set_pre_routing_handler([](const httplib::Request &, httplib::Response &res) {
        t_started = std::chrono::steady_clock::now();
        // The API is public and the page may be served from another origin.
        res.set_header("Access-Control-Allow-Origin", "*");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
            // Bodies already written by fail are kept; errors the library made itself, such as an
            // unknown path, get a JSON error body from their status.
            if (res.body.empty())
                fail(res, failureOfStatus(res.status), FailureShape::Error);
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Catches exceptions that escape handlers not wrapped in endpoint, answering 500 "server" in
    // the error shape.
    m_http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        fail(res, Failure::Server, FailureShape::Error);
    });
    // Supplies the body sent when a request does not arrive whole in time, and logs that case with
    // "-" for method and path.
    m_http.onRequestTimeout(failureBody(Failure::Timeout, FailureShape::Error).toStdString(),
                            [](int ms) { logRequest(QStringLiteral("-"), QStringLiteral("-"), 408, ms); });
    m_http.set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        double ms = 0;
        // A request whose reading failed before pre-routing has no start time and logs 0 ms.
        if (t_started != std::chrono::steady_clock::time_point{})
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_started).count();
        // Cleared so a later early failure on this thread cannot log a stale duration.
        t_started = {};
        QString method = QString::fromStdString(req.method).left(10);
        // The method is cut to 10 characters. Any character that is not a capital letter replaces
        // the whole method with "-": "GET" stays, "get" becomes "-".
        for (const QChar c : method)
            if (!(c >= u'A' && c <= u'Z'))
                method = QStringLiteral("-");
        logRequest(method, loggedPath(req.path, m_loggedPaths), res.status, ms);
    });

    // Answers without reading the store.
    m_http.Get("/healthz", [](const httplib::Request &, httplib::Response &res) { reply(res, QJsonObject{{"ok", true}}); });
    m_http.Get("/api/negocio", endpoint(FailureShape::Error, [this](const httplib::Request &req) {
                   // Read once, so the "now" in the body is the instant the day was computed for.
                   const Instant now = this->now();
                   return answered<DayRequest, PageDay>(
                       readDayRequest(req), [&](const DayRequest &r) { return pageDay(m_shops, r.slug, r.day, now); },
                       [&](const PageDay &page) { return dayJson(page, now); });
               }));
    m_http.Post("/api/chat", endpoint(FailureShape::Error, [this](const httplib::Request &req) -> Outcome<QJsonObject> {
                    // Checked before the body is parsed, so malformed requests count against the
                    // client too.
                    if (!m_chatLimit.allow(clientOf(req), m_clockMs()))
                        return Failure::RateLimited;
                    return answered<ChatRequest, assistant::Answer>(
                        readChatRequest(req),
                        [&](const ChatRequest &r) { return chatAnswer(m_shops, r.slug, r.turns, now()); }, chatJson);
                }));
    // Every failure here, including rate_limited and invalid, is written as
    // {"ok":false,"reason":code}.
    m_http.Post("/api/reservar", endpoint(FailureShape::Refusal, [this](const httplib::Request &req) -> Outcome<QJsonObject> {
                    if (!m_bookingLimit.allow(clientOf(req), m_clockMs()))
                        return Failure::RateLimited;
                    return answered<ReservationRequest, Reservation>(
                        readReservationRequest(req),
                        [&](const ReservationRequest &r) { return reserve(m_shops, r, now()); }, reservationJson);
                }));

    // Known paths asked with another method.
    const auto wrongMethod = [](const httplib::Request &, httplib::Response &res) {
        fail(res, Failure::MethodNotAllowed, FailureShape::Error);
    };
    // Known paths asked with another method answer 405 rather than the library's 404.
    for (const char *path : {"/healthz", "/api/negocio"}) {
        m_http.Post(path, wrongMethod);
        m_http.Put(path, wrongMethod);
        m_http.Patch(path, wrongMethod);
        m_http.Delete(path, wrongMethod);
    }
    for (const char *path : {"/api/chat", "/api/reservar"}) {
        m_http.Get(path, wrongMethod);
        m_http.Put(path, wrongMethod);
        m_http.Patch(path, wrongMethod);
        m_http.Delete(path, wrongMethod);
    }
    // Browsers ask before sending JSON from another origin.
    m_http.Options(R"(/api/.*)", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "content-type");
        res.set_header("Access-Control-Max-Age", "600");
        reply(res, QJsonObject{{"ok", true}});
    });
}

void BookingServer::logPathsByName(const QStringList &paths)
{
    // Adds to the paths the logger names; call before run, because worker threads read the list
    // without a lock.
    m_loggedPaths += paths;
}

int BookingServer::bind()
{
    // Returns the port listened on, or a negative number when the address cannot be bound.
    return m_http.bindAndListen(m_config.host.toStdString(), m_config.port);
}

bool BookingServer::run()
{
    // Blocks serving requests until stop.
    return m_http.serve();
}

void BookingServer::stop()
{
    // Ends run from another thread.
    m_http.stop();
}

} // namespace vorna::bookingapi
