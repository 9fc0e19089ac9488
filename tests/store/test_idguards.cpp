// Ids reach the store from routes and forms. A malformed one must never become part of a
// document path ("a/b" would name another collection): every operation that takes an id
// refuses it before any request, with its not-found answer where it has one and with
// invalid-argument where it has none. A transport that counts requests shows none is made.

#include "store/appointmentops.h"
#include "tests/testmain.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include "domain/businesstime.h"

#include <QAtomicInt>
#include <QTest>

#include <functional>

using namespace vorna;
using namespace vorna::cloud;

namespace {

// Counts requests and answers none, so an operation that does reach the network fails
// "unavailable".
class CountingTransport : public HttpTransport {
public:
    // Each call is counted before the answer is built. The answer carries only an error text, so
    // any request that does go out comes back as a failure; for well-formed ids the test expects
    // the code "unavailable".
    HttpResponse send(const HttpRequest &) override
    {
        // A relaxed increment is enough because only the total is read, and only after the
        // operation has returned.
        m_count.fetchAndAddRelaxed(1);
        HttpResponse response;
        response.error = QStringLiteral("no network in this test");
        return response;
    }
    // Read after each operation: zero means the id was refused before the operation built any
    // request.
    int count() const { return m_count.loadRelaxed(); }

private:
    QAtomicInt m_count;
};

// NotFound means the operation returned normally, with whatever answer it gave. InvalidArgument
// means it threw a StoreError with that code. Requested means it threw any other StoreError, which
// the test reads as a request having been sent.
enum class Outcome { NotFound, InvalidArgument, Requested };

// A fixed instant keeps the day key, the day range and the appointment times the same on every
// run.
const Instant kGuardNow = localTime(QStringLiteral("2025-03-10"), QStringLiteral("08:00"));

// One row of the table that the test walks for each pair of ids. The name is copied into failure
// messages to show which operation broke.
struct Operation {
    const char *name;
    bool customerId;          // the id it takes is a customer's national id
    Outcome whenMalformed;    // NotFound: the operation's own not-found answer came back
    // Runs the operation with the id; true when it answered "not found" (nullopt, empty, false).
    std::function<bool(Firestore &, const QString &id)> run;
    // Only saveResource sets this flag. Its row is skipped when the document id is empty, because
    // an empty id there is a valid request for a new document rather than a malformed one.
    bool emptyCreates = false; // an empty id asks for a new document with a generated id
};

// The table is built fresh on each call. Every lambda captures uid, day, range and the resource
// helper by value, so they stay usable after this function returns.
QList<Operation> operations()
{
    const QString uid = QStringLiteral("owner1");
    const QString day = todayKey(kGuardNow);
    // Name and kind are fixed, so a malformed id is the only thing the operation can refuse.
    const auto resource = [](const QString &id) {
        Resource r;
        r.id = id;
        r.name = QStringLiteral("Ana");
        r.kind = QStringLiteral("person");
        return r;
    };
    // The whole guard day, used as the time-off listing range and as the start and end of a new
    // time off.
    const DayRange range = dayRange(day);
    return {
        {"getAppointment", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return !getAppointment(db, uid, id); }},
        {"moveAppointment", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) {
             // The appointment id is the one tested here. The resource id "r1" is well formed, so
             // only the appointment id can be refused.
             return moveAppointment(db, uid, id, resource(QStringLiteral("r1")), kGuardNow).reason == Reason::NotFound;
         }},
        {"moveAppointment to a resource", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // Here the appointment id "a1" is well formed and the tested id goes into the target
             // resource. This row expects invalid-argument, not a not-found answer.
             return moveAppointment(db, uid, QStringLiteral("a1"), resource(id), kGuardNow).reason == Reason::NotFound;
         }},
        {"applyAppointmentEvent", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) {
             return applyAppointmentEvent(db, uid, id, QStringLiteral("cancel"), kGuardNow).reason == Reason::NotFound;
         }},
        {"recordDeposit", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) {
             return recordDeposit(db, uid, id, 500, kGuardNow).reason == Reason::NotFound;
         }},
        {"markRefunded", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return !markRefunded(db, uid, id); }},
        {"availableSlots of a resource", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return availableSlots(db, uid, id, day, 30, kGuardNow).isEmpty(); }},
        {"availableSlots excluding an appointment", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) {
             // The tested id is passed as the last argument, the appointment to leave out. The
             // resource "r1", the day and the 30-minute length are all valid.
             return availableSlots(db, uid, QStringLiteral("r1"), day, 30, kGuardNow, id).isEmpty();
         }},
        {"createAppointment on a resource", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // The customer is fixed and well formed, so only the resource's id can be refused.
             Customer ana{QStringLiteral("8-123-4567"), QStringLiteral("Ana"), QStringLiteral("+50761234567"), {}};
             return !createAppointment(db, uid, ana, resource(id), kGuardNow.plusMinutes(60), 30,
                                       QStringLiteral("Corte"),
                                       std::nullopt, kGuardNow).ok;
         }},
        {"getResource", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return !getResource(db, uid, id); }},
        {"saveResource", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) { return saveResource(db, uid, resource(id), kGuardNow).isEmpty(); },
         true},
        {"listTimeOff of a resource", false, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return listTimeOff(db, uid, range, id).isEmpty(); }},
        {"createTimeOff", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // The result is ignored and the lambda returns false, so no answer counts as not
             // found. A malformed id can pass only by throwing invalid-argument, and a well-formed
             // one only by reaching the transport.
             createTimeOff(db, uid, id, range.start, range.end, std::nullopt, kGuardNow);
             return false;
         }},
        {"deleteTimeOff", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // Same pattern as createTimeOff: only an invalid-argument throw or a request
             // satisfies this row.
             deleteTimeOff(db, uid, id);
             return false;
         }},
        {"addCustomerRecord for an appointment", false, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // The customer id is fixed and well formed; the tested document id goes in the
             // appointment argument.
             addCustomerRecord(db, uid, QStringLiteral("8-123-4567"), id, QStringLiteral("Nota"), std::nullopt,
                               kGuardNow);
             return false;
         }},
        {"updateCustomer", true, Outcome::NotFound,
         [=](Firestore &db, const QString &id) {
             // Rows flagged customerId are fed the customer column, national ids such as
             // "8-123-4567", which are checked against a different form than document ids.
             return !updateCustomer(db, uid, id, QStringLiteral("Ana"), std::nullopt);
         }},
        {"listCustomerRecords", true, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return listCustomerRecords(db, uid, id).isEmpty(); }},
        {"listCustomerAppointments", true, Outcome::NotFound,
         [=](Firestore &db, const QString &id) { return listCustomerAppointments(db, uid, id).isEmpty(); }},
        {"addCustomerRecord", true, Outcome::InvalidArgument,
         [=](Firestore &db, const QString &id) {
             // The tested id is the customer's, and no appointment is given, so only the customer
             // id can be refused.
             addCustomerRecord(db, uid, id, std::nullopt, QStringLiteral("Nota"), std::nullopt, kGuardNow);
             return false;
         }},
    };
}

// Text used in failure messages. The switch has no default, so the trailing return covers a value
// outside the enum.
const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NotFound: return "not found";
    case Outcome::InvalidArgument: return "invalid-argument";
    case Outcome::Requested: return "requested";
    }
    return "?";
}

} // namespace

class IdGuardsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row carries a document id and a customer id that are both valid or both malformed; each
    // operation takes the column its customerId flag names.
    void malformedIdsNeverReachTheStore_data()
    {
        QTest::addColumn<QString>("documentId");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<bool>("wellFormed");

        // Control rows: a well-formed id must pass the guard and reach the transport, which shows
        // the test can see requests at all.
        QTest::newRow("well formed (control)") << "a1B2c3" << "8-123-4567" << true;
        // Forty characters is accepted, while the forty-one-character row below must be refused.
        QTest::newRow("forty characters (control)") << QString(40, u'x') << "PE-12-345" << true;
        QTest::newRow("trailing line break") << "abc\n" << "8-123-4567\n" << false;
        QTest::newRow("empty") << "" << "" << false;
        QTest::newRow("forty-one characters") << QString(41, u'x') << QString(41, u'8') << false;
        QTest::newRow("slash") << "a/b" << "8-123/4567" << false;
        QTest::newRow("non-ASCII letter") << u"peña"_qs << u"8-123-4567ñ"_qs << false;
        QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663"_qs << u"8-\u0661\u0662\u0663-4567"_qs << false;
        QTest::newRow("inner space") << "ab c" << "8 123 4567" << false;
        // The customer id has spaces around its dashes, as a person might type it, and must be
        // refused because it is not in canonical form.
        QTest::newRow("customer id as typed, not canonical") << "a..b" << "8 - 123 - 4567" << false;
    }

    void malformedIdsNeverReachTheStore()
    {
        QFETCH(QString, documentId);
        QFETCH(QString, customerId);
        QFETCH(bool, wellFormed);

        // Each operation gets its own transport and client, so a count belongs to that one
        // operation alone.
        for (const Operation &op : operations()) {
            // Skips saveResource on the empty row, where an empty id is not malformed.
            if (op.emptyCreates && documentId.isEmpty())
                continue;
            auto transport = std::make_shared<CountingTransport>();
            FirestoreOptions options;
            // These options are only needed to build the client; requests go to the counting
            // transport passed in beside them.
            options.baseUrl = QStringLiteral("http://127.0.0.1:9");
            options.projectId = QStringLiteral("demo-vorna");
            Firestore db(transport, options);

            // Requested stays only when the catch sees a code other than invalid-argument.
            Outcome outcome = Outcome::Requested;
            bool answeredNotFound = false;
            QString code;
            try {
                // The customerId flag picks which column's id this operation receives.
                answeredNotFound = op.run(db, op.customerId ? customerId : documentId);
                // Any normal return, whatever the answer, is recorded as NotFound.
                // answeredNotFound then says whether that answer really was the operation's
                // not-found one.
                outcome = Outcome::NotFound;
            } catch (const StoreError &error) {
                code = error.code();
                // Any other code, such as the transport failure surfacing as "unavailable", is
                // taken to mean a request was made.
                outcome = error.errorCode() == ErrorCode::InvalidArgument ? Outcome::InvalidArgument
                                                                          : Outcome::Requested;
            }
            // Builds messages such as "getResource: requested unavailable", shown when a check
            // below fails.
            const QByteArray context = QByteArray(op.name) + ": " + outcomeName(outcome) + " " + code.toUtf8();
            if (wellFormed) {
                // The id passes, so the operation asks the store, which does not answer.
                QVERIFY2(transport->count() > 0, context.constData());
                // A well-formed id must end in a thrown "unavailable", so a normal return or an
                // invalid-argument throw fails this row.
                QVERIFY2(outcome == Outcome::Requested && code == QLatin1String("unavailable"), context.constData());
                continue;
            }
            // No request may go out for a malformed id, whichever way the operation then ended.
            QVERIFY2(transport->count() == 0, context.constData());
            QVERIFY2(outcome == op.whenMalformed, context.constData());
            // A normal return must also be the not-found answer, not just any value.
            if (outcome == Outcome::NotFound)
                QVERIFY2(answeredNotFound, context.constData());
        }
    }

    // Line breaks at the start, at the end and inside must each be refused, so a check that
    // matched only a prefix or part of the text would fail these rows.
    void idCheckCoversTheWholeText_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters and digits") << "abcXYZ019" << true;
        QTest::newRow("line break after") << "abc\n" << false;
        QTest::newRow("line break before") << "\nabc" << false;
        QTest::newRow("line break inside") << "ab\ncd" << false;
        QTest::newRow("forty") << QString(40, u'a') << true;
        QTest::newRow("forty-one") << QString(41, u'a') << false;
    }

    void idCheckCoversTheWholeText()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        // Calls the id check directly, with no store involved.
        QCOMPARE(isValidDocumentId(id), valid);
    }
};

VORNA_TEST_GUILESS_MAIN(IdGuardsTest)
#include "test_idguards.moc"
