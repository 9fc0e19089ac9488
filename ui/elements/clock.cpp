#include "ui/elements/clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

namespace vorna {

Instant systemNow()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

ClockTicks::ClockTicks(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        armForNextMinute();
        emit ticked();
    });
    armForNextMinute();
}

ClockTicks *ClockTicks::shared()
{
    // Owned by the application, so it goes with it.
    static ClockTicks *instance = new ClockTicks(QCoreApplication::instance());
    return instance;
}

void ClockTicks::tick()
{
    emit ticked();
}

void ClockTicks::armForNextMinute()
{
    // Armed anew each minute from the wall clock, so the ticks never drift off the minute.
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    m_timer->start(int(60000 - ms % 60000) + 1);
}

} // namespace vorna
