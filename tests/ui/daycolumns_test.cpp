// The day by barber's model without a window or a cloud: which barbers get a column, which
// quarter hours the rows span, what each quarter hour is (free, closed with its reason, outside
// the barber's hours, not bookable), and the time a free quarter hour hands to the
// new-appointment form.

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "tests/testmain.h"
#include "ui/workspace/agenda/daycolumns.h"
#include "ui/workspace/appointment/newappointmentscreen.h"

#include <QTest>

#include <functional>

using namespace vorna;

namespace {

// Monday 10 March 2025 in Panama.
const QString kDay = QStringLiteral("2025-03-10");

// Checks buildDayGrid's day model with no window or store: each data row starts from a station
// open 07:00 to 21:00, lets a lambda add staff, bookings and closures, then compares the column
// names, the first row's label, the row count and the accessible names at chosen probes. Each
// "column|HH:MM" probe goes through rowOf and then blockAt, so a quarter hour covered by a booking
// reads the block's name and any other reads the cell's. timeFromQuery checks newAppointmentStart,
// which turns a day and the hora query text into a start instant or nothing. columnAt gives the
// Instant for a local clock time on kDay or another day.
Instant columnAt(const char *time, const QString &day = kDay)
{
    return localTime(day, QString::fromLatin1(time));
}

// The id and the name are both `name`, so bookings and closures refer to a barber by name; with
// `from` set the same hours apply on all seven weekdays (d 0 to 6), and with a null `from` the
// barber has no weekly hours at all.
Resource person(const char *name, const char *from, const char *to, bool active = true)
{
    Resource r{QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("person"), active, {}, {}};
    if (from) {
        for (int d = 0; d < 7; ++d)
            r.weeklyHours.append({d, QString::fromLatin1(from), QString::fromLatin1(to)});
    }
    return r;
}

Appointment booking(const char *id, const char *barber, const char *from, const char *to)
{
    Appointment a;
    a.id = QString::fromLatin1(id);
    // Block names read this, as in "Ana, 10:00 a. m., Cliente 1, Confirmada".
    a.customerName = QStringLiteral("Cliente ") + a.id;
    a.resourceId = QString::fromLatin1(barber);
    a.description = QStringLiteral("Corte");
    a.startsAt = columnAt(from);
    a.endsAt = columnAt(to);
    a.status = AppointmentStatus::Confirmed;
    return a;
}

// A null reason becomes nullopt, which the second row expects to read as a bare "cerrado" at
// Beto's 5:15 p. m.
TimeOff columnClosure(const char *resource, const char *from, const char *to, const char *reason)
{
    return {QStringLiteral("c") + QString::fromLatin1(from), QString::fromLatin1(resource), columnAt(from),
         columnAt(to),
            reason ? std::optional<QString>(QString::fromUtf8(reason)) : std::nullopt};
}

// The business's day: the default station open 07:00 to 21:00, and `change` applied.
AgendaDay day(const std::function<void(AgendaDay &)> &change)
{
    AgendaDay data;
    data.day = kDay;
    // The station keeps person()'s id "agenda", the id that business closures and station bookings
    // use, while its kind and shown name change.
    Resource station = person("agenda", "07:00", "21:00");
    station.kind = QStringLiteral("station");
    station.name = QStringLiteral("Agenda");
    data.station = station;
    // Runs after the station is set, so a row can also change the station.
    change(data);
    return data;
}

using Build = std::function<void(AgendaDay &)>;

} // namespace

class DayColumnsTest : public QObject {
    Q_OBJECT

private slots:
    void columnsAndRows_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<Instant>("now");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("firstRow");
        QTest::addColumn<int>("rows");
        // "column|HH:MM" and what assistive technology reads for that quarter hour or block.
        QTest::addColumn<QStringList>("probes");
        QTest::addColumn<QStringList>("names");

        // Noon of the day before kDay, so no quarter hour of kDay has passed and free ones read
        // "libre".
        const Instant dayBefore = columnAt("12:00", QStringLiteral("2025-03-09"));
        // Rows run from Ana's 09:00 to Beto's 19:00: 10 hours of 4 quarters is 40; Beto's 09:00 is
        // outside his hours, and Ana's 10:45 is free right after a 10:00 to 10:45 booking.
        QTest::newRow("the barbers working, from the earliest opening to the latest closing")
            << Build([](AgendaDay &d) {
                   d.staff = {person("Ana", "09:00", "18:00"), person("Beto", "10:00", "19:00")};
                   d.items = {booking("1", "Ana", "10:00", "10:45")};
               })
            << dayBefore << QStringList{"Ana", "Beto"} << "9:00 a. m." << 40
            << QStringList{"0|09:00", "1|09:00", "0|10:00", "0|10:45", "1|18:45"}
            << QStringList{"Ana, 9:00 a. m., libre", "Beto, 9:00 a. m., fuera de horario",
                           "Ana, 10:00 a. m., Cliente 1, Confirmada", "Ana, 10:45 a. m., libre", "Beto, 6:45 p. m., libre"};

        // 09:00 to 18:00 gives 36 rows; the station's lunch closes both columns, 13:45 included,
        // while Beto's closures stay in his column.
        QTest::newRow("closures with their reason: the business's in every column, a barber's in his own")
            << Build([](AgendaDay &d) {
                   d.staff = {person("Ana", "09:00", "18:00"), person("Beto", "09:00", "18:00")};
                   d.timeOff = {columnClosure("agenda", "13:00", "14:00", "Almuerzo")};
                   d.staffTimeOff = {columnClosure("Beto", "15:00", "16:00", "Médico"),
                                     columnClosure("Beto", "17:00", "17:30", nullptr)};
               })
            << dayBefore << QStringList{"Ana", "Beto"} << "9:00 a. m." << 36
            << QStringList{"0|13:00", "1|13:45", "0|15:00", "1|15:00", "1|17:15"}
            << QStringList{"Ana, 1:00 p. m., cerrado, Almuerzo", "Beto, 1:45 p. m., cerrado, Almuerzo",
                           "Ana, 3:00 p. m., libre", "Beto, 3:00 p. m., cerrado, Médico", "Beto, 5:15 p. m., cerrado"};

        // Carlos, inactive but booked at 08:00, gets a column and Diego, inactive with nothing
        // booked, does not; the rows widen to 08:00 and end at 12:00, 16 quarters, and the 09:00
        // quarter is expected outside Carlos's hours.
        QTest::newRow("an inactive barber only with an appointment, the rows widened to it")
            << Build([](AgendaDay &d) {
                   d.staff = {person("Ana", "09:00", "12:00"), person("Carlos", "09:00", "12:00", false),
                              person("Diego", "09:00", "12:00", false)};
                   d.items = {booking("2", "Carlos", "08:00", "08:30")};
               })
            << dayBefore << QStringList{"Ana", "Carlos"} << "8:00 a. m." << 16
            << QStringList{"1|08:00", "1|09:00", "0|08:00"}
            << QStringList{"Carlos, 8:00 a. m., Cliente 2, Confirmada", "Carlos, 9:00 a. m., fuera de horario",
                           "Ana, 8:00 a. m., fuera de horario"};

        // No active barber leaves the station's own 07:00 to 21:00, 14 hours or 56 rows, the last
        // starting 20:45.
        QTest::newRow("the station when nobody is active")
            << Build([](AgendaDay &d) { d.staff = {person("Carlos", "09:00", "12:00", false)}; })
            << dayBefore << QStringList{"Agenda"} << "7:00 a. m." << 56 << QStringList{"0|20:45"}
            << QStringList{"Agenda, 8:45 p. m., libre"};

        // The station joins as a second column only through its 11:00 booking; rows still follow
        // Ana's 09:00 to 12:00, so 12, and the station's 10:00 reads outside hours.
        QTest::newRow("the station among barbers only with an appointment of its own")
            << Build([](AgendaDay &d) {
                   d.staff = {person("Ana", "09:00", "12:00")};
                   d.items = {booking("3", "agenda", "11:00", "11:30")};
               })
            << dayBefore << QStringList{"Ana", "Agenda"} << "9:00 a. m." << 12 << QStringList{"1|11:00", "1|10:00"}
            << QStringList{"Agenda, 11:00 a. m., Cliente 3, Confirmada", "Agenda, 10:00 a. m., fuera de horario"};

        // A barber with no hours gives no column, yet the rows still take the station's 56.
        QTest::newRow("nobody works: the agenda's window, no columns")
            << Build([](AgendaDay &d) { d.staff = {person("Ana", nullptr, nullptr)}; })
            << dayBefore << QStringList{} << "7:00 a. m." << 56 << QStringList{} << QStringList{};

        // With now at 10:05 the 10:00 quarter has begun and reads "no disponible" while 10:15 is
        // free; the 11:00 to 11:40 booking also covers the 11:30 quarter, so that probe reads the
        // block and 11:45 is free again.
        QTest::newRow("today: nothing free before now; the quarter hour after a booking is free again")
            << Build([](AgendaDay &d) {
                   d.staff = {person("Ana", "09:00", "18:00")};
                   d.items = {booking("4", "Ana", "11:00", "11:40")};
               })
            << columnAt("10:05") << QStringList{"Ana"} << "9:00 a. m." << 36
            << QStringList{"0|10:00", "0|10:15", "0|11:30", "0|11:45"}
            << QStringList{"Ana, 10:00 a. m., no disponible", "Ana, 10:15 a. m., libre",
                           "Ana, 11:00 a. m., Cliente 4, Confirmada", "Ana, 11:45 a. m., libre"};

        // Now is noon of 11 March, a day after kDay, so even 3:00 p. m. is not available.
        QTest::newRow("a past day has nothing free")
            << Build([](AgendaDay &d) { d.staff = {person("Ana", "09:00", "18:00")}; })
            << columnAt("12:00", QStringLiteral("2025-03-11")) << QStringList{"Ana"} << "9:00 a. m." << 36
            << QStringList{"0|15:00"} << QStringList{"Ana, 3:00 p. m., no disponible"};
    }

    void columnsAndRows()
    {
        QFETCH(Build, build);
        QFETCH(Instant, now);
        QFETCH(QStringList, columns);
        QFETCH(QString, firstRow);
        QFETCH(int, rows);
        QFETCH(QStringList, probes);
        QFETCH(QStringList, names);

        const DayGridModel model = buildDayGrid(day(build), now);
        QStringList shown;
        for (const DayColumn &c : model.columns)
            shown << c.resource.name;
        QCOMPARE(shown, columns);
        QCOMPARE(timeLabel(model.first), firstRow);
        QCOMPARE(model.rows, rows);
        // Every column holds one cell per row, whatever its hours or closures.
        for (const DayColumn &c : model.columns)
            QCOMPARE(c.cells.size(), rows);
        for (int i = 0; i < probes.size(); ++i) {
            const int column = probes[i].section(QLatin1Char('|'), 0, 0).toInt();
            const int row = model.rowOf(columnAt(qPrintable(probes[i].section(QLatin1Char('|'), 1))));
            // A negative result means no block covers that quarter hour, so the cell's own name is
            // compared.
            const int block = model.blockAt(column, row);
            QCOMPARE(block >= 0 ? blockAccessibleName(model, block) : cellAccessibleName(model, column, row), names[i]);
        }
    }

    // Only a real date and two-digit HH:MM on a quarter hour below 24:00 are expected to give a
    // start: 15:10, 24:00, 9:00, a word, empty text and 30 February all give none.
    void timeFromQuery_data()
    {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("hora");
        QTest::addColumn<QString>("start");   // ISO text, or empty for none
        QTest::newRow("a quarter hour") << kDay << "15:00" << columnAt("15:00").toIsoString();
        QTest::newRow("early morning") << kDay << "07:45" << columnAt("07:45").toIsoString();
        QTest::newRow("not on the quarter hour") << kDay << "15:10" << "";
        QTest::newRow("past midnight") << kDay << "24:00" << "";
        QTest::newRow("one digit hour") << kDay << "9:00" << "";
        QTest::newRow("a word") << kDay << "tarde" << "";
        QTest::newRow("missing") << kDay << "" << "";
        QTest::newRow("no real day") << "2025-02-30" << "15:00" << "";
    }

    void timeFromQuery()
    {
        QFETCH(QString, day);
        QFETCH(QString, hora);
        QFETCH(QString, start);
        const std::optional<Instant> got = newAppointmentStart(day, hora);
        // An empty string stands for no start, matching the data rows that expect none.
        QCOMPARE(got ? got->toIsoString() : QString(), start);
    }
};

VORNA_TEST_MAIN(DayColumnsTest)
#include "daycolumns_test.moc"
