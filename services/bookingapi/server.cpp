#include "server.h"

#include "assistant/assistant.h"
#include "domain/businesstime.h"
#include "reservation.h"
#include "store/cloud/storeerror.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>

namespace vorna::bookingapi {

namespace {

const char *kJson = "application/json; charset=utf-8";

// When the request now being answered on this thread began; 0 when its reading failed before
// the routes saw it.
thread_local std::chrono::steady_clock::time_point t_started{};

void reply(httplib::Response &res, int status, const QJsonObject &body)
{
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), kJson);
}

void fail(httplib::Response &res, int status, const char *code)
{
    reply(res, status, QJsonObject{{"error", QLatin1String(code)}});
}

void refuse(httplib::Response &res, int status, const QString &reason)
{
    reply(res, status, QJsonObject{{"ok", false}, {"reason", reason}});
}

QJsonObject intervalJson(const Interval &i)
{
    return QJsonObject{{"start", i.start.toIsoString()}, {"end", i.end.toIsoString()}};
}

QJsonArray intervalsJson(const QList<Interval> &list)
{
    QJsonArray out;
    for (const Interval &i : list)
        out.append(intervalJson(i));
    return out;
}

QJsonArray servicesJson(const QList<ServiceItem> &services)
{
    QJsonArray out;
    for (const ServiceItem &s : services)
        out.append(QJsonObject{{"id", s.id}, {"name", s.name}, {"minutes", s.minutes}, {"priceCents", s.priceCents}});
    return out;
}

// The default code of a reply that has no body of its own (unknown path, unreadable request).
const char *codeForStatus(int status)
{
    switch (status) {
    case 400: return "bad_request";
    case 404: return "not_found";
    case 405: return "method_not_allowed";
    case 408: return "timeout";
    case 413: return "too_large";
    case 414: return "uri_too_long";
    case 429: return "rate_limited";
    default: return status >= 500 ? "server" : "bad_request";
    }
}

// The routes of this service and the fixed paths registered with it; anything else is logged
// without its path, which may carry anything a client typed.
QString loggedPath(const std::string &path, const QStringList &alsoKnown)
{
    static const QStringList known{QStringLiteral("/healthz"), QStringLiteral("/api/negocio"),
                                   QStringLiteral("/api/chat"), QStringLiteral("/api/reservar")};
    const QString p = QString::fromStdString(path);
    if (known.contains(p) || alsoKnown.contains(p) || p == QLatin1String("/reservar/") || p == QLatin1String("/"))
        return p;
    return QStringLiteral("-");
}

// Days shown with open time: today up to the last bookable day.
bool bookable(const QString &dayKey, Instant now)
{
    const QString today = todayKey(now);
    return today <= dayKey && dayKey <= addDays(today, bookingHorizonDays);
}

QList<BarberDay> shownDay(const ShopData &data, const QString &dayKey, Instant now)
{
    QList<BarberDay> day = barberDays(data, dayKey);
    if (dayKey > addDays(todayKey(now), bookingHorizonDays))
        for (BarberDay &b : day)
            b.day = BookableDay::fromIntervals({}, b.day.busy());
    return day;
}

// The shortest booking the page offers, for deciding whether a day still has room.
int shortestService(const ShopData &data)
{
    int shortest = 0;
    for (const ServiceItem &s : data.services)
        if (s.minutes > 0 && (shortest == 0 || s.minutes < shortest))
            shortest = int(s.minutes);
    return shortest > 0 ? std::min(shortest, maxDurationMinutes) : 30;
}

template <class Handler>
httplib::Server::Handler guarded(Handler handler)
{
    return [handler](const httplib::Request &req, httplib::Response &res) {
        try {
            handler(req, res);
        } catch (const cloud::StoreError &error) {
            std::fprintf(stderr, "{\"level\":\"error\",\"op\":\"store\",\"code\":\"%s\"}\n", qPrintable(error.code()));
            fail(res, 503, "unavailable");
        } catch (const std::exception &) {
            std::fprintf(stderr, "{\"level\":\"error\",\"op\":\"request\"}\n");
            fail(res, 500, "server");
        }
    };
}

// A member that must be text when present: nullopt for any other kind.
std::optional<QString> textMember(const QJsonObject &o, const char *name, bool required = true)
{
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
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace

BookingServer::BookingServer(ServiceConfig config, std::shared_ptr<cloud::Firestore> db, std::function<qint64()> clockMs)
    : m_config(std::move(config))
    , m_shops(std::move(db), m_config.dayCacheMs)
    , m_clockMs(clockMs ? std::move(clockMs) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_bookingLimit(maxBookingsPerMinute, 60000)
    , m_chatLimit(maxChatMessagesPerMinute, 60000)
    , m_http(ConnectionLimits{.workers = m_config.workers})
{
    m_http.set_keep_alive_timeout(3);
    m_http.set_keep_alive_max_count(1000);
    m_http.set_payload_max_length(maxBodyBytes);
    routes();
}

Instant BookingServer::now() const
{
    return Instant::fromMs(m_clockMs());
}

QString BookingServer::clientOf(const httplib::Request &req) const
{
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
    m_http.set_pre_routing_handler([](const httplib::Request &, httplib::Response &res) {
        t_started = std::chrono::steady_clock::now();
        // The API is public and the page may be served from another origin.
        res.set_header("Access-Control-Allow-Origin", "*");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty())
                fail(res, res.status, codeForStatus(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    m_http.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        fail(res, 500, "server");
    });
    m_http.set_logger([this](const httplib::Request &req, const httplib::Response &res) {
        double ms = 0;
        if (t_started != std::chrono::steady_clock::time_point{})
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_started).count();
        t_started = {};
        QString method = QString::fromStdString(req.method).left(10);
        for (const QChar c : method)
            if (!(c >= u'A' && c <= u'Z'))
                method = QStringLiteral("-");
        std::fprintf(stderr, "{\"method\":\"%s\",\"path\":\"%s\",\"status\":%d,\"ms\":%.1f}\n", qPrintable(method),
                     qPrintable(loggedPath(req.path, m_loggedPaths)), res.status, ms);
    });

    m_http.Get("/healthz", [](const httplib::Request &, httplib::Response &res) {
        reply(res, 200, QJsonObject{{"ok", true}});
    });
    m_http.Get("/api/negocio", guarded([this](const auto &req, auto &res) { negocio(req, res); }));
    m_http.Post("/api/chat", guarded([this](const auto &req, auto &res) { chat(req, res); }));
    m_http.Post("/api/reservar", guarded([this](const auto &req, auto &res) { reservar(req, res); }));

    // Known paths asked with another method.
    const auto wrongMethod = [](const httplib::Request &, httplib::Response &res) { fail(res, 405, "method_not_allowed"); };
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
        reply(res, 200, QJsonObject{{"ok", true}});
    });
}

void BookingServer::negocio(const httplib::Request &req, httplib::Response &res)
{
    const QString slug = QString::fromStdString(req.get_param_value("n"));
    const bool dayAsked = req.has_param("dia");
    const QString asked = QString::fromStdString(req.get_param_value("dia"));
    if (dayAsked && !validDayKey(asked))
        return fail(res, 400, "invalid");
    if (!isPlausibleSlug(slug))
        return fail(res, 404, "not_found");

    const Instant now = this->now();
    const QString today = todayKey(now);
    std::shared_ptr<const ShopData> data;
    QString day = asked;
    if (dayAsked) {
        data = m_shops.load(slug, asked, 1);
    } else {
        // The first load shows the first day from today with room for the shortest service:
        // the coming week in one read, and the rest of the horizon only when that week is full.
        data = m_shops.load(slug, today, 7);
        day = today;
        if (data) {
            const int minutes = shortestService(*data);
            bool found = false;
            for (int i = 0; i < 7 && !found; ++i) {
                const QString key = addDays(today, i);
                if (hasFreeTime(barberDays(*data, key), minutes, now)) {
                    day = key;
                    found = true;
                }
            }
            if (!found) {
                const auto later = m_shops.load(slug, addDays(today, 7), bookingHorizonDays - 6);
                for (int i = 7; later && i <= bookingHorizonDays && !found; ++i) {
                    const QString key = addDays(today, i);
                    if (hasFreeTime(barberDays(*later, key), minutes, now)) {
                        day = key;
                        data = later;
                        found = true;
                    }
                }
            }
        }
    }
    if (!data)
        return fail(res, 404, "not_found");

    QJsonArray barbers;
    for (const BarberDay &b : shownDay(*data, day, now))
        barbers.append(QJsonObject{
            {"id", b.id}, {"name", b.name}, {"open", intervalsJson(b.day.open())}, {"busy", intervalsJson(b.day.busy())}});
    QJsonObject body{{"name", data->business.name},
                     {"now", now.toIsoString()},
                     {"day", day},
                     {"barbers", barbers},
                     {"services", servicesJson(data->services)}};
    if (data->business.address && !data->business.address->isEmpty())
        body.insert(QStringLiteral("address"), *data->business.address);
    reply(res, 200, body);
}

void BookingServer::chat(const httplib::Request &req, httplib::Response &res)
{
    if (!m_chatLimit.allow(clientOf(req), m_clockMs()))
        return fail(res, 429, "rate_limited");
    const auto body = jsonObjectBody(req);
    if (!body)
        return fail(res, 400, "invalid");
    const auto slug = textMember(*body, "n");
    const QJsonValue turnsValue = body->value(QLatin1String("turns"));
    if (!slug || !turnsValue.isArray())
        return fail(res, 400, "invalid");
    QList<assistant::Turn> turns;
    for (const QJsonValue &v : turnsValue.toArray()) {
        const QJsonObject o = v.toObject();
        const auto role = textMember(o, "role");
        const auto text = textMember(o, "text");
        if (!v.isObject() || !role || !text || (*role != QLatin1String("user") && *role != QLatin1String("model")))
            return fail(res, 400, "invalid");
        turns.append({*role, text->left(maxChatTextLength)});
    }
    if (turns.isEmpty())
        return fail(res, 400, "invalid");
    turns = turns.mid(std::max<qsizetype>(0, turns.size() - maxChatTurns));

    const Instant now = this->now();
    const QString today = todayKey(now);
    const auto data = m_shops.load(*slug, today, 1);
    if (!data)
        return fail(res, 404, "not_found");

    assistant::Shop shop;
    shop.name = data->business.name;
    shop.services = data->services;
    shop.now = now;
    for (const Resource &r : data->barbers)
        shop.barbers.append({r.id, r.name});
    // The assistant may look at several days; each is read once per message.
    QHash<QString, QList<assistant::BarberDay>> seen;
    const auto loadDay = [&](const QString &dayKey) -> QList<assistant::BarberDay> {
        if (const auto it = seen.constFind(dayKey); it != seen.constEnd())
            return *it;
        QList<assistant::BarberDay> days;
        if (validDayKey(dayKey) && bookable(dayKey, now)) {
            const auto loaded = dayKey == today ? data : m_shops.load(*slug, dayKey, 1);
            if (loaded)
                for (const BarberDay &b : barberDays(*loaded, dayKey))
                    days.append({b.id, b.day});
        }
        seen.insert(dayKey, days);
        return days;
    };
    const assistant::Answer answer = assistant::answer(shop, turns, loadDay);
    QJsonObject out{{"text", answer.text}};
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
    reply(res, 200, out);
}

void BookingServer::reservar(const httplib::Request &req, httplib::Response &res)
{
    if (!m_bookingLimit.allow(clientOf(req), m_clockMs()))
        return refuse(res, 429, QStringLiteral("rate_limited"));
    const auto body = jsonObjectBody(req);
    if (!body)
        return refuse(res, 400, QStringLiteral("invalid"));
    ReservationRequest request;
    const auto slug = textMember(*body, "n");
    const auto resourceId = textMember(*body, "resourceId");
    const auto startsAt = textMember(*body, "startsAt");
    const auto details = textMember(*body, "details", false);
    const auto name = textMember(*body, "name");
    const auto cedula = textMember(*body, "cedula");
    const auto phone = textMember(*body, "phone");
    const QJsonValue services = body->value(QLatin1String("serviceIds"));
    if (!slug || !resourceId || !startsAt || !details || !name || !cedula || !phone || !services.isArray())
        return refuse(res, 400, QStringLiteral("invalid"));
    for (const QJsonValue &v : services.toArray()) {
        if (!v.isString())
            return refuse(res, 400, QStringLiteral("invalid"));
        request.serviceIds.append(v.toString());
    }
    request.slug = *slug;
    request.resourceId = *resourceId;
    request.startsAt = *startsAt;
    request.details = *details;
    request.name = *name;
    request.cedula = *cedula;
    request.phone = *phone;

    const Reservation r = reserve(m_shops, request, now());
    if (r.refusal) {
        int status = 409;
        switch (*r.refusal) {
        case Refusal::Invalid: status = 400; break;
        case Refusal::NotFound: status = 404; break;
        case Refusal::NotFree:
        case Refusal::TooMany:
        case Refusal::PhoneTaken: status = 409; break;
        }
        return refuse(res, status, refusalCode(*r.refusal));
    }
    reply(res, 200,
          QJsonObject{{"ok", true},
                      {"startsAt", r.startsAt.toIsoString()},
                      {"resourceName", r.resourceName},
                      {"description", r.description},
                      {"totalCents", r.totalCents}});
}

void BookingServer::logPathsByName(const QStringList &paths)
{
    m_loggedPaths += paths;
}

int BookingServer::bind()
{
    return m_http.bindAndListen(m_config.host.toStdString(), m_config.port);
}

bool BookingServer::run()
{
    return m_http.serve();
}

void BookingServer::stop()
{
    m_http.stop();
}

} // namespace vorna::bookingapi
