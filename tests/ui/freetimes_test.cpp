// The store's free times behind the free-time picker, against the emulators: the owner's
// station tomorrow with one booking, the move that leaves its own appointment out, the requests
// that answer no times, and the ended session.

#include "domain/businesstime.h"
#include "tests/testmain.h"
#include "store/appointmentops.h"
#include "ui/elements/slotpicker.h"
#include "ui/workspace/appointment/freetimes.h"
#include "entrytest.h"
#include "testsupport/seed.h"

#include <QSignalSpy>

using namespace vorna;

namespace {

// Collects the label of each free time, keeping the order the store gave them, so the cases can
// compare counts, the first and last times, and which times are present.
QStringList labels(const FreeTimes &times)
{
    QStringList out;
    for (const FreeTime &t : times.times)
        out.append(t.label);
    return out;
}

} // namespace

// Every case reads the one owner, business and tomorrow's 09:00 booking that initTestCase seeds,
// so that seeding has to succeed before any other slot can mean anything.
class FreeTimesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pickerShowsTheStationsFreeTimes();
    void moveLeavesItsOwnAppointmentOut();
    void requestsWithoutTimes_data();
    void requestsWithoutTimes();
    void endedSessionSaysSo();

private:
    // Passes the fixture's session and its fixed clock to the loader, so every request is made as
    // the same owner at the same instant.
    FreeTimes load(const FreeTimesRequest &request) const { return loadFreeTimes(m_session, m_now, request); }

    Session m_session;
    Instant m_now;
    QString m_tomorrow;
    // Id of the seeded 45-minute booking at 09:00 tomorrow, the one the move case asks to leave
    // out.
    QString m_appointmentId;
};

void FreeTimesTest::initTestCase()
{
    ENTRY_REQUIRE_EMULATORS();
    test::installTheme();
    m_now = test::nowInstant();
    // Tomorrow is counted from the same instant the loader is given, so the seeded booking and
    // every request fall on that same day.
    m_tomorrow = addDays(todayKey(m_now), 1);
    const testsupport::Owner owner = testsupport::signUpOwner(getCloud(), QStringLiteral("horas"));
    m_session = Session{owner.uid, owner.db};
    const testsupport::Seeded seeded =
        testsupport::Seed(owner, m_now)
            .business(QStringLiteral("Barbería El Corte Fino"))
            .appointment({m_tomorrow, "09:00", 45, "María José Castillo de Sánchez", "Corte y barba"})
            .apply();
    m_appointmentId = seeded.appointments.first();
}

void FreeTimesTest::cleanupTestCase()
{
    // Waits for the I/O pool to go idle so that no load started by a picker is still running after
    // the last case.
    ioPool().waitForDone();
}

void FreeTimesTest::pickerShowsTheStationsFreeTimes()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The picker gets its times through the same loader the other cases call directly, then the
    // test waits for it to reach Ready.
    auto *picker = new SlotPicker([this](const FreeTimesRequest &request) { return load(request); });
    layout->addWidget(picker);
    window.show();
    picker->setRequest({30, QString::fromLatin1(agendaResourceId), m_tomorrow, QString()});
    QTRY_COMPARE_WITH_TIMEOUT(picker->state(), SlotPicker::State::Ready, 10000);

    // 07:00 to 21:00 in 30-minute bookings: 55 starts, less the four that would meet 09:00-09:45.
    FreeTimes shown{picker->choices(), QString()};
    const QStringList times = labels(shown);
    QCOMPARE(times.size(), 51);
    QCOMPARE(times.first(), QStringLiteral("7:00 a. m."));
    QCOMPARE(times.last(), QStringLiteral("8:30 p. m."));
    QVERIFY(times.contains(QStringLiteral("8:30 a. m.")));
    // Each of these 30-minute starts would overlap 09:00 to 09:45, while 8:30 ends exactly at
    // 09:00 and 9:45 starts exactly when the booking ends, so both of those stay.
    for (const char *taken : {"8:45 a. m.", "9:00 a. m.", "9:15 a. m.", "9:30 a. m."})
        QVERIFY2(!times.contains(QString::fromUtf8(taken)), taken);
    QVERIFY(times.contains(QStringLiteral("9:45 a. m.")));
    // The submitted value is the start in UTC with milliseconds: Panama runs 5 hours behind.
    QCOMPARE(picker->choices().first().value, localTime(m_tomorrow, QStringLiteral("07:00")).toIsoString());
    QVERIFY(picker->choices().first().value.endsWith(QStringLiteral("T12:00:00.000Z")));
}

void FreeTimesTest::moveLeavesItsOwnAppointmentOut()
{
    // The asked duration is ignored: the appointment keeps its own 45 minutes.
    const FreeTimes times = load({480, QString::fromLatin1(agendaResourceId), m_tomorrow, m_appointmentId});
    QCOMPARE(times.error, QString());
    const QStringList shown = labels(times);
    QVERIFY(shown.contains(QStringLiteral("9:00 a. m.")));
    // With 45 minutes, the last start that still ends by 21:00 is 20:15. Quarter-hour starts from
    // 07:00 to 20:15 give 795 / 15 + 1 = 54, and none is lost, because the only booking is the one
    // being moved.
    QCOMPARE(shown.last(), QStringLiteral("8:15 p. m."));
    QCOMPARE(shown.size(), 54);
}

void FreeTimesTest::requestsWithoutTimes_data()
{
    // Each row changes one field of an otherwise valid 30-minute request for tomorrow; an empty
    // day stands for tomorrow.
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("resourceId");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("exclude");
    const QString station = QString::fromLatin1(agendaResourceId);
    QTest::newRow("a duration off the quarter hours") << 20 << station << QString() << QString();
    QTest::newRow("a duration beyond eight hours") << 495 << station << QString() << QString();
    QTest::newRow("a resource id with a slash") << 30 << QStringLiteral("agenda/otra") << QString() << QString();
    QTest::newRow("a resource of 41 characters") << 30 << QString(41, QLatin1Char('a')) << QString() << QString();
    QTest::newRow("a resource id ending in a line break") << 30 << station + QLatin1Char('\n') << QString() << QString();
    QTest::newRow("no such resource") << 30 << QStringLiteral("noExiste") << QString() << QString();
    QTest::newRow("a day that does not exist") << 30 << station << QStringLiteral("2026-02-30") << QString();
    QTest::newRow("an appointment to leave out that does not exist") << 30 << station << QString() << QStringLiteral("noExiste");
}

void FreeTimesTest::requestsWithoutTimes()
{
    QFETCH(int, minutes);
    QFETCH(QString, resourceId);
    QFETCH(QString, day);
    QFETCH(QString, exclude);
    const FreeTimes times = load({minutes, resourceId, day.isEmpty() ? m_tomorrow : day, exclude});
    // These requests answer an empty list with no error text, unlike the ended session below.
    QCOMPARE(times.error, QString());
    QVERIFY(times.times.isEmpty());
}

void FreeTimesTest::endedSessionSaysSo()
{
    // No session stands for a signed-out owner, and it is the only case that returns a message.
    const FreeTimes times =
        loadFreeTimes(std::nullopt, m_now, {30, QString::fromLatin1(agendaResourceId), m_tomorrow, QString()});
    QCOMPARE(times.error, QStringLiteral("Tu sesión terminó. Vuelve a ingresar."));
    QVERIFY(times.times.isEmpty());
}

VORNA_TEST_MAIN(FreeTimesTest)
#include "freetimes_test.moc"
