#pragma once
// Absolute points in time with millisecond precision, and half-open intervals of them.

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

namespace vorna {

// An instant is milliseconds since the Unix epoch (UTC), or the invalid instant: what a
// missing or malformed stored timestamp reads as. Instants are totally ordered: the invalid
// instant equals only itself and sorts before every valid one, so lists holding malformed rows
// still sort the same way every time. Arithmetic on the invalid instant stays invalid; code that
// must not treat it as "very early" (overlaps, lock ids, listings) checks isValid() first.
class Instant {
public:
    constexpr Instant() = default; // the invalid instant
    static constexpr Instant fromMs(qint64 msSinceEpoch) { return Instant(msSinceEpoch); }
    static constexpr Instant invalid() { return Instant(); }

    constexpr bool isValid() const { return m_valid; }
    // Milliseconds since the epoch; 0 for the invalid instant (check isValid first).
    constexpr qint64 ms() const { return m_valid ? m_ms : 0; }

    constexpr Instant plusMs(qint64 delta) const { return m_valid ? Instant(m_ms + delta) : Instant(); }
    constexpr Instant plusMinutes(qint64 minutes) const { return plusMs(minutes * 60000); }

    friend constexpr bool operator==(Instant a, Instant b) { return a.m_valid == b.m_valid && a.ms() == b.ms(); }
    friend constexpr std::strong_ordering operator<=>(Instant a, Instant b)
    {
        if (a.m_valid != b.m_valid)
            return a.m_valid ? std::strong_ordering::greater : std::strong_ordering::less;
        return a.ms() <=> b.ms();
    }

    // Difference in milliseconds; 0 when either side is invalid.
    friend constexpr qint64 msBetween(Instant from, Instant to) { return from.m_valid && to.m_valid ? to.m_ms - from.m_ms : 0; }

    // RFC 3339 UTC with milliseconds ("2025-03-10T14:00:00.000Z"), or "invalid".
    QString toIsoString() const;
    // The instant written exactly in that 24-character form, and nothing else: other offsets,
    // missing milliseconds, "24:00" or days that do not exist give nothing.
    static std::optional<Instant> fromIsoString(const QString &text);

private:
    constexpr explicit Instant(qint64 ms) : m_ms(ms), m_valid(true) {}
    qint64 m_ms = 0;
    bool m_valid = false;
};

// Half-open interval [start, end) of instants.
struct Interval {
    Instant start;
    Instant end;

    friend constexpr bool operator==(const Interval &, const Interval &) = default;
};
using DayRange = Interval;

} // namespace vorna
