#include "instant.h"

#include <QDateTime>

namespace vorna {

QString Instant::toIsoString() const
{
    if (!m_valid)
        return QStringLiteral("invalid");
    return QDateTime::fromMSecsSinceEpoch(m_ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace vorna
