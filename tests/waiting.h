#pragma once
// Shared by the tests that drive the real window against the emulators: waiting on a condition
// (never on time), handing over what other threads have posted, and the real clock's today.

#include "domain/businesstime.h"
#include "domain/instant.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QStringList>

#include <functional>
#include <initializer_list>

namespace vorna::test {

// The bound on any one wait for the window or the store: it only limits a failure, the condition
// decides.
constexpr int kWait = 20000;

inline Instant nowInstant()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

inline QString tomorrow()
{
    return addDays(todayKey(nowInstant()), 1);
}

// Runs the event loop until `done` holds; false when it still does not after `ms`.
inline bool waitFor(const std::function<bool()> &done, int ms = kWait)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Delivers every event already posted to this thread (answers that workers have handed over,
// deferred deletions) without waiting for anything new.
inline void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The first of `names` that is not set in the environment, or empty.
inline QString missingEnvironmentVariable(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (qEnvironmentVariableIsEmpty(name))
            return QString::fromLatin1(name);
    }
    return QString();
}

} // namespace vorna::test
