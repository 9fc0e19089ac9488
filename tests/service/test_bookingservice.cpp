// The booking service as the public page meets it: the real executable against the emulator,
// through its JSON requests.

#include "servicefixture.h"
#include "storerelay.h"
#include "tests/testmain.h"

#include "store/customerops.h"
#include "domain/lifecycle.h"

#include <QTest>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>

#include <arpa/inet.h>
#include <csignal>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vorna;
using namespace vorna::servicetest;

namespace {

// Writes, as only the booking service's deposit flow does, an appointment waiting for its
// deposit: with its locks listed, or without any.
void storePendingDeposit(const Shop &shop, const QString &resourceId, const QString &day, const QString &from,
                         int minutes, bool withLocks)
{
    const Instant start = localTime(day, from);
    const Instant end = start.plusMinutes(minutes);
    const QString id = cloud::Firestore::newId();
    const QStringList locks = withLocks ? slotIdsFor(resourceId, start, end) : QStringList();
    QList<cloud::Write> writes{cloud::Write::set(
        paths::document(shop.uid(), QStringLiteral("appointments"), id),
        cloud::Fields{{"customerId", cloud::Value::fromString("8-9-99")},
                      {"customerName", cloud::Value::fromString("Cliente Pendiente")},
                      {"resourceId", cloud::Value::fromString(resourceId)},
                      {"resourceName", cloud::Value::fromString("X")},
                      {"description", cloud::Value::fromString("Corte")},
                      {"startsAt", cloud::Value::fromInstant(start)},
                      {"endsAt", cloud::Value::fromInstant(end)},
                      {"status", cloud::Value::fromString(QString(AppointmentStatus::PendingDeposit))},
                      {"cancelReason", cloud::Value::null()},
                      {"deposit", cloud::Value::null()},
                      {"slotIds", toValue(locks)},
                      {"createdAt", cloud::Value::fromInstant(clockNow())}})};
    for (const QString &slot : locks)
        writes.append(cloud::Write::set(paths::document(shop.uid(), QStringLiteral("slots"), slot),
                                        cloud::Fields{{"appointmentId", cloud::Value::fromString(id)}}));
    adminStore()->commit(writes);
}

// A connection to the service on loopback; -1 when it cannot be made.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    // A reply that does not come fails the read instead of hanging the test.
    const timeval bound{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    return fd;
}

// Whether a connection to the port is taken (and closed again at once).
bool listening(int port)
{
    const int fd = connectTo(port);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

// Everything the service sends on the connection until it closes it (or the read bound passes).
QByteArray readToEnd(int fd)
{
    QByteArray all;
    char buffer[8192];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        all.append(buffer, n);
    return all;
}

// The listening queue of the TCP socket listening on 127.0.0.1:port, as the kernel reports it
// (sock_diag); -1 when none is found.
int listenQueueOf(int port)
{
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM, NETLINK_SOCK_DIAG);
    if (fd < 0)
        return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1 << TCP_LISTEN;
    int backlog = -1;
    if (::send(fd, &message, sizeof message, 0) == sizeof message) {
        char buffer[32768];
        for (bool done = false; !done;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            unsigned int left = unsigned(n);
            for (auto *h = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto *socket = static_cast<const inet_diag_msg *>(NLMSG_DATA(h));
                if (ntohs(socket->id.idiag_sport) == port)
                    backlog = int(socket->idiag_wqueue);   // for a listening socket: its queue's size
            }
        }
    }
    ::close(fd);
    return backlog;
}

} // namespace

class BookingServiceTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::BookingService> m_service;

    // Posts `count` bookings at once and answers how many were booked; a refusal for any other
    // reason than `refused` is printed and makes the answer -1.
    int raceBookings(int count, const QString &refused, const std::function<QJsonObject(int)> &bodyOf)
    {
        std::vector<Reply> replies(size_t(count), Reply{});
        std::vector<std::thread> racers;
        for (int i = 0; i < count; ++i)
            racers.emplace_back([&, i] { replies[size_t(i)] = Client(*m_service).post("/api/reservar", bodyOf(i)); });
        for (auto &t : racers)
            t.join();
        int booked = 0;
        for (const Reply &r : replies) {
            if (r.body.value(QLatin1String("ok")).toBool()) {
                ++booked;
            } else if (r.body.value(QLatin1String("reason")).toString() != refused) {
                qWarning("unexpected reply: %d %s", r.status, r.raw.constData());
                return -1;
            }
        }
        return booked;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_EMULATOR();
        m_service = std::make_unique<testsupport::BookingService>(
            QMap<QString, QString>{{QStringLiteral("VORNA_TRUST_PROXY"), QStringLiteral("1")}});
    }

    void cleanupTestCase()
    {
        if (m_service)
            QVERIFY(m_service->stop());
    }

    void malformedRequestsGetJson4xx_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("member");   // "error" or "reason"
        QTest::addColumn<QString>("code");

        const QByteArray booking = R"({"n":"x","resourceId":"a","startsAt":"s","serviceIds":["a"],"details":"","name":"A","cedula":"8-1-1","phone":"61234567"})";
        QTest::newRow("booking body not JSON") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray("{\"n\":") << 400 << "reason" << "invalid";
        QTest::newRow("booking body an array") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray("[1,2]") << 400 << "reason" << "invalid";
        QTest::newRow("booking serviceIds not a list") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray(booking).replace(R"(["a"])", R"("a")") << 400 << "reason" << "invalid";
        QTest::newRow("booking service id a number") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray(booking).replace(R"(["a"])", R"([7])") << 400 << "reason" << "invalid";
        QTest::newRow("booking name a number") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray(booking).replace(R"("A")", "12") << 400 << "reason" << "invalid";
        QTest::newRow("booking without cedula") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray(booking).replace(R"("cedula":"8-1-1",)", "") << 400 << "reason" << "invalid";
        QTest::newRow("chat body not JSON") << QByteArray("POST") << QByteArray("/api/chat") << QByteArray("hola") << 400 << "error" << "invalid";
        QTest::newRow("chat turns not a list") << QByteArray("POST") << QByteArray("/api/chat") << QByteArray(R"({"n":"x","turns":"hola"})") << 400 << "error" << "invalid";
        QTest::newRow("chat turn of unknown role") << QByteArray("POST") << QByteArray("/api/chat") << QByteArray(R"({"n":"x","turns":[{"role":"system","text":"a"}]})") << 400 << "error" << "invalid";
        QTest::newRow("chat turn text a list") << QByteArray("POST") << QByteArray("/api/chat") << QByteArray(R"({"n":"x","turns":[{"role":"user","text":[]}]})") << 400 << "error" << "invalid";
        QTest::newRow("chat without turns") << QByteArray("POST") << QByteArray("/api/chat") << QByteArray(R"({"n":"x","turns":[]})") << 400 << "error" << "invalid";
        QTest::newRow("day of a malformed dia") << QByteArray("GET") << QByteArray("/api/negocio?n=x&dia=2025-02-30") << QByteArray() << 400 << "error" << "invalid";
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/api/otra") << QByteArray() << 404 << "error" << "not_found";
        QTest::newRow("booking by GET") << QByteArray("GET") << QByteArray("/api/reservar") << QByteArray() << 405 << "error" << "method_not_allowed";
        QTest::newRow("day by DELETE") << QByteArray("DELETE") << QByteArray("/api/negocio?n=x") << QByteArray() << 405 << "error" << "method_not_allowed";
        QTest::newRow("over-long URL") << QByteArray("GET") << QByteArray("/api/negocio?n=") + QByteArray(10000, 'a') << QByteArray() << 414 << "error" << "uri_too_long";
        QTest::newRow("body over 64 KB") << QByteArray("POST") << QByteArray("/api/reservar") << QByteArray(70 * 1024, ' ') << 413 << "error" << "too_large";
    }

    void malformedRequestsGetJson4xx()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, member);
        QFETCH(QString, code);
        Client client(*m_service);
        const Reply r = client.send(method.toStdString(), path.toStdString(), body);
        QCOMPARE(r.status, status);
        QVERIFY2(r.isObject, r.raw.constData());
        QCOMPARE(r.body.value(member).toString(), code);
        // The service is still there for the next client.
        QCOMPARE(Client(*m_service).get("/healthz").body.value(QLatin1String("ok")).toBool(), true);
    }

    void slowClientsHoldNoWorkerAndAreCutAtTheDeadline()
    {
        // Two workers, and two hundred clients each sending a request a byte at a time, more
        // slowly than any read would wait for but never stopping.
        testsupport::BookingService service({{QStringLiteral("VORNA_WORKERS"), QStringLiteral("2")}});
        const QByteArray request = "POST /api/reservar HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{\"n\":";
        // Two hundred connections sending a request a byte at a time until the test ends.
        struct Trickle {
            std::vector<int> sockets;
            std::mutex mutex;
            std::condition_variable ended;
            bool on = true;
            std::thread thread;
            // Waits for the next byte's turn, or less when the test ends; true while it goes on.
            bool nextTurn()
            {
                std::unique_lock lock(mutex);
                return !ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return !on; });
            }
            ~Trickle()
            {
                {
                    std::lock_guard lock(mutex);
                    on = false;
                }
                ended.notify_all();
                if (thread.joinable())
                    thread.join();
                for (const int fd : sockets)
                    ::close(fd);
            }
        } slow;
        for (int i = 0; i < 200; ++i) {
            const int fd = connectTo(service.port());
            QVERIFY(fd >= 0);
            slow.sockets.push_back(fd);
        }
        // The body's first 499 bytes at most: however fast or slow the bytes go out, no request is
        // ever whole, so only the deadline can end it. At this pace they are still coming when it
        // passes.
        const QByteArray bytes = request + QByteArray(499 - 5, ' ');
        slow.thread = std::thread([&slow, bytes] {
            for (qsizetype at = 0; at < bytes.size() && slow.nextTurn(); ++at) {
                for (const int fd : slow.sockets)
                    ::send(fd, bytes.constData() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        });
        // A normal client is answered while they all trickle on.
        const Reply healthy = Client(service).get("/healthz");
        QCOMPARE(healthy.status, 200);
        // Each slow request, never whole, is answered 408 and its connection closed.
        int cut = 0;
        for (const int fd : slow.sockets) {
            const QByteArray reply = readToEnd(fd);
            cut += reply.startsWith("HTTP/1.1 408") && reply.contains(R"({"error":"timeout"})");
        }
        QCOMPARE(cut, 200);
        QCOMPARE(Client(service).get("/healthz").status, 200);
    }

    void listensWithTheSystemsLargestQueue()
    {
        std::ifstream file("/proc/sys/net/core/somaxconn");
        int largest = 0;
        file >> largest;
        QVERIFY(largest > 0);
        QCOMPARE(listenQueueOf(m_service->port()), largest);
    }

    void missingOrSwitchedOffPagesAreNotFound_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("slug nobody claimed") << "unclaimed";
        QTest::newRow("empty n") << "empty";
        QTest::newRow("n that no slug can be") << "malformed";
        QTest::newRow("page switched off") << "off";
    }

    void missingOrSwitchedOffPagesAreNotFound()
    {
        QFETCH(QString, which);
        const Shop off = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")), false);
        const QString slug = which == "unclaimed" ? QStringLiteral("nadie-") + cloud::Firestore::newId().toLower()
            : which == "empty"                    ? QString()
            : which == "malformed"                ? QStringLiteral("../slugs/x")
                                                  : off.slug;
        Client client(*m_service);
        const Reply day = client.get(dayPath(slug));
        QCOMPARE(day.status, 404);
        QCOMPARE(day.body.value(QLatin1String("error")).toString(), QStringLiteral("not_found"));
        const Reply chat = client.post("/api/chat", QJsonObject{{"n", slug}, {"turns", QJsonArray{QJsonObject{{"role", "user"}, {"text", "hola"}}}}});
        QCOMPARE(chat.status, 404);
        QCOMPARE(chat.body.value(QLatin1String("error")).toString(), QStringLiteral("not_found"));

        QJsonObject booking = bookingBody(off, off.barber(QStringLiteral("Luis")), dayAfter(1), QStringLiteral("10:00"));
        booking.insert(QStringLiteral("n"), slug);
        const Reply booked = client.post("/api/reservar", booking);
        QCOMPARE(booked.body.value(QLatin1String("ok")).toBool(true), false);
        QCOMPARE(booked.body.value(QLatin1String("reason")).toString(), QStringLiteral("not_found"));
        QVERIFY(storedAppointments(off, dayAfter(1)).isEmpty());
        QVERIFY(!getCustomer(off.db(), off.uid(), QStringLiteral("8-123-4567")));
    }

    void dayShowsOpenMinusClosuresAndOnlyLockingAppointments()
    {
        const QString day = dayAfter(1);
        const Shop shop = publish(newShop()
                                      .staff(QStringLiteral("Luis"), everyDay("09:00", "13:00"))
                                      .staff(QStringLiteral("Pedro"), everyDay("14:00", "16:00"), StaffStatus::Inactive)
                                      .staff(QStringLiteral("Mario"), everyDay("09:00", "10:00"))
                                      .customer(QStringLiteral("María Castillo"), "6555-1111", "8-222-3333")
                                      .closure({.day = day, .from = "10:00", .to = "11:00", .staff = "Luis"})
                                      .closure({.day = day, .from = "12:00", .to = "12:30"})   // the whole shop
                                      .closure({.day = day, .from = "09:00", .to = "09:30", .staff = "Mario"})
                                      .appointment({.day = day, .time = "09:00", .minutes = 30, .customer = "María Castillo", .description = "Corte", .staff = "Luis"})
                                      .appointment({.day = day, .time = "11:00", .minutes = 30, .customer = "Otro", .description = "Corte", .event = "cancel", .staff = "Luis"})
                                      .appointment({.day = day, .time = "12:30", .minutes = 15, .customer = "Otro", .description = "Corte", .event = "complete", .staff = "Luis"}));
        storePendingDeposit(shop, shop.barber("Luis"), day, "11:30", 15, true);
        storePendingDeposit(shop, shop.barber("Luis"), day, "11:45", 15, false);

        const Reply r = Client(*m_service).get(dayPath(shop.slug, day));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body.value(QLatin1String("day")).toString(), day);
        QCOMPARE(r.body.value(QLatin1String("name")).toString(), QStringLiteral("Barbería Prueba"));
        QVERIFY(QDateTime::fromString(r.body.value(QLatin1String("now")).toString(), Qt::ISODateWithMs).isValid());
        QCOMPARE(r.body.value(QLatin1String("services")).toArray().size(), 2);
        const QJsonArray barbers = r.body.value(QLatin1String("barbers")).toArray();
        QCOMPARE(barbers.size(), 2);   // the inactive one and the station are not columns
        QCOMPARE(barbers[0][QLatin1String("name")].toString(), QStringLiteral("Luis"));
        QCOMPARE(barbers[1][QLatin1String("name")].toString(), QStringLiteral("Mario"));
        QCOMPARE(spans(barbers[0][QLatin1String("open")].toArray()),
                 (QStringList{"09:00-10:00", "11:00-12:00", "12:30-13:00"}));
        // Confirmed, and pending with locks; not cancelled, completed or pending without locks.
        QCOMPARE(spans(barbers[0][QLatin1String("busy")].toArray()), (QStringList{"09:00-09:30", "11:30-11:45"}));
        QCOMPARE(spans(barbers[1][QLatin1String("open")].toArray()), QStringList{"09:30-10:00"});
        // Busy time is bare intervals: nothing about the customers.
        QVERIFY(!r.raw.contains("Castillo") && !r.raw.contains("8-222-3333") && !r.raw.contains("Pendiente"));
        for (const QJsonValue &b : barbers)
            for (const QJsonValue &i : b[QLatin1String("busy")].toArray())
                QCOMPARE(i.toObject().keys(), (QStringList{"end", "start"}));
    }

    void stationIsTheOnlyColumnWithoutActivePersons()
    {
        const Shop shop = publish(newShop().staff(QStringLiteral("Pedro"), everyDay("09:00", "12:00"), StaffStatus::Inactive));
        Client client(*m_service);
        const Reply r = client.get(dayPath(shop.slug, dayAfter(1)));
        const QJsonArray barbers = r.body.value(QLatin1String("barbers")).toArray();
        QCOMPARE(barbers.size(), 1);
        QCOMPARE(barbers[0][QLatin1String("id")].toString(), QStringLiteral("agenda"));
        QCOMPARE(spans(barbers[0][QLatin1String("open")].toArray()), QStringList{"07:00-21:00"});
        // The inactive person cannot be booked; the station can.
        const Reply inactive = client.post("/api/reservar", bookingBody(shop, shop.barber("Pedro"), dayAfter(1), "10:00"));
        QCOMPARE(inactive.body.value(QLatin1String("reason")).toString(), QStringLiteral("invalid"));
        const Reply station = client.post("/api/reservar", bookingBody(shop, "agenda", dayAfter(1), "10:00"));
        QCOMPARE(station.body.value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(station.body.value(QLatin1String("resourceName")).toString(), QStringLiteral("Agenda"));
    }

    void firstLoadShowsTheFirstDayWithRoom()
    {
        // Today is closed, tomorrow's only hour is taken: the page opens on the day after.
        const Shop shop = publish(newShop()
                                      .staff(QStringLiteral("Luis"), everyDay("09:00", "10:00"))
                                      .closure({.day = today(), .from = "00:00", .to = "24:00"})
                                      .appointment({.day = dayAfter(1), .time = "09:00", .minutes = 60, .customer = "Uno", .description = "Corte", .staff = "Luis"}));
        const Reply r = Client(*m_service).get(dayPath(shop.slug));
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body.value(QLatin1String("day")).toString(), dayAfter(2));
        QCOMPARE(spans(r.body.value(QLatin1String("barbers")).toArray()[0][QLatin1String("open")].toArray()),
                 QStringList{"09:00-10:00"});

        // A shop that opens only on a day of next week is found beyond the first week.
        const int weekday = localDateOf(dayStart(dayAfter(9))).weekday;
        const Shop later = publish(newShop().staff(QStringLiteral("Ana"), {{weekday, "09:00", "10:00"}}));
        QCOMPARE(Client(*m_service).get(dayPath(later.slug)).body.value(QLatin1String("day")).toString(), dayAfter(2));
    }

    void bookingIsStoredAsTheFrontDeskBooks()
    {
        const QString day = dayAfter(1);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("09:00", "13:00")));
        QJsonObject body = bookingBody(shop, shop.barber("Luis"), day, "10:00", "8-0123-00456", "6987 6543",
                                       {"corte", "barba"});
        body.insert(QStringLiteral("details"), QStringLiteral("  solo tijera "));
        body.insert(QStringLiteral("name"), QStringLiteral("  Ana Pérez  "));
        Client client(*m_service);
        const Reply r = client.post("/api/reservar", body);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body.value(QLatin1String("ok")).toBool(), true);
        QCOMPARE(r.body.value(QLatin1String("startsAt")).toString(), localTime(day, "10:00").toIsoString());
        QCOMPARE(r.body.value(QLatin1String("resourceName")).toString(), QStringLiteral("Luis"));
        QCOMPARE(r.body.value(QLatin1String("description")).toString(), QStringLiteral("Corte, Barba · solo tijera"));
        QCOMPARE(r.body.value(QLatin1String("totalCents")).toInteger(), 1300);

        const QList<Appointment> stored = storedAppointments(shop, day);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].status, QString(AppointmentStatus::Confirmed));
        QCOMPARE(stored[0].customerId, QStringLiteral("8-123-456"));
        QCOMPARE(stored[0].customerName, QStringLiteral("Ana Pérez"));
        QCOMPARE(stored[0].endsAt, localTime(day, "10:45"));
        QCOMPARE(stored[0].slotIds, slotIdsFor(shop.barber("Luis"), localTime(day, "10:00"), localTime(day, "10:45")));
        // Except that it is marked as made online.
        QCOMPARE(stored[0].channel, Channel::Web);
        // What was chosen is stored as the page offered it, with the total the customer was told.
        QCOMPARE(stored[0].services.size(), 2);
        QCOMPARE(stored[0].services[0].id, QStringLiteral("corte"));
        QCOMPARE(stored[0].services[1].name, QStringLiteral("Barba"));
        QCOMPARE(stored[0].services[1].minutes, qint64(15));
        QCOMPARE(stored[0].priceCents, std::optional<qint64>(1300));
        const auto customer = getCustomer(shop.db(), shop.uid(), QStringLiteral("8-123-456"));
        QVERIFY(customer);
        QCOMPARE(customer->phone, QStringLiteral("+50769876543"));

        // The next day request shows it at once, as bare busy time.
        const Reply after = client.get(dayPath(shop.slug, day));
        QCOMPARE(spans(after.body.value(QLatin1String("barbers")).toArray()[0][QLatin1String("busy")].toArray()),
                 QStringList{"10:00-10:45"});
    }

    void invalidBookingsAreRefused_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        const QString tomorrow = dayAfter(1);
        QTest::newRow("blank name") << "name" << QJsonValue("   ");
        QTest::newRow("name of 61 characters") << "name" << QJsonValue(QString(61, u'a'));
        QTest::newRow("name with a control character") << "name" << QJsonValue("Ana\x01");
        QTest::newRow("name with a C1 next line") << "name" << QJsonValue(QString::fromUtf16(u"Ana\u0085Pérez"));
        QTest::newRow("name with a C1 control sequence") << "name" << QJsonValue(QString::fromUtf16(u"Ana\u009b31m"));
        QTest::newRow("name with a right-to-left override") << "name" << QJsonValue(QString::fromUtf16(u"Ana \u202ezepér"));
        QTest::newRow("name with a direction isolate") << "name" << QJsonValue(QString::fromUtf16(u"\u2066Ana\u2069"));
        QTest::newRow("details with a C1 control") << "details" << QJsonValue(QString::fromUtf16(u"Corte\u0085bajo"));
        QTest::newRow("details with a right-to-left override") << "details" << QJsonValue(QString::fromUtf16(u"Corte \u202ebajo"));
        QTest::newRow("cédula of letters") << "cedula" << QJsonValue("abc");
        QTest::newRow("empty cédula") << "cedula" << QJsonValue("");
        QTest::newRow("cédula with a bad province") << "cedula" << QJsonValue("99-123-4567");
        QTest::newRow("landline for the mobile") << "phone" << QJsonValue("223-4567");
        QTest::newRow("mobile of 7 digits") << "phone" << QJsonValue("6123-456");
        QTest::newRow("empty mobile") << "phone" << QJsonValue("");
        QTest::newRow("start without milliseconds") << "startsAt" << QJsonValue(localTime(tomorrow, "10:00").toIsoString().remove(QStringLiteral(".000")));
        QTest::newRow("start with an offset") << "startsAt" << QJsonValue(tomorrow + "T10:00:00.000-05:00");
        QTest::newRow("start of an impossible date") << "startsAt" << QJsonValue("2030-02-30T15:00:00.000Z");
        QTest::newRow("start off the quarter hour") << "startsAt" << QJsonValue(localTime(tomorrow, "10:05").toIsoString());
        QTest::newRow("start beyond the horizon") << "startsAt" << QJsonValue(localTime(dayAfter(31), "10:00").toIsoString());
        QTest::newRow("unknown service") << "serviceIds" << QJsonValue(QJsonArray{"tinte"});
        QTest::newRow("no service") << "serviceIds" << QJsonValue(QJsonArray{});
        QTest::newRow("a service twice") << "serviceIds" << QJsonValue(QJsonArray{"corte", "corte"});
        QTest::newRow("unknown barber") << "resourceId" << QJsonValue("nadie");
        QTest::newRow("station while persons work") << "resourceId" << QJsonValue("agenda");
        QTest::newRow("details over 300 characters") << "details" << QJsonValue(QString(301, u'x'));
    }

    void invalidBookingsAreRefused()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("00:00", "24:00")));
        QJsonObject body = bookingBody(shop, shop.barber("Luis"), dayAfter(1), "10:00");
        body.insert(member, value);
        const Reply r = Client(*m_service).post("/api/reservar", body);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.body.value(QLatin1String("ok")).toBool(true), false);
        QCOMPARE(r.body.value(QLatin1String("reason")).toString(), QStringLiteral("invalid"));
        QVERIFY(!getCustomer(shop.db(), shop.uid(), QStringLiteral("8-123-4567")));
    }

    void takenOrClosedTimeIsNotFree_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QStringList>("services");
        QTest::newRow("on an appointment") << "09:15" << QStringList{"barba"};
        QTest::newRow("running into an appointment") << "08:45" << QStringList{"corte"};
        QTest::newRow("in a closure of the barber") << "11:00" << QStringList{"barba"};
        QTest::newRow("running past closing time") << "12:45" << QStringList{"corte"};
        QTest::newRow("before opening") << "07:45" << QStringList{"barba"};
    }

    void takenOrClosedTimeIsNotFree()
    {
        QFETCH(QString, time);
        QFETCH(QStringList, services);
        const QString day = dayAfter(1);
        const Shop shop = publish(newShop()
                                      .staff(QStringLiteral("Luis"), everyDay("08:00", "13:00"))
                                      .closure({.day = day, .from = "11:00", .to = "11:30", .staff = "Luis"})
                                      .appointment({.day = day, .time = "09:00", .minutes = 30, .customer = "Uno", .description = "Corte", .staff = "Luis"}));
        const Reply r = Client(*m_service).post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, time,
                                                                              "8-123-4567", "6123-4567", services));
        QCOMPARE(r.status, 409);
        QCOMPARE(r.body.value(QLatin1String("reason")).toString(), QStringLiteral("not_free"));
        QCOMPARE(storedAppointments(shop, day).size(), 1);
        QVERIFY(!getCustomer(shop.db(), shop.uid(), QStringLiteral("8-123-4567")));
    }

    void aFourthUpcomingBookingIsTooMany()
    {
        const QString day = dayAfter(2);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        Client client(*m_service);
        for (const char *time : {"09:00", "10:00", "11:00"})
            QCOMPARE(client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, time)).body.value(QLatin1String("ok")).toBool(), true);
        // The same customer typed another way is still the same customer.
        const Reply fourth = client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, "12:00", "8-0123-4567"));
        QCOMPARE(fourth.body.value(QLatin1String("reason")).toString(), QStringLiteral("too_many"));
        // Once one is cancelled it holds no time, and there is room for another.
        const QList<Appointment> stored = storedAppointments(shop, day);
        QCOMPARE(stored.size(), 3);
        QVERIFY(applyAppointmentEvent(shop.db(), shop.uid(), stored[0].id, AppointmentEvent::Cancel, Instant::fromMs(QDateTime::currentMSecsSinceEpoch())).ok);
        QCOMPARE(client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, "12:00")).body.value(QLatin1String("ok")).toBool(), true);
    }

    void deskBookingsCountTowardTheLimit()
    {
        const QString day = dayAfter(3);
        const Shop shop = publish(
            newShop()
                .staff(QStringLiteral("Luis"), everyDay("08:00", "18:00"))
                .customer(QStringLiteral("Carlos"), "6123-4567", "8-123-4567")
                .appointment({.day = day, .time = "09:00", .customer = "Carlos", .description = "Corte", .staff = "Luis"})
                .appointment({.day = day, .time = "10:00", .customer = "Carlos", .description = "Corte", .staff = "Luis"})
                .appointment({.day = day, .time = "11:00", .customer = "Carlos", .description = "Corte",
                              .event = AppointmentEvent::Cancel, .staff = "Luis"}));
        Client client(*m_service);
        // Two held at the desk and one cancelled: one more fits, the next does not.
        QCOMPARE(client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, "12:00")).body.value(QLatin1String("ok")).toBool(), true);
        const Reply fourth = client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), day, "13:00"));
        QCOMPARE(fourth.body.value(QLatin1String("reason")).toString(), QStringLiteral("too_many"));
        QCOMPARE(listCustomerAppointments(shop.db(), shop.uid(), QStringLiteral("8-123-4567")).size(), 4);
    }

    void oneCustomerRacingTwentyBookingsHoldsAtMostThree()
    {
        const QString day = dayAfter(6);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "20:00")));
        const QString barber = shop.barber("Luis");
        // Twenty cells, one person, all at once: the limit is decided with the bookings.
        const int booked = raceBookings(20, QStringLiteral("too_many"), [&](int i) {
            const QString time = QStringLiteral("%1:%2").arg(8 + i / 2, 2, 10, QLatin1Char('0')).arg(i % 2 ? "30" : "00");
            return bookingBody(shop, barber, day, time, QStringLiteral("8-777-1234"), QStringLiteral("6777-1234"));
        });
        QCOMPARE(booked, 3);
        // The refused ones wrote nothing: three appointments, one customer, one phone entry.
        const QList<Appointment> held = listCustomerAppointments(shop.db(), shop.uid(), QStringLiteral("8-777-1234"));
        QCOMPARE(held.size(), 3);
        for (const Appointment &a : held)
            QVERIFY(holdsItsTime(a));
        QCOMPARE(storedAppointments(shop, day).size(), 3);
        QVERIFY(getCustomer(shop.db(), shop.uid(), QStringLiteral("8-777-1234")));
    }

    void aMobileOfAnotherCedulaIsTaken()
    {
        const Shop shop = publish(newShop()
                                      .staff(QStringLiteral("Luis"), everyDay("08:00", "18:00"))
                                      .customer(QStringLiteral("Carlos"), "6123-4567", "8-1-1")
                                      .customer(QStringLiteral("Rosa"), "6999-0000", "8-3-3"));
        Client client(*m_service);
        // A new cédula, and a known one, each typing Carlos's mobile.
        for (const char *cedula : {"8-2-2", "8-3-3"}) {
            const Reply r = client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), dayAfter(1), "10:00", cedula, "61234567"));
            QCOMPARE(r.status, 409);
            QCOMPARE(r.body.value(QLatin1String("reason")).toString(), QStringLiteral("phone_taken"));
        }
        QVERIFY(!getCustomer(shop.db(), shop.uid(), QStringLiteral("8-2-2")));
        QVERIFY(storedAppointments(shop, dayAfter(1)).isEmpty());
        // The owner of the mobile books with it.
        QCOMPARE(client.post("/api/reservar", bookingBody(shop, shop.barber("Luis"), dayAfter(1), "10:00", "8-1-1", "6123-4567")).body.value(QLatin1String("ok")).toBool(), true);
    }

    void attemptsBeyondTheLimitAreRateLimited()
    {
        const QJsonObject junk{{"n", "x"}};
        Client client(*m_service);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(client.post("/api/reservar", junk).body.value(QLatin1String("reason")).toString(), QStringLiteral("invalid"));
        const Reply limited = client.post("/api/reservar", junk);
        QCOMPARE(limited.status, 429);
        QCOMPARE(limited.body.value(QLatin1String("reason")).toString(), QStringLiteral("rate_limited"));
        // Another address is not affected.
        QCOMPARE(Client(*m_service).post("/api/reservar", junk).body.value(QLatin1String("reason")).toString(), QStringLiteral("invalid"));

        const QJsonObject message{{"n", "nadie-aqui"}, {"turns", QJsonArray{QJsonObject{{"role", "user"}, {"text", "hola"}}}}};
        Client chatter(*m_service);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(chatter.post("/api/chat", message).status, 404);
        const Reply chatLimited = chatter.post("/api/chat", message);
        QCOMPARE(chatLimited.status, 429);
        QCOMPARE(chatLimited.body.value(QLatin1String("error")).toString(), QStringLiteral("rate_limited"));
    }

    void chatAnswersWithText()
    {
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        QJsonArray turns;
        for (int i = 0; i < 40; ++i)
            turns.append(QJsonObject{{"role", i % 2 ? "model" : "user"}, {"text", QString(1500, u'a')}});
        const Reply r = Client(*m_service).post("/api/chat", QJsonObject{{"n", shop.slug}, {"turns", turns}});
        QCOMPARE(r.status, 200);
        QVERIFY(!r.body.value(QLatin1String("text")).toString().isEmpty());
    }

    void twentyRacingBookingsOfOneCellGiveOne()
    {
        const QString day = dayAfter(3);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        const QString barber = shop.barber("Luis");
        const int booked = raceBookings(20, QStringLiteral("not_free"), [&](int i) {
            return bookingBody(shop, barber, day, "10:00", QStringLiteral("8-%1-%2").arg(300 + i).arg(1000 + i),
                               QStringLiteral("6%1").arg(3000000 + i, 7, 10, QLatin1Char('0')));
        });
        QCOMPARE(booked, 1);
        QCOMPARE(storedAppointments(shop, day).size(), 1);
        // The losers wrote nothing: the winner is the one new customer.
        int customers = 0;
        for (int i = 0; i < 20; ++i)
            customers += getCustomer(shop.db(), shop.uid(), QStringLiteral("8-%1-%2").arg(300 + i).arg(1000 + i)).has_value();
        QCOMPARE(customers, 1);
    }

    void frontDeskAndServiceRaceForOneQuarterHour()
    {
        const QString day = dayAfter(4);
        const Shop shop = publish(newShop()
                                      .staff(QStringLiteral("Luis"), everyDay("08:00", "18:00"))
                                      .customer(QStringLiteral("Caja"), "6444-1111", "8-44-111"));
        const Resource luis = shop.seeded.staff.value(QStringLiteral("Luis"));
        const Customer walkIn = shop.seeded.customers.value(QStringLiteral("Caja"));
        // Several cells, each raced by both sides at once; each cell goes to exactly one.
        for (const char *time : {"09:00", "10:00", "11:00", "12:00", "13:00"}) {
            std::optional<CreateAppointmentResult> desk;
            Reply online;
            auto deskDb = ownerStore(shop.uid());
            std::thread front([&] {
                desk = createAppointment(*deskDb, shop.uid(), walkIn, luis, localTime(day, time).plusMinutes(15), 30,
                                         QStringLiteral("Corte"), std::nullopt, clockNow());
            });
            Client client(*m_service);
            online = client.post("/api/reservar", bookingBody(shop, luis.id, day, time, QStringLiteral("8-55-%1").arg(time[1]),
                                                               QStringLiteral("6555-22%1%1").arg(QChar::fromLatin1(time[1]))));
            front.join();
            const bool onlineWon = online.body.value(QLatin1String("ok")).toBool();
            QVERIFY2(onlineWon != desk->ok, time);
            if (!onlineWon)
                QCOMPARE(online.body.value(QLatin1String("reason")).toString(), QStringLiteral("not_free"));
        }
        QCOMPARE(storedAppointments(shop, day).size(), 5);
    }

    // A walk-in served now and a customer booking online the same quarter hour: each quarter hour
    // goes to exactly one of them, and a walk-in without a cédula is stored on the shop's one
    // walk-in record, which is no customer of the list.
    void walkInAndOnlineBookingRaceForOneQuarterHour()
    {
        const QString day = dayAfter(3);
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        const Resource luis = shop.seeded.staff.value(QStringLiteral("Luis"));
        int walkInsWon = 0;
        for (const char *time : {"09:00", "10:00", "11:00", "12:00", "13:00"}) {
            const Instant start = localTime(day, time);
            std::optional<CreateAppointmentResult> walkIn;
            auto deskDb = ownerStore(shop.uid());
            std::thread desk([&] {
                walkIn = bookWalkIn(*deskDb, shop.uid(), std::nullopt, QStringLiteral("Roberto"), luis, start, 30,
                                    QStringLiteral("Corte"), start.plusMinutes(-4));
            });
            const Reply online = Client(*m_service).post(
                "/api/reservar", bookingBody(shop, luis.id, day, time, QStringLiteral("8-66-%1").arg(time[1]),
                                             QStringLiteral("6666-33%1%1").arg(QChar::fromLatin1(time[1]))));
            desk.join();
            const bool onlineWon = online.body.value(QLatin1String("ok")).toBool();
            QVERIFY2(onlineWon != walkIn->ok, time);
            if (!onlineWon)
                QCOMPARE(online.body.value(QLatin1String("reason")).toString(), QStringLiteral("not_free"));
            walkInsWon += walkIn->ok ? 1 : 0;
        }
        const QList<Appointment> stored = storedAppointments(shop, day);
        QCOMPARE(stored.size(), 5);
        for (const Appointment &a : stored) {
            if (a.channel == Channel::Desk) {
                QCOMPARE(a.customerId, QString::fromLatin1(walkInCustomerId));
                QCOMPARE(a.customerName, QStringLiteral("Roberto"));
            }
        }
        const QList<Customer> listed = listCustomers(shop.db(), shop.uid());
        QCOMPARE(listed.size(), 5 - walkInsWon);
        for (const Customer &c : listed)
            QVERIFY(c.nationalId != QLatin1String(walkInCustomerId));
    }

    void logsNameNoCustomer()
    {
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        // Unknown paths are logged as "-"; the service is shared, so the earlier tests' lines count too.
        const char *unknown = R"({"method":"GET","path":"-","status":404,"ms":)";
        const qsizetype unknownBefore = m_service->log().count(unknown);
        Client client(*m_service);
        QJsonObject body = bookingBody(shop, shop.barber("Luis"), dayAfter(5), "10:00", "8-765-4321", "6777-8899");
        body.insert(QStringLiteral("name"), QStringLiteral("Zacarías Quintero"));
        QCOMPARE(client.post("/api/reservar", body).status, 200);
        client.get("/api/negocio?n=" + shop.slug.toStdString() + "&cedula=8-765-4321");
        client.get("/8-765-4321/Zacarias");
        // The page and its files are named without the query; a path under it that is no file is not.
        QCOMPARE(client.get("/reservar/?n=" + shop.slug.toStdString() + "&cedula=8-765-4321").status, 200);
        QCOMPARE(client.get("/reservar/app.js").status, 200);
        QCOMPARE(client.get("/reservar?n=Zacarias").status, 301);
        QCOMPARE(client.get("/reservar/Zacarias.js").status, 404);
        // A request's line is written once its reply is out, so the last ones may still be on their way.
        for (const char *line : {R"({"method":"GET","path":"/reservar/","status":200,"ms":)",
                                 R"({"method":"GET","path":"/reservar/app.js","status":200,"ms":)",
                                 R"({"method":"GET","path":"/reservar","status":301,"ms":)"})
            QTRY_VERIFY2(m_service->log().contains(line), line);
        QTRY_VERIFY(m_service->log().count(unknown) >= unknownBefore + 2);
        const QByteArray log = m_service->log();
        QVERIFY(log.contains(R"({"method":"POST","path":"/api/reservar","status":200,"ms":)"));
        for (const char *secret : {"8-765-4321", "6777", "Zacar", "Quintero", "cedula="})
            QVERIFY2(!log.contains(secret), secret);
    }

    void refusesToStartWithoutAUsableStore_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::newRow("neither emulator nor key") << QStringList{};
        QTest::newRow("emulator without project") << QStringList{"FIRESTORE_EMULATOR_HOST=127.0.0.1:1"};
        QTest::newRow("key file missing") << QStringList{"GOOGLE_APPLICATION_CREDENTIALS=/nonexistent/key.json"};
        QTest::newRow("key that cannot sign") << QStringList{"GOOGLE_APPLICATION_CREDENTIALS=KEYFILE"};
    }

    void refusesToStartWithoutAUsableStore()
    {
        QFETCH(QStringList, env);
        QTemporaryFile key;
        QVERIFY(key.open());
        key.write(R"({"client_email":"a@b.iam.gserviceaccount.com","token_uri":"http://127.0.0.1:1/token",)"
                  R"("private_key":"-----BEGIN PRIVATE KEY-----\nQUJD\n-----END PRIVATE KEY-----\n"})");
        key.close();
        QProcess process;
        process.setEnvironment(env.replaceInStrings(QStringLiteral("KEYFILE"), key.fileName()));
        process.start(testsupport::bookingServiceExecutable(), {"--host", "127.0.0.1", "--port", "0"});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!process.readAllStandardOutput().contains("listening"));
        QVERIFY(!process.readAllStandardError().contains("PRIVATE"));
    }

    void stopsCleanlyOnSigtermAfterRequestsInFlight()
    {
        const Shop shop = publish(newShop().staff(QStringLiteral("Luis"), everyDay("08:00", "18:00")));
        HoldingStoreRelay relay(testsupport::firestoreHost());
        testsupport::BookingService service({{QStringLiteral("FIRESTORE_EMULATOR_HOST"), relay.address()},
                                             {QStringLiteral("VORNA_WORKERS"), QStringLiteral("2")},
                                             {QStringLiteral("VORNA_DAY_CACHE_MS"), QStringLiteral("0")}});
        // Eight day requests, each sent whole: two reach the store and wait in the relay, the
        // other six wait for a worker.
        relay.hold();
        std::vector<int> sockets;
        for (int i = 0; i < 8; ++i) {
            const int fd = connectTo(service.port());
            QVERIFY(fd >= 0);
            QVERIFY(sendAll(fd, QByteArray::fromStdString("GET " + dayPath(shop.slug, dayAfter(i)) + " HTTP/1.1\r\nHost: x\r\n\r\n")));
            sockets.push_back(fd);
        }
        QTRY_COMPARE_WITH_TIMEOUT(relay.waiting(), 2, 20000);
        QCOMPARE(::kill(pid_t(service.pid()), SIGTERM), 0);
        // Once it no longer takes connections, the store reads go on.
        QTRY_VERIFY_WITH_TIMEOUT(!listening(service.port()), 20000);
        relay.release();
        // Every request received before the stop is answered in full.
        int answered = 0;
        for (const int fd : sockets) {
            const QByteArray reply = readToEnd(fd);
            ::close(fd);
            const QJsonDocument body = QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4));
            answered += reply.startsWith("HTTP/1.1 200") && body.object().contains(QLatin1String("barbers"));
        }
        QCOMPARE(answered, 8);
        QVERIFY(service.stop());
        QVERIFY(service.log().contains("vorna-booking: stopped"));
    }
};

VORNA_TEST_GUILESS_MAIN(BookingServiceTest)
#include "test_bookingservice.moc"
