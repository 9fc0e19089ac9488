#include "instant.h"

#include <QDateTime>

namespace vorna {

QString Instant::toIsoString() const
{
    if (!m_valid)
        return QStringLiteral("invalid");
    return QDateTime::fromMSecsSinceEpoch(m_ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

std::optional<Instant> Instant::fromIsoString(const QString &text)
{
    if (text.size() != 24 || !text.endsWith(QLatin1Char('Z')))
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    const Instant instant = fromMs(parsed.toMSecsSinceEpoch());
    // Qt also reads looser spellings ("24:00:00.000" as the next midnight); only the canonical
    // one is taken.
    if (instant.toIsoString() != text)
        return std::nullopt;
    return instant;
}

} // namespace vorna
