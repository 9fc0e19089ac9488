// Appointment operations against the Firestore emulator: listings, bookable starts, booking,
// moving, lifecycle events, deposits, refunds, and the guarantee that no quarter hour of a
// resource is ever held by two appointments.

#include "faultyrelay.h"
#include "tests/testmain.h"
#include "opsfixture.h"

#include "domain/lifecycle.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

using namespace vorna;
using namespace vorna::testing;


namespace {

const QString kDay = "2025-03-10"; // a Monday
// Every booking in these tests is made at kNow, 06:00 on kDay, so each start on kDay or later is
// still in the future. The bookable window below is counted in days from this date: 2025-04-09 is
// 30 days after 2025-03-10 and is still offered, while 2025-04-10 is not.
const Instant kNow = at("2025-03-10", "06:00");
// When the owner marks the day's appointments: after every one of them has started.
const Instant kEvening = at("2025-03-10", "22:00");

// One owner's isolated business: a fresh uid, a client acting as that owner on its own transport,
// the agenda resource, and the one customer that every booking here is made for. Each test builds
// its own Shop, so no two tests see each other's appointments or locks.
struct Shop {
    QString uid;
    std::shared_ptr<cloud::Firestore> db;
    Resource station;
    Customer ana;
};

// Builds the business, its agenda resource and one customer, all stamped with kNow.
Shop openShop()
{
    Shop s;
    s.uid = freshUid();
    s.db = ownerClient(s.uid);
    createBusiness(*s.db, s.uid, "Barbería Central", kNow);
    // The returned resource is kept because bookings and moves take a Resource value, not just an
    // id. Its weeklyHours are reused as the hours of every extra resource the tests create.
    s.station = ensureAgendaResource(*s.db, s.uid, kNow);
    const auto created = createCustomer(*s.db, s.uid, "Ana Pérez", "6123-4567", "8-123-4567", kNow);
    // The customer is read back by the national id that createCustomer returns, so the stored
    // fields are what bookings copy. The dereference assumes the read finds the customer just
    // created.
    s.ana = *getCustomer(*s.db, s.uid, created.nationalId);
    return s;
}

// Books the shop's customer on resource r with a fixed description, always stamped kNow. A refusal
// throws with the reason's text, so setup never goes on with an empty id and the failing reason
// shows in the test output.
QString book(Shop &s, const Resource &r, const QString &day, const QString &time, int minutes,
             std::optional<qint64> deposit = std::nullopt)
{
    const auto result = createAppointment(*s.db, s.uid, s.ana, r, at(day, time), minutes, "Corte", deposit, kNow);
    if (!result.ok)
        throw std::runtime_error(("booking failed: " + reasonText(result.reason)).toStdString());
    return result.id;
}

// An online booking waiting for its deposit, written as the booking service writes it: with
// the locks of its interval, or (holdingLocks false) without any.
void seedPendingBooking(Shop &s, const QString &id, Instant start, Instant end, bool holdingLocks = true)
{
    // With holdingLocks the booking lists the lock ids of its interval on the "agenda" resource.
    // Without it the list is empty and no slot documents are written, which gives a pending
    // booking that holds no time.
    const QStringList ids = holdingLocks ? slotIdsFor("agenda", start, end) : QStringList();
    // The field set a booking made elsewhere stores: status pending_deposit, null deposit and
    // cancelReason, and slotIds equal to the locks written below. No channel field is set.
    QList<cloud::Write> writes{cloud::Write::set(paths::document(s.uid, "appointments", id), cloud::Fields{
        {"customerId", cloud::Value::fromString("8-123-4567")},
        {"customerName", cloud::Value::fromString("Ana Pérez")},
        {"resourceId", cloud::Value::fromString("agenda")},
        {"resourceName", cloud::Value::fromString("Agenda")},
        {"description", cloud::Value::fromString("Corte")},
        {"startsAt", cloud::Value::fromInstant(start)},
        {"endsAt", cloud::Value::fromInstant(end)},
        {"status", cloud::Value::fromString("pending_deposit")},
        {"cancelReason", cloud::Value::null()},
        {"deposit", cloud::Value::null()},
        {"slotIds", toValue(ids)},
        {"createdAt", cloud::Value::fromInstant(kNow)}})};
    // Each lock document names its appointment by id. checkLockInvariant and the per-appointment
    // lock counts compare against this back-reference.
    for (const QString &slot : ids)
        writes.append(cloud::Write::set(paths::document(s.uid, "slots", slot),
                                        cloud::Fields{{"appointmentId", cloud::Value::fromString(id)}}));
    // A single commit, so the appointment and its locks appear together or not at all.
    s.db->commit(writes);
}

// Ids of every slot document of the business, whoever they name. Tests compare the set with one
// appointment's slotIds, or with empty once all locks should be released.
QSet<QString> lockIds(Shop &s)
{
    QSet<QString> ids;
    for (const auto &doc : s.db->runQuery(businessQuery(s.uid, "slots")))
        ids.insert(doc.id());
    return ids;
}

// Every confirmed appointment holds exactly the locks of its interval and lists them in order;
// no other appointment lists any; every lock is listed by the appointment it names; no quarter
// hour is held twice. Returns a description of the first violation, or empty.
QString checkLockInvariant(cloud::Firestore &db, const QString &uid)
{
    // Lock id mapped to the appointment id its document names.
    QMap<QString, QString> lockOwner;
    for (const auto &doc : db.runQuery(businessQuery(uid, "slots")))
        lockOwner.insert(doc.id(), doc.fields.value("appointmentId").toString());
    // Lock id mapped to the appointment that lists it, filled while appointments are scanned so a
    // second listing of the same quarter is caught.
    QMap<QString, QString> listedBy;
    for (const auto &doc : db.runQuery(businessQuery(uid, "appointments"))) {
        const Appointment a = appointmentFrom(doc);
        // Only confirmed appointments, and pending deposits that list any locks, must hold time.
        // Every other status, and a pending deposit seeded without locks, must list none. For
        // example, a completed appointment still listing a quarter is reported here.
        const bool holds = a.status == AppointmentStatus::Confirmed
                           || (a.status == AppointmentStatus::PendingDeposit && !a.slotIds.isEmpty());
        // Expected is the full lock list of the appointment's own resource and interval. The
        // comparison is exact, order included, so a list that holds the right ids in another order
        // is also reported.
        const QStringList expected = holds ? slotIdsFor(a.resourceId, a.startsAt, a.endsAt) : QStringList();
        if (a.slotIds != expected)
            return QString("%1 (%2) lists %3, expected %4").arg(a.id, a.status, a.slotIds.join(','), expected.join(','));
        for (const QString &id : a.slotIds) {
            // The same quarter hour listed by two appointments means the time is double-booked.
            if (listedBy.contains(id))
                return QString("quarter %1 listed by %2 and %3").arg(id, listedBy[id], a.id);
            listedBy.insert(id, a.id);
            // A listed lock whose document is missing reads as an empty id and fails here too, as
            // does one naming another appointment.
            if (lockOwner.value(id) != a.id)
                return QString("lock %1 names %2, not %3").arg(id, lockOwner.value(id), a.id);
        }
    }
    // The reverse direction: every lock document must be listed by the appointment it names.
    // Listed locks already matched above, so what fails here is a lock that no appointment lists.
    for (auto it = lockOwner.cbegin(); it != lockOwner.cend(); ++it) {
        if (listedBy.value(it.key()) != it.value())
            return QString("orphan lock %1 of %2").arg(it.key(), it.value());
    }
    // Empty means every rule held. Callers test isEmpty and print any other text as the failure
    // message.
    return QString();
}

} // namespace

// Each test slot opens its own Shop, so the slots can run in any order against one emulator.
class AppointmentOpsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, not once for the class.
    void init() { REQUIRE_EMULATOR(); }

    // A day listing takes the appointments overlapping the half-open day [00:00, next 00:00). The
    // 23:00 booking of 90 minutes ends at 00:30 on kDay, so it is listed. The 22:00 booking of 120
    // minutes ends exactly at 00:00, so it is not. Cancelled appointments are left out unless
    // asked for.
    void listingsCoverTheDayInTheHalfOpenSense()
    {
        Shop s = openShop();
        // An active person resource with the station's weekly hours and an empty id. saveResource
        // returns the id it stores under, which is written back so bookings target that resource.
        Resource luis{{}, "Luis", "person", true, s.station.weeklyHours, {}};
        luis.id = saveResource(*s.db, s.uid, luis, kNow);
        const QString overnight = book(s, s.station, "2025-03-09", "23:00", 90); // runs into the day
        book(s, luis, "2025-03-09", "22:00", 120);                               // ends exactly at midnight
        const QString morning = book(s, s.station, kDay, "09:00", 30);
        const QString cancelled = book(s, s.station, kDay, "11:00", 30);
        // Cancelling drops this appointment from the default listing, which is why two
        // appointments are expected and not three.
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, cancelled, "cancel", kEvening).ok);

        const auto day = listAppointments(*s.db, s.uid, dayRange(kDay));
        QCOMPARE(day.size(), 2);
        // Ordered by start: the overnight booking, begun the evening before, comes first.
        QCOMPARE(day[0].id, overnight);
        QCOMPARE(day[1].id, morning);
        // With CancelledAppointments::Include the cancelled 11:00 appointment is back, giving
        // three.
        QCOMPARE(listAppointments(*s.db, s.uid, dayRange(kDay), std::nullopt, CancelledAppointments::Include).size(), 3);
        // Filtered by a value that no appointment carries, the listing is empty.
        QVERIFY(listAppointments(*s.db, s.uid, dayRange(kDay), QString("otro")).isEmpty());
    }

    void equalStartsAreOrderedById()
    {
        Shop s = openShop();
        // Copied from the station, then given the new resource's id and name, so both resources
        // share the same hours. Two bookings at 10:00 then differ only in their ids.
        Resource luis = s.station;
        luis.id = saveResource(*s.db, s.uid, Resource{{}, "Luis", "person", true, s.station.weeklyHours, {}}, kNow);
        luis.name = "Luis";
        const QString a = book(s, s.station, kDay, "10:00", 30);
        const QString b = book(s, luis, kDay, "10:00", 30);
        const auto day = listAppointments(*s.db, s.uid, dayRange(kDay));
        QCOMPARE(day.size(), 2);
        // Platform collation, not byte order: "a..." sorts before "B...".
        QCOMPARE(day[0].id, QCollator(QLocale()).compare(a, b) < 0 ? a : b);
    }

    void availableSlotsRefusesOutsideTheBookableWindow_data()
    {
        // Each row asks for one day, duration and resource id and states only whether the list of
        // starts comes back empty. Durations of 1 to 480 minutes, days from today to today plus
        // 30, zero-padded dates, and existing active resources give starts.
        QTest::addColumn<QString>("day");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("resource");
        QTest::addColumn<bool>("empty");
        QTest::newRow("yesterday") << "2025-03-09" << 30 << "agenda" << true;
        QTest::newRow("today plus 31") << "2025-04-10" << 30 << "agenda" << true;
        QTest::newRow("today plus 30") << "2025-04-09" << 30 << "agenda" << false;
        QTest::newRow("today") << kDay << 30 << "agenda" << false;
        // Zero and 481 minutes both sit just outside the durations accepted.
        QTest::newRow("zero minutes") << kDay << 0 << "agenda" << true;
        QTest::newRow("481 minutes") << kDay << 481 << "agenda" << true;
        // The month is not zero-padded, so the day is refused as malformed rather than read as
        // March.
        QTest::newRow("malformed day") << "2025-3-10" << 30 << "agenda" << true;
        QTest::newRow("missing resource") << kDay << 30 << "nadie" << true;
        // "inactive" is a placeholder the test replaces with the id of a resource saved as
        // inactive.
        QTest::newRow("inactive resource") << kDay << 30 << "inactive" << true;
    }
    void availableSlotsRefusesOutsideTheBookableWindow()
    {
        QFETCH(QString, day);
        QFETCH(int, minutes);
        QFETCH(QString, resource);
        QFETCH(bool, empty);
        Shop s = openShop();
        // The resource is saved with its active flag false, and the id saveResource returns
        // replaces the placeholder.
        if (resource == "inactive")
            resource = saveResource(*s.db, s.uid, Resource{{}, "Pedro", "person", false, s.station.weeklyHours, {}}, kNow);
        QCOMPARE(availableSlots(*s.db, s.uid, resource, day, minutes, kNow).isEmpty(), empty);
    }

    // Starts are every 15 minutes and half-open. With 10:00-10:45 booked and 15:00-16:00 off, a
    // 30-minute start at 09:30 ends exactly at 10:00 and is offered. 09:45 and 10:30 overlap the
    // booking and are not. 10:45 is offered. 15:00 falls in the time off, and 16:00 starts as it
    // ends.
    void availableSlotsLeavesOutConfirmedTimeAndTimeOff()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "10:00", 45);
        createTimeOff(*s.db, s.uid, "agenda", at(kDay, "15:00"), at(kDay, "16:00"), QString("Almuerzo"), kNow);
        const auto starts = availableSlots(*s.db, s.uid, "agenda", kDay, 30, kNow);
        QVERIFY(starts.contains(at(kDay, "09:30")));
        QVERIFY(!starts.contains(at(kDay, "09:45")));
        QVERIFY(!starts.contains(at(kDay, "10:30")));
        QVERIFY(starts.contains(at(kDay, "10:45")));
        QVERIFY(!starts.contains(at(kDay, "15:00")));
        QVERIFY(starts.contains(at(kDay, "16:00")));
        // Moving an appointment offers its own times again.
        const auto forMove = availableSlots(*s.db, s.uid, "agenda", kDay, 45, kNow, id);
        // Passing the appointment's own id makes its locks count as free, so its current start of
        // 10:00 for the same 45 minutes is offered again.
        QVERIFY(forMove.contains(at(kDay, "10:00")));
    }

    void pendingDepositBookingThatHoldsLocksIsBusy()
    {
        Shop s = openShop();
        // The first pending booking holds the 12:00 and 12:15 quarters. The second, seeded without
        // locks, holds nothing at 14:00.
        seedPendingBooking(s, "onlinePending1", at(kDay, "12:00"), at(kDay, "12:30"));
        seedPendingBooking(s, "onlinePending2", at(kDay, "14:00"), at(kDay, "14:30"), false);

        // Its time is not offered, so the form never loops on a start that always fails.
        const auto starts = availableSlots(*s.db, s.uid, "agenda", kDay, 30, kNow);
        QVERIFY(!starts.contains(at(kDay, "12:00")));
        // 11:45 plus 30 minutes reaches into the 12:00 quarter held by the pending booking.
        QVERIFY(!starts.contains(at(kDay, "11:45")));
        QVERIFY(starts.contains(at(kDay, "12:30")));
        QVERIFY(starts.contains(at(kDay, "14:00"))); // holds no locks: its time is free
        const auto result = createAppointment(*s.db, s.uid, s.ana, s.station, at(kDay, "12:00"), 30, "Corte",
                                              std::nullopt, kNow);
        // Booking over a held pending deposit is refused with SlotTaken, the same reason a
        // confirmed appointment gives.
        QCOMPARE(result.reason, Reason::SlotTaken);

        // Cancelling it from the workspace releases the locks it lists.
        const auto cancel = applyAppointmentEvent(*s.db, s.uid, "onlinePending1", "cancel", kEvening);
        QVERIFY(cancel.ok);
        const Appointment after = *getAppointment(*s.db, s.uid, "onlinePending1");
        QCOMPARE(after.cancelReason, std::optional<QString>("business"));
        QVERIFY(lockIds(s).isEmpty());
        QVERIFY(availableSlots(*s.db, s.uid, "agenda", kDay, 30, kNow).contains(at(kDay, "12:00")));
        QVERIFY(createAppointment(*s.db, s.uid, s.ana, s.station, at(kDay, "12:00"), 30, "Corte", std::nullopt, kNow).ok);
    }

    // The deposit flow of online bookings: a paid deposit keeps the booking's quarter hours, an
    // expired one frees them, a late payment takes them back when they are still free.
    void depositEventsKeepReleaseAndRetakeLocks_data()
    {
        // The setup text drives the seeding in the test through startsWith and endsWith, and
        // ownLocks counts only the locks that name this booking.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<vorna::Reason>("reason");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("ownLocks");
        QTest::newRow("paid deposit keeps the locks") << "pending" << "deposit_paid" << true << Reason::None
                                                      << "confirmed" << 2;
        // The booking's second lock document is deleted before the event. Paying must write it
        // again, ending with both quarters held.
        QTest::newRow("paid deposit takes a listed lock that went missing")
            << "pending, one lock missing" << "deposit_paid" << true << Reason::None << "confirmed" << 2;
        // After the deletion a 15-minute booking takes the freed 12:15 quarter. Paying is refused,
        // and the booking stays pending with only its 12:00 lock.
        QTest::newRow("paid deposit whose missing lock another booking took")
            << "pending, one lock taken" << "deposit_paid" << false << Reason::SlotTaken << "pending_deposit" << 1;
        QTest::newRow("expired deposit releases the locks") << "pending" << "deposit_expired" << true << Reason::None
                                                            << "cancelled" << 0;
        QTest::newRow("late payment retakes the locks") << "expired" << "late_payment_reactivate" << true
                                                        << Reason::None << "confirmed" << 2;
        // After the expiry, a 12:15 booking of 30 minutes takes the second quarter, so the late
        // payment cannot retake the time and the booking stays cancelled.
        QTest::newRow("late payment after the time went to another booking")
            << "expired, time taken" << "late_payment_reactivate" << false << Reason::SlotTaken << "cancelled" << 0;
    }
    void depositEventsKeepReleaseAndRetakeLocks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, event);
        QFETCH(bool, ok);
        QFETCH(vorna::Reason, reason);
        QFETCH(QString, status);
        QFETCH(int, ownLocks);
        Shop s = openShop();
        const QString id = "onlinePending1";
        seedPendingBooking(s, id, at(kDay, "12:00"), at(kDay, "12:30"));
        // The two quarter ids of 12:00-12:30, in order; ids[1] is the 12:15 quarter removed by the
        // setups below.
        const QStringList ids = slotIdsFor("agenda", at(kDay, "12:00"), at(kDay, "12:30"));
        if (setup.startsWith("pending, one lock")) {
            s.db->commit({cloud::Write::remove(paths::document(s.uid, "slots", ids[1]))});
            if (setup.endsWith("taken"))
                book(s, s.station, kDay, "12:15", 15);
        }
        // Expiring first cancels the booking and releases its locks, the state a late payment
        // starts from.
        if (setup.startsWith("expired")) {
            QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "deposit_expired", kEvening).ok);
            if (setup.endsWith("time taken"))
                book(s, s.station, kDay, "12:15", 30);
        }

        const auto result = applyAppointmentEvent(*s.db, s.uid, id, event, kEvening);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.reason, reason);
        // The result carries a status only on success. The stored status is checked on every row,
        // so a refusal must also leave the booking unchanged.
        if (ok)
            QCOMPARE(result.status, status);
        const Appointment a = *getAppointment(*s.db, s.uid, id);
        QCOMPARE(a.status, status);
        // Counts only the locks naming this booking, so a lock held by the other booking in the
        // "taken" rows is not counted.
        int held = 0;
        for (const auto &doc : s.db->runQuery(businessQuery(s.uid, "slots")))
            held += doc.fields.value("appointmentId").toString() == id;
        QCOMPARE(held, ownLocks);
        // Checked only on success. In the refused rows the pending booking still lists a quarter
        // that another booking holds or that no longer exists, which the invariant would report.
        if (ok) {
            const QString violation = checkLockInvariant(*s.db, s.uid);
            QVERIFY2(violation.isEmpty(), qPrintable(violation));
        }
    }

    void createAppointmentStoresWhatWasBooked()
    {
        Shop s = openShop();
        const QString plain = book(s, s.station, kDay, "09:00", 45);
        const Appointment a = *getAppointment(*s.db, s.uid, plain);
        QCOMPARE(a.status, QString("confirmed"));
        QVERIFY(!a.deposit);
        // The end is the start plus the booked minutes: 09:00 plus 45 gives 09:45.
        QCOMPARE(a.endsAt, at(kDay, "09:45"));
        QCOMPARE(a.customerName, QString("Ana Pérez"));
        QCOMPARE(a.slotIds, slotIdsFor("agenda", at(kDay, "09:00"), at(kDay, "09:45")));
        // The three quarters of 09:00-09:45 are locked and nothing else is.
        QCOMPARE(lockIds(s), QSet<QString>(a.slotIds.begin(), a.slotIds.end()));
        // Made at the desk, and stored as such (not left to the reading default).
        QCOMPARE(s.db->get(paths::document(s.uid, "appointments", plain))->fields.value("channel").toString(),
                 QString("desk"));
        QCOMPARE(a.channel, Channel::Desk);

        // A deposit given at booking time is stored as already paid, with paidAt equal to the
        // booking's now.
        const Appointment paid = *getAppointment(*s.db, s.uid, book(s, s.station, kDay, "11:00", 30, 1000));
        QVERIFY(paid.deposit);
        QCOMPARE(paid.deposit->status, QString("paid"));
        QCOMPARE(paid.deposit->paidAt, kNow);

        // Zero and 1,000,001 cents both raise AmountRangeError instead of returning a refusal,
        // with the message checked exactly.
        for (qint64 bad : {qint64(0), qint64(1000001)}) {
            try {
                createAppointment(*s.db, s.uid, s.ana, s.station, at(kDay, "13:00"), 30, "Corte", bad, kNow);
                QFAIL("an out-of-range deposit must raise");
            } catch (const AmountRangeError &e) {
                QCOMPARE(QString(e.what()), QString("createAppointment: abono fuera de rango"));
            }
        }
        // An id containing a slash gives an empty result rather than an exception.
        QCOMPARE(getAppointment(*s.db, s.uid, "no/such").has_value(), false);
    }

    void touchingTheSameQuarterHourIsRefused()
    {
        // 09:10-09:40 reaches into the 09:30 quarter. A booking starting at 09:40 begins in that
        // same quarter, so it is refused even though the two intervals share no minute.
        Shop s = openShop();
        book(s, s.station, kDay, "09:10", 30);
        const auto second = createAppointment(*s.db, s.uid, s.ana, s.station, at(kDay, "09:40"), 30, "Corte",
                                              std::nullopt, kNow);
        QVERIFY(!second.ok);
        QCOMPARE(second.reason, Reason::SlotTaken);
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
    }

    void moveShiftsOnlyTheQuartersThatChange()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "09:00", 60);
        // Moving 09:00-10:00 by a quarter keeps the 09:15, 09:30 and 09:45 quarters and trades the
        // 09:00 quarter for 10:00. Afterwards only the new interval's locks exist.
        QVERIFY(moveAppointment(*s.db, s.uid, id, s.station, at(kDay, "09:15")).ok);
        const Appointment a = *getAppointment(*s.db, s.uid, id);
        QCOMPARE(a.startsAt, at(kDay, "09:15"));
        QCOMPARE(a.endsAt, at(kDay, "10:15"));
        QCOMPARE(a.slotIds, slotIdsFor("agenda", at(kDay, "09:15"), at(kDay, "10:15")));
        QCOMPARE(lockIds(s), QSet<QString>(a.slotIds.begin(), a.slotIds.end()));
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
    }

    void moveRefusals()
    {
        Shop s = openShop();
        const QString blocker = book(s, s.station, kDay, "12:00", 30);
        const QString id = book(s, s.station, kDay, "09:00", 30);
        // Moving the 09:00 appointment to 11:45 for 30 minutes would reach the blocker's 12:00
        // quarter. The move is refused and the start is unchanged.
        const auto taken = moveAppointment(*s.db, s.uid, id, s.station, at(kDay, "11:45"));
        QCOMPARE(taken.reason, Reason::SlotTaken);
        QCOMPARE(getAppointment(*s.db, s.uid, id)->startsAt, at(kDay, "09:00"));

        Resource inactive{{}, "Pedro", "person", false, s.station.weeklyHours, {}};
        inactive.id = saveResource(*s.db, s.uid, inactive, kNow);
        // An inactive target resource, a completed appointment and an unknown id are each refused
        // with their own reason. No lock changes on any of them.
        QCOMPARE(moveAppointment(*s.db, s.uid, id, inactive, at(kDay, "15:00")).reason, Reason::NotMovable);
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, blocker, "complete", kEvening).ok);
        QCOMPARE(moveAppointment(*s.db, s.uid, blocker, s.station, at(kDay, "15:00")).reason, Reason::NotMovable);
        QCOMPARE(moveAppointment(*s.db, s.uid, "missing1", s.station, at(kDay, "15:00")).reason, Reason::NotFound);
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
    }

    void moveToAnotherResourceSwapsAllLocks()
    {
        Shop s = openShop();
        Resource luis{{}, "Luis", "person", true, s.station.weeklyHours, {}};
        luis.id = saveResource(*s.db, s.uid, luis, kNow);
        const QString id = book(s, s.station, kDay, "09:00", 30);
        // The same time on another resource: every lock moves to the new resource. The station's
        // 09:00 is then free again, as the booking at the end shows.
        QVERIFY(moveAppointment(*s.db, s.uid, id, luis, at(kDay, "09:00")).ok);
        const Appointment a = *getAppointment(*s.db, s.uid, id);
        QCOMPARE(a.resourceId, luis.id);
        QCOMPARE(a.resourceName, QString("Luis"));
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
        QVERIFY(createAppointment(*s.db, s.uid, s.ana, s.station, at(kDay, "09:00"), 30, "Corte", std::nullopt, kNow).ok);
    }

    void lifecycleEventsReleaseAndRetakeLocks()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "09:00", 30);
        // Completing clears the appointment's slotIds and deletes its locks.
        const auto done = applyAppointmentEvent(*s.db, s.uid, id, "complete", kEvening);
        QVERIFY(done.ok);
        QCOMPARE(done.status, QString("completed"));
        QVERIFY(getAppointment(*s.db, s.uid, id)->slotIds.isEmpty());
        QVERIFY(lockIds(s).isEmpty());

        // Reopening retakes the two quarters of 09:00-09:30. A second reopen is an invalid
        // transition, because the appointment is already confirmed.
        const auto reopened = applyAppointmentEvent(*s.db, s.uid, id, "reopen", kEvening);
        QVERIFY(reopened.ok);
        QCOMPARE(reopened.status, QString("confirmed"));
        QCOMPARE(lockIds(s).size(), 2);
        QCOMPARE(applyAppointmentEvent(*s.db, s.uid, id, "reopen", kEvening).reason, Reason::InvalidTransition);
        QCOMPARE(applyAppointmentEvent(*s.db, s.uid, "missing1", "cancel", kEvening).reason, Reason::NotFound);

        // A no-show whose time went to someone else cannot come back.
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "mark_no_show", kEvening).ok);
        // While the appointment is a no-show, a 09:15 booking takes its second quarter, so the
        // reopen below cannot retake all of its time.
        book(s, s.station, kDay, "09:15", 30);
        const auto refused = applyAppointmentEvent(*s.db, s.uid, id, "reopen", kEvening);
        QCOMPARE(refused.reason, Reason::SlotTaken);
        // The refused reopen leaves the status as it was.
        QCOMPARE(getAppointment(*s.db, s.uid, id)->status, QString("no_show"));
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
    }

    void eventsBeforeTheirTimeAreRefused()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "09:00", 30);
        const QSet<QString> locks = lockIds(s);
        // Each case pairs an event with a now that is too early for it. complete is refused any
        // time before the appointment's own day, and mark_no_show any time before its start.
        const struct {
            const char *event;
            Instant now;
            Reason reason;
        } cases[] = {
            {"complete", at("2025-03-09", "23:59"), Reason::TooEarly},     // the evening before
            {"complete", at("2025-03-03", "09:00"), Reason::TooEarly},     // a week before
            {"mark_no_show", at(kDay, "08:59"), Reason::TooEarly},         // a minute before the start
            {"mark_no_show", at("2025-03-09", "09:00"), Reason::TooEarly}, // the day before
        };
        for (const auto &c : cases) {
            // Every case runs on the same confirmed appointment, which works only because each one
            // is refused without writing.
            const EventResult refused = applyAppointmentEvent(*s.db, s.uid, id, c.event, c.now);
            QVERIFY2(!refused.ok, c.event);
            QCOMPARE(refused.reason, c.reason);
        }
        // Nothing was written: still confirmed and holding its quarter hours.
        const Appointment a = *getAppointment(*s.db, s.uid, id);
        QCOMPARE(a.status, QString("confirmed"));
        QCOMPARE(a.slotIds, slotIdsFor("agenda", at(kDay, "09:00"), at(kDay, "09:30")));
        // The lock set is identical to the one taken before the cases.
        QCOMPARE(lockIds(s), locks);

        // Early on its own day the customer may already be served; from its start they may be missed.
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "complete", at(kDay, "00:00")).ok);
        // Reopening makes the appointment confirmed again, so mark_no_show can be tried right at
        // its start.
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "reopen", at(kDay, "00:00")).ok);
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "mark_no_show", at(kDay, "09:00")).ok);
        QVERIFY(checkLockInvariant(*s.db, s.uid).isEmpty());
    }

    void cancellingAPaidAppointmentOwesARefund()
    {
        Shop s = openShop();
        const QString paid = book(s, s.station, kDay, "09:00", 30, 1000);
        const QString plain = book(s, s.station, kDay, "10:00", 30);
        // markRefunded answers false while the deposit is still paid, because no refund is owed
        // yet.
        QVERIFY(!markRefunded(*s.db, s.uid, paid)); // still paid: nothing to refund
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, paid, "cancel", kEvening).ok);
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, plain, "cancel", kEvening).ok);

        const Appointment a = *getAppointment(*s.db, s.uid, paid);
        QCOMPARE(a.status, QString("cancelled"));
        // Cancelling a paid appointment keeps the amount and the payment time, and turns the
        // deposit into refund_due.
        QCOMPARE(a.cancelReason, std::optional<QString>("business"));
        QCOMPARE(a.deposit->status, QString("refund_due"));
        QCOMPARE(a.deposit->amountCents, 1000);
        QCOMPARE(a.deposit->paidAt, kNow);
        // An appointment booked without a deposit gets no deposit when it is cancelled.
        QVERIFY(!getAppointment(*s.db, s.uid, plain)->deposit);

        // Only the paid and cancelled appointment owes a refund. Marking it refunded removes it
        // from the list, and a second mark answers false.
        const auto due = listRefundsDue(*s.db, s.uid);
        QCOMPARE(due.size(), 1);
        QCOMPARE(due[0].id, paid);
        QVERIFY(markRefunded(*s.db, s.uid, paid));
        QCOMPARE(getAppointment(*s.db, s.uid, paid)->deposit->status, QString("refunded"));
        QVERIFY(listRefundsDue(*s.db, s.uid).isEmpty());
        QVERIFY(!markRefunded(*s.db, s.uid, paid));
    }

    void recordDepositRefusals()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "09:00", 30);
        // Recording a deposit on an appointment without one succeeds. The second attempt is
        // refused as AlreadyPaid and keeps the first amount.
        QVERIFY(recordDeposit(*s.db, s.uid, id, 500, kNow).ok);
        QCOMPARE(recordDeposit(*s.db, s.uid, id, 500, kNow).reason, Reason::AlreadyPaid);
        QCOMPARE(getAppointment(*s.db, s.uid, id)->deposit->amountCents, 500);

        const QString done = book(s, s.station, kDay, "10:00", 30);
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, done, "complete", kEvening).ok);
        // A completed appointment no longer takes a deposit, and an unknown id is NotFound.
        QCOMPARE(recordDeposit(*s.db, s.uid, done, 500, kNow).reason, Reason::NotOpen);
        QCOMPARE(recordDeposit(*s.db, s.uid, "missing1", 500, kNow).reason, Reason::NotFound);
        try {
            // A zero amount raises AmountRangeError, like the out-of-range deposit in
            // createAppointment.
            recordDeposit(*s.db, s.uid, id, 0, kNow);
            QFAIL("a zero deposit must raise");
        } catch (const AmountRangeError &e) {
            QCOMPARE(QString(e.what()), QString("recordDeposit: monto fuera de rango"));
        }
    }

    // The store applies a commit but its reply is lost or garbled on the way back: the operation
    // must find its own result on the next attempt and report success, having stored exactly
    // what it meant to (one appointment, its locks, nothing twice).
    void writesSurviveALostCommitReply_data()
    {
        // Every operation is crossed with every fault, giving 12 times 5 rows.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ReplyFault>("fault");
        const QStringList operations{"book",          "book with deposit", "move",           "cancel",
                                     "complete",      "mark_no_show",      "reopen",         "deposit_paid",
                                     "deposit_expired", "late_payment_reactivate", "record deposit", "mark refunded"};
        const QList<QPair<const char *, ReplyFault>> faults{{"no reply", ReplyFault::NoReply},
                                                            {"truncated", ReplyFault::Truncated},
                                                            {"not JSON", ReplyFault::NotJson},
                                                            {"502", ReplyFault::ServerError},
                                                            {"200 with an error", ReplyFault::ErrorInSuccess}};
        for (const QString &operation : operations)
            for (const auto &[name, fault] : faults)
                QTest::addRow("%s, %s", qPrintable(operation), name) << operation << fault;
    }
    void writesSurviveALostCommitReply()
    {
        QFETCH(QString, operation);
        QFETCH(ReplyFault, fault);
        Shop s = openShop();
        // The relay wraps a real transport and is used only by db. Setup goes through s.db, so the
        // one spoiled commit is always the operation under test.
        auto relay = std::make_shared<FaultyRelay>();
        auto db = ownerClient(s.uid, relay);

        // The appointment the operation acts on, in the state it needs.
        QString id;
        // Each operation gets the appointment in the state it acts on. Bookings need nothing, so
        // id stays empty until the result fills it in.
        if (operation == "move" || operation == "cancel" || operation == "complete" || operation == "mark_no_show"
            || operation == "record deposit") {
            id = book(s, s.station, kDay, "09:00", 30);
        } else if (operation == "reopen") {
            id = book(s, s.station, kDay, "09:00", 30);
            QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "complete", kEvening).ok);
        } else if (operation == "mark refunded") {
            // Booked with a 700-cent deposit and then cancelled, so the deposit is refund_due,
            // which is what markRefunded needs.
            id = book(s, s.station, kDay, "09:00", 30, 700);
            QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "cancel", kEvening).ok);
        } else if (operation.startsWith("deposit") || operation == "late_payment_reactivate") {
            id = "onlinePending1";
            seedPendingBooking(s, id, at(kDay, "09:00"), at(kDay, "09:30"));
            if (operation == "late_payment_reactivate")
                QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "deposit_expired", kEvening).ok);
        }

        // Only the next commit's reply is spoiled; a retry's commit goes through untouched.
        relay->spoilNextCommits(fault);
        bool ok = false;
        // The expected end state, starting from a confirmed 09:00 appointment without a deposit.
        // Each branch overrides what its operation changes.
        QString status = "confirmed";
        Instant start = at(kDay, "09:00");
        std::optional<qint64> deposit;
        QString depositStatus;
        if (operation.startsWith("book")) {
            if (operation == "book with deposit")
                deposit = 900, depositStatus = "paid";
            const auto result = createAppointment(*db, s.uid, s.ana, s.station, start, 30, "Corte", deposit, kNow);
            ok = result.ok;
            id = result.id;
        } else if (operation == "move") {
            start = at(kDay, "09:15");
            ok = moveAppointment(*db, s.uid, id, s.station, start).ok;
        } else if (operation == "record deposit") {
            deposit = 500, depositStatus = "paid";
            ok = recordDeposit(*db, s.uid, id, 500, kNow).ok;
        } else if (operation == "mark refunded") {
            deposit = 700, depositStatus = "refunded", status = "cancelled";
            ok = markRefunded(*db, s.uid, id);
        } else {
            const auto result = applyAppointmentEvent(*db, s.uid, id, operation, kEvening);
            ok = result.ok;
            // reopen, deposit_paid and late_payment_reactivate all end confirmed.
            status = operation == "cancel" || operation == "deposit_expired" ? "cancelled"
                     : operation == "complete"                              ? "completed"
                     : operation == "mark_no_show"                          ? "no_show"
                                                                            : "confirmed";
            // A failed event carries an empty status, so the comparison also pins the status
            // reported on success.
            QCOMPARE(result.status, ok ? status : QString());
        }
        // The relay counts a spoiled commit as applied when the store's real reply had status 200.
        QCOMPARE(relay->spoiledApplied(), 1); // the store did apply the spoiled commit
        QVERIFY2(ok, "the operation must report its own success");

        const auto stored = s.db->runQuery(businessQuery(s.uid, "appointments"));
        // Exactly one appointment, so a retried booking did not store a second one.
        QCOMPARE(stored.size(), 1);
        const Appointment a = appointmentFrom(stored.first());
        QCOMPARE(a.id, id);
        QCOMPARE(a.status, status);
        QCOMPARE(a.startsAt, start);
        // Every setup and every booking here lasts 30 minutes, whatever the start.
        QCOMPARE(a.endsAt, start.plusMinutes(30));
        QCOMPARE(a.deposit ? std::optional<qint64>(a.deposit->amountCents) : std::nullopt, deposit);
        QCOMPARE(a.deposit ? a.deposit->status : QString(), depositStatus);
        // Only a confirmed end state holds locks. Cancelled, completed and no-show appointments,
        // including the refunded one, hold none.
        const QStringList held = status == "confirmed" ? slotIdsFor("agenda", start, start.plusMinutes(30)) : QStringList();
        QCOMPARE(lockIds(s), QSet<QString>(held.begin(), held.end()));
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // A lost reply of a commit the store refused must not turn into a success: the time is
    // someone else's, and nothing of the refused write is stored.
    void aLostReplyOfARefusedWriteStaysARefusal_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ReplyFault>("fault");
        // Each of the three operations is tried with a dropped connection and with a 200 claiming
        // an error.
        for (const char *operation : {"book", "move", "reopen"}) {
            QTest::addRow("%s, no reply", operation) << operation << ReplyFault::NoReply;
            QTest::addRow("%s, 200 with an error", operation) << operation << ReplyFault::ErrorInSuccess;
        }
    }
    void aLostReplyOfARefusedWriteStaysARefusal()
    {
        QFETCH(QString, operation);
        QFETCH(ReplyFault, fault);
        Shop s = openShop();
        auto relay = std::make_shared<FaultyRelay>();
        auto db = ownerClient(s.uid, relay);
        // The holder takes 10:00-10:30 through s.db, outside the relay.
        const QString holder = book(s, s.station, kDay, "10:00", 30);
        QString id;
        if (operation != "book")
            id = book(s, s.station, kDay, "09:00", 30);
        // The appointment is completed, then the holder moves to 09:15, taking a quarter the
        // reopen would need.
        if (operation == "reopen") {
            QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "complete", kEvening).ok);
            QVERIFY(moveAppointment(*s.db, s.uid, holder, s.station, at(kDay, "09:15")).ok);
        }

        relay->spoilNextCommits(fault);
        Reason reason = Reason::None;
        // Booking 10:15 overlaps the holder's interval. Moving to 09:45 reaches the holder's 10:00
        // quarter. Either way the commit goes out and the store refuses it.
        if (operation == "book")
            reason = createAppointment(*db, s.uid, s.ana, s.station, at(kDay, "10:15"), 30, "Corte", std::nullopt, kNow).reason;
        else if (operation == "move")
            reason = moveAppointment(*db, s.uid, id, s.station, at(kDay, "09:45")).reason;
        else
            reason = applyAppointmentEvent(*db, s.uid, id, "reopen", kEvening).reason;
        QCOMPARE(relay->spoiled(), 1);
        // One reply was spoiled, but its real status was not 200, so the store had not applied
        // that commit.
        QCOMPARE(relay->spoiledApplied(), 0);
        QCOMPARE(reason, Reason::SlotTaken);
        // Only the holder exists for a booking; otherwise the holder and the appointment acted on.
        QCOMPARE(s.db->runQuery(businessQuery(s.uid, "appointments")).size(), operation == "book" ? 1 : 2);
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // Another device changes the appointment between this client's read and its commit, and
    // the store refuses the commit: a refusal is a known outcome, so the rerun answers from the
    // fresh state (a concurrent cancel or deposit is not mistaken for one's own), and a move
    // whose appointment moved meanwhile runs again instead of answering slot_taken.
    void aChangeByAnotherDeviceIsNotTakenForOnesOwn_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<vorna::Reason>("reason");
        QTest::newRow("both cancel") << "cancel" << false << Reason::InvalidTransition;
        QTest::newRow("both record the same deposit") << "record deposit" << false << Reason::AlreadyPaid;
        QTest::newRow("the other moves it onto a quarter hour this move takes") << "move" << true << Reason::None;
    }
    void aChangeByAnotherDeviceIsNotTakenForOnesOwn()
    {
        QFETCH(QString, operation);
        QFETCH(bool, ok);
        QFETCH(vorna::Reason, reason);
        Shop s = openShop();
        auto relay = std::make_shared<FaultyRelay>();
        auto db = ownerClient(s.uid, relay);
        // The contested appointment is booked through s.db, so only this client's commit passes
        // the relay.
        const QString id = book(s, s.station, kDay, "09:00", 30);

        OpResult result;
        if (operation == "cancel") {
            // The other device acts through s.db inside the hook, just before this client's commit
            // leaves. Its own commit does not pass the relay, and the hook is taken out before it
            // runs, so it fires once.
            relay->beforeNextCommit([&] { QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "cancel", kEvening).ok); });
            const auto event = applyAppointmentEvent(*db, s.uid, id, "cancel", kEvening);
            // The event result is narrowed to ok and reason so all three rows compare the same
            // way.
            result = {event.ok, event.reason};
        } else if (operation == "record deposit") {
            relay->beforeNextCommit([&] { QVERIFY(recordDeposit(*s.db, s.uid, id, 500, kNow).ok); });
            result = recordDeposit(*db, s.uid, id, 500, kNow);
        } else {
            // The other device moves the appointment to 09:30. This client's move to 09:15-09:45
            // needs the 09:30 quarter, which the appointment now holds itself. The move must run
            // again on the fresh state and succeed.
            relay->beforeNextCommit([&] { QVERIFY(moveAppointment(*s.db, s.uid, id, s.station, at(kDay, "09:30")).ok); });
            result = moveAppointment(*db, s.uid, id, s.station, at(kDay, "09:15"));
            QCOMPARE(getAppointment(*s.db, s.uid, id)->startsAt, at(kDay, "09:15"));
        }
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.reason, reason);
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // A deposit whose commit landed but whose reply was lost, and that another device carried on
    // before the retry (a cancel turned it into a refund due), is still this call's success.
    void ownDepositCarriedOnByAnotherDeviceStaysASuccess()
    {
        Shop s = openShop();
        auto relay = std::make_shared<FaultyRelay>();
        auto db = ownerClient(s.uid, relay);
        const QString id = book(s, s.station, kDay, "09:00", 30);
        // The deposit's reply is dropped after the store applied it. Before the retry reads
        // anything, another device cancels the appointment, turning the paid deposit into
        // refund_due.
        relay->spoilNextCommits(ReplyFault::NoReply);
        relay->afterNextCommit([&] { QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "cancel", kEvening).ok); });
        const OpResult result = recordDeposit(*db, s.uid, id, 500, kNow);
        QCOMPARE(relay->spoiledApplied(), 1);
        // The retry still reports success, even though the stored deposit is no longer in the paid
        // state this call wrote.
        QVERIFY(result.ok);
        const auto stored = getAppointment(*s.db, s.uid, id);
        QVERIFY(stored && stored->deposit);
        QCOMPARE(stored->deposit->amountCents, 500);
        QCOMPARE(stored->deposit->status, QString(DepositStatus::RefundDue));
    }

    // A change whose reply was lost, which another device changes again before the retry reads
    // it: the fields no longer show it, but the operation still reports its own success.
    void ownChangeChangedAgainByAnotherDeviceStaysASuccess()
    {
        Shop s = openShop();
        // own runs through the spoiled client. other runs through s.db in the after-commit hook,
        // once the own commit has landed. status and startsAt are the state expected after both
        // have run.
        struct Case {
            const char *name;
            std::function<bool(cloud::Firestore &, const QString &)> own;
            std::function<bool(const QString &)> other;
            QString status;
            QString startsAt;
        };
        const QList<Case> cases{
            {"a move, then the other cancels it",
             [&](cloud::Firestore &db, const QString &id) { return moveAppointment(db, s.uid, id, s.station, at(kDay, "10:00")).ok; },
             [&](const QString &id) { return applyAppointmentEvent(*s.db, s.uid, id, "cancel", kEvening).ok; },
             QString(AppointmentStatus::Cancelled), "10:00"},
            {"a move, then the other moves it on",
             [&](cloud::Firestore &db, const QString &id) { return moveAppointment(db, s.uid, id, s.station, at(kDay, "10:00")).ok; },
             [&](const QString &id) { return moveAppointment(*s.db, s.uid, id, s.station, at(kDay, "11:00")).ok; },
             QString(AppointmentStatus::Confirmed), "11:00"},
            {"attended, then the other reopens it",
             [&](cloud::Firestore &db, const QString &id) {
                 const EventResult r = applyAppointmentEvent(db, s.uid, id, "complete", kEvening);
                 return r.ok && r.status == QLatin1String(AppointmentStatus::Completed);
             },
             [&](const QString &id) { return applyAppointmentEvent(*s.db, s.uid, id, "reopen", kEvening).ok; },
             QString(AppointmentStatus::Confirmed), "09:00"},
        };
        for (const Case &c : cases) {
            // Every case books 09:00 in the same shop, which is why each case cancels what it
            // leaves behind.
            const QString id = book(s, s.station, kDay, "09:00", 30);
            // A fresh relay and client per case, so no spoiled count or pending hook carries over
            // into the next case.
            auto relay = std::make_shared<FaultyRelay>();
            auto db = ownerClient(s.uid, relay);
            relay->spoilNextCommits(ReplyFault::NoReply);
            bool otherDone = false;
            // otherDone is captured by reference and set by the hook, proving the other device's
            // change actually ran.
            relay->afterNextCommit([&] { otherDone = c.other(id); });
            QVERIFY2(c.own(*db, id), c.name);
            QCOMPARE(relay->spoiledApplied(), 1);
            QVERIFY2(otherDone, c.name);
            const auto stored = getAppointment(*s.db, s.uid, id);
            // The stored state reflects the other device's change, not the own one, yet the own
            // operation reported success above.
            QVERIFY2(stored && stored->status == c.status && stored->startsAt == at(kDay, c.startsAt), c.name);
            // The next case books 09:00 again.
            if (stored->status != QLatin1String(AppointmentStatus::Cancelled))
                QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "cancel", kEvening).ok);
        }
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // Two clients on two threads book overlapping intervals at the same moment: exactly one wins.
    // The reminder mark is one field: a second computer of the owner reads it, the day's
    // reminders list it, and moving or attending the appointment keeps it.
    void reminderSentIsSeenByASecondClientAndKept()
    {
        Shop s = openShop();
        const QString id = book(s, s.station, kDay, "10:00", 30);
        const QString other = book(s, s.station, kDay, "11:00", 30);
        const Instant sentAt = at(kDay, "07:12");
        // The reminder mark is written through the first client at 07:12 on kDay.
        QVERIFY(markReminderSent(*s.db, s.uid, id, sentAt).ok);

        // A second client with its own transport sees the mark as stored, not as cached by the
        // first client.
        auto second = ownerClient(s.uid);
        QCOMPARE(getAppointment(*second, s.uid, id)->reminderSentAt, std::optional<Instant>(sentAt));
        QVERIFY(!getAppointment(*second, s.uid, other)->reminderSentAt);
        // The reminder day lists both appointments with the mark on the 10:00 one. One customer is
        // returned, because both appointments were booked for the same customer.
        const ReminderDay day = loadReminderDay(second, s.uid, kDay);
        QCOMPARE(day.appointments.size(), 2);
        QCOMPARE(day.appointments[0].reminderSentAt, std::optional<Instant>(sentAt));
        QCOMPARE(day.customers.size(), 1);

        // The appointment transactions write only their own fields.
        const Resource barber{QString(), "Luis", "person", true, {{1, "08:00", "18:00"}}, kNow};
        const Resource luis = *getResource(*s.db, s.uid, saveResource(*s.db, s.uid, barber, kNow));
        // Moving onto the new resource and then completing leave the reminder mark exactly as it
        // was.
        QVERIFY(moveAppointment(*s.db, s.uid, id, luis, at(kDay, "12:00")).ok);
        QVERIFY(applyAppointmentEvent(*s.db, s.uid, id, "complete", kEvening).ok);
        QCOMPARE(getAppointment(*s.db, s.uid, id)->reminderSentAt, std::optional<Instant>(sentAt));

        // An unknown id and a malformed id are both NotFound, and nothing is created by the
        // attempt.
        QCOMPARE(markReminderSent(*s.db, s.uid, "NoSuchAppointment1", sentAt).reason, Reason::NotFound);
        QCOMPARE(markReminderSent(*s.db, s.uid, "bad-id", sentAt).reason, Reason::NotFound);
        QVERIFY(!getAppointment(*s.db, s.uid, "NoSuchAppointment1"));
    }

    void racingBookingsNeverShareAQuarterHour()
    {
        Shop s = openShop();
        // Eight rounds, each in its own hour from 08 to 15, so the rounds never compete with each
        // other.
        for (int round = 0; round < 8; ++round) {
            // The hour is zero-padded to two digits: round 0 gives "08:00" and "08:15".
            const QString time = QString("%1:00").arg(8 + round, 2, 10, QChar('0'));
            const QString overlapping = QString("%1:15").arg(8 + round, 2, 10, QChar('0'));
            // Both threads wait here until both have their own client, then book at the same
            // moment.
            std::barrier start(2);
            CreateAppointmentResult results[2];
            // Each thread writes only its own slot of results, which is read only after both
            // joins.
            auto run = [&](int i, QString t) {
                auto db = ownerClient(s.uid);
                start.arrive_and_wait();
                results[i] = createAppointment(*db, s.uid, s.ana, s.station, at(kDay, t), 30, "Corte",
                                               std::nullopt, kNow);
            };
            std::thread a(run, 0, time), b(run, 1, overlapping);
            a.join();
            b.join();
            // HH:00-HH:30 and HH:15-HH:45 share the HH:15 quarter, so exactly one may win.
            QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
            const auto &loser = results[0].ok ? results[1] : results[0];
            QCOMPARE(loser.reason, Reason::SlotTaken);
        }
        // One appointment per round, eight in all.
        QCOMPARE(listAppointments(*s.db, s.uid, dayRange(kDay)).size(), 8);
        QVERIFY2(checkLockInvariant(*s.db, s.uid).isEmpty(), qPrintable(checkLockInvariant(*s.db, s.uid)));
    }

    // Several clients run random operations on two resources; afterwards the locks agree with
    // the appointments exactly.
    void soakKeepsLocksAndAppointmentsInAgreement()
    {
        Shop s = openShop();
        Resource luis{{}, "Luis", "person", true, s.station.weeklyHours, {}};
        luis.id = saveResource(*s.db, s.uid, luis, kNow);
        const QList<Resource> resources{s.station, luis};
        const QStringList events{"cancel", "complete", "mark_no_show", "reopen"};
        std::atomic<int> failures{0};
        std::mutex idsMutex;
        QStringList ids;

        // Each worker has its own client and a seeded generator, so its sequence of choices
        // repeats from run to run. How the threads interleave does not.
        auto worker = [&](quint32 seed) {
            QRandomGenerator rng(seed);
            auto db = ownerClient(s.uid);
            for (int i = 0; i < 60; ++i) {
                try {
                    const Resource &r = resources[rng.bounded(2)];
                    // Starts fall on quarter hours from 08:00 to 17:45, since bounded(40) yields 0
                    // to 39.
                    const Instant start = at(kDay, "08:00").plusMinutes(15 * rng.bounded(40));
                    // Values 0 and 1 book, 2 moves, 3 records a deposit, and 4 and 5 apply a
                    // random event. A worker with no known appointment yet always books.
                    const int op = rng.bounded(6);
                    QString target;
                    {
                        std::lock_guard lock(idsMutex);
                        // ids is shared by all workers, so it is read under the mutex; the picked
                        // target may be changed by another thread before use.
                        if (!ids.isEmpty())
                            target = ids[rng.bounded(ids.size())];
                    }
                    if (op <= 1 || target.isEmpty()) {
                        // Durations are 15, 30, 45 or 60 minutes.
                        const auto res = createAppointment(*db, s.uid, s.ana, r, start, 15 * (1 + rng.bounded(4)),
                                                           "Corte", std::nullopt, kNow);
                        if (res.ok) {
                            std::lock_guard lock(idsMutex);
                            ids.append(res.id);
                        }
                    } else if (op == 2) {
                        // Refusals are expected and ignored here; only exceptions count as
                        // failures.
                        moveAppointment(*db, s.uid, target, r, start);
                    } else if (op == 3) {
                        recordDeposit(*db, s.uid, target, 100 + rng.bounded(900), kNow);
                    } else {
                        applyAppointmentEvent(*db, s.uid, target, events[rng.bounded(events.size())], kEvening);
                    }
                } catch (const std::exception &e) {
                    // A transaction may give up after five conflicting attempts; that is a
                    // reported failure, not corruption, and the invariant below must still hold.
                    qWarning("soak operation failed: %s", e.what());
                    ++failures;
                }
            }
        };
        std::vector<std::thread> threads;
        for (quint32 seed = 1; seed <= 4; ++seed)
            threads.emplace_back(worker, seed * 7919);
        for (auto &t : threads)
            t.join();
        // More than ten bookings and fewer than 24 exceptions out of 240 operations.
        QVERIFY(ids.size() > 10);
        QVERIFY2(failures < 24, "most operations must complete");
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }

    // The soak again, with a few percent of commit replies lost or garbled after the store
    // applied or refused them. Besides the lock invariant: no refusal answers an operation whose
    // own spoiled commit was applied, and every stored appointment is one a booking reported.
    void soakWithLostRepliesHasNoFalseRefusals()
    {
        // Four workers of 100 operations each, with each commit reply spoiled at a 5 percent
        // chance.
        Shop s = openShop();
        Resource luis{{}, "Luis", "person", true, s.station.weeklyHours, {}};
        luis.id = saveResource(*s.db, s.uid, luis, kNow);
        const QList<Resource> resources{s.station, luis};
        const QStringList events{"cancel", "complete", "mark_no_show", "reopen"};
        std::atomic<int> failures{0}, falseRefusals{0}, spoiledApplied{0};
        std::mutex idsMutex;
        QStringList ids;

        auto worker = [&](quint32 seed) {
            QRandomGenerator rng(seed);
            // Each worker has its own relay, so its spoiled counters reflect only its own commits.
            auto relay = std::make_shared<FaultyRelay>();
            relay->spoilAtRandom(0.05, seed);
            auto db = ownerClient(s.uid, relay);
            for (int i = 0; i < 100; ++i) {
                // A rise in spoiledApplied across one operation means that operation's own commit
                // was applied and then lost its reply.
                const int appliedBefore = relay->spoiledApplied();
                bool ok = true;
                QString what;
                try {
                    const Resource &r = resources[rng.bounded(2)];
                    const Instant start = at(kDay, "08:00").plusMinutes(15 * rng.bounded(40));
                    const int op = rng.bounded(6);
                    QString target;
                    {
                        std::lock_guard lock(idsMutex);
                        if (!ids.isEmpty())
                            target = ids[rng.bounded(ids.size())];
                    }
                    if (op <= 1 || target.isEmpty()) {
                        what = "createAppointment";
                        const auto res = createAppointment(*db, s.uid, s.ana, r, start, 15 * (1 + rng.bounded(4)),
                                                           "Corte", std::nullopt, kNow);
                        ok = res.ok;
                        if (res.ok) {
                            std::lock_guard lock(idsMutex);
                            ids.append(res.id);
                        }
                    } else if (op == 2) {
                        what = "moveAppointment";
                        const OpResult moved = moveAppointment(*db, s.uid, target, r, start);
                        ok = moved.ok;
                        if (!ok)
                            what += QStringLiteral(" (reason %1)").arg(int(moved.reason));
                    } else if (op == 3) {
                        what = "recordDeposit";
                        ok = recordDeposit(*db, s.uid, target, 100 + rng.bounded(900), kNow).ok;
                    } else {
                        what = events[rng.bounded(events.size())];
                        ok = applyAppointmentEvent(*db, s.uid, target, what, kEvening).ok;
                    }
                } catch (const std::exception &e) {
                    qWarning("soak operation failed: %s", e.what());
                    ++failures;
                    // An operation that threw is not judged for false refusals.
                    continue;
                }
                if (relay->spoiledApplied() > appliedBefore) {
                    ++spoiledApplied;
                    // A refusal is false only when this operation's own spoiled commit had been
                    // applied.
                    if (!ok) {
                        qWarning("false refusal of %s after its applied commit lost its reply", qPrintable(what));
                        ++falseRefusals;
                    }
                }
            }
        };
        std::vector<std::thread> threads;
        for (quint32 seed = 1; seed <= 4; ++seed)
            threads.emplace_back(worker, seed * 104729);
        for (auto &t : threads)
            t.join();
        QVERIFY(ids.size() > 10);
        qInfo("soak: %d appointments booked, %d applied commits lost their reply, %d operations failed",
              int(ids.size()), spoiledApplied.load(), failures.load());
        // The run would prove nothing if no applied commit ever lost its reply.
        QVERIFY2(spoiledApplied > 0, "some applied commits must have lost their reply");
        QCOMPARE(falseRefusals.load(), 0);
        QVERIFY2(failures < 40, "most operations must complete");
        QSet<QString> stored;
        for (const auto &doc : s.db->runQuery(businessQuery(s.uid, "appointments")))
            stored.insert(doc.id());
        // The stored appointments are exactly the ones that bookings reported: none stored twice
        // by a retry and none stored without a reported success.
        QCOMPARE(stored, QSet<QString>(ids.begin(), ids.end()));
        const QString violation = checkLockInvariant(*s.db, s.uid);
        QVERIFY2(violation.isEmpty(), qPrintable(violation));
    }
};

// The tests run without a GUI application object.
VORNA_TEST_GUILESS_MAIN(AppointmentOpsTest)
#include "test_appointmentops.moc"
