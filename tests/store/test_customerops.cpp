// Customer and record operations against the Firestore emulator, and the customer search.

#include "faultyrelay.h"
#include "tests/testmain.h"
#include "opsfixture.h"

#include "store/businessops.h"
#include "store/customerops.h"

#include <QTest>

#include <barrier>
#include <thread>

using namespace vorna;
using namespace vorna::testing;


namespace {

// Fixed "now" shared by the customer tests so that stored creation times are predictable.
const Instant kCustomerNow = at("2025-03-10", "08:00");

// Builds a customer with no notes; the search tests only look at id, name and phone.
Customer customer(const QString &id, const QString &name, const QString &phone)
{
    return Customer{id, name, phone, std::nullopt};
}

// The customers every search case runs over, in the list's order.
QList<Customer> searchFixture()
{
    return {
        customer("3-45-678", "María José", "+50761234567"),
        customer("8-123-4567", "Pedro", "+50769990000"),
        customer("4-1-1", "José Luis", "+50781234567"),
        customer("9-9-9", "Ana", "+50765076123"),
        customer("8-234-1234", "Carlos Sánchez", "+50762345678"),
        customer("8-2345-99", "Omar Núñez", "+50767770000"),
        customer("PE-12-345", "Peña Ruiz", "+50766660000"),
    };
}

// Reduces results to names so a failed QCOMPARE prints a readable difference.
QStringList names(const QList<Customer> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.name;
    return out;
}

} // namespace

class CustomerOpsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row first stores Ana with 6123-4567 and 8-123-4567, then tries María with the row's
    // values. Row two shows the phone is checked before the id. Row four collides on both the id
    // and the phone, and it reports NationalIdTaken, so the id clash wins.
    void createCustomerChecks_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("nationalId");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<vorna::Reason>("reason");
        QTest::newRow("typed forms are made canonical") << "+507 6999-0000" << "08-0023-000067" << true << Reason::None;
        QTest::newRow("phone is checked before the id") << "2123-4567" << "no es cédula" << false << Reason::InvalidPhone;
        QTest::newRow("bad national id") << "6999-0001" << "14-1-1" << false << Reason::InvalidNationalId;
        QTest::newRow("existing id with another's phone") << "6123-4567" << "8-123-4567" << false << Reason::NationalIdTaken;
        QTest::newRow("phone owned by another customer") << "6123-4567" << "PE-12-345" << false << Reason::PhoneTaken;
    }
    void createCustomerChecks()
    {
        REQUIRE_EMULATOR();
        QFETCH(QString, phone);
        QFETCH(QString, nationalId);
        QFETCH(bool, ok);
        QFETCH(vorna::Reason, reason);
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        QVERIFY(createCustomer(*db, uid, "Ana", "6123-4567", "8-123-4567", kCustomerNow).ok);
        const auto result = createCustomer(*db, uid, "María", phone, nationalId, kCustomerNow);
        QCOMPARE(result.ok, ok);
        QCOMPARE(result.reason, reason);
        // The typed "08-0023-000067" comes back as "8-23-67", with leading zeros dropped from each
        // part, and getCustomer also accepts a spaced form of that id.
        if (ok) {
            QCOMPARE(result.nationalId, QString("8-23-67"));
            const auto stored = getCustomer(*db, uid, " 8 - 23 - 67 ");
            QVERIFY(stored);
            QCOMPARE(stored->phone, QString("+50769990000"));
        }
        // A refused creation stores nothing, so the count stays at Ana's one.
        QCOMPARE(listCustomers(*db, uid).size(), ok ? 2 : 1);
    }

    void typedIdIsStoredCanonically()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        const auto result = createCustomer(*db, uid, "Ana", "6123-4567", "08-0123-004567", kCustomerNow);
        QCOMPARE(result.nationalId, QString("8-123-4567"));
        const auto found = getCustomer(*db, uid, "8 - 123 - 4567");
        QVERIFY(found);
        QCOMPARE(found->nationalId, QString("8-123-4567"));
        QCOMPARE(found->phone, QString("+50761234567"));
        QVERIFY(!found->notes);
        QVERIFY(!getCustomer(*db, uid, "no es cédula"));
        // Creation also writes a phones document keyed by the canonical mobile, next to the
        // customer document.
        QVERIFY(db->get(paths::document(uid, "phones", "+50761234567")));
    }

    // updateCustomer returns whether the customer existed. Passing nullopt clears the notes, the
    // phone is never changed, and an unknown id creates no document.
    void updateCustomerChangesNameAndNotesOnly()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createCustomer(*db, uid, "Ana", "6123-4567", "8-123-4567", kCustomerNow);
        QVERIFY(updateCustomer(*db, uid, "8-123-4567", "Ana María", QString("Prefiere tijera\nsin máquina")));
        const auto c = *getCustomer(*db, uid, "8-123-4567");
        QCOMPARE(c.name, QString("Ana María"));
        QCOMPARE(c.notes, std::optional<QString>("Prefiere tijera\nsin máquina"));
        QCOMPARE(c.phone, QString("+50761234567"));
        QVERIFY(updateCustomer(*db, uid, "8-123-4567", "Ana María", std::nullopt));
        QVERIFY(!getCustomer(*db, uid, "8-123-4567")->notes);
        QVERIFY(!updateCustomer(*db, uid, "8-999-9999", "Nadie", std::nullopt));
        QVERIFY(!db->get(paths::document(uid, "customers", "8-999-9999")));
    }

    // Spanish order ignores case and accents for vowels but puts Ñ after N, so "álvaro" comes
    // first and "Nuñez" precedes "Ñáñez".
    void listIsInSpanishOrder()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createCustomer(*db, uid, "Ñáñez", "6000-0001", "8-1-1", kCustomerNow);
        createCustomer(*db, uid, "Oscar", "6000-0002", "8-1-2", kCustomerNow);
        createCustomer(*db, uid, "Nuñez", "6000-0003", "8-1-3", kCustomerNow);
        createCustomer(*db, uid, "álvaro", "6000-0004", "8-1-4", kCustomerNow);
        QCOMPARE(names(listCustomers(*db, uid)), (QStringList{"álvaro", "Nuñez", "Ñáñez", "Oscar"}));
    }

    // No customer document is created, so records are stored and listed by id alone; only the
    // asked id's records come back, newest createdAt first.
    void recordsAreNewestFirst()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        addCustomerRecord(*db, uid, "8-123-4567", std::nullopt, "Corte clásico", std::nullopt, at("2025-03-01", "10:00"));
        addCustomerRecord(*db, uid, "8-123-4567", QString("A1"), "Barba", QString("Con navaja"), at("2025-03-05", "10:00"));
        addCustomerRecord(*db, uid, "8-999-1", std::nullopt, "Otro cliente", std::nullopt, kCustomerNow);
        const auto records = listCustomerRecords(*db, uid, "8-123-4567");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records[0].title, QString("Barba"));
        QCOMPARE(records[0].appointmentId, std::optional<QString>("A1"));
        QCOMPARE(records[0].body, std::optional<QString>("Con navaja"));
        QCOMPARE(records[1].createdAt, at("2025-03-01", "10:00"));
        QVERIFY(!records[1].body);
    }

    // Two devices create customers at the same moment: never two with one id or one mobile.
    void concurrentCreationsKeepIdsAndPhonesUnique_data()
    {
        QTest::addColumn<QString>("secondId");
        QTest::addColumn<QString>("secondPhone");
        QTest::addColumn<vorna::Reason>("loserReason");
        QTest::newRow("same national id") << "8-123-4567" << "6555-0000" << Reason::NationalIdTaken;
        QTest::newRow("same mobile") << "8-777-1" << "6123-4567" << Reason::PhoneTaken;
    }
    void concurrentCreationsKeepIdsAndPhonesUnique()
    {
        REQUIRE_EMULATOR();
        QFETCH(QString, secondId);
        QFETCH(QString, secondPhone);
        QFETCH(vorna::Reason, loserReason);
        // Four rounds give the two racing threads several chances to interleave differently; every
        // round uses a fresh uid.
        for (int round = 0; round < 4; ++round) {
            const QString uid = freshUid();
            // The barrier holds both threads until each has its own client, so the two creations
            // start together.
            std::barrier start(2);
            // Each thread writes only its own slot, and the slots are read only after both joins.
            CreateCustomerResult results[2];
            auto run = [&](int i, QString phone, QString id) {
                auto db = ownerClient(uid);
                start.arrive_and_wait();
                results[i] = createCustomer(*db, uid, "Cliente", phone, id, kCustomerNow);
            };
            std::thread a(run, 0, QString("6123-4567"), QString("8-123-4567"));
            std::thread b(run, 1, secondPhone, secondId);
            a.join();
            b.join();
            // Exactly one creation wins; the other must report the clash, not an error or a
            // duplicate.
            QCOMPARE(int(results[0].ok) + int(results[1].ok), 1);
            QCOMPARE((results[0].ok ? results[1] : results[0]).reason, loserReason);
            QCOMPARE(listCustomers(*ownerClient(uid), uid).size(), 1);
        }
    }

    // The store applies the commit but its reply is lost or garbled: the operation reports its
    // own success and the documents are stored once, as meant.
    void writesSurviveALostCommitReply_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<ReplyFault>("fault");
        const QList<QPair<const char *, ReplyFault>> faults{{"no reply", ReplyFault::NoReply},
                                                            {"truncated", ReplyFault::Truncated},
                                                            {"not JSON", ReplyFault::NotJson},
                                                            {"502", ReplyFault::ServerError},
                                                            {"200 with an error", ReplyFault::ErrorInSuccess}};
        for (const char *operation : {"createCustomer", "updateCustomer", "addCustomerRecord"})
            for (const auto &[name, fault] : faults)
                QTest::addRow("%s, %s", operation, name) << QString(operation) << fault;
    }
    void writesSurviveALostCommitReply()
    {
        REQUIRE_EMULATOR();
        QFETCH(QString, operation);
        QFETCH(ReplyFault, fault);
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        auto relay = std::make_shared<FaultyRelay>();
        // Setup goes through the direct client, so only the operation under test passes through
        // the faulty relay.
        auto relayed = ownerClient(uid, relay);
        createBusiness(*db, uid, "Barbería Central", kCustomerNow);
        if (operation != "createCustomer")
            QVERIFY(createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", kCustomerNow).ok);

        relay->spoilNextCommits(fault);
        if (operation == "createCustomer") {
            // The typed id "08-0123-004567" must still be reported in canonical form despite the
            // spoiled reply.
            const auto result = createCustomer(*relayed, uid, "Ana Pérez", "6123-4567", "08-0123-004567", kCustomerNow);
            QVERIFY2(result.ok, qPrintable(reasonText(result.reason)));
            QCOMPARE(result.nationalId, QString("8-123-4567"));
        } else if (operation == "updateCustomer") {
            QVERIFY(updateCustomer(*relayed, uid, "8-123-4567", "Ana María Pérez", QString("Prefiere tijera")));
        } else {
            addCustomerRecord(*relayed, uid, "8-123-4567", std::nullopt, "Corte", std::nullopt, kCustomerNow);
        }
        // Exactly one spoiled commit reached the store, so the operation did not repeat its write.
        QCOMPARE(relay->spoiledApplied(), 1);

        const auto customers = listCustomers(*db, uid);
        QCOMPARE(customers.size(), 1);
        const Customer &ana = customers.first();
        QCOMPARE(ana.nationalId, QString("8-123-4567"));
        QCOMPARE(ana.phone, QString("+50761234567"));
        QCOMPARE(ana.name, QString(operation == "updateCustomer" ? "Ana María Pérez" : "Ana Pérez"));
        QCOMPARE(ana.notes, operation == "updateCustomer" ? std::optional<QString>("Prefiere tijera") : std::nullopt);
        // A single phones document shows the mobile was claimed only once.
        QCOMPARE(db->runQuery(businessQuery(uid, "phones")).size(), 1);
        QCOMPARE(listCustomerRecords(*db, uid, "8-123-4567").size(), operation == "addCustomerRecord" ? 1 : 0);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        const QStringList everyone{"María José", "Pedro", "José Luis", "Ana", "Carlos Sánchez", "Omar Núñez",
                                   "Peña Ruiz"};
        // A blank search returns every customer in fixture order.
        QTest::newRow("blank gives everyone") << "   " << everyone;
        // Names: every word typed starts a word of the name; case, accents and the tilde aside.
        QTest::newRow("upper case with accent") << "MARÍA" << QStringList{"María José"};
        QTest::newRow("without the accent") << "maria" << QStringList{"María José"};
        QTest::newRow("upper case without the accent") << "MARIA" << QStringList{"María José"};
        QTest::newRow("surname without accent") << "sanchez" << QStringList{"Carlos Sánchez"};
        QTest::newRow("n finds ñ") << "nunez" << QStringList{"Omar Núñez"};
        QTest::newRow("ñ finds ñ") << "núñez" << QStringList{"Omar Núñez"};
        QTest::newRow("pena finds Peña") << "pena" << QStringList{"Peña Ruiz"};
        QTest::newRow("start of any word") << "jos" << QStringList{"María José", "José Luis"};
        QTest::newRow("second word, without accent") << "jose" << QStringList{"María José", "José Luis"};
        QTest::newRow("inside a word is not a start") << "ose" << QStringList{};
        // "mar" matches "María" at the start of a word but not "Omar", where it sits inside the
        // word.
        QTest::newRow("mar is not the inside of Omar") << "mar" << QStringList{"María José"};
        QTest::newRow("two words in the name's order") << "maria jose" << QStringList{"María José"};
        QTest::newRow("two words in another order") << "luis jose" << QStringList{"José Luis"};
        QTest::newRow("two words of different people") << "maria luis" << QStringList{};
        // Cédula: its start, with or without hyphens, letters in any case.
        QTest::newRow("cédula start with hyphens") << "8-234" << QStringList{"Carlos Sánchez", "Omar Núñez"};
        QTest::newRow("cédula start without hyphens") << "8234" << QStringList{"Carlos Sánchez", "Omar Núñez"};
        QTest::newRow("longer cédula start") << "8-234-1" << QStringList{"Carlos Sánchez"};
        QTest::newRow("cédula start with letters") << "pe-12" << QStringList{"Peña Ruiz"};
        QTest::newRow("national id in typed form") << "08-0123-4567" << QStringList{"Pedro"};
        // Pedro matches by id; José Luis matches because the digits 81234567 appear in his mobile
        // +50781234567.
        QTest::newRow("national id is also a phone search") << "8-123-4567" << QStringList{"Pedro", "José Luis"};
        // Mobile: any run of four or more of its digits.
        QTest::newRow("four phone digits") << "6123" << QStringList{"María José", "Ana"};
        QTest::newRow("three digits are no phone search") << "612" << QStringList{};
        // In the middle of three mobiles (María José's cédula, 3-45-678, also starts with them).
        QTest::newRow("digits from the middle") << "3456" << QStringList{"María José", "José Luis", "Carlos Sánchez"};
        QTest::newRow("full phone with prefix") << "+507 6123-4567" << QStringList{"María José"};
        // Only Ana is expected, whose number ends in 5076123, even though María José's
        // +50761234567 also begins with those digits after the plus.
        QTest::newRow("seven digits kept whole") << "507 6123" << QStringList{"Ana"};
        // A run with a letter in it is not read as phone digits, and "a6123" starts no name word.
        QTest::newRow("letters are not a phone search") << "a6123" << QStringList{};
        // Four digits, 76 spaces and a "9" make 81 characters; the "9" is cut, so the results
        // equal those for "6123".
        QTest::newRow("only the first 80 characters count") << QString("6123") + QString(76, QChar(' ')) + "9"
                                                            << QStringList{"María José", "Ana"};
    }
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        QCOMPARE(names(filterCustomers(searchFixture(), search)), expected);
    }

    // The customer list's search, with keys made once, keeps exactly what filterCustomers keeps.
    void directorySearch_data() { filter_data(); }
    void directorySearch()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const CustomerDirectory directory(searchFixture());
        const auto namesAt = [&directory](const QList<qsizetype> &found) {
            QStringList out;
            for (const qsizetype i : found)
                out << directory.at(i).name;
            return out;
        };
        QCOMPARE(namesAt(directory.find(search)), expected);
        // A limit of 1 keeps only the first expected match; mid(0, 1) gives an empty list for rows
        // that expect nothing.
        QCOMPARE(namesAt(directory.find(search, 1)), expected.mid(0, 1));
    }

    // The first screenful: the first customers by name, in the list's order, and nobody else.
    void firstCustomersAreTheFirstByName()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        // n gives each customer a distinct mobile and id, so Beatriz, the second created, has
        // "8-1-2", whose bare form is "812".
        int n = 0;
        for (const char *name : {"Oscar", "Beatriz", "Nuñez", "Ana", "Carlos", "Zoila"}) {
            ++n;
            createCustomer(*db, uid, name, QStringLiteral("6000-000%1").arg(n), QStringLiteral("8-1-%1").arg(n),
                           kCustomerNow);
        }
        const auto names = [](const CustomerDirectory &d) {
            QStringList out;
            for (qsizetype i = 0; i < d.size(); ++i)
                out << d.at(i).name;
            return out;
        };
        // The first three are chosen by name, not by creation order.
        QCOMPARE(names(listFirstCustomers(*db, uid, 3)), (QStringList{"Ana", "Beatriz", "Carlos"}));
        // Asked for more than there are: all of them, as the whole directory has them.
        QCOMPARE(names(listFirstCustomers(*db, uid, 25)), names(listCustomerDirectory(*db, uid)));
        // The first rows are searched like the whole list.
        const CustomerDirectory first = listFirstCustomers(*db, uid, 3);
        QCOMPARE(first.at(first.find(QStringLiteral("beatriz")).first()).bareNationalId, QStringLiteral("812"));
    }

    // The first screenful kept for the list's next opening: nothing before it is kept, exactly
    // the first rows of the whole directory after, and a kept document that is not such a list
    // reads as nothing kept.
    void keptFirstCustomersRoundTrip()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        // Before anything is kept, reading gives nothing rather than an empty list.
        QVERIFY(!readKeptFirstCustomers(*db, uid));
        int n = 0;
        // "Ñáñez" sorts after "Beatriz" and before "Oscar", so it is the third row kept.
        for (const char *name : {"Oscar", "Beatriz", "Ñáñez", "Ana"}) {
            ++n;
            createCustomer(*db, uid, name, QStringLiteral("6000-000%1").arg(n), QStringLiteral("8-1-%1").arg(n),
                           kCustomerNow);
        }
        const CustomerDirectory whole = listCustomerDirectory(*db, uid);
        keepFirstCustomers(*db, uid, whole, 3);
        const auto kept = readKeptFirstCustomers(*db, uid);
        QVERIFY(kept);
        QCOMPARE(kept->size(), 3);
        QVERIFY(sameFirstCustomers(*kept, whole, 3));
        // The kept copy holds three rows, so comparing four against the whole directory fails.
        QVERIFY(!sameFirstCustomers(*kept, whole, 4));
        QStringList names;
        for (qsizetype i = 0; i < kept->size(); ++i)
            names << kept->at(i).name;
        QCOMPARE(names, (QStringList{"Ana", "Beatriz", "Ñáñez"}));
        QCOMPARE(kept->at(2).phone, whole.at(2).phone);
        // Searched like the whole list.
        QCOMPARE(kept->find(QStringLiteral("nanez")).size(), 1);

        using cloud::Value;
        // Overwrites the kept document's "firstRows" directly with the given value and reads it
        // back.
        const auto keptAs = [&](const Value &rows) {
            db->commit({cloud::Write::set(keptFirstCustomersPath(uid), {{QStringLiteral("firstRows"), rows}})});
            return readKeptFirstCustomers(*db, uid);
        };
        // A string in place of a row list is read as nothing kept.
        QVERIFY(!keptAs(Value::fromString(QStringLiteral("Ana"))));
        // A row holding only a name is rejected, and the read reports nothing kept rather than a
        // partial list.
        QVERIFY(!keptAs(Value::fromArray({Value::fromMap({{QStringLiteral("name"), Value::fromString(QStringLiteral("Ana"))}})})));
        // An empty array is a valid list with zero rows, unlike the two cases above.
        QCOMPARE(keptAs(Value::fromArray({}))->size(), 0);
    }

    void directoryReadsWhatTheListShows()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createCustomer(*db, uid, "Ñáñez", "6000-0001", "8-1-1", kCustomerNow);
        createCustomer(*db, uid, "Oscar", "6000-0002", "8-1-2", kCustomerNow);
        createCustomer(*db, uid, "Nuñez", "6000-0003", "8-1-3", kCustomerNow);
        createCustomer(*db, uid, "álvaro", "6000-0004", "8-1-4", kCustomerNow);
        QVERIFY(updateCustomer(*db, uid, "8-1-2", "Oscar", QString("Corte bajo")));
        const CustomerDirectory directory = listCustomerDirectory(*db, uid);
        QStringList shown;
        for (qsizetype i = 0; i < directory.size(); ++i) {
            const CustomerDirectory::Entry &e = directory.at(i);
            // foldedName is the name in lower case with accents and the tilde removed ("Ñáñez"
            // becomes "nanez"); bareNationalId is the id without hyphens.
            shown << e.nationalId + " " + e.name + " " + e.phone + " " + e.foldedName + " " + e.bareNationalId;
        }
        QCOMPARE(shown, (QStringList{"8-1-4 álvaro +50760000004 alvaro 814", "8-1-3 Nuñez +50760000003 nunez 813",
                                     "8-1-1 Ñáñez +50760000001 nanez 811", "8-1-2 Oscar +50760000002 oscar 812"}));
        // The list's masked read leaves the stored record whole: the full read still has the notes.
        QCOMPARE(listCustomers(*db, uid).last().notes, std::optional<QString>("Corte bajo"));
        QCOMPARE(getCustomer(*db, uid, "8-1-2")->notes, std::optional<QString>("Corte bajo"));
    }

    // The three "Ana" names differ only in case, so their order comes from the store, not from the
    // name comparison.
    void equalNamesKeepTheStoreOrder()
    {
        REQUIRE_EMULATOR();
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createCustomer(*db, uid, "Ana", "6000-0001", "8-1-3", kCustomerNow);
        createCustomer(*db, uid, "ana", "6000-0002", "8-1-1", kCustomerNow);
        createCustomer(*db, uid, "Ana", "6000-0003", "8-1-2", kCustomerNow);
        createCustomer(*db, uid, "Beto", "6000-0004", "8-1-0", kCustomerNow);
        QStringList ids;
        for (const Customer &c : listCustomers(*db, uid))
            ids << c.nationalId;
        const CustomerDirectory directory = listCustomerDirectory(*db, uid);
        QStringList directoryIds;
        for (qsizetype i = 0; i < directory.size(); ++i)
            directoryIds << directory.at(i).nationalId;
        // The directory and the full list must agree on the order of tied names.
        QCOMPARE(directoryIds, ids);
        QCOMPARE(ids.last(), QString("8-1-0"));
        // "8-1-3" was created before "8-1-2" yet comes after it, so creation order does not break
        // the tie.
        QCOMPARE(ids.indexOf("8-1-2") < ids.indexOf("8-1-3"), true);
    }
};

VORNA_TEST_GUILESS_MAIN(CustomerOpsTest)
#include "test_customerops.moc"
