#pragma once
// Test support: instants written as Panama wall-clock text and read back through Qt's own zone
// data, independently of the domain's fixed-offset arithmetic.

#include "domain/availability.h"
#include "domain/instant.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QTimeZone>

Q_DECLARE_METATYPE(vorna::Instant)
Q_DECLARE_METATYPE(vorna::Interval)
Q_DECLARE_METATYPE(vorna::WeeklyHours)

namespace testsupport {

inline QTimeZone panamaZone()
{
    return QTimeZone(QByteArrayLiteral("America/Panama"));
}

// "2025-03-10 09:07" or "2025-03-10 09:07:00.001", read as a Panama wall clock.
inline vorna::Instant pa(const QString &text)
{
    const QString format = text.size() > 16 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm");
    QDateTime local = QDateTime::fromString(text, format);
    if (!local.isValid())
        qFatal("unreadable test instant: %s", qPrintable(text));
    local = QDateTime(local.date(), local.time(), panamaZone());
    return vorna::Instant::fromMs(local.toMSecsSinceEpoch());
}

// An instant written as a UTC clock ("2025-03-11 02:00").
inline vorna::Instant utc(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    t.setTimeSpec(Qt::UTC);
    return vorna::Instant::fromMs(t.toMSecsSinceEpoch());
}

inline vorna::Interval paInterval(const QString &start, const QString &end)
{
    return {pa(start), pa(end)};
}

// Panama wall-clock text of an instant, the inverse of pa().
inline QString paText(vorna::Instant instant)
{
    if (!instant.isValid())
        return QStringLiteral("invalid");
    return QDateTime::fromMSecsSinceEpoch(instant.ms(), panamaZone()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

inline QStringList paTexts(const QList<vorna::Instant> &instants)
{
    QStringList texts;
    for (vorna::Instant i : instants)
        texts << paText(i);
    return texts;
}

inline QStringList paTexts(const QList<vorna::Interval> &intervals)
{
    QStringList texts;
    for (const vorna::Interval &i : intervals)
        texts << paText(i.start) + QStringLiteral(" - ") + paText(i.end).mid(11);
    return texts;
}

// Wall-clock texts of a day from first to last (inclusive) every stepMinutes.
inline QStringList every(const QString &day, const QString &first, const QString &last, int stepMinutes = 15)
{
    QStringList texts;
    for (vorna::Instant t = pa(day + u' ' + first); t <= pa(day + u' ' + last); t = t.plusMinutes(stepMinutes))
        texts << paText(t);
    return texts;
}

} // namespace testsupport
