#pragma once
// Attempts per client address within a sliding minute. Kept in this copy of the service only:
// behind a load balancer each copy counts the attempts that reach it.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

namespace vorna::bookingapi {

class RateLimiter {
public:
    RateLimiter(int maxAttempts, qint64 windowMs);

    // Counts an attempt of `client` at `nowMs` and says whether it is allowed; a refused attempt
    // is not counted, so a client that waits gets through again.
    bool allow(const QString &client, qint64 nowMs);

private:
    int m_max;
    qint64 m_windowMs;
    QMutex m_mutex;
    QHash<QString, QList<qint64>> m_attempts;
    qint64 m_lastSweepMs = 0;
};

} // namespace vorna::bookingapi
