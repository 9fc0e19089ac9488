#include "ui/elements/clock.h"

#include <QDateTime>

namespace vorna {

Instant systemNow()
{
    return Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
}

} // namespace vorna
