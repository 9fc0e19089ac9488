// The Firestore client against the real emulator: values, reads, queries, atomic writes and
// transactions under contention. Every test works under its own new owner uid.

#include "cloudtestsupport.h"
#include "cloudvalues.h"
#include "tests/testmain.h"

#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <thread>
#include <vector>

using namespace vorna;
using namespace vorna::cloud;

// Registers Filter with Qt's meta-type system so that QList<Filter> can be a column of test data.
Q_DECLARE_METATYPE(vorna::cloud::Filter)

namespace {

// A fresh owner and a client acting as them.
struct Owner {
    // A fresh id per owner keeps each test's documents apart from every other run.
    QString uid = QStringLiteral("owner") + Firestore::newId();
    // Members are initialised in declaration order, so uid must stay above db, which builds its
    // options from it.
    Firestore db{makeCurlTransport(), test::emulatorOptionsForUid(uid)};
    QString path(const QString &rest) const { return QStringLiteral("businesses/") + uid + u'/' + rest; }
};

// Keeps the order of docs, so comparing the result with a list also checks the order of the
// answer.
QStringList ids(const QList<Document> &docs)
{
    QStringList result;
    for (const Document &doc : docs)
        result.append(doc.id());
    return result;
}

// For example, at(14, 30) is the base second plus 52200 s, scaled to microseconds.
qint64 at(int hour, int minute = 0) // 2025-03-10 in UTC, microseconds
{
    return (1741564800LL + hour * 3600 + minute * 60) * 1000000;
}

} // namespace

class TestFirestore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { VORNA_REQUIRE_EMULATOR(); }

    void valuesSurviveTheStore_data()
    {
        QTest::addColumn<Value>("value");
        QTest::newRow("null") << Value::null();
        QTest::newRow("false") << Value::fromBool(false);
        // The integer extremes lie far beyond 2^53, so they survive only if integers never pass
        // through a double.
        QTest::newRow("largest integer") << Value::fromInt(std::numeric_limits<qint64>::max());
        QTest::newRow("smallest integer") << Value::fromInt(std::numeric_limits<qint64>::min());
        // A double with no fraction must come back as a double, not as an integer; the type check
        // in the test catches that.
        QTest::newRow("whole double") << Value::fromDouble(2.0);
        QTest::newRow("double") << Value::fromDouble(-0.1);
        QTest::newRow("timestamp with microseconds") << Value::fromTimestampMicros(at(14, 30) + 212636);
        // One day before the epoch plus one microsecond, so the seconds part is negative while the
        // fraction is not.
        QTest::newRow("timestamp before 1970") << Value::fromTimestampMicros(-86400LL * 1000000 + 1);
        QTest::newRow("instant") << Value::fromInstant(Instant::fromMs(1741617000123));
        QTest::newRow("text") << Value::fromString(QStringLiteral("Barbería «El Ñato» 💈"));
        QTest::newRow("empty text") << Value::fromString(QString());
        QTest::newRow("empty array") << Value::fromArray({});
        QTest::newRow("empty map") << Value::fromMap({});
        QTest::newRow("weekly hours")
            << Value::fromArray({Value::fromMap({{"weekday", Value::fromInt(1)}, {"start", Value::fromString("07:00")},
                                                 {"end", Value::fromString("24:00")}}),
                                 Value::fromMap({})});
        QTest::newRow("map of every kind")
            << Value::fromMap({{"n", Value::null()}, {"b", Value::fromBool(true)}, {"i", Value::fromInt(-3)},
                               {"d", Value::fromDouble(1.5)}, {"t", Value::fromTimestampMicros(0)},
                               {"s", Value::fromString("x")}, {"a", Value::fromArray({Value::fromInt(1)})},
                               {"m", Value::fromMap({{"deep", Value::fromArray({})}})}});
    }

    void valuesSurviveTheStore()
    {
        QFETCH(Value, value);
        Owner owner;
        const QString path = owner.path(QStringLiteral("records/") + Firestore::newId());
        owner.db.commit({Write::set(path, {{"v", value}})});
        const std::optional<Document> doc = owner.db.get(path);
        QVERIFY(doc.has_value());
        // The document must hold exactly the one written field, with nothing added by the store.
        QCOMPARE(doc->fields.keys(), QStringList{"v"});
        const Value read = doc->fields.value("v");
        // Types are compared first so that an int/double mix-up shows as a type mismatch. On
        // failure, the message prints the value read as JSON.
        QCOMPARE(int(read.type()), int(value.type()));
        QVERIFY2(read == value, QJsonDocument(read.toJson()).toJson(QJsonDocument::Compact).constData());
    }

    void getsFoundMissingAndEmptyDocuments()
    {
        Owner owner;
        const QString agenda = owner.path("resources/agenda");
        const QString empty = owner.path("records/empty");
        // Both documents are created by one commit; the second one has no fields at all.
        owner.db.commit({Write::set(agenda, {{"name", Value::fromString("Agenda")}}), Write::set(empty, {})});

        const std::optional<Document> doc = owner.db.get(agenda);
        QVERIFY(doc.has_value());
        QCOMPARE(doc->path, agenda);
        QCOMPARE(doc->id(), QStringLiteral("agenda"));
        QCOMPARE(doc->fields.value("name").toString(), QStringLiteral("Agenda"));
        // updateTime comes back as text and is parsed here; a value above zero shows it is a real
        // time.
        QVERIFY(parseTimestampMicros(doc->updateTime) > 0);
        QVERIFY(!doc->createTime.isEmpty());
        QVERIFY(!owner.db.get(owner.path("resources/nobody")).has_value());

        // A document without fields exists and reads as empty.
        const std::optional<Document> emptyDoc = owner.db.get(empty);
        QVERIFY(emptyDoc.has_value());
        QVERIFY(emptyDoc->fields.isEmpty());

        // One request, answers in the order asked, whatever the store's own order.
        const QList<std::optional<Document>> all =
            owner.db.batchGet({empty, owner.path("customers/8-123-4567"), agenda, empty});
        // batchGet keeps one slot per path asked, duplicates included, and puts an empty optional
        // where a document is missing.
        QCOMPARE(all.size(), 4);
        QVERIFY(all[0] && all[0]->path == empty);
        QVERIFY(!all[1]);
        QVERIFY(all[2] && all[2]->path == agenda);
        QVERIFY(all[3] && all[3]->path == empty);
    }

    void queries_data()
    {
        QTest::addColumn<QList<Filter>>("filters");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("expected");

        const auto ts = [](int hour) { return Value::fromTimestampMicros(at(hour)); };
        // With no filter and no order the answer comes in document id order.
        QTest::newRow("everything, by id") << QList<Filter>{} << QString() << false << 0
                                           << QStringList{"a1", "a2", "a3", "a4", "a5"};
        QTest::newRow("equality on a resource")
            << QList<Filter>{{"resourceId", Filter::Equal, Value::fromString("ana")}} << QString() << false << 0
            << QStringList{"a1", "a3", "a5"};
        QTest::newRow("equality on a nested field")
            << QList<Filter>{{"deposit.status", Filter::Equal, Value::fromString("paid")}} << QString() << false << 0
            << QStringList{"a2", "a4"};
        // Rows written with note false store null in "note", so only a2 and a3 match.
        QTest::newRow("equality with null") << QList<Filter>{{"note", Filter::Equal, Value::null()}} << QString() << false
                                            << 0 << QStringList{"a2", "a3"};
        // With a range filter the answer is ordered by the filtered field, not by id: a5 starts at
        // 9 and a2 at 10, while a1 (8) and a3/a4 (11) fall outside.
        QTest::newRow("day range: at or after, and before")
            << QList<Filter>{{"startsAt", Filter::GreaterThanOrEqual, ts(9)}, {"startsAt", Filter::LessThan, ts(11)}}
            << QString() << false << 0 << QStringList{"a5", "a2"};
        // The bound is strict, so a2, which ends exactly at 11, is left out.
        QTest::newRow("lower bound on the end")
            << QList<Filter>{{"endsAt", Filter::GreaterThan, ts(11)}} << QString() << false << 0 << QStringList{"a3", "a4"};
        // a3 and a4 start at 11 and are excluded; the rest, from latest start down, are a2 (10),
        // a5 (9) and a1 (8).
        QTest::newRow("at most, latest first")
            << QList<Filter>{{"startsAt", Filter::LessThanOrEqual, ts(10)}} << "startsAt" << true << 0
            << QStringList{"a2", "a5", "a1"};
        // Ana's appointments start at 8 (a1), 11 (a3) and 9 (a5); descending gives a3, a5, a1, and
        // the limit of 2 drops a1.
        QTest::newRow("equality, ordered, limited")
            << QList<Filter>{{"resourceId", Filter::Equal, Value::fromString("ana")}} << "startsAt" << true << 2
            << QStringList{"a3", "a5"};
        QTest::newRow("no match") << QList<Filter>{{"resourceId", Filter::Equal, Value::fromString("zoe")}} << QString()
                                  << false << 0 << QStringList{};
    }

    void queries()
    {
        QFETCH(QList<Filter>, filters);
        QFETCH(QString, orderBy);
        QFETCH(bool, descending);
        QFETCH(int, limit);
        QFETCH(QStringList, expected);

        Owner owner;
        // The table behind every expected list in queries_data; "note" true stores the text
        // "corte" and false stores null.
        struct Row { const char *id; const char *resource; int start; int end; const char *deposit; bool note; };
        const Row rows[] = {{"a1", "ana", 8, 9, "none", true},     {"a2", "luis", 10, 11, "paid", false},
                            {"a3", "ana", 11, 12, "pending", false}, {"a4", "luis", 11, 13, "paid", true},
                            {"a5", "ana", 9, 10, "refunded", true}};
        QList<Write> writes;
        for (const Row &row : rows) {
            writes.append(Write::set(owner.path(QStringLiteral("appointments/") + row.id),
                                     {{"resourceId", Value::fromString(row.resource)},
                                      {"startsAt", Value::fromTimestampMicros(at(row.start))},
                                      {"endsAt", Value::fromTimestampMicros(at(row.end))},
                                      {"deposit", Value::fromMap({{"status", Value::fromString(row.deposit)}})},
                                      {"note", row.note ? Value::fromString("corte") : Value::null()}}));
        }
        owner.db.commit(writes);
        // A neighbour's appointments never leak into the owner's query.
        Owner neighbour;
        // The neighbour's a6 has resourceId "ana", so it would show up in the "ana" rows if the
        // query were not confined to the owner's parent path.
        neighbour.db.commit({Write::set(neighbour.path("appointments/a6"), {{"resourceId", Value::fromString("ana")}})});

        Query query;
        query.parentPath = QStringLiteral("businesses/") + owner.uid;
        query.collectionId = QStringLiteral("appointments");
        query.filters = filters;
        if (!orderBy.isEmpty())
            query.orderBy.append({orderBy, descending});
        // Rows with limit 0 expect every match.
        query.limit = limit;
        QCOMPARE(ids(owner.db.runQuery(query)), expected);
    }

    void fieldMaskLimitsTheFieldsRead_data()
    {
        QTest::addColumn<QStringList>("select");
        QTest::addColumn<QStringList>("fieldsOfFull");   // fields of the document that has them all
        QTest::addColumn<QStringList>("fieldsOfSparse"); // of the one without "phone"
        const QStringList all{"name", "notes", "phone", "visits"};
        // The sparse document has no "phone", so asking for it gives that document only "name".
        QTest::newRow("two fields") << QStringList{"name", "phone"} << QStringList{"name", "phone"}
                                    << QStringList{"name"};
        // A selected field that holds null is still returned as a field.
        QTest::newRow("a field held as null") << QStringList{"notes"} << QStringList{"notes"} << QStringList{"notes"};
        // Selecting a nested path returns its parent map holding only that key; the test checks
        // this below.
        QTest::newRow("a nested field") << QStringList{"visits.count"} << QStringList{"visits"}
                                        << QStringList{"visits"};
        // An empty selection returns documents with ids but no fields, unlike having no selection
        // at all.
        QTest::newRow("names only") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("a field nobody has") << QStringList{"createdAt"} << QStringList{} << QStringList{};
    }

    void fieldMaskLimitsTheFieldsRead()
    {
        QFETCH(QStringList, select);
        QFETCH(QStringList, fieldsOfFull);
        QFETCH(QStringList, fieldsOfSparse);
        Owner owner;
        const Fields full{{"name", Value::fromString("Ana Pérez")},
                          {"phone", Value::fromString("+50761234567")},
                          {"notes", Value::null()},
                          {"visits", Value::fromMap({{"count", Value::fromInt(3)}, {"last", Value::fromString("x")}})}};
        // A copy of full without "phone".
        Fields sparse = full;
        sparse.remove("phone");
        owner.db.commit({Write::set(owner.path("customers/8-1-1"), full), Write::set(owner.path("customers/8-1-2"), sparse)});

        Query query;
        query.parentPath = QStringLiteral("businesses/") + owner.uid;
        query.collectionId = QStringLiteral("customers");
        query.select = select;
        const QList<Document> docs = owner.db.runQuery(query);
        QCOMPARE(ids(docs), (QStringList{"8-1-1", "8-1-2"}));
        QCOMPARE(docs[0].fields.keys(), fieldsOfFull);
        QCOMPARE(docs[1].fields.keys(), fieldsOfSparse);
        // What is read comes back whole and unchanged.
        for (const QString &field : fieldsOfFull) {
            // "visits" is skipped here because it comes back trimmed to "count" and is checked on
            // its own below.
            if (field != "visits")
                QCOMPARE(docs[0].fields.value(field), full.value(field));
        }
        if (fieldsOfFull.contains("visits"))
            QCOMPARE(docs[0].fields.value("visits"), Value::fromMap({{"count", Value::fromInt(3)}}));
        QVERIFY(!docs[0].updateTime.isEmpty());

        // Without a mask the same query reads whole documents.
        query.select.reset();
        // Resetting the optional removes the mask altogether, which reads whole documents, unlike
        // an empty mask.
        QCOMPARE(owner.db.runQuery(query).first().fields, full);
    }

    void topLevelCollectionQuery()
    {
        Owner owner;
        // Lower-cased so the slug holds only lower-case letters and digits.
        const QString slug = QStringLiteral("barberia-") + Firestore::newId().toLower();
        // Seeded with admin rights: the access rules let an owner claim a slug only together
        // with booking settings that name it.
        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        admin.commit({Write::set("slugs/" + slug, {{"uid", Value::fromString(owner.uid)}})});
        Query query;
        // No parentPath is set, so the query runs over the top-level "slugs" collection, and the
        // found path carries no "businesses/" prefix.
        query.collectionId = QStringLiteral("slugs");
        query.filters = {{"uid", Filter::Equal, Value::fromString(owner.uid)}};
        const QList<Document> found = admin.runQuery(query);
        QCOMPARE(ids(found), QStringList{slug});
        QCOMPARE(found.first().path, "slugs/" + slug);
    }

    void partialUpdateTouchesOnlyItsFields()
    {
        Owner owner;
        const QString path = owner.path("appointments/a1");
        owner.db.commit({Write::set(path, {{"status", Value::fromString("pending_deposit")},
                                           {"note", Value::fromString("barba")},
                                           {"deposit", Value::fromMap({{"status", Value::fromString("pending")},
                                                                       {"amountCents", Value::fromInt(500)}})}})});
        // "note" is in the mask but not in the fields: it is removed.
        owner.db.commit({Write::update(path, {{"status", Value::fromString("confirmed")},
                                              {"deposit", Value::fromMap({{"status", Value::fromString("paid")}})}},
                                       {"status", "deposit.status", "note"})});
        // Before the update, the mask path "deposit.status" changes only that key, so amountCents
        // survives even though the written deposit map lacks it.
        const Fields fields = owner.db.get(path)->fields;
        QCOMPARE(fields.keys(), (QStringList{"deposit", "status"}));
        QCOMPARE(fields.value("status").toString(), QStringLiteral("confirmed"));
        const Fields deposit = fields.value("deposit").toMap();
        QCOMPARE(deposit.value("status").toString(), QStringLiteral("paid"));
        QCOMPARE(deposit.value("amountCents").toInt(), 500);
    }

    void failingWriteAppliesNothing_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("code");
        // The int picks a case in the switch of failingWriteAppliesNothing.
        QTest::newRow("create over an existing document") << 0 << "already-exists";
        QTest::newRow("write guarded by an old version") << 1 << "failed-precondition";
        QTest::newRow("verify of an old version") << 2 << "failed-precondition";
        QTest::newRow("update of a missing document") << 3 << "not-found";
    }

    void failingWriteAppliesNothing()
    {
        QFETCH(int, failure);
        QFETCH(QString, code);
        Owner owner;
        const QString existing = owner.path("customers/8-123-4567");
        owner.db.commit({Write::set(existing, {{"name", Value::fromString("Ana")}})});
        // Taken before the second set, so this version is stale by the time the failing write uses
        // it.
        const QString oldVersion = owner.db.get(existing)->updateTime;
        owner.db.commit({Write::set(existing, {{"name", Value::fromString("Ana María")}})});

        Write failing;
        switch (failure) {
        case 0:
            // Cases 0 and 1 would wipe "name" if applied, so the final check also catches a
            // failing write that got through.
            failing = Write::set(existing, {});
            failing.precondition.exists = false;
            break;
        case 1:
            failing = Write::set(existing, {});
            failing.precondition.updateTime = oldVersion;
            break;
        // A verify write carries only a precondition, here an updateTime with no exists flag, and
        // changes no field.
        case 2: failing = Write::verify(existing, {std::nullopt, oldVersion}); break;
        // An update requires the document to exist, and E-1-1 was never written.
        case 3: failing = Write::update(owner.path("customers/E-1-1"), {{"name", Value::fromString("x")}}, {"name"}); break;
        }
        const QString fresh = owner.path("phones/+50761234567");
        try {
            // The failing write comes last, after a create and a delete. The checks below show
            // that none of the commit's writes were applied.
            owner.db.commit({Write::set(fresh, {{"customerId", Value::fromString("8-123-4567")}}),
                             Write::remove(owner.path("records/r1")), failing});
            QFAIL("the commit succeeded");
        } catch (const StoreError &error) {
            QCOMPARE(error.code(), code);
        }
        QVERIFY(!owner.db.get(fresh).has_value());
        QCOMPARE(owner.db.get(existing)->fields.value("name").toString(), QStringLiteral("Ana María"));
    }

    void deletes()
    {
        Owner owner;
        const QString path = owner.path("timeOff/t1");
        owner.db.commit({Write::remove(path)}); // deleting a missing document succeeds
        owner.db.commit({Write::set(path, {{"resourceId", Value::fromString("agenda")}})});
        owner.db.commit({Write::remove(path)});
        QVERIFY(!owner.db.get(path).has_value());
    }

    void transactionRerunsWhenItsReadChangesBehindItsBack()
    {
        Owner owner;
        const QString counter = owner.path("records/counter");
        const QString other = owner.path("records/other");
        owner.db.commit({Write::set(counter, {{"n", Value::fromInt(1)}}), Write::set(other, {{"n", Value::fromInt(1)}})});
        Firestore intruder(makeCurlTransport(), test::emulatorOptionsForUid(owner.uid));

        // runs is reset in each iteration, and both iterations must rerun, whether the intruder
        // changed the document being written or only the other one that was read. Trace: counter
        // 1, and the first iteration's rerun reads 100 and writes 101. The second iteration's
        // rerun reads 101 and writes 102, while other becomes 100.
        for (const bool changeTheWrittenOne : {true, false}) {
            int runs = 0;
            // seen is the value returned by the attempt that committed, not by the one that was
            // discarded.
            const qint64 seen = owner.db.runTransaction([&](Transaction &tx) {
                ++runs;
                const QList<std::optional<Document>> docs = tx.getAll({counter, other});
                if (runs == 1) {
                    // Another writer commits between this attempt's reads and its commit.
                    const QString target = changeTheWrittenOne ? counter : other;
                    // intruder is a separate client acting as the same owner, so the access rules
                    // let it write these documents.
                    intruder.commit({Write::set(target, {{"n", Value::fromInt(100)}})});
                }
                const qint64 n = docs[0]->fields.value("n").toInt();
                tx.update(counter, {{"n", Value::fromInt(n + 1)}}, {"n"});
                return n;
            });
            QCOMPARE(runs, 2);
            QCOMPARE(owner.db.get(counter)->fields.value("n").toInt(), seen + 1);
        }
        QCOMPARE(owner.db.get(other)->fields.value("n").toInt(), 100);
        QCOMPARE(owner.db.get(counter)->fields.value("n").toInt(), 102);
    }

    // One client shared by many threads at once, as the booking service's workers share it: every
    // answer arrives and is right, and idle connections are taken again rather than opened anew.
    void oneClientServesManyThreadsAtOnce()
    {
        Owner owner;
        const QString path = owner.path(QStringLiteral("customers/8-1-1"));
        owner.db.commit({Write::set(path, {{"name", Value::fromString(QStringLiteral("Ana"))}})});
        const auto transport = makeCurlTransport();
        Firestore shared(transport, test::emulatorOptionsForUid(owner.uid));
        constexpr int kThreads = 16;
        constexpr int kRequests = 20;
        std::atomic<int> right{0};
        // Each thread writes only its own slot, so no lock is needed; the joined text must be
        // empty.
        std::vector<QString> failures(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                try {
                    for (int i = 0; i < kRequests; ++i) {
                        const auto doc = shared.get(path);
                        if (doc && doc->fields.value("name").toString() == QLatin1String("Ana"))
                            ++right;
                    }
                } catch (const std::exception &error) {
                    failures[size_t(t)] = QString::fromUtf8(error.what());
                }
            });
        }
        for (std::thread &t : threads)
            t.join();
        QCOMPARE(QStringList(failures.begin(), failures.end()).join(QString()), QString());
        // 16 threads × 20 requests makes 320 right answers.
        QCOMPARE(right.load(), kThreads * kRequests);
        // 2 × kThreads (32) allows some slack but stays far below one connection per request.
        QVERIFY2(connectionsOpened(*transport) <= 2 * kThreads, qPrintable(QString::number(connectionsOpened(*transport))));
    }

    void racingBookingsOfOneSlotHaveOneWinner()
    {
        Owner owner;
        for (int round = 0; round < 3; ++round) {
            // Each round uses its own slot path, so every round starts with the slot free.
            const QString slot = owner.path(QStringLiteral("slots/agenda_2025-03-10T14:%1").arg(round * 15));
            std::atomic<int> readers{0};
            bool booked[2] = {false, false};
            int runs[2] = {0, 0};
            QString failures[2];
            const auto book = [&](int who) {
                // Each client is its own Firestore instance with its own connection and thread.
                Firestore db(makeCurlTransport(), test::emulatorOptionsForUid(owner.uid));
                try {
                    // booked, runs and failures are indexed by who, so each thread writes only its
                    // own element.
                    booked[who] = db.runTransaction([&](Transaction &tx) {
                        ++runs[who];
                        const bool taken = tx.get(slot).has_value();
                        if (runs[who] == 1) {
                            // Both see the slot free before either commits (bounded, so a
                            // failing client cannot hang the other).
                            ++readers;
                            QElapsedTimer waited;
                            waited.start();
                            // Only the first attempt waits; a rerun goes straight on, so the
                            // loser's second attempt reads the winner's slot.
                            while (readers < 2 && waited.elapsed() < 5000)
                                QThread::msleep(1);
                        }
                        // Returns without writing, so the losing transaction commits nothing.
                        if (taken)
                            return false;
                        tx.set(slot, {{"appointmentId", Value::fromString(QString::number(who))}});
                        return true;
                    });
                } catch (const std::exception &error) {
                    failures[who] = QString::fromUtf8(error.what());
                }
            };
            std::thread first(book, 0), second(book, 1);
            first.join();
            second.join();
            QVERIFY2(failures[0].isEmpty() && failures[1].isEmpty(), qPrintable(failures[0] + failures[1]));
            // Exactly one of the two transactions reports a booking.
            QCOMPARE(int(booked[0]) + int(booked[1]), 1);
            const int winner = booked[0] ? 0 : 1;
            QCOMPARE(runs[winner], 1);
            QCOMPARE(runs[1 - winner], 2); // the loser reran once and saw the slot taken
            QCOMPARE(owner.db.get(slot)->fields.value("appointmentId").toString(), QString::number(winner));
        }
    }
};

VORNA_TEST_GUILESS_MAIN(TestFirestore)
#include "tst_firestore.moc"
