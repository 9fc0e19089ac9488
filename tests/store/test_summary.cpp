// The summary's figures: the pure function over a month of November 2026 with known answers (one
// row per kind of appointment, and a busy month of them together), the periods the screen
// offers, and the read itself against the emulator with appointments written by the real
// operations, through the field mask.

#include "opsfixture.h"
#include "tests/testmain.h"

#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/summary.h"

#include <QTest>

using namespace vorna;
using namespace vorna::testing;

// Registers the entry list and the figures struct with Qt's meta-type system, so QTest data
// columns can carry them and QFETCH can read them back.
Q_DECLARE_METATYPE(QList<vorna::SummaryEntry>)
Q_DECLARE_METATYPE(vorna::SummaryFigures)

namespace {

// The period's bounds are whole days and both ends are inclusive. The rows below show it: 30
// November at 23:45 falls inside, while 1 December at 00:00 and 31 October at 23:45 fall outside.
const SummaryPeriod kNovember{QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")};

// An appointment of the month: day and time in business time, status, and what else it holds.
struct E {
    // Builder for one test appointment. It defaults to customer "8-1-1" and barber "carlos". The
    // display name is derived from the id: "carlos" gives "Carlos", and any other id, such as
    // "jose", gives "José".
    SummaryEntry e;
    E(const char *day, const char *time, QLatin1String status, const char *customer = "8-1-1",
      const char *barber = "carlos")
    {
        e.customerId = QString::fromLatin1(customer);
        e.resourceId = QString::fromLatin1(barber);
        e.resourceName = e.resourceId == u"carlos" ? QStringLiteral("Carlos") : QStringLiteral("José");
        // The day and time are combined by the fixture's at(), so each row reads in business time,
        // as the rows' strings are written.
        e.startsAt = at(QString::fromLatin1(day), QString::fromLatin1(time));
        e.status = status;
    }
    // Each setter returns *this, so a row can chain calls in one expression, as in
    // E(...).price(800).deposit(500, ...).
    E &price(qint64 cents) { e.priceCents = cents; return *this; }
    E &cancelledBy(QLatin1String reason) { e.cancelReason = QString(reason); return *this; }
    // The deposit's own timestamp is fixed at Instant::fromMs(0). None of the rows check it; only
    // the amount and the status feed the figures.
    E &deposit(qint64 cents, QLatin1String status) { e.deposit = Deposit{cents, status, Instant::fromMs(0)}; return *this; }
    // An entry without online() keeps the struct's default channel, and every such row is expected
    // under the desk count instead of online.
    E &online() { e.channel = Channel::Web; return *this; }
    // Lets an E be placed straight into a QList<SummaryEntry> brace list without an explicit
    // conversion.
    operator SummaryEntry() const { return e; }
};

// Builds the expected figures from pointer-to-member pairs, so a row names only the fields it
// cares about. Counts and cents come in two lists because int and qint64 members need different
// pointer types. Fields not named keep their default-constructed value, which is what the
// out-of-month row compares against.
SummaryFigures figures(std::initializer_list<std::pair<int SummaryFigures::*, int>> counts,
                       std::initializer_list<std::pair<qint64 SummaryFigures::*, qint64>> money = {})
{
    SummaryFigures f;
    for (const auto &[field, value] : counts)
        f.*field = value;
    for (const auto &[field, value] : money)
        f.*field = value;
    return f;
}

using F = SummaryFigures;
// Short aliases keep the status argument of each data row brief.
const auto Completed = AppointmentStatus::Completed;
const auto NoShow = AppointmentStatus::NoShow;
const auto Cancelled = AppointmentStatus::Cancelled;
const auto Confirmed = AppointmentStatus::Confirmed;

} // namespace

class SummaryTest : public QObject {
    Q_OBJECT

private slots:
    void figuresOfTheMonth_data();
    void figuresOfTheMonth();
    void chartsOfTheMonth();
    void periods_data();
    void periods();
    void readsTheMonthThroughTheMask();
};

// Each row gives the month's entries, the ids taken as new customers, a barber filter (an empty
// string means all barbers), and the figures expected back.
void SummaryTest::figuresOfTheMonth_data()
{
    QTest::addColumn<QList<SummaryEntry>>("entries");
    QTest::addColumn<QStringList>("newCustomers");
    QTest::addColumn<QString>("barber");
    QTest::addColumn<SummaryFigures>("expected");

    using L = QList<SummaryEntry>;
    // One priced, attended appointment counts its 800 as both attended and expected. Its customer
    // is not in the new-customers set, so it counts as returning.
    QTest::newRow("attended with its price")
        << L{E("2026-11-10", "09:00", Completed).price(800)} << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::attended, 1}, {&F::desk, 1}, {&F::returningCustomers, 1}},
                   {{&F::attendedCents, 800}, {&F::expectedCents, 800}});
    // A cancelled appointment adds to neither expected revenue nor the customer counts, even
    // though a price is stored.
    QTest::newRow("cancelled by the shop: no revenue expected, no customer counted")
        << L{E("2026-11-10", "09:00", Cancelled).price(800).cancelledBy(CancelReason::Business)} << QStringList()
        << QString() << figures({{&F::appointments, 1}, {&F::cancelledByBusiness, 1}, {&F::desk, 1}});
    // An appointment cancelled online goes into the online count instead of the desk count, and
    // into cancelledByCustomer.
    QTest::newRow("cancelled by the customer online")
        << L{E("2026-11-10", "09:00", Cancelled).price(800).cancelledBy(CancelReason::Customer).online()}
        << QStringList() << QString() << figures({{&F::appointments, 1}, {&F::cancelledByCustomer, 1}, {&F::online, 1}});
    // A cancelled entry with no cancelReason at all falls into cancelledByBusiness.
    QTest::newRow("cancelled without a stored reason counts as the shop's")
        << L{E("2026-11-10", "09:00", Cancelled)} << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::cancelledByBusiness, 1}, {&F::desk, 1}});
    // A no-show's price counts toward expectedCents but not attendedCents. Its customer still
    // counts as returning.
    QTest::newRow("no-show: expected but not earned")
        << L{E("2026-11-10", "09:00", NoShow).price(1000)} << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::noShows, 1}, {&F::desk, 1}, {&F::returningCustomers, 1}},
                   {{&F::expectedCents, 1000}});
    // A confirmed appointment on the last evening of the month counts only its price as expected.
    QTest::newRow("still to come: expected only")
        << L{E("2026-11-30", "17:00", Confirmed).price(1500)} << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::desk, 1}, {&F::returningCustomers, 1}}, {{&F::expectedCents, 1500}});
    // Entries just past either end of the month leave every figure at its default.
    QTest::newRow("moved out of the month")
        << L{E("2026-12-01", "09:00", Completed).price(800), E("2026-10-31", "23:45", Completed).price(800)}
        << QStringList() << QString() << SummaryFigures();
    // Both edge entries count: 800 + 700 = 1500 cents. Both belong to the default customer
    // "8-1-1", so returningCustomers counts them as one customer.
    QTest::newRow("moved into the month's first and last quarter hours")
        << L{E("2026-11-01", "00:00", Completed).price(800), E("2026-11-30", "23:45", Completed).price(700)}
        << QStringList() << QString()
        << figures({{&F::appointments, 2}, {&F::attended, 2}, {&F::desk, 2}, {&F::returningCustomers, 1}},
                   {{&F::attendedCents, 1500}, {&F::expectedCents, 1500}});
    // A deposit on a cancelled, unpriced appointment still shows in depositsCents. Because it was
    // refunded, the same 500 also goes into refundsReturnedCents.
    QTest::newRow("refunded deposit of a cancelled appointment")
        << L{E("2026-11-10", "09:00", Cancelled).cancelledBy(CancelReason::Business).deposit(500, DepositStatus::Refunded)}
        << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::cancelledByBusiness, 1}, {&F::desk, 1}},
                   {{&F::depositsCents, 500}, {&F::refundsReturnedCents, 500}});
    // A RefundDue deposit goes into refundsOwedCents instead of refundsReturnedCents.
    QTest::newRow("deposit still owed back")
        << L{E("2026-11-10", "09:00", Cancelled).cancelledBy(CancelReason::Business).deposit(700, DepositStatus::RefundDue)}
        << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::cancelledByBusiness, 1}, {&F::desk, 1}},
                   {{&F::depositsCents, 700}, {&F::refundsOwedCents, 700}});
    // A paid deposit is reported on its own. attendedCents stays at the 1200 price and is not
    // raised to 1700.
    QTest::newRow("deposit kept on an attended appointment")
        << L{E("2026-11-10", "09:00", Completed).price(1200).deposit(500, DepositStatus::Paid)} << QStringList()
        << QString()
        << figures({{&F::appointments, 1}, {&F::attended, 1}, {&F::desk, 1}, {&F::returningCustomers, 1}},
                   {{&F::attendedCents, 1200}, {&F::expectedCents, 1200}, {&F::depositsCents, 500}});
    // An attended appointment without a price counts in withoutPrice and adds 0 to both revenue
    // figures.
    QTest::newRow("no price stored")
        << L{E("2026-11-10", "09:00", Completed)} << QStringList() << QString()
        << figures({{&F::appointments, 1}, {&F::attended, 1}, {&F::withoutPrice, 1}, {&F::desk, 1},
                    {&F::returningCustomers, 1}});
    // Customers are counted once each, not per appointment. "8-1-1" is in the new set and attends
    // twice, yet adds 1 to newCustomers; "8-2-2" adds 1 to returningCustomers.
    QTest::newRow("a new customer twice, a returning one once")
        << L{E("2026-11-03", "09:00", Completed, "8-1-1").price(800), E("2026-11-17", "09:00", Completed, "8-1-1").price(800),
             E("2026-11-17", "10:00", Completed, "8-2-2").price(800)}
        << QStringList{"8-1-1"} << QString()
        << figures({{&F::appointments, 3}, {&F::attended, 3}, {&F::desk, 3}, {&F::newCustomers, 1},
                    {&F::returningCustomers, 1}},
                   {{&F::attendedCents, 2400}, {&F::expectedCents, 2400}});
    // With the filter set to "jose", carlos's appointment is dropped entirely. Only José's no-show
    // remains, so expectedCents is 900.
    QTest::newRow("one barber of two")
        << L{E("2026-11-10", "09:00", Completed, "8-1-1", "carlos").price(800),
             E("2026-11-10", "09:00", NoShow, "8-2-2", "jose").price(900)}
        << QStringList() << QStringLiteral("jose")
        << figures({{&F::appointments, 1}, {&F::noShows, 1}, {&F::desk, 1}, {&F::returningCustomers, 1}},
                   {{&F::expectedCents, 900}});

    // The month together: 4 attended (one without price), 2 missed, 1 cancelled by each side,
    // 1 still to come, one moved out; two online.
    QTest::newRow("a busy month")
        << L{E("2026-11-02", "09:00", Completed, "8-1-1").price(800),
             E("2026-11-02", "09:30", Completed, "8-2-2", "jose").price(1500).online(),
             E("2026-11-09", "10:00", Completed, "8-3-3"),
             E("2026-11-16", "16:00", Completed, "8-1-1").price(800).deposit(300, DepositStatus::Paid),
             E("2026-11-16", "16:00", NoShow, "8-4-4", "jose").price(1500),
             E("2026-11-23", "11:00", NoShow, "8-5-5").price(800),
             E("2026-11-24", "11:00", Cancelled, "8-6-6").price(800).cancelledBy(CancelReason::Customer).online()
                 .deposit(500, DepositStatus::Refunded),
             E("2026-11-25", "11:00", Cancelled, "8-2-2", "jose").price(1500).cancelledBy(CancelReason::Business)
                 .deposit(500, DepositStatus::RefundDue),
             E("2026-11-30", "18:00", Confirmed, "8-7-7").price(1000),
             E("2026-12-01", "09:00", Confirmed, "8-1-1").price(800)}
        << QStringList{"8-3-3", "8-6-6", "8-9-9"} << QString()
        << figures({{&F::appointments, 9}, {&F::attended, 4}, {&F::noShows, 2}, {&F::cancelledByBusiness, 1},
                    {&F::cancelledByCustomer, 1}, {&F::withoutPrice, 1}, {&F::online, 2}, {&F::desk, 7},
                    {&F::newCustomers, 1}, {&F::returningCustomers, 5}},
                   {{&F::attendedCents, 3100}, {&F::expectedCents, 6400}, {&F::depositsCents, 1300},
                    {&F::refundsOwedCents, 500}, {&F::refundsReturnedCents, 500}});
}

// Runs summarize() on each row and compares every figure one by one, so a failure names the exact
// field that differs.
void SummaryTest::figuresOfTheMonth()
{
    QFETCH(QList<SummaryEntry>, entries);
    QFETCH(QStringList, newCustomers);
    QFETCH(QString, barber);
    QFETCH(SummaryFigures, expected);

    // An empty barber column becomes std::nullopt, meaning no filter. The list of new customer ids
    // is turned into a set, so repeated ids would count once.
    const Summary s = summarize(entries, QSet<QString>(newCustomers.begin(), newCustomers.end()), kNovember,
                                barber.isEmpty() ? std::nullopt : std::optional<QString>(barber));
    const SummaryFigures &f = s.figures;
    QCOMPARE(f.appointments, expected.appointments);
    QCOMPARE(f.attended, expected.attended);
    QCOMPARE(f.noShows, expected.noShows);
    QCOMPARE(f.cancelledByBusiness, expected.cancelledByBusiness);
    QCOMPARE(f.cancelledByCustomer, expected.cancelledByCustomer);
    // In the busy month: 3100 attended + 1500 + 800 from the two no-shows + 1000 still to come =
    // 6400. Neither cancelled appointment nor the December one adds to it.
    QCOMPARE(f.expectedCents, expected.expectedCents);
    QCOMPARE(f.attendedCents, expected.attendedCents);
    QCOMPARE(f.withoutPrice, expected.withoutPrice);
    QCOMPARE(f.depositsCents, expected.depositsCents);
    QCOMPARE(f.refundsOwedCents, expected.refundsOwedCents);
    QCOMPARE(f.refundsReturnedCents, expected.refundsReturnedCents);
    QCOMPARE(f.online, expected.online);
    QCOMPARE(f.desk, expected.desk);
    // In the busy month only "8-3-3" is new. "8-6-6" only cancelled, and "8-9-9" has no
    // appointment. The returning five are 8-1-1, 8-2-2, 8-4-4, 8-5-5 and 8-7-7, each counted once.
    QCOMPARE(f.newCustomers, expected.newCustomers);
    QCOMPARE(f.returningCustomers, expected.returningCustomers);
    // The summary counts as empty exactly when it has no appointments in the period.
    QCOMPARE(s.isEmpty(), expected.appointments == 0);
    // The chart's revenue adds up to the attended revenue.
    qint64 charted = 0;
    // revenue holds one list per day, with one value per barber. Summing every cell must give
    // attendedCents, so no-shows and cancellations never reach the chart.
    for (const QList<qint64> &day : s.revenue)
        for (qint64 cents : day)
            charted += cents;
    QCOMPARE(charted, f.attendedCents);
}

// What the charts are drawn from: revenue by day and barber, hours by weekday.
void SummaryTest::chartsOfTheMonth()
{
    // Five starts over two days and two barbers. José's entry is listed first so that the barbers'
    // sort order can be seen.
    const QList<SummaryEntry> entries{
        E("2026-11-02", "09:00", Completed, "8-1-1", "jose").price(1500),
        E("2026-11-02", "09:30", Completed, "8-2-2", "carlos").price(800),
        E("2026-11-02", "09:45", NoShow, "8-3-3", "carlos").price(800),
        E("2026-11-03", "15:00", Completed, "8-4-4", "carlos").price(700),
        E("2026-11-03", "15:00", Cancelled, "8-5-5", "carlos").price(700).cancelledBy(CancelReason::Customer),
    };
    const Summary s = summarize(entries, {}, kNovember);
    // One day per date of November, from the 1st to the 30th, whether or not it has appointments.
    QCOMPARE(s.days.size(), 30);
    QCOMPARE(s.days.first(), QStringLiteral("2026-11-01"));
    QCOMPARE(s.barbers.size(), 2);
    // Barbers are ordered by display name, not by the order of the entries, so Carlos takes column
    // 0.
    QCOMPARE(s.barbers[0].name, QStringLiteral("Carlos"));   // by name
    QCOMPARE(s.barbers[1].name, QStringLiteral("José"));
    // Index 1 is 2 November. Carlos's 800 comes first; the 800 from his no-show is not charted.
    QCOMPARE(s.revenue[1], (QList<qint64>{800, 1500}));     // 2 November
    // On 3 November Carlos earns 700. The cancelled 700 at the same hour is not charted, and José
    // has 0.
    QCOMPARE(s.revenue[2], (QList<qint64>{700, 0}));
    // 1 November has no appointments, yet it still gets a row with one zero per barber.
    QCOMPARE(s.revenue[0], (QList<qint64>{0, 0}));
    // 2 November 2026 is a Monday: three starts at 9, the no-show included; the cancelled one
    // on Tuesday at 15 is left out.
    QCOMPARE(s.busyHours[1][9], 3);
    // Tuesday the 3rd at 15:00 holds only the completed start. The cancelled one at the same time
    // is not counted.
    QCOMPARE(s.busyHours[2][15], 1);
    int total = 0;
    for (const auto &day : s.busyHours)
        for (int n : day)
            total += n;
    // Five entries minus the one cancellation gives 4 counted starts in busyHours.
    QCOMPARE(total, 4);
    // One no-show out of four counted starts (three attended plus the no-show) gives 25.0. The
    // cancelled appointment would make it 20.0 if it were counted.
    QCOMPARE(s.figures.noShowRate(), 25.0);
}

// The kind column is stored as a plain int and cast back to PeriodKind in periods().
void SummaryTest::periods_data()
{
    QTest::addColumn<Instant>("now");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    // At 23:30 the period is still the same calendar day in business time.
    QTest::newRow("today, late in the evening") << at("2026-12-14", "23:30") << int(PeriodKind::Today) << "2026-12-14" << "2026-12-14";
    QTest::newRow("the week of a Monday") << at("2026-12-14", "08:00") << int(PeriodKind::Week) << "2026-12-14" << "2026-12-20";
    // Weeks run Monday to Sunday, so Sunday the 20th belongs to the week beginning Monday the
    // 14th.
    QTest::newRow("the week of a Sunday starts the Monday before") << at("2026-12-20", "10:00") << int(PeriodKind::Week) << "2026-12-14" << "2026-12-20";
    // A week that starts on 30 November ends on 6 December, across the change of month.
    QTest::newRow("a week across two months") << at("2026-12-02", "10:00") << int(PeriodKind::Week) << "2026-11-30" << "2026-12-06";
    QTest::newRow("December") << at("2026-12-14", "10:00") << int(PeriodKind::Month) << "2026-12-01" << "2026-12-31";
    // The month's last day follows the calendar: 29 in a leap year and 28 otherwise.
    QTest::newRow("February of a leap year") << at("2028-02-29", "10:00") << int(PeriodKind::Month) << "2028-02-01" << "2028-02-29";
    QTest::newRow("February of a common year") << at("2027-02-01", "00:00") << int(PeriodKind::Month) << "2027-02-01" << "2027-02-28";
}

void SummaryTest::periods()
{
    QFETCH(Instant, now);
    QFETCH(int, kind);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QCOMPARE(summaryPeriod(PeriodKind(kind), now), (SummaryPeriod{first, last}));
    QVERIFY(isValidSummaryPeriod({first, last}));
    // A chosen range: at most a year and a day, in order, of real days.
    QVERIFY(isValidSummaryPeriod({"2026-01-01", "2027-01-01"}));
    QVERIFY(!isValidSummaryPeriod({"2026-01-01", "2027-01-02"}));
    // A range whose end comes before its start is refused, as is one that names a date that does
    // not exist.
    QVERIFY(!isValidSummaryPeriod({"2026-12-02", "2026-12-01"}));
    QVERIFY(!isValidSummaryPeriod({"2026-02-30", "2026-03-01"}));
}

// Appointments written by the operations the desk and the detail use, then read for the month:
// the figures match, and what comes back holds only the masked fields.
void SummaryTest::readsTheMonthThroughTheMask()
{
    // Fails without the emulator instead of passing silently.
    REQUIRE_EMULATOR();
    // Each run gets a new owner, so data left from earlier runs cannot reach this month's figures.
    const QString uid = freshUid();
    auto db = ownerClient(uid);
    // The business, the station and Ana are created in October, before the period being read.
    const Instant early = at("2026-10-01", "09:00");
    createBusiness(*db, uid, "Barbería Resumen", early);
    const Resource station = ensureAgendaResource(*db, uid, early);
    // Creates the customer, then reads it back, so the Customer value passed to bookings is the
    // one stored.
    const auto customer = [&](const char *name, const char *phone, const char *id, Instant created) {
        createCustomer(*db, uid, name, phone, id, created);
        return *getCustomer(*db, uid, id);
    };
    const Customer ana = customer("Ana Pérez", "6123-4567", "8-123-4567", early);
    // Luis is created inside November and Ana is not. That is what sets the new and returning
    // counts checked below.
    const Customer luis = customer("Luis Batista", "6123-4568", "8-123-4568", at("2026-11-05", "09:00"));
    // Corte 800 + Barba 500: the appointments booked with these services are expected to store
    // 1300 as their price.
    const QList<ServiceItem> cut{{"corte", "Corte", 30, 800}, {"barba", "Barba", 15, 500}};
    // Every event is applied in December, after all the appointments, so the events' own time lies
    // outside the month.
    const Instant later = at("2026-12-10", "09:00");
    const auto book = [&](const Customer &c, const char *day, const char *time, QList<ServiceItem> services,
                          std::optional<qint64> deposit = std::nullopt) {
        // Every booking lasts 45 minutes, is made at 07:00 on its own day, and comes from the
        // desk. That is why desk equals 5 and online stays at 0.
        return createAppointment(*db, uid, c, station, at(day, time), 45, "Corte y barba", deposit, at(day, "07:00"),
                                 Channel::Desk, services)
            .id;
    };
    QString attended, missed, cancelled, refunded, unpriced;
    attended = book(ana, "2026-11-06", "09:00", cut);
    missed = book(luis, "2026-11-06", "10:00", cut);
    cancelled = book(luis, "2026-11-13", "10:00", cut, 500);
    refunded = book(ana, "2026-11-20", "10:00", cut, 700);
    unpriced = book(ana, "2026-11-27", "10:00", {});
    // The booking on 1 December is made only to show that the next month is left out of the read.
    QVERIFY(!book(ana, "2026-12-01", "10:00", cut).isEmpty());   // the next month
    for (const QString &id : {attended, missed, cancelled, refunded, unpriced})
        QVERIFY(!id.isEmpty());
    QVERIFY(applyAppointmentEvent(*db, uid, attended, QString(AppointmentEvent::Complete), later).ok);
    QVERIFY(applyAppointmentEvent(*db, uid, missed, QString(AppointmentEvent::MarkNoShow), later).ok);
    QVERIFY(applyAppointmentEvent(*db, uid, cancelled, QString(AppointmentEvent::Cancel), later).ok);
    QVERIFY(applyAppointmentEvent(*db, uid, refunded, QString(AppointmentEvent::Cancel), later).ok);
    // Only the refunded appointment's 700 is marked returned; the cancelled one's 500 stays owed.
    QVERIFY(markRefunded(*db, uid, refunded));
    QVERIFY(applyAppointmentEvent(*db, uid, unpriced, QString(AppointmentEvent::Complete), later).ok);

    // loadSummary reads the period's appointments for this owner, then computes the figures from
    // them.
    const Summary s = loadSummary(db, uid, kNovember);
    const SummaryFigures &f = s.figures;
    QCOMPARE(f.appointments, 5);
    QCOMPARE(f.attended, 2);
    QCOMPARE(f.noShows, 1);
    // Both appointments cancelled through the Cancel event come back as cancelled by the business.
    QCOMPARE(f.cancelledByBusiness, 2);
    // Only Ana's attended 1300 is earned. The unpriced completion adds nothing and counts in
    // withoutPrice.
    QCOMPARE(f.attendedCents, qint64(1300));
    // 1300 attended + 1300 for Luis's no-show = 2600. The two cancelled appointments are left out.
    QCOMPARE(f.expectedCents, qint64(2600));
    QCOMPARE(f.withoutPrice, 1);
    // 500 + 700 from the two cancelled bookings that took deposits.
    QCOMPARE(f.depositsCents, qint64(1200));
    QCOMPARE(f.refundsOwedCents, qint64(500));
    QCOMPARE(f.refundsReturnedCents, qint64(700));
    QCOMPARE(f.desk, 5);
    QCOMPARE(f.newCustomers, 1);        // Luis, first stored in November
    QCOMPARE(f.returningCustomers, 1);  // Ana, stored in October
    // The mask: the description and the slot locks stay on the server.
    const QList<cloud::Document> read = db->runQuery(summaryAppointmentsQuery(uid, kNovember));
    // Five documents: the December booking is outside the query's range.
    QCOMPARE(read.size(), 5);
    for (const cloud::Document &doc : read) {
        QVERIFY(!doc.fields.contains(QStringLiteral("description")));
        QVERIFY(!doc.fields.contains(QStringLiteral("slotIds")));
        QVERIFY(doc.fields.contains(QStringLiteral("status")));
    }
    // The services and their price as the desk stored them.
    const std::optional<Appointment> stored = getAppointment(*db, uid, attended);
    QVERIFY(stored);
    QCOMPARE(stored->services.size(), 2);
    QCOMPARE(stored->services[1].name, QStringLiteral("Barba"));
    // The price stored is the sum of the service prices; a booking with no services stores no
    // price.
    QCOMPARE(stored->priceCents, std::optional<qint64>(1300));
    QCOMPARE(getAppointment(*db, uid, unpriced)->priceCents, std::optional<qint64>());
}

VORNA_TEST_GUILESS_MAIN(SummaryTest)
#include "test_summary.moc"
