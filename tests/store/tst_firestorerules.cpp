// The access rules in firebase/firestore.rules, proved allowed and denied on the emulator: an
// owner reaches only the tree of their own business; a booking slug is claimed by a signed-in
// owner naming themself and then changed or released only by that owner.

#include "cloudtestsupport.h"

#include <QtTest>

using namespace vorna;
using namespace vorna::cloud;

namespace {

enum Actor { Holder, Stranger, Anonymous };
enum Op { Get, List, Set, Update, Delete };

} // namespace

class TestFirestoreRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { VORNA_REQUIRE_EMULATOR(); }

    void accessRules_data()
    {
        QTest::addColumn<int>("actor");
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("target");     // business, appointment, newAppointment, heldSlug, freeSlug
        QTest::addColumn<int>("claimFor");       // whose uid a slug write names
        QTest::addColumn<bool>("allowed");

        QTest::newRow("owner reads own business") << int(Holder) << int(Get) << "business" << 0 << true;
        QTest::newRow("owner lists own appointments") << int(Holder) << int(List) << "appointment" << 0 << true;
        QTest::newRow("owner creates own appointment") << int(Holder) << int(Set) << "newAppointment" << 0 << true;
        QTest::newRow("owner updates own appointment") << int(Holder) << int(Update) << "appointment" << 0 << true;
        QTest::newRow("owner deletes own appointment") << int(Holder) << int(Delete) << "appointment" << 0 << true;
        QTest::newRow("other owner reads the business") << int(Stranger) << int(Get) << "business" << 0 << false;
        QTest::newRow("other owner reads an appointment") << int(Stranger) << int(Get) << "appointment" << 0 << false;
        QTest::newRow("other owner lists the appointments") << int(Stranger) << int(List) << "appointment" << 0 << false;
        QTest::newRow("other owner writes into the tree") << int(Stranger) << int(Set) << "newAppointment" << 0 << false;
        QTest::newRow("other owner overwrites the business") << int(Stranger) << int(Set) << "business" << 0 << false;
        QTest::newRow("other owner updates an appointment") << int(Stranger) << int(Update) << "appointment" << 0 << false;
        QTest::newRow("other owner deletes an appointment") << int(Stranger) << int(Delete) << "appointment" << 0 << false;
        QTest::newRow("signed out reads the business") << int(Anonymous) << int(Get) << "business" << 0 << false;
        QTest::newRow("signed out lists the appointments") << int(Anonymous) << int(List) << "appointment" << 0 << false;
        QTest::newRow("signed out writes into the tree") << int(Anonymous) << int(Set) << "newAppointment" << 0 << false;

        QTest::newRow("signed-in owner claims a free slug") << int(Stranger) << int(Set) << "freeSlug" << int(Stranger) << true;
        QTest::newRow("claim naming another owner") << int(Stranger) << int(Set) << "freeSlug" << int(Holder) << false;
        QTest::newRow("signed out claims a free slug") << int(Anonymous) << int(Set) << "freeSlug" << int(Holder) << false;
        QTest::newRow("holder rewrites its claim") << int(Holder) << int(Set) << "heldSlug" << int(Holder) << true;
        QTest::newRow("holder updates its claim") << int(Holder) << int(Update) << "heldSlug" << int(Holder) << true;
        QTest::newRow("holder hands its claim to another") << int(Holder) << int(Set) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("holder releases its claim") << int(Holder) << int(Delete) << "heldSlug" << 0 << true;
        QTest::newRow("other owner takes a held slug") << int(Stranger) << int(Set) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("other owner updates a held slug") << int(Stranger) << int(Update) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("other owner releases a held slug") << int(Stranger) << int(Delete) << "heldSlug" << 0 << false;
        QTest::newRow("signed out releases a held slug") << int(Anonymous) << int(Delete) << "heldSlug" << 0 << false;
        QTest::newRow("claims are not readable, even by the holder") << int(Holder) << int(Get) << "heldSlug" << 0 << false;
    }

    void accessRules()
    {
        QFETCH(int, actor);
        QFETCH(int, op);
        QFETCH(QString, target);
        QFETCH(int, claimFor);
        QFETCH(bool, allowed);

        const QString uids[] = {QStringLiteral("holder") + Firestore::newId(), QStringLiteral("stranger") + Firestore::newId()};
        const QString business = QStringLiteral("businesses/") + uids[Holder];
        const QString heldSlug = QStringLiteral("slugs/held-") + Firestore::newId().toLower();
        const QString paths[] = {business, business + "/appointments/a1", business + "/appointments/a2", heldSlug,
                                 QStringLiteral("slugs/free-") + Firestore::newId().toLower()};
        const QStringList targets{"business", "appointment", "newAppointment", "heldSlug", "freeSlug"};
        const QString path = paths[targets.indexOf(target)];
        const bool slug = target.endsWith("Slug");

        // Seeded with the emulator's admin bearer, which the rules do not apply to.
        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        admin.commit({Write::set(business, {{"name", Value::fromString("Barbería Central")}}),
                      Write::set(paths[1], {{"status", Value::fromString("confirmed")}}),
                      Write::set(heldSlug, {{"uid", Value::fromString(uids[Holder])}})});
        const std::optional<Document> before = admin.get(path);

        Firestore db(makeCurlTransport(), actor == Anonymous ? test::emulatorOptions(QString())
                                                             : test::emulatorOptionsForUid(uids[actor]));
        const Fields written = slug ? Fields{{"uid", Value::fromString(uids[claimFor])}, {"enabled", Value::fromBool(true)}}
                                    : Fields{{"status", Value::fromString("cancelled")}};
        QString code;
        try {
            switch (Op(op)) {
            case Get: db.get(path); break;
            case List: {
                Query query;
                query.parentPath = business;
                query.collectionId = QStringLiteral("appointments");
                db.runQuery(query);
                break;
            }
            case Set: db.commit({Write::set(path, written)}); break;
            case Update: db.commit({Write::update(path, written, written.keys())}); break;
            case Delete: db.commit({Write::remove(path)}); break;
            }
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));

        // A refused write changes nothing; an allowed one did what it says.
        const std::optional<Document> after = admin.get(path);
        if (op == Get || op == List || !allowed) {
            QCOMPARE(after.has_value(), before.has_value());
            if (after)
                QVERIFY(after->fields == before->fields);
        } else if (op == Delete) {
            QVERIFY(!after.has_value());
        } else {
            QVERIFY(after.has_value());
            QVERIFY(after->fields == written);
        }
    }
};

QTEST_GUILESS_MAIN(TestFirestoreRules)
#include "tst_firestorerules.moc"
