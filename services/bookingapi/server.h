#pragma once
// The HTTP side of the booking service: the day, chat and booking requests of the public page,
// the health check, limits per client address, one log line per request, and a JSON object as
// the reply to anything sent, malformed or not. Each route reads its request, calls one operation
// (pageDay, chatAnswer, reserve) and writes its result or its Failure.

#include "config.h"
#include "connections.h"
#include "ratelimit.h"
#include "shopdays.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace vorna::bookingapi {

inline constexpr size_t maxBodyBytes = 64 * 1024;
inline constexpr int maxBookingsPerMinute = 10;
inline constexpr int maxChatMessagesPerMinute = 20;
inline constexpr int maxChatTurns = 30;
inline constexpr int maxChatTextLength = 1000;

class BookingServer {
public:
    // `clockMs` gives the current time (the real clock when empty).
    BookingServer(ServiceConfig config, std::shared_ptr<cloud::Firestore> db, std::function<qint64()> clockMs = {});

    // Further routes (the phone page) are registered here before run().
    httplib::Server &http() { return m_http; }
    // Fixed paths of those further routes, logged by name like the service's own; any other
    // path is logged as "-". Called before run().
    void logPathsByName(const QStringList &paths);

    // Binds the configured address; the port bound (the free one chosen for port 0), or -1.
    int bind();
    // Serves until stop(); every request received before the stop is answered before it returns.
    bool run();
    // Stops accepting connections. Safe from any thread.
    void stop();

private:
    void routes();
    QString clientOf(const httplib::Request &req) const;
    Instant now() const;

    ServiceConfig m_config;
    ShopDays m_shops;
    std::function<qint64()> m_clockMs;
    RateLimiter m_bookingLimit;
    RateLimiter m_chatLimit;
    QStringList m_loggedPaths;
    ConnectionServer m_http;
};

} // namespace vorna::bookingapi
