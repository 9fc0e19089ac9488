/*
 * Checks the bookable-day rules against fixed expectations: which quarter-hour starts a day offers
 * for a length, whether a single start fits, which starts lie nearest a wanted time, and which
 * free stretches and gaps a day shows. Days are built either from weekly hours, closures and busy
 * time, or from ready-made intervals read from a JSON file of shared cases. Every instant is
 * written and compared as Panama wall-clock text through panamatime.h, so a wrong offset or a
 * wrong rounding shows up as a readable string. Monday 2025-03-10 is the day for all the
 * hand-written rows.
 */
#include "domain/availability.h"
#include "domain/bookableday.h"
#include "tests/testmain.h"
#include "domain/businesstime.h"

#include "panamatime.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace vorna;
using testsupport::every;
using testsupport::pa;
using testsupport::paText;
using testsupport::paTexts;

namespace {

const QString monday = QStringLiteral("2025-03-10");

// Turns "HH:mm" into that instant on the test Monday, read in Panama time.
Instant at(const QString &time)
{
    return pa(monday + u' ' + time);
}

Interval span(const QString &start, const QString &end)
{
    return {at(start), at(end)};
}

// Copies the list, then removes every occurrence of each removed text, so callers can subtract a
// run of starts from allDay.
QStringList without(QStringList texts, const QStringList &removed)
{
    for (const QString &r : removed)
        texts.removeAll(r);
    return texts;
}

// Weekday 1 matches the Monday rows; 07:00–21:00 is also the window the freeGaps rows'
// expectations show.
const QList<WeeklyHours> mondaySevenToNine = {{1, QStringLiteral("07:00"), QStringLiteral("21:00")}};

// The cases shared with the phone page's script: a day's working and busy time as the booking
// service sends them, and what fits and which starts are free. Times are "HH:MM" on the case's
// day in Panama; "24:00" is the next midnight.
struct SharedCase {
    QString name;
    QString day;
    QJsonObject json;

    // Counts minutes from the case's own day start rather than parsing a date, so "24:00" (1440
    // minutes) lands on the next midnight.
    Instant time(const QJsonValue &value) const
    {
        const QString text = value.toString();
        const int minutes = parseTimeOfDay(text.left(5));
        // Only the first five characters go through parseTimeOfDay; any seconds and milliseconds
        // are added after.
        Instant t = dayStart(day).plusMinutes(minutes);
        // "HH:MM:SS.mmm" for a now between minutes.
        if (text.size() > 5)
            t = t.plusMs(qint64(QStringView(text).mid(6, 2).toInt()) * 1000 + QStringView(text).mid(9, 3).toInt());
        return t;
    }
    // Each pair in the named JSON array becomes one interval; an absent member yields an empty
    // list.
    QList<Interval> intervals(const char *member) const
    {
        QList<Interval> out;
        for (const QJsonValue &pair : json.value(QLatin1String(member)).toArray())
            out.append({time(pair[0]), time(pair[1])});
        return out;
    }
    // Drops the date only when the start is on the case's day, so a start on another day keeps its
    // full "yyyy-MM-dd HH:mm" text and cannot pass for a same-day time.
    QString hhmm(Instant t) const { return paText(t).mid(day == paText(t).left(10) ? 11 : 0); }
};

QList<SharedCase> sharedCases()
{
    // An unreadable case file aborts the whole run through qFatal instead of producing zero rows
    // that would pass silently.
    QFile file(QStringLiteral(BOOKABLE_DAY_CASES));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", BOOKABLE_DAY_CASES);
    QList<SharedCase> cases;
    // Expects a top-level "cases" array; each case keeps its whole object as json so that "open",
    // "busy", "now", "fits" and "freeStarts" can be read later.
    for (const QJsonValue &c : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("cases")).toArray())
        cases.append({c[QLatin1String("name")].toString(), c[QLatin1String("day")].toString(), c.toObject()});
    return cases;
}

} // namespace

// QTest::addColumn<SharedCase> needs the type known to the meta-type system.
Q_DECLARE_METATYPE(SharedCase)

class AvailabilityTest : public QObject {
    Q_OBJECT

private slots:
    void freeStarts_data();
    void freeStarts();
    void malformedHoursRaise_data();
    void malformedHoursRaise();
    void sharedCases_data();
    void sharedCases();
    void nearestStarts();
    void freeStretches_data();
    void freeStretches();

    void freeGaps_data();
    void freeGaps();
};

void AvailabilityTest::freeStarts_data()
{
    QTest::addColumn<QList<WeeklyHours>>("hours");
    QTest::addColumn<QList<Interval>>("closures");
    QTest::addColumn<QList<Interval>>("busy");
    QTest::addColumn<int>("duration");
    QTest::addColumn<Instant>("now");
    QTest::addColumn<QStringList>("expected");

    const Instant nowBefore = pa("2025-03-09 08:00");
    const QList<Interval> none;
    // From 07:00 to 20:30 in quarter hours is 54 steps plus one, the 55 starts named in the first
    // row; 20:30 is last because a 30-minute start there ends at the 21:00 closing.
    const QStringList allDay = every(monday, "07:00", "20:30");
    const auto hours = [](const char *start, const char *end) {
        return QList<WeeklyHours>{{1, QString::fromLatin1(start), QString::fromLatin1(end)}};
    };

    QTest::newRow("open day, nothing blocked: 55 starts") << mondaySevenToNine << none << none << 30 << nowBefore << allDay;
    // A 30-minute start collides with 10:00–10:45 from 09:45 (ending 10:15) to 10:30 (ending
    // 11:00); 09:30 only touches 10:00 at its end and 10:45 begins as the appointment ends, so
    // both stay.
    QTest::newRow("confirmed appointment 10:00-10:45")
        << mondaySevenToNine << none << QList<Interval>{span("10:00", "10:45")} << 30 << nowBefore
        << without(allDay, every(monday, "09:45", "10:30"));
    QTest::newRow("closures and busy time both block")
        << mondaySevenToNine << QList<Interval>{span("12:00", "13:00")} << QList<Interval>{span("10:00", "10:45")} << 30
        << nowBefore << without(allDay, every(monday, "09:45", "10:30") + every(monday, "11:45", "12:45"));
    // With 60 minutes, the last start before the 12:00 block is 11:00 and the last of the day is
    // 20:00; busy time given out of order must still cut the same pieces.
    QTest::newRow("busy time in any order")
        << mondaySevenToNine << none << QList<Interval>{span("18:00", "19:00"), span("07:00", "08:00"), span("12:00", "13:00")}
        << 60 << nowBefore << every(monday, "08:00", "11:00") + every(monday, "13:00", "17:00") + every(monday, "19:00", "20:00");
    QTest::newRow("eight-hour appointment") << mondaySevenToNine << none << none << 480 << nowBefore
                                            << every(monday, "07:00", "13:00");
    QTest::newRow("now at 09:07 starts at 09:15") << mondaySevenToNine << none << none << 30 << at("09:07")
                                                  << every(monday, "09:15", "20:30");
    QTest::newRow("a start equal to now is kept") << mondaySevenToNine << none << none << 30 << at("09:15")
                                                  << every(monday, "09:15", "20:30");
    // 09:15 is one millisecond behind now, so the first start moves to 09:30.
    QTest::newRow("a start a millisecond before now is dropped")
        << mondaySevenToNine << none << none << 30 << pa("2025-03-10 09:15:00.001") << every(monday, "09:30", "20:30");
    QTest::newRow("now after closing") << mondaySevenToNine << none << none << 30 << at("21:00") << QStringList();
    QTest::newRow("closure covering the whole day")
        << mondaySevenToNine << QList<Interval>{Interval{at("00:00"), pa("2025-03-11 00:00")}} << none << 30 << nowBefore
        << QStringList();
    QTest::newRow("no hours on that weekday") << QList<WeeklyHours>{{2, "07:00", "21:00"}} << none << none << 30
                                              << nowBefore << QStringList();
    // The opening rounds up to 08:15 and the closing down to 12:45, so the last 30-minute start is
    // 12:15.
    QTest::newRow("opening and closing off the quarter hour: 08:10-12:50")
        << hours("08:10", "12:50") << none << none << 30 << nowBefore << every(monday, "08:15", "12:15");
    // 08:10–08:40 takes the whole quarter hours 08:00 to 08:45, so the first start is 08:45 and
    // the last is 09:30, ending at the 10:00 close.
    QTest::newRow("a booking 08:10-08:40 holds the quarter hours up to 08:45")
        << hours("08:00", "10:00") << none << QList<Interval>{span("08:10", "08:40")} << 30 << nowBefore
        << every(monday, "08:45", "09:30");
    // 09:50–10:05 touches the 09:45 and 10:00 quarter hours, so both 15-minute starts there go and
    // 10:15 is the next one offered.
    QTest::newRow("a closure off the quarter hour closes the quarter hours it touches")
        << hours("09:00", "11:00") << QList<Interval>{span("09:50", "10:05")} << none << 15 << nowBefore
        << QStringList{"2025-03-10 09:00", "2025-03-10 09:15", "2025-03-10 09:30", "2025-03-10 10:15",
                       "2025-03-10 10:30", "2025-03-10 10:45"};
    QTest::newRow("touching entries are one stretch: 09:00-12:00 and 12:00-15:00")
        << QList<WeeklyHours>{{1, "09:00", "12:00"}, {1, "12:00", "15:00"}} << none << none << 30 << nowBefore
        << every(monday, "09:00", "14:30");
    // Joined first, 09:00–10:35 cuts to 10:30 and allows a 10:00 start; cutting each entry alone
    // would give 09:00–10:00 and 10:15–10:30, with no 10:00 start.
    QTest::newRow("entries joined first, then cut to the quarter hour")
        << QList<WeeklyHours>{{1, "09:00", "10:05"}, {1, "10:05", "10:35"}} << none << none << 30 << nowBefore
        << every(monday, "09:00", "10:00");
    QTest::newRow("overlapping entries give each start once")
        << QList<WeeklyHours>{{1, "09:00", "10:00"}, {1, "09:30", "10:30"}} << none << none << 30 << nowBefore
        << every(monday, "09:00", "10:00");
    QTest::newRow("entries out of order give ascending starts")
        << QList<WeeklyHours>{{1, "15:00", "16:00"}, {1, "09:00", "10:00"}} << none << none << 60 << nowBefore
        << QStringList{"2025-03-10 09:00", "2025-03-10 15:00"};
    QTest::newRow("00:00-24:00: every quarter hour of the day")
        << hours("00:00", "24:00") << none << none << 30 << nowBefore << every(monday, "00:00", "23:30");
    QTest::newRow("24:00 lets the last appointment end at midnight")
        << hours("23:00", "24:00") << none << none << 60 << nowBefore << QStringList{"2025-03-10 23:00"};
    QTest::newRow("hours ending before they start") << hours("18:00", "09:00") << none << none << 30 << nowBefore
                                                    << QStringList();
    // A 20-minute start at 09:30 ends at 09:50 and so uses the 09:45 quarter hour, which is busy;
    // 09:15 ends at 09:35 and stays.
    QTest::newRow("a length off the quarter hour needs its last quarter hour free")
        << hours("09:00", "10:00") << none << QList<Interval>{span("09:45", "10:00")} << 20 << nowBefore
        << QStringList{"2025-03-10 09:00", "2025-03-10 09:15"};
    // Panama is UTC−5, so 20:00–24:00 on Monday is Tuesday in UTC; the starts must still belong to
    // Monday's hours.
    QTest::newRow("weekday taken in business time, not UTC")
        << QList<WeeklyHours>{{1, "20:00", "24:00"}} << none << none << 30 << nowBefore << every(monday, "20:00", "23:30");
    QTest::newRow("invalid now restricts nothing") << mondaySevenToNine << none << none << 30 << Instant::invalid()
                                                   << allDay;
    QTest::newRow("busy time with an invalid end blocks nothing")
        << mondaySevenToNine << none << QList<Interval>{Interval{at("10:00"), Instant::invalid()}} << 30 << nowBefore
        << allDay;
    QTest::newRow("duration zero") << mondaySevenToNine << none << none << 0 << nowBefore << QStringList();
    QTest::newRow("no weekly hours") << QList<WeeklyHours>() << none << none << 30 << nowBefore << QStringList();
}

void AvailabilityTest::freeStarts()
{
    QFETCH(QList<WeeklyHours>, hours);
    QFETCH(QList<Interval>, closures);
    QFETCH(QList<Interval>, busy);
    QFETCH(int, duration);
    QFETCH(Instant, now);
    QFETCH(QStringList, expected);
    // Builds the day once; the fits check below reuses it with the same duration and now.
    const BookableDay day = BookableDay::fromHours(monday, hours, closures, busy);
    const QList<Instant> starts = day.freeStarts(duration, now);
    QCOMPARE(paTexts(starts), expected);
    // Every start offered fits, and nothing between or beside them does.
    for (Instant t = at("00:00"); t < pa("2025-03-11 00:00"); t = t.plusMinutes(5))
        QVERIFY2(day.fits(t, duration, now) == starts.contains(t), qPrintable(paText(t)));
}

void AvailabilityTest::malformedHoursRaise_data()
{
    QTest::addColumn<QList<WeeklyHours>>("hours");
    QTest::addColumn<QString>("message");

    // An entry for Wednesday still raises while Monday is built, so every entry is parsed whatever
    // its weekday.
    QTest::newRow("one-digit hour on another weekday")
        << QList<WeeklyHours>{{1, "07:00", "21:00"}, {3, "7:00", "12:00"}} << "Hora inválida: 7:00";
    QTest::newRow("end after 24:00") << QList<WeeklyHours>{{1, "07:00", "24:30"}} << "Hora inválida: 24:30";
    // The message is "Hora inválida: " followed by the offending text as given, here nothing.
    QTest::newRow("empty start") << QList<WeeklyHours>{{1, "", "21:00"}} << "Hora inválida: ";
}

void AvailabilityTest::malformedHoursRaise()
{
    QFETCH(QList<WeeklyHours>, hours);
    QFETCH(QString, message);
    try {
        BookableDay::fromHours(monday, hours, {}, {});
        // Reached only when fromHours returns without throwing, which makes acceptance a failure.
        QFAIL("malformed hours were accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), message);
    }
}

void AvailabilityTest::sharedCases_data()
{
    QTest::addColumn<SharedCase>("shared");
    // Each shared case becomes one row named after its "name" member.
    for (const SharedCase &c : ::sharedCases())
        QTest::newRow(qPrintable(c.name)) << c;
}

void AvailabilityTest::sharedCases()
{
    QFETCH(SharedCase, shared);
    // Shared cases give open and busy time as intervals, so fromIntervals is used and weekly hours
    // are skipped.
    const BookableDay day = BookableDay::fromIntervals(shared.intervals("open"), shared.intervals("busy"));
    const Instant now = shared.time(shared.json.value(QLatin1String("now")));
    // Each check is [time, minutes, expected], compared with fits for that start and length.
    for (const QJsonValue &check : shared.json.value(QLatin1String("fits")).toArray()) {
        const QString at = check[0].toString();
        QVERIFY2(day.fits(shared.time(at), check[1].toInt(), now) == check[2].toBool(),
                 qPrintable(QStringLiteral("%1 for %2 min").arg(at).arg(check[1].toInt())));
    }
    // Keys of "freeStarts" are lengths in minutes written as strings; each value lists the
    // expected starts in hhmm form.
    const QJsonObject starts = shared.json.value(QLatin1String("freeStarts")).toObject();
    for (auto it = starts.begin(); it != starts.end(); ++it) {
        QStringList actual;
        for (Instant t : day.freeStarts(it.key().toInt(), now))
            actual << shared.hhmm(t);
        QStringList expected;
        for (const QJsonValue &t : it.value().toArray())
            expected << t.toString();
        QCOMPARE(actual, expected);
    }
}

void AvailabilityTest::nearestStarts()
{
    const QList<Instant> starts{at("09:00"), at("09:30"), at("10:00"), at("10:30"), at("11:00")};
    // 10:15 lies between 10:00 and 10:30: the later one is taken first.
    QCOMPARE(paTexts(vorna::nearestStarts(starts, at("10:15"), 1)), QStringList{"2025-03-10 10:30"});
    // With room for three, 09:30 and 11:00 tie at 45 minutes and 11:00 is taken; the result comes
    // back in ascending order.
    QCOMPARE(paTexts(vorna::nearestStarts(starts, at("10:15"), 3)),
             (QStringList{"2025-03-10 10:00", "2025-03-10 10:30", "2025-03-10 11:00"}));
    QCOMPARE(paTexts(vorna::nearestStarts(starts, at("08:00"), 2)), (QStringList{"2025-03-10 09:00", "2025-03-10 09:30"}));
    QVERIFY(vorna::nearestStarts(starts, at("10:15"), 0).isEmpty());
}

void AvailabilityTest::freeStretches_data()
{
    QTest::addColumn<QList<WeeklyHours>>("hours");
    QTest::addColumn<QList<Interval>>("closures");
    QTest::addColumn<QList<Interval>>("busy");
    QTest::addColumn<Instant>("now");
    QTest::addColumn<QStringList>("expected");

    const Instant nowBefore = pa("2025-03-09 08:00");
    // 08:10 opens at 08:15, the busy 10:05–10:35 holds 10:00–10:45, and the 12:00–13:00 closure
    // splits the afternoon, leaving three stretches.
    QTest::newRow("working hours, less closures and held quarter hours")
        << QList<WeeklyHours>{{1, "08:10", "18:00"}} << QList<Interval>{span("12:00", "13:00")}
        << QList<Interval>{span("10:05", "10:35")} << nowBefore
        << QStringList{"2025-03-10 08:15 - 10:00", "2025-03-10 10:45 - 12:00", "2025-03-10 13:00 - 18:00"};
    // Only 07:00–07:15 and 20:45–21:00 fall inside the window, and both are shorter than the
    // minimum gap, so nothing is shown.
    QTest::newRow("nothing outside the window, nothing short")
        << QList<WeeklyHours>{{1, "06:00", "23:00"}} << QList<Interval>() << QList<Interval>{span("07:20", "20:40")}
        << nowBefore << QStringList();
    QTest::newRow("from now on") << QList<WeeklyHours>{{1, "08:00", "18:00"}} << QList<Interval>() << QList<Interval>()
                                 << at("15:05") << QStringList{"2025-03-10 15:15 - 18:00"};
}

void AvailabilityTest::freeStretches()
{
    QFETCH(QList<WeeklyHours>, hours);
    QFETCH(QList<Interval>, closures);
    QFETCH(QList<Interval>, busy);
    QFETCH(Instant, now);
    QFETCH(QStringList, expected);
    // The same 07:00–21:00 window as the freeGaps rows; stretches outside it are not reported.
    const Interval window{localTime(monday, dayWindowStart), localTime(monday, dayWindowEnd)};
    QCOMPARE(paTexts(BookableDay::fromHours(monday, hours, closures, busy).freeStretches(now, minGapMinutes, window)),
             expected);
}

void AvailabilityTest::freeGaps_data()
{
    QTest::addColumn<Interval>("window");
    QTest::addColumn<QList<Interval>>("busy");
    QTest::addColumn<Instant>("now");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QStringList>("expected");

    const Interval window{localTime(monday, dayWindowStart), localTime(monday, dayWindowEnd)};
    const Instant nowBefore = pa("2025-03-09 08:00");
    const QList<Interval> twoBusy = {span("09:00", "10:00"), span("10:20", "11:00")};

    // The exact-minimum rows below pin minGapMinutes at thirty, so the 10:00–10:20 gap is dropped.
    QTest::newRow("twenty minutes between appointments are too short")
        << window << twoBusy << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 11:00 - 21:00"};
    QTest::newRow("a shorter minimum shows them")
        << window << twoBusy << nowBefore << 20
        << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 10:00 - 10:20", "2025-03-10 11:00 - 21:00"};
    QTest::newRow("now inside the window rounds up to the quarter hour")
        << window << twoBusy << at("15:05") << minGapMinutes << QStringList{"2025-03-10 15:15 - 21:00"};
    QTest::newRow("now exactly on a quarter hour")
        << window << twoBusy << at("15:15") << minGapMinutes << QStringList{"2025-03-10 15:15 - 21:00"};
    QTest::newRow("now a millisecond past a quarter hour")
        << window << twoBusy << pa("2025-03-10 15:15:00.001") << minGapMinutes
        << QStringList{"2025-03-10 15:30 - 21:00"};
    QTest::newRow("now after the window") << window << twoBusy << at("21:10") << minGapMinutes << QStringList();
    // Now at 09:20 rounds to 09:30, inside the first appointment; 10:00–10:20 is too short, so
    // 11:00 is the first gap.
    QTest::newRow("now during an appointment")
        << window << twoBusy << at("09:20") << minGapMinutes << QStringList{"2025-03-10 11:00 - 21:00"};
    // Busy time starting before the window is clipped to it, so the gap starts at 08:00.
    QTest::newRow("busy from before the window")
        << window << QList<Interval>{span("06:00", "08:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 08:00 - 21:00"};
    QTest::newRow("busy past the window's end")
        << window << QList<Interval>{span("20:15", "22:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 20:15"};
    QTest::newRow("busy starting at the window's end")
        << window << QList<Interval>{span("21:00", "22:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 21:00"};
    QTest::newRow("out of order")
        << window << QList<Interval>{span("10:20", "11:00"), span("09:00", "10:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 11:00 - 21:00"};
    QTest::newRow("overlapping and nested")
        << window << QList<Interval>{span("09:00", "12:00"), span("10:00", "10:30"), span("11:30", "13:00")}
        << nowBefore << minGapMinutes << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 13:00 - 21:00"};
    // 07:00–07:30 is exactly thirty minutes and is kept; the next row's 29 minutes is dropped.
    QTest::newRow("exactly the minimum is kept")
        << window << QList<Interval>{span("07:30", "21:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 07:30"};
    QTest::newRow("a minute under the minimum is dropped")
        << window << QList<Interval>{span("07:29", "21:00")} << nowBefore << minGapMinutes << QStringList();
    // Touching appointments leave a zero-length gap at 10:00, which is not reported even with a
    // zero minimum.
    QTest::newRow("a zero minimum still drops empty gaps between touching appointments")
        << window << QList<Interval>{span("09:00", "10:00"), span("10:00", "11:00")} << nowBefore << 0
        << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 11:00 - 21:00"};
    QTest::newRow("busy covering the whole window")
        << window << QList<Interval>{span("06:00", "22:00")} << nowBefore << minGapMinutes << QStringList();
    QTest::newRow("no busy time") << window << QList<Interval>() << nowBefore << minGapMinutes
                                  << QStringList{"2025-03-10 07:00 - 21:00"};
    QTest::newRow("busy interval ending before it starts is ignored")
        << window << QList<Interval>{span("12:00", "09:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 21:00"};
    QTest::newRow("busy interval with an invalid instant is ignored")
        << window << QList<Interval>{Interval{at("12:00"), Instant::invalid()}} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 21:00"};
    QTest::newRow("invalid now leaves the window whole")
        << window << twoBusy << Instant::invalid() << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 09:00", "2025-03-10 11:00 - 21:00"};
    // A window with an invalid start gives no gaps at all.
    QTest::newRow("invalid window") << Interval{Instant::invalid(), at("21:00")} << twoBusy << nowBefore
                                    << minGapMinutes << QStringList();
}

void AvailabilityTest::freeGaps()
{
    QFETCH(Interval, window);
    QFETCH(QList<Interval>, busy);
    QFETCH(Instant, now);
    QFETCH(int, minimum);
    QFETCH(QStringList, expected);
    QCOMPARE(paTexts(vorna::freeGaps(window, busy, now, minimum)), expected);
}

VORNA_TEST_APPLESS_MAIN(AvailabilityTest)
#include "tst_availability.moc"
