#pragma once
// The present instant as screens take it, so that tests and the screenshot tour can pin "now",
// and the signal that the present has moved on.

#include "domain/instant.h"

#include <QObject>

#include <functional>

class QTimer;

namespace vorna {

using Clock = std::function<Instant()>;

// The system clock.
Instant systemNow();

// Says that the present has moved on: at every whole minute of the system clock, and whenever a
// test or the tour moves the clock it gave the screens. A screen whose offer depends on the time
// (the appointment detail's "Ya lo atendí" from the appointment's day, "No vino" from its start)
// reads its clock again on it. Appointments start on whole minutes, so nothing waits longer than
// it should. Lives on the interface thread.
class ClockTicks : public QObject {
    Q_OBJECT

public:
    static ClockTicks *shared();

    // Tells every listener now, as a whole minute does.
    void tick();

signals:
    void ticked();

private:
    explicit ClockTicks(QObject *parent = nullptr);
    void armForNextMinute();

    QTimer *m_timer;
};

} // namespace vorna
