#include "domain/availability.h"
#include "tests/testmain.h"
#include "domain/businesstime.h"

#include "panamatime.h"

#include <QTest>

using namespace vorna;
using testsupport::every;
using testsupport::pa;
using testsupport::paTexts;

namespace {

const QString monday = QStringLiteral("2025-03-10");

Instant at(const QString &time)
{
    return pa(monday + u' ' + time);
}

Interval span(const QString &start, const QString &end)
{
    return {at(start), at(end)};
}

QStringList without(QStringList texts, const QStringList &removed)
{
    for (const QString &r : removed)
        texts.removeAll(r);
    return texts;
}

const QList<WeeklyHours> mondaySevenToNine = {{1, QStringLiteral("07:00"), QStringLiteral("21:00")}};
const QList<WeeklyHours> everyDaySevenToNine = [] {
    QList<WeeklyHours> hours;
    for (int d = 0; d < 7; ++d)
        hours.append({d, QStringLiteral("07:00"), QStringLiteral("21:00")});
    return hours;
}();

} // namespace

class AvailabilityTest : public QObject {
    Q_OBJECT

private slots:
    void computeSlots_data();
    void computeSlots();
    void computeSlotsRefusesMalformedHours_data();
    void computeSlotsRefusesMalformedHours();

    void freeGaps_data();
    void freeGaps();
};

void AvailabilityTest::computeSlots_data()
{
    QTest::addColumn<QList<WeeklyHours>>("hours");
    QTest::addColumn<QList<Interval>>("timeOff");
    QTest::addColumn<QList<Interval>>("busy");
    QTest::addColumn<int>("duration");
    QTest::addColumn<Instant>("from");
    QTest::addColumn<Instant>("to");
    QTest::addColumn<Instant>("now");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("expected");

    const Instant dayFrom = at("00:00");
    const Instant dayTo = pa("2025-03-11 00:00");
    const Instant nowBefore = pa("2025-03-09 08:00");
    const QList<Interval> none;
    const QStringList allDay = every(monday, "07:00", "20:30");

    QTest::newRow("open day, nothing blocked: 55 starts")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << nowBefore << 15 << allDay;
    QTest::newRow("confirmed appointment 10:00-10:45")
        << mondaySevenToNine << none << QList<Interval>{span("10:00", "10:45")} << 30 << dayFrom << dayTo << nowBefore
        << 15 << without(allDay, every(monday, "09:45", "10:30"));
    QTest::newRow("time off and busy both block")
        << mondaySevenToNine << QList<Interval>{span("12:00", "13:00")} << QList<Interval>{span("10:00", "10:45")}
        << 30 << dayFrom << dayTo << nowBefore << 15
        << without(allDay, every(monday, "09:45", "10:30") + every(monday, "11:45", "12:45"));
    QTest::newRow("blocked intervals in any order")
        << mondaySevenToNine << none
        << QList<Interval>{span("18:00", "19:00"), span("07:00", "08:00"), span("12:00", "13:00")} << 60 << dayFrom
        << dayTo << nowBefore << 15
        << every(monday, "08:00", "11:00") + every(monday, "13:00", "17:00") + every(monday, "19:00", "20:00");
    QTest::newRow("eight-hour appointment")
        << mondaySevenToNine << none << none << 480 << dayFrom << dayTo << nowBefore << 15
        << every(monday, "07:00", "13:00");
    QTest::newRow("now at 09:07 starts at 09:15")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << at("09:07") << 15
        << every(monday, "09:15", "20:30");
    QTest::newRow("a start equal to now is kept")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << at("09:15") << 15
        << every(monday, "09:15", "20:30");
    QTest::newRow("a start a millisecond before now is dropped")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << pa("2025-03-10 09:15:00.001") << 15
        << every(monday, "09:30", "20:30");
    QTest::newRow("now after closing")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << at("21:00") << 15 << QStringList();
    QTest::newRow("time off covering the whole day")
        << mondaySevenToNine << QList<Interval>{Interval{dayFrom, dayTo}} << none << 30 << dayFrom << dayTo
        << nowBefore << 15 << QStringList();
    QTest::newRow("no hours on that weekday")
        << QList<WeeklyHours>{{2, "07:00", "21:00"}} << none << none << 30 << dayFrom << dayTo << nowBefore << 15
        << QStringList();
    QTest::newRow("grid anchored at the opening time")
        << QList<WeeklyHours>{{1, "09:10", "10:10"}} << none << none << 15 << dayFrom << dayTo << nowBefore << 15
        << QStringList{"2025-03-10 09:10", "2025-03-10 09:25", "2025-03-10 09:40", "2025-03-10 09:55"};
    QTest::newRow("now between grid points keeps the grid")
        << QList<WeeklyHours>{{1, "09:10", "10:10"}} << none << none << 15 << dayFrom << dayTo << at("09:30") << 15
        << QStringList{"2025-03-10 09:40", "2025-03-10 09:55"};
    QTest::newRow("overlapping entries repeat a start")
        << QList<WeeklyHours>{{1, "09:00", "10:00"}, {1, "09:30", "10:30"}} << none << none << 30 << dayFrom << dayTo
        << nowBefore << 15
        << QStringList{"2025-03-10 09:00", "2025-03-10 09:15", "2025-03-10 09:30", "2025-03-10 09:30",
                       "2025-03-10 09:45", "2025-03-10 10:00"};
    QTest::newRow("entries out of order give ascending starts")
        << QList<WeeklyHours>{{1, "15:00", "16:00"}, {1, "09:00", "10:00"}} << none << none << 60 << dayFrom << dayTo
        << nowBefore << 15 << QStringList{"2025-03-10 09:00", "2025-03-10 15:00"};
    QTest::newRow("24:00 lets the last appointment end at midnight")
        << QList<WeeklyHours>{{1, "23:00", "24:00"}} << none << none << 60 << dayFrom << pa("2025-03-12 00:00")
        << nowBefore << 15 << QStringList{"2025-03-10 23:00"};
    QTest::newRow("hours ending before they start")
        << QList<WeeklyHours>{{1, "18:00", "09:00"}} << none << none << 30 << dayFrom << dayTo << nowBefore << 15
        << QStringList();
    QTest::newRow("a start just before `to` is kept though it ends after")
        << mondaySevenToNine << none << none << 30 << at("10:00") << at("11:00") << nowBefore << 15
        << every(monday, "10:00", "10:45");
    QTest::newRow("`from` inside the day keeps the grid")
        << mondaySevenToNine << none << none << 30 << at("12:05") << dayTo << nowBefore << 15
        << every(monday, "12:15", "20:30");
    QTest::newRow("weekday taken in business time, not UTC")
        << QList<WeeklyHours>{{0, "20:00", "24:00"}} << none << none << 30 << pa("2025-03-09 00:00") << dayTo
        << pa("2025-03-08 08:00") << 15 << every("2025-03-09", "20:00", "23:30");
    QTest::newRow("several days, each with its own hours")
        << QList<WeeklyHours>{{2, "14:00", "15:00"}, {1, "09:00", "10:00"}} << none << none << 60 << dayFrom
        << pa("2025-03-12 00:00") << nowBefore << 15 << QStringList{"2025-03-10 09:00", "2025-03-11 14:00"};
    QTest::newRow("`to` in the middle of the next day")
        << everyDaySevenToNine << none << none << 30 << at("07:00") << pa("2025-03-11 08:00") << nowBefore << 15
        << allDay + every("2025-03-11", "07:00", "07:45");
    QTest::newRow("`from` late on a closed evening")
        << mondaySevenToNine << none << none << 60 << pa("2025-03-09 23:00") << at("12:00") << nowBefore << 15
        << every(monday, "07:00", "11:45");
    QTest::newRow("step of 30 minutes")
        << mondaySevenToNine << none << none << 60 << dayFrom << dayTo << nowBefore << 30
        << every(monday, "07:00", "20:00", 30);
    QTest::newRow("invalid now restricts nothing")
        << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << Instant::invalid() << 15 << allDay;
    QTest::newRow("blocked interval with an invalid end blocks nothing")
        << mondaySevenToNine << none << QList<Interval>{Interval{at("10:00"), Instant::invalid()}} << 30 << dayFrom
        << dayTo << nowBefore << 15 << allDay;

    QTest::newRow("step zero") << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << nowBefore << 0
                               << QStringList();
    QTest::newRow("negative step") << mondaySevenToNine << none << none << 30 << dayFrom << dayTo << nowBefore << -15
                                   << QStringList();
    QTest::newRow("duration zero") << mondaySevenToNine << none << none << 0 << dayFrom << dayTo << nowBefore << 15
                                   << QStringList();
    QTest::newRow("empty period") << mondaySevenToNine << none << none << 30 << dayFrom << dayFrom << nowBefore << 15
                                  << QStringList();
    QTest::newRow("period backwards") << mondaySevenToNine << none << none << 30 << dayTo << dayFrom << nowBefore << 15
                                      << QStringList();
    QTest::newRow("invalid from") << mondaySevenToNine << none << none << 30 << Instant::invalid() << dayTo << nowBefore
                                  << 15 << QStringList();
    QTest::newRow("invalid to") << mondaySevenToNine << none << none << 30 << dayFrom << Instant::invalid() << nowBefore
                                << 15 << QStringList();
    QTest::newRow("no weekly hours") << QList<WeeklyHours>() << none << none << 30 << dayFrom << dayTo << nowBefore
                                     << 15 << QStringList();
}

void AvailabilityTest::computeSlots()
{
    QFETCH(QList<WeeklyHours>, hours);
    QFETCH(QList<Interval>, timeOff);
    QFETCH(QList<Interval>, busy);
    QFETCH(int, duration);
    QFETCH(Instant, from);
    QFETCH(Instant, to);
    QFETCH(Instant, now);
    QFETCH(int, step);
    QFETCH(QStringList, expected);
    QCOMPARE(paTexts(vorna::computeSlots(hours, timeOff, busy, duration, from, to, now, step)), expected);
}

void AvailabilityTest::computeSlotsRefusesMalformedHours_data()
{
    QTest::addColumn<QList<WeeklyHours>>("hours");
    QTest::addColumn<QString>("message");

    QTest::newRow("one-digit hour on another weekday")
        << QList<WeeklyHours>{{1, "07:00", "21:00"}, {3, "7:00", "12:00"}} << "Hora inválida: 7:00";
    QTest::newRow("end after 24:00") << QList<WeeklyHours>{{1, "07:00", "24:30"}} << "Hora inválida: 24:30";
    QTest::newRow("empty start") << QList<WeeklyHours>{{1, "", "21:00"}} << "Hora inválida: ";
}

void AvailabilityTest::computeSlotsRefusesMalformedHours()
{
    QFETCH(QList<WeeklyHours>, hours);
    QFETCH(QString, message);
    try {
        vorna::computeSlots(hours, {}, {}, 30, at("00:00"), pa("2025-03-11 00:00"), pa("2025-03-09 08:00"));
        QFAIL("malformed hours were accepted");
    } catch (const TimeTextError &error) {
        QCOMPARE(error.message(), message);
    }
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
    QTest::newRow("now during an appointment")
        << window << twoBusy << at("09:20") << minGapMinutes << QStringList{"2025-03-10 11:00 - 21:00"};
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
    QTest::newRow("exactly the minimum is kept")
        << window << QList<Interval>{span("07:30", "21:00")} << nowBefore << minGapMinutes
        << QStringList{"2025-03-10 07:00 - 07:30"};
    QTest::newRow("a minute under the minimum is dropped")
        << window << QList<Interval>{span("07:29", "21:00")} << nowBefore << minGapMinutes << QStringList();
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
