#pragma once
// Shops on the emulator for the booking service tests, and a small JSON client for the real
// service executable. Every shop has its own owner and slug; every test speaks from its own
// client address (the service trusts X-Forwarded-For here), so limits never cross tests.

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "testsupport/bookingservice.h"
#include "testsupport/emulator.h"
#include "testsupport/seed.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atomic>

namespace vorna::servicetest {

using namespace vorna::testsupport;

inline Instant clockNow()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

inline QString today()
{
    return todayKey(clockNow());
}

inline QString dayAfter(int days)
{
    return addDays(today(), days);
}

// Open every day of the week between the two times.
inline QList<WeeklyHours> everyDay(const QString &from, const QString &to)
{
    QList<WeeklyHours> hours;
    for (int d = 0; d < 7; ++d)
        hours.append({d, from, to});
    return hours;
}

inline const QList<ServiceItem> kServices{
    {QStringLiteral("corte"), QStringLiteral("Corte"), 30, 800},
    {QStringLiteral("barba"), QStringLiteral("Barba"), 15, 500},
};

struct Shop {
    Seeded seeded;
    QString slug;
    QString uid() const { return seeded.owner.uid; }
    cloud::Firestore &db() const { return *seeded.owner.db; }
    QString barber(const QString &name) const { return seeded.resource(name); }
};

// Publishes the seeded business's page under a new slug.
inline Shop publish(Seed seed, bool enabled = true, const QList<ServiceItem> &services = kServices)
{
    Shop shop{seed.apply(), QStringLiteral("t-") + cloud::Firestore::newId().toLower()};
    const OpResult saved = saveBooking(shop.db(), shop.uid(), {enabled, shop.slug, services}, std::nullopt);
    if (!saved.ok)
        throw std::runtime_error("booking settings refused");
    return shop;
}

inline Seed newShop(const QString &name = QStringLiteral("Barbería Prueba"))
{
    Seed seed(forgedOwner(), clockNow());
    seed.business(name);
    return seed;
}

inline QList<Appointment> storedAppointments(const Shop &shop, const QString &day)
{
    return listAppointments(shop.db(), shop.uid(), dayRange(day), std::nullopt, CancelledAppointments::Include);
}

struct Reply {
    int status = 0;                 // 0: no reply at all
    QByteArray raw;
    QJsonObject body;
    bool isObject = false;
};

// A new client address for each caller.
inline std::string newClientAddress()
{
    static std::atomic<int> next{1};
    const int n = next++;
    return "10." + std::to_string((n >> 16) & 255) + '.' + std::to_string((n >> 8) & 255) + '.'
        + std::to_string(n & 255);
}

class Client {
public:
    Client(const BookingService &service, std::string address = newClientAddress())
        : m_http("127.0.0.1", service.port())
        , m_address(std::move(address))
    {
        m_http.set_read_timeout(30, 0);
    }

    Reply get(const std::string &path) { return read(m_http.Get(path.c_str(), headers())); }
    Reply post(const std::string &path, const QByteArray &body)
    {
        return read(m_http.Post(path.c_str(), headers(), body.toStdString(), "application/json"));
    }
    Reply post(const std::string &path, const QJsonObject &body)
    {
        return post(path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }
    Reply send(const std::string &method, const std::string &path, const QByteArray &body = {})
    {
        httplib::Request req;
        req.method = method;
        req.path = path;
        req.headers = headers();
        req.body = body.toStdString();
        if (!body.isEmpty())
            req.set_header("Content-Type", "application/json");
        return read(m_http.send(req));
    }

private:
    httplib::Headers headers() const { return {{"X-Forwarded-For", m_address}}; }
    static Reply read(const httplib::Result &result)
    {
        Reply r;
        if (!result)
            return r;
        r.status = result->status;
        r.raw = QByteArray::fromStdString(result->body);
        const QJsonDocument doc = QJsonDocument::fromJson(r.raw);
        r.isObject = doc.isObject();
        r.body = doc.object();
        return r;
    }

    httplib::Client m_http;
    std::string m_address;
};

inline std::string dayPath(const QString &slug, const QString &day = QString())
{
    std::string path = "/api/negocio?n=" + QUrl::toPercentEncoding(slug).toStdString();
    if (!day.isEmpty())
        path += "&dia=" + day.toStdString();
    return path;
}

// A booking as the page sends it, for a member of staff at a time of a day in Panama.
inline QJsonObject bookingBody(const Shop &shop, const QString &resourceId, const QString &day, const QString &time,
                               const QString &cedula = QStringLiteral("8-123-4567"),
                               const QString &phone = QStringLiteral("6123-4567"),
                               const QStringList &services = {QStringLiteral("corte")})
{
    return QJsonObject{{"n", shop.slug},
                       {"resourceId", resourceId},
                       {"startsAt", localTime(day, time).toIsoString()},
                       {"serviceIds", QJsonArray::fromStringList(services)},
                       {"details", QString()},
                       {"name", QStringLiteral("Ana Pérez")},
                       {"cedula", cedula},
                       {"phone", phone}};
}

// Intervals of a reply as "HH:MM-HH:MM" in Panama, for readable comparisons.
inline QStringList spans(const QJsonArray &intervals)
{
    QStringList out;
    const auto hhmm = [](const QString &iso) {
        const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs).toTimeZone(businessTimeZone());
        return t.toString(QStringLiteral("HH:mm"));
    };
    for (const QJsonValue &v : intervals)
        out.append(hhmm(v[QLatin1String("start")].toString()) + u'-' + hhmm(v[QLatin1String("end")].toString()));
    return out;
}

} // namespace vorna::servicetest

#define REQUIRE_EMULATOR()                                                                          \
    do {                                                                                            \
        if (vorna::testsupport::firestoreHost().isEmpty())                                          \
            QFAIL("FIRESTORE_EMULATOR_HOST is not set: run the cloud tests through scripts/test.sh"); \
    } while (false)
