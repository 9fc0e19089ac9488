// Panama's days of rest by year: the whole list of 2024-2035 (fixed dates, Carnival and Good
// Friday from Easter, Sundays rested on the Monday, the inauguration years), the dates the labour
// ministry and the press published, and the coming year across its turn.
#include "domain/holidays.h"
#include "tests/testmain.h"

#include <QStringList>
#include <QTest>

using namespace vorna;

namespace {

// "MM-DD" of every national day of rest, "*" after one moved from a Sunday.
QString nationalDays(const QList<Holiday> &days)
{
    // mid(5) drops "YYYY-" to leave "MM-DD". The days are joined with spaces in the order
    // panamaHolidays returns them.
    QStringList out;
    for (const Holiday &h : days) {
        if (h.kind == HolidayKind::National)
            out << h.day.mid(5) + (h.movedFromSunday ? QStringLiteral("*") : QString());
    }
    return out.join(QLatin1Char(' '));
}

QString customaryDays(const QList<Holiday> &days)
{
    // Each customary day is written as "MM-DD name", and the days are joined with commas.
    QStringList out;
    for (const Holiday &h : days) {
        if (h.kind == HolidayKind::Customary)
            out << h.day.mid(5) + QLatin1Char(' ') + h.name;
    }
    return out.join(QLatin1Char(','));
}

} // namespace

class HolidaysTest : public QObject {
    Q_OBJECT

private slots:
    void year_data();
    void year();
    void publishedDates_data();
    void publishedDates();
    void comingYear_data();
    void comingYear();
    void wholeDayClosed_data();
    void wholeDayClosed();
};

void HolidaysTest::year_data()
{
    // For each year the columns hold its Easter Sunday, the expected nationalDays string and the
    // MM-DD of the customary Carnival Monday.
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("easter");
    QTest::addColumn<QString>("national");
    QTest::addColumn<QString>("carnivalMonday");

    // 07-01 appears only in the 2024, 2029 and 2034 rows. In 2029 it is moved to 07-02.
    QTest::newRow("2024: inauguration, three Sundays in Nov-Dec") << 2024 << "2024-03-31"
        << "01-01 01-09 02-13 03-29 05-01 07-01 11-04* 11-05 11-11* 11-28 12-09* 12-20 12-25" << "02-12";
    QTest::newRow("2025") << 2025 << "2025-04-20"
        << "01-01 01-09 03-04 04-18 05-01 11-03 11-05 11-10 11-28 12-08 12-20 12-25" << "03-03";
    QTest::newRow("2026: mourning day on a Sunday") << 2026 << "2026-04-05"
        << "01-01 01-09 02-17 04-03 05-01 11-03 11-05 11-10 11-28 12-08 12-21* 12-25" << "02-16";
    QTest::newRow("2027") << 2027 << "2027-03-28"
        << "01-01 01-09 02-09 03-26 05-01 11-03 11-05 11-10 11-29* 12-08 12-20 12-25" << "02-08";
    QTest::newRow("2028: leap-year Carnival on 29 February") << 2028 << "2028-04-16"
        << "01-01 01-10* 02-29 04-14 05-01 11-03 11-06* 11-10 11-28 12-08 12-20 12-25" << "02-28";
    QTest::newRow("2029: inauguration on a Sunday") << 2029 << "2029-04-01"
        << "01-01 01-09 02-13 03-30 05-01 07-02* 11-03 11-05 11-10 11-28 12-08 12-20 12-25" << "02-12";
    QTest::newRow("2030") << 2030 << "2030-04-21"
        << "01-01 01-09 03-05 04-19 05-01 11-04* 11-05 11-11* 11-28 12-09* 12-20 12-25" << "03-04";
    QTest::newRow("2031") << 2031 << "2031-04-13"
        << "01-01 01-09 02-25 04-11 05-01 11-03 11-05 11-10 11-28 12-08 12-20 12-25" << "02-24";
    QTest::newRow("2032") << 2032 << "2032-03-28"
        << "01-01 01-09 02-10 03-26 05-01 11-03 11-05 11-10 11-29* 12-08 12-20 12-25" << "02-09";
    QTest::newRow("2033: Christmas on a Sunday") << 2033 << "2033-04-17"
        << "01-01 01-10* 03-01 04-15 05-02* 11-03 11-05 11-10 11-28 12-08 12-20 12-26*" << "02-28";
    QTest::newRow("2034: New Year on a Sunday, inauguration") << 2034 << "2034-04-09"
        << "01-02* 01-09 02-21 04-07 05-01 07-01 11-03 11-06* 11-10 11-28 12-08 12-20 12-25" << "02-20";
    QTest::newRow("2035") << 2035 << "2035-03-25"
        << "01-01 01-09 02-06 03-23 05-01 11-03 11-05 11-10 11-28 12-08 12-20 12-25" << "02-05";
}

void HolidaysTest::year()
{
    QFETCH(int, year);
    QFETCH(QString, easter);
    QFETCH(QString, national);
    QFETCH(QString, carnivalMonday);

    // The date is zero-padded so it reads exactly like the ISO key in the easter column.
    const CalendarDate e = easterSunday(year);
    QCOMPARE(QStringLiteral("%1-%2-%3").arg(e.year).arg(e.month, 2, 10, QLatin1Char('0')).arg(e.day, 2, 10, QLatin1Char('0')),
             easter);
    const QList<Holiday> days = panamaHolidays(year);
    QCOMPARE(nationalDays(days), national);
    // The law names only the Tuesday; the Monday is offered as customary, always the day before.
    QCOMPARE(customaryDays(days), carnivalMonday + QStringLiteral(" Lunes de Carnaval"));
    for (const Holiday &h : days) {
        // Every holiday returned must fall in the year asked for.
        QVERIFY2(h.day.startsWith(QString::number(year)), qPrintable(h.day));
        // Nobody rests on a Sunday: that is the weekly rest already.
        QVERIFY2(localDateOf(dayStart(h.day)).weekday != 0, qPrintable(h.day));
    }
}

void HolidaysTest::publishedDates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("moved");

    // Sunday holidays the labour ministry announced for the Monday.
    QTest::newRow("Christmas 2016 on Monday 26") << 2016 << "2016-12-26" << "Navidad" << true;
    QTest::newRow("New Year 2017 on Monday 2") << 2017 << "2017-01-02" << "Año Nuevo" << true;
    QTest::newRow("Martyrs' Day 2022 on Monday 10") << 2022 << "2022-01-10" << "Día de los Mártires" << true;
    QTest::newRow("Mothers' Day 2024 on Monday 9") << 2024 << "2024-12-09" << "Día de las Madres" << true;
    // Published for 2026.
    QTest::newRow("Carnival Tuesday 2026") << 2026 << "2026-02-17" << "Martes de Carnaval" << false;
    QTest::newRow("Good Friday 2026") << 2026 << "2026-04-03" << "Viernes Santo" << false;
    QTest::newRow("mourning day 2022, its first year") << 2022 << "2022-12-20" << "Día de Duelo Nacional" << false;
}

void HolidaysTest::publishedDates()
{
    QFETCH(int, year);
    QFETCH(QString, day);
    QFETCH(QString, name);
    QFETCH(bool, moved);

    // Looks up each published date and checks its name, its moved flag and that it is a national
    // holiday.
    const QList<Holiday> days = panamaHolidays(year);
    const auto found = std::find_if(days.begin(), days.end(), [&](const Holiday &h) { return h.day == day; });
    // A missing date fails here, with the date in the message, before found is dereferenced.
    QVERIFY2(found != days.end(), qPrintable(day));
    QCOMPARE(found->name, name);
    QCOMPARE(found->movedFromSunday, moved);
    QCOMPARE(found->kind, HolidayKind::National);
}

void HolidaysTest::comingYear_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("count");

    // The from day itself is included, and the count differs between rows (13 or 14), so the span
    // is not a fixed number of holidays.
    QTest::newRow("mid-December reaches into the next year") << "2026-12-14" << "2026-12-21" << "2027-12-08" << 13;
    QTest::newRow("on a holiday it is included") << "2026-12-21" << "2026-12-21" << "2027-12-20" << 14;
    QTest::newRow("1 January: exactly the year") << "2027-01-01" << "2027-01-01" << "2027-12-25" << 13;
    QTest::newRow("the day after the year's last") << "2035-12-26" << "2036-01-01" << "2036-12-25" << 13;
    QTest::newRow("29 February runs to 28 February") << "2028-02-29" << "2028-02-29" << "2029-02-13" << 14;
}

void HolidaysTest::comingYear()
{
    QFETCH(QString, from);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, count);

    const QList<Holiday> coming = comingHolidays(from);
    QCOMPARE(coming.size(), count);
    QCOMPARE(coming.first().day, first);
    QCOMPARE(coming.last().day, last);
    // ISO keys sort like dates, so the strict order also rules out duplicates.
    for (qsizetype i = 1; i < coming.size(); ++i)
        QVERIFY(coming[i - 1].day < coming[i].day);
}

// Closures as "day HH:MM-day HH:MM" pairs separated by ";".
void HolidaysTest::wholeDayClosed_data()
{
    QTest::addColumn<QString>("closures");
    QTest::addColumn<bool>("closed");

    // "24:00" marks the end of the day, the next day's midnight.
    QTest::newRow("the day itself") << "12-25 00:00-12-25 24:00" << true;
    QTest::newRow("a week around it") << "12-21 09:00-12-28 18:00" << true;
    QTest::newRow("two halves that touch, out of order") << "12-25 12:00-12-25 24:00;12-25 00:00-12-25 12:00" << true;
    QTest::newRow("overlapping pieces") << "12-24 18:00-12-25 13:00;12-25 10:00-12-26 00:00" << true;
    QTest::newRow("a quarter hour left open at night") << "12-25 00:00-12-25 23:45" << false;
    QTest::newRow("open until the shop's morning hour") << "12-25 09:00-12-25 24:00" << false;
    QTest::newRow("a gap at noon") << "12-25 00:00-12-25 12:00;12-25 12:15-12-25 24:00" << false;
    QTest::newRow("the day before") << "12-24 00:00-12-24 24:00" << false;
    QTest::newRow("nothing closed") << "" << false;
}

void HolidaysTest::wholeDayClosed()
{
    QFETCH(QString, closures);
    QFETCH(bool, closed);

    QList<Interval> intervals;
    for (const QString &pair : closures.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList ends = pair.split(QLatin1Char('-'));   // "12", "25 00:00", "12", "25 24:00"
        const auto at = [](const QString &month, const QString &dayAndTime) {
            const QStringList parts = dayAndTime.split(QLatin1Char(' '));
            // Every end is read as 2026-MM-DD at the given time, through localTime.
            return localTime(QStringLiteral("2026-%1-%2").arg(month, parts[0]), parts[1]);
        };
        intervals.append({at(ends[0], ends[1]), at(ends[2], ends[3])});
    }
    // Only coverage of all of 2026-12-25 counts. Pieces may be unordered, may touch or overlap,
    // but a quarter hour left open anywhere leaves the day not closed.
    QCOMPARE(closesWholeDay(QStringLiteral("2026-12-25"), intervals), closed);
}

VORNA_TEST_GUILESS_MAIN(HolidaysTest)
#include "tst_holidays.moc"
