#pragma once
// Absolute points in time with millisecond precision, and half-open intervals of them.

#include <QString>
#include <QtGlobal>

namespace vorna {

// An instant is milliseconds since the Unix epoch (UTC), or the invalid instant: what a
// missing or malformed stored timestamp reads as. Like NaN, the invalid instant compares
// false with everything (earlier, later, equal) and arithmetic on it stays invalid.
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

    friend constexpr bool operator==(Instant a, Instant b) { return a.m_valid && b.m_valid && a.m_ms == b.m_ms; }
    friend constexpr bool operator<(Instant a, Instant b) { return a.m_valid && b.m_valid && a.m_ms < b.m_ms; }
    friend constexpr bool operator>(Instant a, Instant b) { return b < a; }
    friend constexpr bool operator<=(Instant a, Instant b) { return a.m_valid && b.m_valid && a.m_ms <= b.m_ms; }
    friend constexpr bool operator>=(Instant a, Instant b) { return b <= a; }

    // Difference in milliseconds; 0 when either side is invalid.
    friend constexpr qint64 msBetween(Instant from, Instant to) { return from.m_valid && to.m_valid ? to.m_ms - from.m_ms : 0; }

    // RFC 3339 UTC with milliseconds ("2025-03-10T14:00:00.000Z"), or "invalid".
    QString toIsoString() const;

private:
    constexpr explicit Instant(qint64 ms) : m_ms(ms), m_valid(true) {}
    qint64 m_ms = 0;
    bool m_valid = false;
};

// Half-open interval [start, end) of instants.
struct Interval {
    Instant start;
    Instant end;
};
using DayRange = Interval;

} // namespace vorna
