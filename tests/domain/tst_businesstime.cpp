/*
 * Checks the vorna business-time helpers with Qt Test: converting between UTC instants and Panama
 * wall-clock dates, day keys in yyyy-MM-dd form, time-of-day text, Spanish labels, allowed
 * appointment durations and description validation. Each *_data slot fills a table of named rows,
 * and Qt Test then runs the slot of the same name once per row, which reads the row with QFETCH.
 * The pa, utc and panamaZone helpers from testsupport build the expected instants and the
 * reference zone. Two slots also cross-check the library's fixed-offset arithmetic against the
 * platform's own time-zone database.
 */
#include "domain/businesstime.h"
#include "tests/testmain.h"

#include "panamatime.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vorna;
using testsupport::pa;
using testsupport::panamaZone;
using testsupport::utc;

// Every private slot is a test case; a slot named X_data only supplies rows for X, so each table
// column added there must match a QFETCH type and name in X.
class BusinessTimeTest : public QObject {
    Q_OBJECT

private slots:
    void fixedOffsetMatchesZoneData();
    void localDateAgreesWithZoneData();

    void overlaps_data();
    void overlaps();
    void instantsSortTotally_data();
    void instantsSortTotally();
    void exactIsoInstants_data();
    void exactIsoInstants();

    void validDayKey_data();
    void validDayKey();
    void parseDayKey();

    void addDays_data();
    void addDays();

    void dayKeyOf_data();
    void dayKeyOf();

    void parseTimeOfDay_data();
    void parseTimeOfDay();
    void badTimeOfDay_data();
    void badTimeOfDay();

    void localInstantRollsOver_data();
    void localInstantRollsOver();
    void localTime();
    void dayRange();

    void timeLabel_data();
    void timeLabel();
    void dayLabel_data();
    void dayLabel();
    void durationLabel_data();
    void durationLabel();

    void isValidDuration_data();
    void isValidDuration();
    void durationChoicesAreTheValidDurations();

    void validateDescription_data();
    void validateDescription();
};

void BusinessTimeTest::fixedOffsetMatchesZoneData()
{
    // The library's zone must be the real IANA Panama zone, with no daylight-saving rules, so that
    // a single constant offset can replace zone lookups everywhere.
    const QTimeZone zone = businessTimeZone();
    QVERIFY(zone.isValid());
    QCOMPARE(zone.id(), QByteArrayLiteral("America/Panama"));
    QVERIFY(!zone.hasDaylightTime());
    // The zone has kept one offset since well before the epoch; check it every month of the
    // years the business can ever see.
    for (QDate d(1970, 1, 15); d.year() < 2100; d = d.addMonths(1)) {
        // Samples noon UTC on the 15th of each month from 1970-01 through 2099-12, which is 130
        // years times 12 months, or 1560 comparisons against businessUtcOffsetSeconds.
        const QDateTime at(d, QTime(12, 0), Qt::UTC);
        QCOMPARE(zone.offsetFromUtc(at), businessUtcOffsetSeconds);
    }
}

void BusinessTimeTest::localDateAgreesWithZoneData()
{
    const QTimeZone zone = panamaZone();
    // The fixed seed makes the same 2000 random instants come up on every run, so a failing sample
    // can be reproduced.
    QRandomGenerator rng(20250310);
    const qint64 first = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(2099, 12, 31), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (int i = 0; i < 2000; ++i) {
        // bounded() returns a value in [0, last - first), so the samples run from 1970-01-01 00:00
        // UTC up to but not including 2099-12-31 00:00 UTC.
        const qint64 ms = first + qint64(rng.bounded(quint64(last - first)));
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, zone);
        const LocalDate date = localDateOf(Instant::fromMs(ms));
        QCOMPARE(QDate(date.year, date.month, date.day), local.date());
        // Qt numbers weekdays Monday 1 through Sunday 7, and % 7 maps Sunday to 0, so
        // LocalDate::weekday must run from 0 for Sunday to 6 for Saturday.
        QCOMPARE(date.weekday, local.date().dayOfWeek() % 7);
        QCOMPARE(vorna::dayKeyOf(Instant::fromMs(ms)), local.date().toString(Qt::ISODate));

        // Seconds and milliseconds are dropped, so the round trip below must land on the start of
        // the local minute. For example, 09:05:42.300 local gives 545 minutes, and the result must
        // equal 09:05:00.000 in the zone.
        const int minutes = local.time().hour() * 60 + local.time().minute();
        const QDateTime wallClock(local.date(), QTime(local.time().hour(), local.time().minute()), zone);
        QCOMPARE(localInstant(date.year, date.month, date.day, minutes).ms(), wallClock.toMSecsSinceEpoch());
    }
}

void BusinessTimeTest::overlaps_data()
{
    QTest::addColumn<Interval>("a");
    QTest::addColumn<Interval>("b");
    QTest::addColumn<bool>("expected");

    using testsupport::paInterval;
    // Intervals act as half-open: an end equal to the other start does not overlap, yet sharing a
    // single millisecond does.
    QTest::newRow("touching") << paInterval("2025-03-10 09:00", "2025-03-10 09:30")
                              << paInterval("2025-03-10 09:30", "2025-03-10 10:00") << false;
    QTest::newRow("one minute shared") << paInterval("2025-03-10 09:00", "2025-03-10 09:31")
                                       << paInterval("2025-03-10 09:30", "2025-03-10 10:00") << true;
    QTest::newRow("one millisecond shared")
        << Interval{pa("2025-03-10 09:00"), pa("2025-03-10 09:30:00.001")}
        << paInterval("2025-03-10 09:30", "2025-03-10 10:00") << true;
    QTest::newRow("contained") << paInterval("2025-03-10 09:00", "2025-03-10 12:00")
                               << paInterval("2025-03-10 10:00", "2025-03-10 10:15") << true;
    QTest::newRow("apart") << paInterval("2025-03-10 09:00", "2025-03-10 09:15")
                           << paInterval("2025-03-10 11:00", "2025-03-10 12:00") << false;
    // An interval with an invalid start never overlaps anything, even when its end lies after the
    // other interval's start.
    QTest::newRow("invalid start") << Interval{Instant::invalid(), pa("2025-03-10 12:00")}
                                   << paInterval("2025-03-10 10:00", "2025-03-10 10:15") << false;
}

void BusinessTimeTest::overlaps()
{
    QFETCH(Interval, a);
    QFETCH(Interval, b);
    QFETCH(bool, expected);
    // Running both argument orders requires overlaps() to be symmetric.
    QCOMPARE(vorna::overlaps(a, b), expected);
    QCOMPARE(vorna::overlaps(b, a), expected);
}

// Sorting needs a total order: with the invalid instant comparing false both ways, rows at
// 10:00, invalid, 9:00 stayed in that order. The invalid instant sorts first and equals itself.
void BusinessTimeTest::instantsSortTotally_data()
{
    QTest::addColumn<QList<Instant>>("instants");
    QTest::addColumn<QStringList>("sorted");

    const Instant nine = pa("2025-03-10 09:00"), ten = pa("2025-03-10 10:00");
    QTest::newRow("invalid between two valid") << QList<Instant>{ten, Instant::invalid(), nine}
                                               << QStringList{"invalid", "2025-03-10 09:00", "2025-03-10 10:00"};
    QTest::newRow("invalid last") << QList<Instant>{ten, nine, Instant::invalid()}
                                  << QStringList{"invalid", "2025-03-10 09:00", "2025-03-10 10:00"};
    QTest::newRow("two invalid around a valid") << QList<Instant>{Instant::invalid(), ten, Instant::invalid()}
                                                << QStringList{"invalid", "invalid", "2025-03-10 10:00"};
    // Millisecond 0 is a valid instant and is shown as 19:00 on the previous day because paTexts
    // renders in Panama time, UTC minus five hours.
    QTest::newRow("epoch is valid and after invalid") << QList<Instant>{Instant::fromMs(0), Instant::invalid()}
                                                      << QStringList{"invalid", "1969-12-31 19:00"};
}

void BusinessTimeTest::instantsSortTotally()
{
    QFETCH(QList<Instant>, instants);
    QFETCH(QStringList, sorted);

    // Exactly one of a < b, b < a, a == b holds for every pair.
    for (const Instant a : instants) {
        for (const Instant b : instants)
            QCOMPARE(int(a < b) + int(b < a) + int(a == b), 1);
    }
    QList<Instant> list = instants;
    // std::sort needs a strict weak ordering; with a broken one the output order is unspecified,
    // which is exactly the case the rows above guard against.
    std::sort(list.begin(), list.end());
    QCOMPARE(testsupport::paTexts(list), sorted);
    QVERIFY(!(Instant::invalid() < Instant::invalid()));
    QCOMPARE(Instant::invalid(), Instant::invalid());
}

void BusinessTimeTest::exactIsoInstants_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    // Only one exact form is accepted: millisecond precision and an upper-case Z. Accepted text
    // must come back unchanged from toIsoString, so parsing and printing are exact inverses.
    QTest::newRow("canonical") << "2026-12-14T15:00:00.000Z" << true;
    QTest::newRow("milliseconds kept") << "2026-12-14T15:15:00.250Z" << true;
    QTest::newRow("no milliseconds") << "2026-12-14T15:00:00Z" << false;
    QTest::newRow("offset instead of Z") << "2026-12-14T10:00:00.000-05" << false;
    // 24:00 is rejected here even though parseTimeOfDay accepts it as end of day.
    QTest::newRow("24:00 for midnight") << "2026-12-14T24:00:00.000Z" << false;
    QTest::newRow("a day that does not exist") << "2026-02-30T10:00:00.000Z" << false;
    QTest::newRow("space for T") << "2026-12-14 15:00:00.000Z" << false;
    QTest::newRow("lower-case z") << "2026-12-14T15:00:00.000z" << false;
    QTest::newRow("empty") << "" << false;
}

void BusinessTimeTest::exactIsoInstants()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    const std::optional<Instant> instant = Instant::fromIsoString(text);
    QCOMPARE(instant.has_value(), taken);
    if (taken)
        QCOMPARE(instant->toIsoString(), text);
}

void BusinessTimeTest::validDayKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // A key must be exactly four, two and two ASCII digits joined by hyphens, name a real
    // Gregorian day, and carry no surrounding whitespace. On success validDayKey returns the text
    // unchanged.
    QTest::newRow("ordinary day") << "2025-03-10" << true;
    QTest::newRow("leap day") << "2024-02-29" << true;
    // Century years are leap only when divisible by 400, so 2000-02-29 is valid and 1900-02-29 is
    // not.
    QTest::newRow("leap day of a 400th year") << "2000-02-29" << true;
    QTest::newRow("last day of the year") << "2025-12-31" << true;
    QTest::newRow("29 February of a common year") << "2025-02-29" << false;
    QTest::newRow("29 February of a century year") << "1900-02-29" << false;
    QTest::newRow("month 13") << "2025-13-01" << false;
    QTest::newRow("month 00") << "2025-00-10" << false;
    QTest::newRow("day 00") << "2025-03-00" << false;
    QTest::newRow("31 April") << "2025-04-31" << false;
    QTest::newRow("one-digit month") << "2025-1-05" << false;
    QTest::newRow("day 32") << "2025-01-32" << false;
    QTest::newRow("trailing line break") << "2025-03-10\n" << false;
    QTest::newRow("trailing blank") << "2025-03-10 " << false;
    QTest::newRow("slashes") << "2025/03/10" << false;
    // Full-width digits count as digits for some Unicode checks, so this row requires an
    // ASCII-only digit test.
    QTest::newRow("full-width digits") << QString::fromUtf16(u"\uFF12\uFF10\uFF12\uFF15-03-10") << false;
    QTest::newRow("empty") << "" << false;
}

void BusinessTimeTest::validDayKey()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<QString> result = vorna::validDayKey(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, text);
}

void BusinessTimeTest::parseDayKey()
{
    // parseDayKey splits a valid key into numeric fields; a key that fails validation throws
    // TimeTextError with the message "Día inválido: " followed by the key.
    const CalendarDate date = vorna::parseDayKey(QStringLiteral("2024-02-29"));
    QCOMPARE(date.year, 2024);
    QCOMPARE(date.month, 2);
    QCOMPARE(date.day, 29);

    try {
        vorna::parseDayKey(QStringLiteral("2025-02-29"));
        QFAIL("an invalid key was accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), QStringLiteral("Día inválido: 2025-02-29"));
    }
}

void BusinessTimeTest::addDays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");

    // addDays carries across month and year ends and honours leap Februaries.
    QTest::newRow("into the next year") << "2025-12-31" << 1 << "2026-01-01";
    QTest::newRow("back into February") << "2025-03-01" << -1 << "2025-02-28";
    QTest::newRow("back into a leap February") << "2024-03-01" << -1 << "2024-02-29";
    QTest::newRow("end of January") << "2025-01-31" << 1 << "2025-02-01";
    QTest::newRow("zero days") << "2025-03-10" << 0 << "2025-03-10";
    // From 2025-03-10, 21 days reach March 31 and 9 more reach April 9, so this row passes only
    // while bookingHorizonDays is 30.
    QTest::newRow("booking horizon") << "2025-03-10" << bookingHorizonDays << "2025-04-09";
    QTest::newRow("a common year") << "2025-03-10" << 365 << "2026-03-10";
    // Going back 366 days lands on 2024-03-09 rather than 2024-03-10 because the span contains
    // 2024-02-29.
    QTest::newRow("back over a leap year") << "2025-03-10" << -366 << "2024-03-09";
    // Results keep four-digit, zero-padded years even for year 1.
    QTest::newRow("early year keeps four digits") << "0001-01-02" << -1 << "0001-01-01";
}

void BusinessTimeTest::addDays()
{
    QFETCH(QString, key);
    QFETCH(int, days);
    QFETCH(QString, expected);
    QCOMPARE(vorna::addDays(key, days), expected);
}

void BusinessTimeTest::dayKeyOf_data()
{
    QTest::addColumn<Instant>("instant");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("weekday");

    // 02:00 UTC on March 11 is 21:00 on March 10 in Panama; weekday 1 is Monday under the
    // Sunday-is-0 numbering.
    QTest::newRow("evening in Panama, next day in UTC") << utc("2025-03-11 02:00") << "2025-03-10" << 1;
    QTest::newRow("Panama midnight") << utc("2025-03-10 05:00") << "2025-03-10" << 1;
    // Panama midnight is 05:00 UTC, so one millisecond earlier is still Sunday, March 9 (weekday
    // 0).
    QTest::newRow("a millisecond before Panama midnight") << utc("2025-03-10 05:00").plusMs(-1) << "2025-03-09" << 0;
    QTest::newRow("new year's eve") << utc("2026-01-01 04:59") << "2025-12-31" << 3;
    QTest::newRow("Saturday") << pa("2025-03-15 23:59") << "2025-03-15" << 6;
    // A negative millisecond count must still map to the right local day: 23:00 UTC is 18:00 on
    // Wednesday, December 31, 1969 in Panama.
    QTest::newRow("before the epoch") << utc("1969-12-31 23:00") << "1969-12-31" << 3;
}

void BusinessTimeTest::dayKeyOf()
{
    QFETCH(Instant, instant);
    QFETCH(QString, key);
    QFETCH(int, weekday);
    QCOMPARE(vorna::dayKeyOf(instant), key);
    // todayKey must give the same key as dayKeyOf for the same instant.
    QCOMPARE(vorna::todayKey(instant), key);
    QCOMPARE(vorna::localDateOf(instant).weekday, weekday);
}

void BusinessTimeTest::parseTimeOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");

    // The result is minutes since local midnight: 07:00 gives 7 × 60 = 420. 24:00 is accepted as
    // 1440 to mark the end of a day.
    QTest::newRow("midnight") << "00:00" << 0;
    QTest::newRow("opening") << "07:00" << 420;
    QTest::newRow("last minute") << "23:59" << 1439;
    QTest::newRow("end of day") << "24:00" << 1440;
}

void BusinessTimeTest::parseTimeOfDay()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    QCOMPARE(vorna::parseTimeOfDay(text), minutes);
}

void BusinessTimeTest::badTimeOfDay_data()
{
    QTest::addColumn<QString>("text");

    // 24 is allowed only with minute 00; every other form needs a two-digit hour from 00 to 23, a
    // colon and a two-digit minute from 00 to 59, in ASCII digits with nothing before or after.
    QTest::newRow("minutes after 24:00") << "24:30";
    QTest::newRow("one-digit hour") << "7:00";
    QTest::newRow("minute 60") << "07:60";
    QTest::newRow("hour 25") << "25:00";
    QTest::newRow("no colon") << "0700";
    QTest::newRow("trailing blank") << "07:00 ";
    QTest::newRow("seconds") << "07:00:00";
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf16(u"\u0660\u0667:\u0660\u0660");
    QTest::newRow("empty") << "";
}

void BusinessTimeTest::badTimeOfDay()
{
    QFETCH(QString, text);
    // Both parseTimeOfDay and localTime must throw TimeTextError, and the message must quote the
    // original text unchanged.
    try {
        vorna::parseTimeOfDay(text);
        QFAIL("a malformed time was accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), QStringLiteral("Hora inválida: ") + text);
    }
    try {
        vorna::localTime(QStringLiteral("2025-03-10"), text);
        QFAIL("localTime accepted a malformed time");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), QStringLiteral("Hora inválida: ") + text);
    }
}

void BusinessTimeTest::localInstantRollsOver_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<Instant>("expected");

    // localInstant does not reject out-of-range fields; it carries them. Day 32 of January becomes
    // February 1, and month 0 becomes December of the previous year.
    QTest::newRow("ordinary") << 2025 << 3 << 10 << 9 * 60 + 5 << pa("2025-03-10 09:05");
    QTest::newRow("day past January") << 2025 << 1 << 32 << 0 << pa("2025-02-01 00:00");
    QTest::newRow("day past a leap February") << 2024 << 2 << 30 << 0 << pa("2024-03-01 00:00");
    QTest::newRow("month 13") << 2025 << 13 << 1 << 0 << pa("2026-01-01 00:00");
    QTest::newRow("month 0") << 2025 << 0 << 1 << 0 << pa("2024-12-01 00:00");
    QTest::newRow("1440 minutes") << 2025 << 3 << 10 << 1440 << pa("2025-03-11 00:00");
    // December 31 plus 3 × 1440 minutes is January 3, and the remaining 30 minutes give 00:30.
    QTest::newRow("many days of minutes") << 2025 << 12 << 31 << 3 * 1440 + 30 << pa("2026-01-03 00:30");
    // Day 41 of March is 41 - 31 = day 10 of April.
    QTest::newRow("thirty-one days ahead") << 2025 << 3 << 10 + 31 << 0 << pa("2025-04-10 00:00");
}

void BusinessTimeTest::localInstantRollsOver()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, minutes);
    QFETCH(Instant, expected);
    QCOMPARE(localInstant(year, month, day, minutes).ms(), expected.ms());
}

void BusinessTimeTest::localTime()
{
    // localTime combines a day key with a time of day, and 24:00 equals the start of the following
    // day, even across a year end.
    QCOMPARE(vorna::localTime(QStringLiteral("2025-03-10"), QStringLiteral("09:05")).ms(), pa("2025-03-10 09:05").ms());
    QCOMPARE(vorna::localTime(QStringLiteral("2025-03-10"), QStringLiteral("24:00")).ms(),
             dayStart(QStringLiteral("2025-03-11")).ms());
    QCOMPARE(vorna::localTime(QStringLiteral("2025-12-31"), QStringLiteral("24:00")).ms(),
             dayStart(QStringLiteral("2026-01-01")).ms());

    // The time is checked before the day, so a row with both wrong reports the time.
    try {
        vorna::localTime(QStringLiteral("2025-02-30"), QStringLiteral("7:00"));
        QFAIL("accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), QStringLiteral("Hora inválida: 7:00"));
    }
    try {
        vorna::localTime(QStringLiteral("2025-02-30"), QStringLiteral("07:00"));
        QFAIL("accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), QStringLiteral("Día inválido: 2025-02-30"));
        // what() must carry the same text as message() in UTF-8, so the accented í survives.
        QCOMPARE(QString::fromUtf8(error.what()), error.message());
    }
    // dayStart and addDays also validate their key and throw on text that is not a strict day key.
    QVERIFY_THROWS_EXCEPTION(TimeTextError, dayStart(QStringLiteral("2025-1-1")));
    QVERIFY_THROWS_EXCEPTION(TimeTextError, vorna::addDays(QStringLiteral("hoy"), 1));
}

void BusinessTimeTest::dayRange()
{
    const DayRange range = vorna::dayRange(QStringLiteral("2025-03-10"));
    // A Panama day runs from 05:00 UTC to 05:00 UTC the next day, and the end equals the next
    // day's start.
    QCOMPARE(range.start.ms(), utc("2025-03-10 05:00").ms());
    QCOMPARE(range.end.ms(), utc("2025-03-11 05:00").ms());

    const DayRange yearEnd = vorna::dayRange(QStringLiteral("2025-12-31"));
    QCOMPARE(yearEnd.start.ms(), pa("2025-12-31 00:00").ms());
    // With no daylight saving, each business day lasts exactly 86,400,000 ms.
    QCOMPARE(msBetween(yearEnd.start, yearEnd.end), qint64(24 * 3600 * 1000));
}

void BusinessTimeTest::timeLabel_data()
{
    QTest::addColumn<Instant>("instant");
    QTest::addColumn<QString>("label");

    // Labels use a 12-hour clock with "a. m." and "p. m.": midnight shows as 12 a. m., noon as 12
    // p. m., the hour has no leading zero and the minutes always have two digits.
    QTest::newRow("midnight") << pa("2025-03-10 00:00") << "12:00 a. m.";
    QTest::newRow("morning, one-digit hour") << pa("2025-03-10 09:05") << "9:05 a. m.";
    QTest::newRow("last minute of the morning") << pa("2025-03-10 11:59") << "11:59 a. m.";
    QTest::newRow("noon") << pa("2025-03-10 12:00") << "12:00 p. m.";
    QTest::newRow("evening") << pa("2025-03-10 21:30") << "9:30 p. m.";
    // Seconds are truncated, not rounded, so 23:59:59.999 still reads 11:59 p. m.
    QTest::newRow("seconds do not round up") << pa("2025-03-10 23:59:59.999") << "11:59 p. m.";
    QTest::newRow("instant whose UTC date is the next day") << utc("2025-03-11 02:00") << "9:00 p. m.";
    // An invalid instant gives an empty label rather than an exception.
    QTest::newRow("invalid instant") << Instant::invalid() << "";
}

void BusinessTimeTest::timeLabel()
{
    QFETCH(Instant, instant);
    QFETCH(QString, label);
    QCOMPARE(vorna::timeLabel(instant), label);
}

void BusinessTimeTest::dayLabel_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");

    // The label is the lower-case Spanish weekday, the day without a leading zero, "de" and the
    // lower-case month name.
    QTest::newRow("Monday") << "2025-03-10" << "lunes 10 de marzo";
    QTest::newRow("Wednesday in September") << "2025-09-03" << "miércoles 3 de septiembre";
    QTest::newRow("Saturday") << "2025-03-15" << "sábado 15 de marzo";
    QTest::newRow("Sunday in December") << "2025-12-07" << "domingo 7 de diciembre";
    QTest::newRow("leap day") << "2024-02-29" << "jueves 29 de febrero";
    QTest::newRow("new year") << "2026-01-01" << "jueves 1 de enero";
}

void BusinessTimeTest::dayLabel()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QCOMPARE(vorna::dayLabel(key), label);
}

void BusinessTimeTest::durationLabel_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("label");

    // Under an hour shows only minutes, whole hours show only hours, and mixed values show both,
    // as in 75 giving 1 h 15 min.
    QTest::newRow("quarter hour") << 15 << "15 min";
    QTest::newRow("under an hour") << 45 << "45 min";
    QTest::newRow("one hour") << 60 << "1 h";
    QTest::newRow("hour and a quarter") << 75 << "1 h 15 min";
    QTest::newRow("hour and a half") << 90 << "1 h 30 min";
    QTest::newRow("two hours") << 120 << "2 h";
    QTest::newRow("longest") << 480 << "8 h";
}

void BusinessTimeTest::durationLabel()
{
    QFETCH(int, minutes);
    QFETCH(QString, label);
    QCOMPARE(vorna::durationLabel(minutes), label);
}

void BusinessTimeTest::isValidDuration_data()
{
    QTest::addColumn<double>("minutes");
    QTest::addColumn<bool>("valid");

    // isValidDuration takes a double, so fractional, NaN and infinite inputs must all be rejected.
    // Only whole multiples of 15 from 15 to 480 pass.
    QTest::newRow("shortest") << 15.0 << true;
    QTest::newRow("longest") << 480.0 << true;
    QTest::newRow("zero") << 0.0 << false;
    QTest::newRow("not a multiple of 15") << 10.0 << false;
    QTest::newRow("fractional") << 14.5 << false;
    // Even a tiny excess over 15 fails, so the check is exact and has no tolerance.
    QTest::newRow("just above a valid one") << 15.000001 << false;
    QTest::newRow("beyond the longest") << 495.0 << false;
    QTest::newRow("negative multiple") << -15.0 << false;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
}

void BusinessTimeTest::isValidDuration()
{
    QFETCH(double, minutes);
    QFETCH(bool, valid);
    QCOMPARE(vorna::isValidDuration(minutes), valid);
}

void BusinessTimeTest::durationChoicesAreTheValidDurations()
{
    // durationChoices must start at 15 and end at maxDurationMinutes.
    QCOMPARE(durationChoices.front(), 15);
    QCOMPARE(durationChoices.back(), maxDurationMinutes);
    // Every integer from -30 to 600 is tested, so the values in durationChoices, the answers of
    // isValidDuration and the rule "a multiple of 15 between 15 and 480" must agree on that whole
    // span.
    for (int n = -30; n <= 600; ++n) {
        const bool offered = std::find(durationChoices.begin(), durationChoices.end(), n) != durationChoices.end();
        QCOMPARE(vorna::isValidDuration(n), offered);
        QCOMPARE(offered, n >= 15 && n <= 480 && n % 15 == 0);
    }
}

void BusinessTimeTest::validateDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // U+1F488 lies outside the Basic Multilingual Plane and takes a surrogate pair, so 500 of them
    // are 1000 UTF-16 units. The 500 limit therefore counts code points, not QString::size().
    QString emoji500;
    for (int i = 0; i < 500; ++i)
        emoji500 += QString::fromUtf16(u"\U0001F488");
    const QString tooLong = QStringLiteral("La descripción puede tener como máximo 500 caracteres");

    // Leading and trailing whitespace is trimmed before the length check, so 500 letters padded
    // with blanks still pass, while inner line breaks and tabs are kept.
    QTest::newRow("trimmed") << "  Corte y barba \n" << true << "Corte y barba" << "";
    QTest::newRow("inner line breaks and tabs stay") << "Corte\n\tbarba" << true << "Corte\n\tbarba" << "";
    QTest::newRow("500 emoji (1000 UTF-16 units)") << emoji500 << true << emoji500 << "";
    QTest::newRow("500 letters") << QString(500, u'a') << true << QString(500, u'a') << "";
    QTest::newRow("500 letters with blanks around") << "  " + QString(500, u'a') + "  " << true << QString(500, u'a') << "";
    QTest::newRow("empty") << "" << false << "" << "Describe el trabajo de la cita";
    QTest::newRow("only blanks") << " \n\t " << false << "" << "Describe el trabajo de la cita";
    QTest::newRow("501 letters") << QString(501, u'a') << false << "" << tooLong;
    QTest::newRow("501 emoji") << emoji500 + QString::fromUtf16(u"\U0001F488") << false << "" << tooLong;
    // Control characters other than line breaks and tabs, such as BEL and DEL, are rejected.
    QTest::newRow("bell character") << "Corte\x07" << false << "" << "La descripción tiene caracteres no válidos";
    QTest::newRow("delete character") << "Cor\x7f" "te" << false << "" << "La descripción tiene caracteres no válidos";
    // A control character plus 500 letters is 501 characters, and the length message wins, so the
    // length is checked before the characters.
    QTest::newRow("length is checked before characters") << "\x01" + QString(500, u'a') << false << "" << tooLong;
}

void BusinessTimeTest::validateDescription()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    QFETCH(QString, message);
    // On success, value holds the trimmed text and message is empty; on failure, value is empty
    // and message explains why.
    const DescriptionCheck check = vorna::validateDescription(text);
    QCOMPARE(check.ok, ok);
    QCOMPARE(check.value, value);
    QCOMPARE(check.message, message);
}

VORNA_TEST_APPLESS_MAIN(BusinessTimeTest)
#include "tst_businesstime.moc"
