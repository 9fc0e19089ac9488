// The booking service on loopback against the Firestore emulator. Prints: store requests and
// waves per day request (goal: the slug read, then one wave of parallel reads), day-request
// latency, day requests per second with 50 concurrent clients and the service's CPU time per
// request (goal: at least 500 per second on 2 cores), a burst of 200 new connections asking one
// cached day each (goal: p99 under 1 s), day requests while 200 clients send theirs a byte at a
// time, a booking's latency, and a 20-way race for one cell (exactly one booked). Prints
// figures; never fails on speed.
//
//   . <emulator env> && build/bench/bench_bookingapi

#include "services/bookingapi/config.h"
#include "services/bookingapi/server.h"

#include "domain/businesstime.h"
#include "store/businessops.h"
#include "testsupport/bookingservice.h"
#include "testsupport/seed.h"
#include "testsupport/wavecounter.h"

#include <httplib.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vorna;
using namespace vorna::testsupport;

namespace {

Instant clockNow()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

QList<WeeklyHours> everyDay(const QString &from, const QString &to)
{
    QList<WeeklyHours> hours;
    for (int d = 0; d < 7; ++d)
        hours.append({d, from, to});
    return hours;
}

struct Shop {
    Seeded seeded;
    QString slug;
};

// Three barbers with a busy week: what a real shop's page loads.
Shop busyShop()
{
    const QString today = todayKey(clockNow());
    Seed seed(forgedOwner(), clockNow());
    seed.business(QStringLiteral("Barbería Banco"));
    for (const char *name : {"Luis", "Mario", "Pedro"})
        seed.staff(QString::fromLatin1(name), everyDay("08:00", "18:00"));
    for (int d = 1; d <= 7; ++d) {
        for (int h = 9; h < 17; h += 2)
            seed.appointment({.day = addDays(today, d), .time = QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')),
                              .minutes = 45, .customer = QStringLiteral("Cliente"), .description = QStringLiteral("Corte"),
                              .staff = QStringLiteral("Luis")});
        seed.closure({.day = addDays(today, d), .from = "12:00", .to = "13:00", .staff = "Mario"});
    }
    Shop shop{seed.apply(), QStringLiteral("banco-") + cloud::Firestore::newId().toLower()};
    const QList<ServiceItem> services{{"corte", "Corte", 30, 800}, {"barba", "Barba", 15, 500}};
    saveBooking(*shop.seeded.owner.db, shop.seeded.owner.uid, {true, shop.slug, services}, std::nullopt);
    return shop;
}

QJsonObject get(httplib::Client &client, const std::string &path, int *status = nullptr)
{
    const auto result = client.Get(path.c_str());
    if (status)
        *status = result ? result->status : 0;
    return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object() : QJsonObject();
}

std::string dayPath(const Shop &shop, const QString &day = QString())
{
    return "/api/negocio?n=" + shop.slug.toStdString() + (day.isEmpty() ? "" : "&dia=" + day.toStdString());
}

QJsonObject booking(const Shop &shop, const QString &resourceId, Instant start, int i)
{
    return QJsonObject{{"n", shop.slug},
                       {"resourceId", resourceId},
                       {"startsAt", start.toIsoString()},
                       {"serviceIds", QJsonArray{"corte"}},
                       {"details", ""},
                       {"name", "Cliente Banco"},
                       {"cedula", QStringLiteral("8-%1-%2").arg(500 + i).arg(2000 + i)},
                       {"phone", QStringLiteral("6%1").arg(4000000 + i, 7, 10, QLatin1Char('0'))}};
}

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the command name.
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

int main()
{
    if (firestoreHost().isEmpty()) {
        std::fprintf(stderr, "bench_bookingapi: FIRESTORE_EMULATOR_HOST is not set\n");
        return 2;
    }
    const Shop shop = busyShop();
    const QString today = todayKey(clockNow());

    // 1. Round trips of one day request, in process, with a counting transport and no cache;
    //    20 ms added per request make overlapping reads certain.
    {
        auto counter = std::make_shared<WaveCounter>();
        counter->setAddedLatency(20);
        bookingapi::ServiceConfig config;
        config.port = 0;
        config.emulatorHost = firestoreHost();
        config.projectId = projectId();
        config.dayCacheMs = 0;
        bookingapi::BookingServer server(config, bookingapi::makeAdminStore(config, counter));
        const int port = server.bind();
        std::thread serving([&server] { server.run(); });
        httplib::Client client("127.0.0.1", port);
        measure("day request (dia), 20 ms per store request", *counter, 10,
                [&](int i) { get(client, dayPath(shop, addDays(today, 1 + i % 7))); });
        measure("first load (no dia), 20 ms per store request", *counter, 10, [&](int) { get(client, dayPath(shop)); });
        server.stop();
        serving.join();
    }

    // Every booking below speaks from its own address (through the trusted proxy header), as
    // real customers do; the limit per address would otherwise refuse all after the tenth.
    BookingService service({{QStringLiteral("VORNA_TRUST_PROXY"), QStringLiteral("1")}});
    const qint64 pid = service.pid();

    // 2. Latency of day requests, one client after the other: first uncached, then cached.
    {
        httplib::Client client("127.0.0.1", service.port());
        QList<double> cold, warm;
        for (int i = 0; i < 31; ++i) {
            QElapsedTimer t;
            t.start();
            get(client, dayPath(shop, addDays(today, i)));
            cold.append(double(t.nsecsElapsed()) / 1e6);
            t.restart();
            get(client, dayPath(shop, addDays(today, i)));
            warm.append(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("%-44s median %7.2f ms  p95 %7.2f ms  (n=%d)\n", "day request latency, store read", median(cold),
                    percentile(cold, 0.95), int(cold.size()));
        std::printf("%-44s median %7.2f ms  p95 %7.2f ms  (n=%d)\n", "day request latency, cached day", median(warm),
                    percentile(warm, 0.95), int(warm.size()));
    }

    // 3. Throughput: 50 clients asking for the days of the coming week for 5 seconds.
    {
        constexpr int clients = 50;
        constexpr int seconds = 5;
        std::atomic<int> ok{0}, failed{0};
        std::atomic<bool> running{true};
        QList<QList<double>> latencies(clients);
        const double cpuBefore = cpuSeconds(pid);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", service.port());
                client.set_read_timeout(10, 0);
                for (int i = 0; running; ++i) {
                    QElapsedTimer t;
                    t.start();
                    int status = 0;
                    get(client, dayPath(shop, addDays(today, (c + i) % 7)), &status);
                    latencies[c].append(double(t.nsecsElapsed()) / 1e6);
                    (status == 200 ? ok : failed)++;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        running = false;
        for (auto &t : threads)
            t.join();
        const double cpu = cpuSeconds(pid) - cpuBefore;
        QList<double> all;
        for (const auto &l : latencies)
            all += l;
        std::printf("%-44s %7.0f requests/s  (%d ok, %d failed in %d s)  median %.2f ms  p95 %.2f ms\n",
                    "day requests, 50 concurrent clients", double(ok) / seconds, int(ok), int(failed), seconds,
                    median(all), percentile(all, 0.95));
        std::printf("%-44s %7.3f ms CPU per request  (%.2f s in all)\n", "service CPU time, day requests",
                    ok > 0 ? cpu * 1000 / double(ok) : 0.0, cpu);
    }

    // 3b. A burst of phones: 200 clients each open a new connection at the same moment and ask
    //     for one day (already cached).
    {
        const QString day = addDays(today, 1);
        {
            httplib::Client warm("127.0.0.1", service.port());
            get(warm, dayPath(shop, day));
        }
        constexpr int clients = 200;
        std::vector<double> ms(clients, 0);
        std::atomic<int> failed{0};
        std::atomic<int> ready{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                ++ready;
                while (!go)
                    std::this_thread::yield();
                QElapsedTimer t;
                t.start();
                httplib::Client client("127.0.0.1", service.port());
                client.set_connection_timeout(30, 0);
                client.set_read_timeout(30, 0);
                int status = 0;
                get(client, dayPath(shop, day), &status);
                ms[size_t(c)] = double(t.nsecsElapsed()) / 1e6;
                if (status != 200)
                    ++failed;
            });
        }
        while (ready < clients)
            std::this_thread::yield();
        go = true;
        for (auto &t : threads)
            t.join();
        const QList<double> all(ms.begin(), ms.end());
        std::printf("booking service: 200 new connections, one day each: p99 %.0f ms\n", percentile(all, 0.99));
        std::printf("%-44s median %7.2f ms  (%d failed)\n", "  the same burst", median(all), int(failed));
    }

    // 3c. Two hundred clients that send their requests a byte at a time while others ask for
    //     days as usual.
    {
        const QByteArray request = "POST /api/reservar HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{\"n\":";
        std::vector<int> slow;
        for (int i = 0; i < 200; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(quint16(service.port()));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
                slow.push_back(fd);
            else
                ::close(fd);
        }
        // A byte to each every 200 ms until the measuring ends, never a whole request (the body
        // stays one byte short).
        const QByteArray bytes = request + QByteArray(499 - 5, ' ');
        std::mutex mutex;
        std::condition_variable ended;
        bool trickling = true;
        std::thread trickle([&] {
            for (qsizetype at = 0; at < bytes.size(); ++at) {
                for (const int fd : slow)
                    ::send(fd, bytes.constData() + at, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                std::unique_lock lock(mutex);
                if (ended.wait_for(lock, std::chrono::milliseconds(200), [&] { return !trickling; }))
                    return;
            }
        });
        QList<double> ms;
        int failed = 0;
        for (int i = 0; i < 100; ++i) {
            httplib::Client client("127.0.0.1", service.port());
            client.set_read_timeout(30, 0);
            QElapsedTimer t;
            t.start();
            int status = 0;
            get(client, dayPath(shop, addDays(today, 1 + i % 7)), &status);
            ms.append(double(t.nsecsElapsed()) / 1e6);
            failed += status != 200;
        }
        {
            std::lock_guard lock(mutex);
            trickling = false;
        }
        ended.notify_all();
        trickle.join();
        for (const int fd : slow)
            ::close(fd);
        std::printf("booking service: with 200 slow clients, day request p95 %.0f ms\n", percentile(ms, 0.95));
        std::printf("%-44s median %7.2f ms  (%d slow clients, %d failed)\n", "  the same requests", median(ms),
                    int(slow.size()), failed);
    }

    const QString barber = shop.seeded.staff.value(QStringLiteral("Pedro")).id;
    // 4. A booking's latency: free cells of Pedro one after the other.
    {
        QList<double> ms;
        int booked = 0;
        for (int i = 0; i < 10; ++i) {
            httplib::Client client("127.0.0.1", service.port());
            client.set_default_headers({{"X-Forwarded-For", "10.1.0." + std::to_string(i)}});
            const QJsonObject body = booking(shop, barber, localTime(addDays(today, 2), "08:00").plusMinutes(30 * i), i);
            QElapsedTimer t;
            t.start();
            const auto r = client.Post("/api/reservar", QJsonDocument(body).toJson().toStdString(), "application/json");
            ms.append(double(t.nsecsElapsed()) / 1e6);
            booked += r && r->status == 200;
        }
        std::printf("%-44s median %7.2f ms  p95 %7.2f ms  (%d of %d booked)\n", "booking latency", median(ms),
                    percentile(ms, 0.95), booked, int(ms.size()));
    }

    // 5. Twenty customers race for one cell.
    {
        std::atomic<int> booked{0}, notFree{0};
        std::vector<std::thread> racers;
        const Instant cell = localTime(addDays(today, 3), "15:00");
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 20; ++i) {
            racers.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", service.port());
                client.set_default_headers({{"X-Forwarded-For", "10.2.0." + std::to_string(i)}});
                const auto r = client.Post("/api/reservar", QJsonDocument(booking(shop, barber, cell, 100 + i)).toJson().toStdString(),
                                           "application/json");
                const QJsonObject o = r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
                if (o.value(QLatin1String("ok")).toBool())
                    ++booked;
                else if (o.value(QLatin1String("reason")).toString() == QLatin1String("not_free"))
                    ++notFree;
            });
        }
        for (auto &r : racers)
            r.join();
        std::printf("%-44s %d booked, %d not_free, in %.0f ms\n", "20-way race for one cell", int(booked), int(notFree),
                    double(t.nsecsElapsed()) / 1e6);
    }
    service.stop();
    return 0;
}
