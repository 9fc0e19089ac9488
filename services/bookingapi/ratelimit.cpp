#include "ratelimit.h"

namespace vorna::bookingapi {

RateLimiter::RateLimiter(int maxAttempts, qint64 windowMs)
    : m_max(maxAttempts)
    , m_windowMs(windowMs)
{
}

bool RateLimiter::allow(const QString &client, qint64 nowMs)
{
    QMutexLocker lock(&m_mutex);
    const qint64 since = nowMs - m_windowMs;
    // Addresses that went quiet are dropped now and then, so the table stays as small as the
    // set of clients seen within one window.
    if (nowMs - m_lastSweepMs > m_windowMs) {
        m_lastSweepMs = nowMs;
        for (auto it = m_attempts.begin(); it != m_attempts.end();)
            it = it->isEmpty() || it->last() <= since ? m_attempts.erase(it) : std::next(it);
    }
    QList<qint64> &times = m_attempts[client];
    while (!times.isEmpty() && times.first() <= since)
        times.removeFirst();
    if (times.size() >= m_max)
        return false;
    times.append(nowMs);
    return true;
}

} // namespace vorna::bookingapi
