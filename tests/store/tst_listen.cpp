// The Listen stream. Against the emulator: another client's changes reach a subscription, a
// dropped connection resumes without missing what changed meanwhile, a refused target ends
// alone, stop and sign-out end everything. Against a scripted server: what the emulator never
// does (a refused token, a renewed one, a resume that sends only what changed, a count revealing
// a miss).

#include "cloudtestsupport.h"
#include "fakelistenserver.h"
#include "tcprelay.h"
#include "tests/testmain.h"
#include "tests/waiting.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/cloud/auth.h"
#include "store/cloud/credentialstore.h"
#include "store/cloud/listen.h"
#include "store/runtime.h"

#include <QTest>

#include <atomic>
#include <memory>
#include <mutex>

using namespace vorna;
using namespace vorna::cloud;
using vorna::test::kWait;
using vorna::test::waitFor;

namespace {

// Every snapshot and end a subscription reports, in order.
class Recorder : public QObject {
public:
    explicit Recorder(ListenSubscription *subscription)
    {
        connect(subscription, &ListenSubscription::changed, this,
                [this](const ListenSnapshot &snapshot) { m_snapshots.append(snapshot); });
        connect(subscription, &ListenSubscription::ended, this, [this](const QString &code) { m_ends.append(code); });
    }

    // The next snapshot not yet taken; an empty one with no time when none came in time.
    ListenSnapshot next()
    {
        if (!waitFor([this] { return m_snapshots.size() > m_taken; }))
            return {};
        return m_snapshots.at(m_taken++);
    }

    QStringList ends() const { return m_ends; }
    int untaken() const { return int(m_snapshots.size()) - m_taken; }

private:
    QList<ListenSnapshot> m_snapshots;
    int m_taken = 0;
    QStringList m_ends;
};

QStringList pathsOf(const QList<Document> &documents)
{
    QStringList paths;
    for (const Document &document : documents)
        paths.append(document.path);
    paths.sort();
    return paths;
}

qint64 micros(const QString &time) // "HH:MM" on 2025-03-10, UTC
{
    return (1741564800LL + time.left(2).toLongLong() * 3600 + time.mid(3).toLongLong() * 60) * 1000000;
}

// An owner with a client of their own, and the query of their appointments on 2025-03-10.
struct ListenShop {
    QString uid = testsupport::newUid();
    std::shared_ptr<Firestore> db = testsupport::ownerStore(uid);
    QString token = testsupport::forgedIdToken(uid);

    QString appointment(const QString &id) const { return QStringLiteral("businesses/%1/appointments/%2").arg(uid, id); }

    Query day() const
    {
        Query query;
        query.parentPath = QStringLiteral("businesses/") + uid;
        query.collectionId = QStringLiteral("appointments");
        query.filters = {{"startsAt", Filter::GreaterThanOrEqual, Value::fromTimestampMicros(micros("00:00"))},
                         {"startsAt", Filter::LessThan, Value::fromTimestampMicros(micros("00:00") + 86400000000LL)}};
        return query;
    }

    void book(const QString &id, const QString &time, const QString &status = QStringLiteral("confirmed"))
    {
        db->commit({Write::set(appointment(id), {{"startsAt", Value::fromTimestampMicros(micros(time))},
                                                 {"status", Value::fromString(status)}})});
    }
    void moveToNextDay(const QString &id)
    {
        db->commit({Write::update(appointment(id),
                                  {{"startsAt", Value::fromTimestampMicros(micros("10:00") + 86400000000LL)}},
                                  {"startsAt"})});
    }
    void remove(const QString &id) { db->commit({Write::remove(appointment(id))}); }
};

} // namespace

class TestListen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { VORNA_REQUIRE_EMULATOR(); }

    // One subscription sees every kind of change another client makes to its day, and nothing
    // outside it.
    void anotherClientsChangesReachTheSubscription()
    {
        ListenShop shop;
        shop.book("early", "09:00");
        ListenStream stream(testsupport::listenOptions(shop.token));
        QObject screen;
        Recorder day(stream.subscribe(shop.day(), &screen));

        ListenSnapshot s = day.next();
        QVERIFY(s.initial);
        QCOMPARE(pathsOf(s.changed), QStringList{shop.appointment("early")});
        QVERIFY(s.removed.isEmpty());
        QVERIFY(!s.readTime.isEmpty());

        // A booking on another day changes nothing here: the next snapshot holds only the one after it.
        shop.db->commit({Write::set(shop.appointment("tomorrow"),
                                    {{"startsAt", Value::fromTimestampMicros(micros("10:00") + 86400000000LL)}})});
        shop.book("late", "17:30");
        s = day.next();
        QVERIFY(!s.initial);
        QCOMPARE(pathsOf(s.changed), QStringList{shop.appointment("late")});
        QCOMPARE(s.changed.first().fields.value("startsAt").toTimestampMicros(), micros("17:30"));
        QVERIFY(s.removed.isEmpty());

        // A change to a shown appointment comes whole.
        shop.book("early", "09:00", "cancelled");
        s = day.next();
        QCOMPARE(pathsOf(s.changed), QStringList{shop.appointment("early")});
        QCOMPARE(s.changed.first().fields.value("status").toString(), QString("cancelled"));

        // Moved to another day, and deleted: both leave the day.
        shop.moveToNextDay("late");
        s = day.next();
        QCOMPARE(s.removed, QStringList{shop.appointment("late")});
        QVERIFY(s.changed.isEmpty());
        shop.remove("early");
        s = day.next();
        QCOMPARE(s.removed, QStringList{shop.appointment("early")});
        QVERIFY(day.ends().isEmpty());
        QVERIFY(stream.documentsReceived() > 0);
    }

    // What an open agenda follows: the desk's operations from another client reach it, each
    // document whole and read as the store operations read it.
    void agendaDayFollowsAnotherClientsOperations()
    {
        ListenShop shop;
        const QString day = QStringLiteral("2031-03-10");
        const Instant now = localTime(QStringLiteral("2031-03-01"), QStringLiteral("09:00"));
        createBusiness(*shop.db, shop.uid, QStringLiteral("Barbería Central"), now);
        const Resource station = ensureAgendaResource(*shop.db, shop.uid, now);
        const auto created = createCustomer(*shop.db, shop.uid, QStringLiteral("María Peña"),
                                            QStringLiteral("6123-4567"), QStringLiteral("8-123-4567"), now);
        const Customer maria = *getCustomer(*shop.db, shop.uid, created.nationalId);

        ListenStream stream(testsupport::listenOptions(shop.token));
        QObject screen;
        const QList<Query> queries = agendaDayQueries(shop.uid, day);
        QCOMPARE(queries.size(), 3);
        Recorder appointments(stream.subscribe(queries[0], &screen));
        Recorder timeOff(stream.subscribe(queries[1], &screen));
        Recorder staff(stream.subscribe(queries[2], &screen));
        for (Recorder *r : {&appointments, &timeOff, &staff})
            QVERIFY(r->next().initial);

        const auto booked = createAppointment(*shop.db, shop.uid, maria, station, localTime(day, "10:00"), 30,
                                              QStringLiteral("Corte"), std::nullopt, now);
        QVERIFY(booked.ok);
        ListenSnapshot s = appointments.next();
        QCOMPARE(s.changed.size(), 1);
        Appointment a = appointmentFrom(s.changed.first());
        QCOMPARE(a.id, booked.id);
        QCOMPARE(a.customerName, QStringLiteral("María Peña"));
        QCOMPARE(a.startsAt, localTime(day, "10:00"));
        QCOMPARE(a.slotIds, slotIdsFor(station.id, localTime(day, "10:00"), localTime(day, "10:30")));
        QVERIFY(!a.cancelReason);
        QCOMPARE(a.channel, Channel::Desk);

        QVERIFY(recordDeposit(*shop.db, shop.uid, booked.id, 500, now).ok);
        s = appointments.next();
        QCOMPARE(s.changed.size(), 1);
        a = appointmentFrom(s.changed.first());
        QVERIFY(a.deposit);
        QCOMPARE(a.deposit->amountCents, 500);

        QVERIFY(moveAppointment(*shop.db, shop.uid, booked.id, station, localTime(day, "11:00")).ok);
        s = appointments.next();
        QCOMPARE(s.changed.size(), 1);
        QCOMPARE(appointmentFrom(s.changed.first()).startsAt, localTime(day, "11:00"));

        QVERIFY(applyAppointmentEvent(*shop.db, shop.uid, booked.id, AppointmentEvent::Cancel, now).ok);
        s = appointments.next();
        QCOMPARE(s.changed.size(), 1);
        QCOMPARE(appointmentFrom(s.changed.first()).status, QString(AppointmentStatus::Cancelled));

        createTimeOff(*shop.db, shop.uid, station.id, localTime(day, "13:00"), localTime(day, "14:00"),
                      QStringLiteral("Almuerzo"), now);
        s = timeOff.next();
        QCOMPARE(s.changed.size(), 1);
        QCOMPARE(timeOffFrom(s.changed.first()).startsAt, localTime(day, "13:00"));

        saveResource(*shop.db, shop.uid, Resource{{}, QStringLiteral("Tito"), QStringLiteral("person"), true, {}, {}}, now);
        s = staff.next();
        QCOMPARE(s.changed.size(), 1);
        QCOMPARE(resourceFrom(s.changed.first()).name, QStringLiteral("Tito"));
    }

    // A subscription to named documents: one that does not exist yet appears when created.
    void documentsAppearChangeAndGo()
    {
        ListenShop shop;
        const QString business = QStringLiteral("businesses/") + shop.uid;
        ListenStream stream(testsupport::listenOptions(shop.token));
        QObject screen;
        Recorder docs(stream.subscribe(QStringList{business}, &screen));
        ListenSnapshot s = docs.next();
        QVERIFY(s.initial);
        QVERIFY(s.changed.isEmpty());

        shop.db->commit({Write::set(business, {{"name", Value::fromString("Barbería Central")}})});
        s = docs.next();
        QCOMPARE(pathsOf(s.changed), QStringList{business});
        QCOMPARE(s.changed.first().fields.value("name").toString(), QString("Barbería Central"));
        shop.db->commit({Write::remove(business)});
        s = docs.next();
        QCOMPARE(s.removed, QStringList{business});
    }

    // The network drops and stays down while the day changes; once it is back the subscription
    // catches up on every change, the deletion included.
    void droppedConnectionResumesWithoutMissingAChange()
    {
        ListenShop shop;
        shop.book("kept", "09:00");
        shop.book("deleted", "10:00");
        const QStringList host = testsupport::firestoreHost().split(u':');
        testing::TcpRelay relay(host.at(0), host.at(1).toUShort());
        ListenOptions options = testsupport::listenOptions(shop.token, relay.address());
        options.firstRetryMs = 100;
        options.lastRetryMs = 400;
        ListenStream stream(options);
        QObject screen;
        Recorder day(stream.subscribe(shop.day(), &screen));
        QCOMPARE(pathsOf(day.next().changed), (QStringList{shop.appointment("deleted"), shop.appointment("kept")}));
        QVERIFY(stream.isConnected());

        relay.setRefusing(true);
        relay.dropAll();
        QTRY_VERIFY_WITH_TIMEOUT(!stream.isConnected(), kWait);
        // Reconnection attempts meet a closed door meanwhile.
        const int acceptedBefore = relay.accepted();
        shop.book("added", "11:00");
        shop.remove("deleted");
        shop.book("kept", "09:30");
        relay.setRefusing(false);

        const ListenSnapshot s = day.next();
        QVERIFY(!s.initial);
        QCOMPARE(pathsOf(s.changed), (QStringList{shop.appointment("added"), shop.appointment("kept")}));
        QCOMPARE(s.removed, QStringList{shop.appointment("deleted")});
        QVERIFY(stream.isConnected());
        QCOMPARE(stream.connectionsMade(), 2);
        QVERIFY(relay.accepted() > acceptedBefore);

        // And it keeps following.
        shop.book("after", "12:00");
        QCOMPARE(pathsOf(day.next().changed), QStringList{shop.appointment("after")});
    }

    // A target the store refuses ends alone; the stream and its other subscriptions go on.
    void refusedSubscriptionEndsAlone()
    {
        ListenShop mine, theirs;
        ListenStream stream(testsupport::listenOptions(mine.token));
        QObject screen;
        Recorder refused(stream.subscribe(theirs.day(), &screen));
        Recorder day(stream.subscribe(mine.day(), &screen));
        QTRY_COMPARE_WITH_TIMEOUT(refused.ends(), QStringList{"permission-denied"}, kWait);
        QVERIFY(day.next().initial);
        mine.book("a", "09:00");
        QCOMPARE(pathsOf(day.next().changed), QStringList{mine.appointment("a")});
        QCOMPARE(refused.untaken(), 0);
    }

    // stop() ends the connection and the thread; nothing is reported after it, and deleting a
    // subscription or the stream afterwards is harmless.
    void stopEndsCleanly()
    {
        ListenShop shop;
        const QStringList host = testsupport::firestoreHost().split(u':');
        testing::TcpRelay relay(host.at(0), host.at(1).toUShort());
        auto stream = std::make_unique<ListenStream>(testsupport::listenOptions(shop.token, relay.address()));
        QObject screen;
        auto *subscription = stream->subscribe(shop.day(), &screen);
        Recorder day(subscription);
        QVERIFY(day.next().initial);

        shop.book("a", "09:00");
        stream->stop();
        stream->stop();
        QVERIFY(!stream->isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(relay.openConnections(), 0, kWait);
        test::deliverPostedEvents();
        QCOMPARE(day.untaken(), 0);
        QVERIFY(day.ends().isEmpty());

        // A subscription after the stop never starts.
        QObject later;
        auto *late = stream->subscribe(shop.day(), &later);
        QVERIFY(!late->isActive());
        delete subscription;
        stream.reset();
        test::deliverPostedEvents();
        QCOMPARE(day.untaken(), 0);
    }

    // Signing out ends every subscription of the program's stream; a new sign-in starts afresh.
    void signOutEndsEverySubscription()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"));
        CloudConfig config = CloudConfig::fromEnvironment();
        config.emulator = true;
        config.projectId = testsupport::projectId();
        const CloudHandles cloud =
            makeCloudHandles(config, makeCurlTransport(), std::make_shared<MemoryCredentialStore>());
        cloud.auth->restore();
        const testsupport::Owner owner = testsupport::signUpOwner(cloud, "vivo");
        ListenShop shop;
        shop.uid = owner.uid;

        QObject screen;
        Recorder day(cloud.live->subscribe(shop.day(), &screen));
        Recorder business(cloud.live->subscribe(QStringList{"businesses/" + owner.uid}, &screen));
        QVERIFY(day.next().initial);
        QVERIFY(business.next().initial);
        QVERIFY(cloud.live->isConnected());

        cloud.auth->signOut();
        QTRY_COMPARE_WITH_TIMEOUT(day.ends(), QStringList{"cancelled"}, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(business.ends(), QStringList{"cancelled"}, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!cloud.live->isConnected(), kWait);

        testsupport::signUpOwner(cloud, "vivo2");
        QObject next;
        Recorder again(cloud.live->subscribe(QStringList{"businesses/" + cloud.auth->currentUser()->uid}, &next));
        QVERIFY(again.next().initial);
        QVERIFY(again.ends().isEmpty());
    }

    // A connection the store accepts and then leaves without a word is given up and made again;
    // the subscription then gets its first snapshot from the next one.
    void silentConnectionIsTriedAgain()
    {
        testing::FakeListenServer server([](int call, const QString &, testing::ListenServerStream &stream) {
            return call == 1 ? testing::FakeListenServer::untilClientEnds(stream)
                             : testing::FakeListenServer::answerFirstTarget(stream);
        });
        ListenOptions options = testsupport::listenOptions("token", server.address());
        options.answerMs = 300;
        options.firstRetryMs = 50;
        options.lastRetryMs = 50;
        ListenStream stream(options);
        QObject screen;
        Recorder docs(stream.subscribe(QStringList{"businesses/u1"}, &screen));
        QVERIFY(docs.next().initial);
        QCOMPARE(server.calls(), 2);
        QVERIFY(docs.ends().isEmpty());
        QVERIFY(stream.isConnected());
    }

    // A token the store refuses as unauthenticated is renewed once and the stream goes on.
    void refusedTokenIsRenewed()
    {
        testing::FakeListenServer server([](int call, const QString &token, testing::ListenServerStream &stream) {
            if (call == 1)
                return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "token expired");
            if (token != "fresh")
                return grpc::Status(grpc::StatusCode::PERMISSION_DENIED, "wrong token");
            return testing::FakeListenServer::answerFirstTarget(stream);
        });
        std::mutex mutex;
        QStringList refused;
        ListenOptions options = testsupport::listenOptions("stale", server.address());
        options.renewBearerToken = [&](const QString &token) {
            std::lock_guard lock(mutex);
            refused.append(token);
            return QStringLiteral("fresh");
        };
        ListenStream stream(options);
        QObject screen;
        Recorder docs(stream.subscribe(QStringList{"businesses/u1"}, &screen));
        QVERIFY(docs.next().initial);
        QCOMPARE(server.calls(), 2);
        std::lock_guard lock(mutex);
        QCOMPARE(refused, QStringList{"stale"});
    }

    // An open connection follows the ID token: while it stays the same nothing happens; once it
    // is renewed the connection reopens with the new one and resumes where it was.
    void renewedTokenReopensTheConnection()
    {
        using Server = testing::FakeListenServer;
        using testing::pb::TargetChange;
        const std::string b = "projects/" + testsupport::projectId().toStdString()
                              + "/databases/(default)/documents/businesses/u1/appointments/b";
        std::mutex mutex;
        QStringList tokens;
        QList<std::string> resumedFrom;
        Server server([&](int, const QString &token, testing::ListenServerStream &stream) {
            testing::pb::ListenRequest request;
            if (!stream.Read(&request))
                return grpc::Status::OK;
            const int id = request.add_target().target_id();
            std::string resumeToken;
            {
                std::lock_guard lock(mutex);
                tokens.append(token);
                resumedFrom.append(request.add_target().resume_token());
                resumeToken = "t" + std::to_string(tokens.size());
            }
            if (!request.add_target().resume_token().empty())
                stream.Write(Server::documentChange(b, 20, id));
            stream.Write(Server::targetChange(TargetChange::CURRENT, {id}, resumeToken));
            stream.Write(Server::targetChange(TargetChange::NO_CHANGE, {}, {}, 20));
            while (stream.Read(&request)) {
            }
            return grpc::Status::OK;
        });
        std::atomic<int> asked{0};
        std::atomic<bool> renewed{false};
        ListenOptions options = testsupport::listenOptions({}, server.address());
        options.bearerToken = [&] {
            ++asked;
            return renewed.load() ? QStringLiteral("second") : QStringLiteral("first");
        };
        options.tokenCheckMs = 20;
        ListenStream stream(options);
        QObject screen;
        ListenShop shop;
        shop.uid = "u1";
        Recorder day(stream.subscribe(shop.day(), &screen));
        QVERIFY(day.next().initial);

        const int askedBefore = asked.load();
        QTRY_VERIFY_WITH_TIMEOUT(asked.load() >= askedBefore + 3, kWait);
        QCOMPARE(server.calls(), 1);

        renewed = true;
        const ListenSnapshot s = day.next();
        QVERIFY(!s.initial);
        QCOMPARE(pathsOf(s.changed), QStringList{"businesses/u1/appointments/b"});
        QCOMPARE(server.calls(), 2);
        std::lock_guard lock(mutex);
        QCOMPARE(tokens, (QStringList{"first", "second"}));
        QCOMPARE(resumedFrom, (QList<std::string>{"", "t1"}));
    }

    // As the store does it: after a drop the stream resumes from the token of the last snapshot
    // it handed over (not a later one), takes the changes since as they come, deletions
    // included, and fetches the whole set again when the store's count shows it missed one.
    void resumesFromTheLastSnapshotAndRefetchesAfterAMiss()
    {
        const std::string root = "projects/" + testsupport::projectId().toStdString() + "/databases/(default)/documents/";
        const std::string a = root + "businesses/u1/appointments/a", b = root + "businesses/u1/appointments/b";
        using Server = testing::FakeListenServer;
        using testing::pb::TargetChange;
        std::mutex mutex;
        QList<std::string> resumedFrom;   // the resume token of every add_target, in order
        const auto readAdd = [&](testing::ListenServerStream &stream) {
            testing::pb::ListenRequest request;
            while (stream.Read(&request)) {
                if (request.has_add_target()) {
                    std::lock_guard lock(mutex);
                    resumedFrom.append(request.add_target().resume_token());
                    return request.add_target().target_id();
                }
            }
            return -1;
        };
        Server server([&](int call, const QString &, testing::ListenServerStream &stream) {
            int id = readAdd(stream);
            if (call == 1) {
                stream.Write(Server::documentChange(a, 10, id));
                stream.Write(Server::targetChange(TargetChange::CURRENT, {id}, "t1"));
                stream.Write(Server::targetChange(TargetChange::NO_CHANGE, {}, "t2", 11));
                // A change without a consistent point after it, then the connection drops.
                stream.Write(Server::documentChange(b, 12, id));
                stream.Write(Server::targetChange(TargetChange::NO_CHANGE, {id}, "t3"));
                return grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection reset");
            }
            stream.Write(Server::documentChange(b, 12, id));
            stream.Write(Server::documentDelete(a, id));
            stream.Write(Server::targetChange(TargetChange::CURRENT, {id}, "t4"));
            stream.Write(Server::targetChange(TargetChange::NO_CHANGE, {}, "t5", 13));
            // The store counts no match where this side holds b: b's deletion was missed. The
            // client drops the target and asks for the whole set again, under a new id.
            stream.Write(Server::existenceFilter(id, 0));
            id = readAdd(stream);
            stream.Write(Server::targetChange(TargetChange::CURRENT, {id}, "t6"));
            stream.Write(Server::targetChange(TargetChange::NO_CHANGE, {}, "t7", 14));
            testing::pb::ListenRequest request;
            while (stream.Read(&request)) {
            }
            return grpc::Status::OK;
        });
        ListenOptions options = testsupport::listenOptions("owner", server.address());
        options.firstRetryMs = 50;
        ListenStream stream(options);
        QObject screen;
        ListenShop shop;
        shop.uid = "u1";
        Recorder day(stream.subscribe(shop.day(), &screen));

        ListenSnapshot s = day.next();
        QVERIFY(s.initial);
        QCOMPARE(pathsOf(s.changed), QStringList{"businesses/u1/appointments/a"});
        s = day.next();
        QCOMPARE(pathsOf(s.changed), QStringList{"businesses/u1/appointments/b"});
        QCOMPARE(s.removed, QStringList{"businesses/u1/appointments/a"});
        s = day.next();
        QVERIFY(s.changed.isEmpty());
        QCOMPARE(s.removed, QStringList{"businesses/u1/appointments/b"});
        std::lock_guard lock(mutex);
        QCOMPARE(resumedFrom, (QList<std::string>{"", "t2", ""}));
    }
};

VORNA_TEST_GUILESS_MAIN(TestListen)
#include "tst_listen.moc"
