// The access rules in firebase/firestore.rules, proved allowed and denied on the emulator: an
// owner reaches only the tree of their own business; a booking slug is claimed only in the
// commit that sets the owner's booking slug to it, and then changed or released only by that
// owner.

#include "cloudtestsupport.h"
#include "tests/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace vorna;
using namespace vorna::cloud;

namespace {

// A value written as plain JSON: whole numbers are integers, other numbers doubles.
Value plainValue(const QJsonValue &json)
{
    // Nested arrays and objects are converted item by item through this same function.
    switch (json.type()) {
    case QJsonValue::Null: return Value::null();
    case QJsonValue::Bool: return Value::fromBool(json.toBool());
    case QJsonValue::Double: {
        const double d = json.toDouble();
        // 800.0 survives the round trip through qint64 and becomes the integer 800, while 8.5
        // becomes 8 after the cast, differs from 8.5, and stays a double.
        return d == double(qint64(d)) ? Value::fromInt(qint64(d)) : Value::fromDouble(d);
    }
    case QJsonValue::String: return Value::fromString(json.toString());
    case QJsonValue::Array: {
        QList<Value> items;
        for (const QJsonValue &item : json.toArray())
            items.append(plainValue(item));
        return Value::fromArray(items);
    }
    case QJsonValue::Object: {
        Fields fields;
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            fields.insert(it.key(), plainValue(it.value()));
        return Value::fromMap(fields);
    }
    // Undefined, and any type not listed, ends as null after the switch.
    case QJsonValue::Undefined: break;
    }
    return Value::null();
}


// Holder and Stranger are used as indexes into the uids array; Anonymous has no uid and is never
// used as an index.
enum Actor { Holder, Stranger, Anonymous };
// Rows store these as int, and the tests cast them back to Op.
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
        QTest::addColumn<QString>("target");     // business, appointment, newAppointment, bookingGuard, heldSlug, freeSlug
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
        // A customer's booking guard is the business's own, as everything under it.
        QTest::newRow("owner updates a booking guard") << int(Holder) << int(Set) << "bookingGuard" << 0 << true;
        QTest::newRow("other owner reads a booking guard") << int(Stranger) << int(Get) << "bookingGuard" << 0 << false;
        QTest::newRow("other owner writes a booking guard") << int(Stranger) << int(Set) << "bookingGuard" << 0 << false;
        QTest::newRow("signed out reads a booking guard") << int(Anonymous) << int(Get) << "bookingGuard" << 0 << false;

        // The stranger has no business, so its claim can't come with a booking that names it.
        QTest::newRow("claim alone, by an owner without a business") << int(Stranger) << int(Set) << "freeSlug" << int(Stranger) << false;
        QTest::newRow("claim naming another owner") << int(Stranger) << int(Set) << "freeSlug" << int(Holder) << false;
        QTest::newRow("signed out claims a free slug") << int(Anonymous) << int(Set) << "freeSlug" << int(Holder) << false;
        // A rewrite that keeps the same uid, made by the holder.
        QTest::newRow("holder rewrites its claim") << int(Holder) << int(Set) << "heldSlug" << int(Holder) << true;
        QTest::newRow("holder updates its claim") << int(Holder) << int(Update) << "heldSlug" << int(Holder) << true;
        QTest::newRow("holder hands its claim to another") << int(Holder) << int(Set) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("holder releases its claim") << int(Holder) << int(Delete) << "heldSlug" << 0 << true;
        QTest::newRow("other owner takes a held slug") << int(Stranger) << int(Set) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("other owner updates a held slug") << int(Stranger) << int(Update) << "heldSlug" << int(Stranger) << false;
        QTest::newRow("other owner releases a held slug") << int(Stranger) << int(Delete) << "heldSlug" << 0 << false;
        QTest::newRow("signed out releases a held slug") << int(Anonymous) << int(Delete) << "heldSlug" << 0 << false;
        // Even the holder can't read a claim, while the admin reads below succeed.
        QTest::newRow("claims are not readable, even by the holder") << int(Holder) << int(Get) << "heldSlug" << 0 << false;
    }

    void accessRules()
    {
        QFETCH(int, actor);
        QFETCH(int, op);
        QFETCH(QString, target);
        QFETCH(int, claimFor);
        QFETCH(bool, allowed);

        // Fresh ids in every row keep rows apart on the emulator, which they all share.
        const QString uids[] = {QStringLiteral("holder") + Firestore::newId(), QStringLiteral("stranger") + Firestore::newId()};
        const QString business = QStringLiteral("businesses/") + uids[Holder];
        // Lower-cased because a slug with upper-case letters is refused, as the badUpper row of
        // slugClaimCommits shows.
        const QString heldSlug = QStringLiteral("slugs/held-") + Firestore::newId().toLower();
        // Ordered like targets; a2 and the free slug are never seeded, so a Set on them creates
        // the document.
        const QString paths[] = {business, business + "/appointments/a1", business + "/appointments/a2",
                                 business + "/bookingGuards/8-123-4567", heldSlug,
                                 QStringLiteral("slugs/free-") + Firestore::newId().toLower()};
        const QStringList targets{"business", "appointment", "newAppointment", "bookingGuard", "heldSlug", "freeSlug"};
        const QString path = paths[targets.indexOf(target)];
        const bool slug = target.endsWith("Slug");

        // Seeded with the emulator's admin bearer, which the rules do not apply to.
        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        // The holder's booking names the held slug, which ties that claim to the holder; the slug
        // is the part of the path after "slugs/".
        const Fields booking{{"slug", Value::fromString(heldSlug.section(u'/', 1))}};
        // All seed documents are written in one admin commit, before the actor acts.
        admin.commit({Write::set(business, {{"name", Value::fromString("Barbería Central")},
                                            {"booking", Value::fromMap(booking)}}),
                      Write::set(paths[1], {{"status", Value::fromString("confirmed")}}),
                      Write::set(paths[3], {{"held", Value::fromArray({})}}),
                      Write::set(heldSlug, {{"uid", Value::fromString(uids[Holder])}})});
        // Snapshot taken to prove that a refused write changed nothing.
        const std::optional<Document> before = admin.get(path);

        // A signed-out actor gets options with an empty token.
        Firestore db(makeCurlTransport(), actor == Anonymous ? test::emulatorOptions(QString())
                                                             : test::emulatorOptionsForUid(uids[actor]));
        // Slug targets get {uid: uids[claimFor]}; claimFor 0 is the holder's uid. Every other
        // target gets {status: cancelled}.
        const Fields written = slug ? Fields{{"uid", Value::fromString(uids[claimFor])}}
                                    : Fields{{"status", Value::fromString("cancelled")}};
        QString code;
        try {
            switch (Op(op)) {
            case Get: db.get(path); break;
            // A List always queries the appointments under the holder's business; path is not used
            // for it.
            case List: {
                Query query;
                query.parentPath = business;
                query.collectionId = QStringLiteral("appointments");
                db.runQuery(query);
                break;
            }
            case Set: db.commit({Write::set(path, written)}); break;
            // The update mask is every written field, so only those fields change.
            case Update: db.commit({Write::update(path, written, written.keys())}); break;
            case Delete: db.commit({Write::remove(path)}); break;
            }
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));

        // A refused write changes nothing; an allowed one did what it says.
        const std::optional<Document> after = admin.get(path);
        // Reads and refused writes must leave both the existence and the fields as they were
        // seeded.
        if (op == Get || op == List || !allowed) {
            QCOMPARE(after.has_value(), before.has_value());
            if (after)
                QVERIFY(after->fields == before->fields);
        } else if (op == Delete) {
            QVERIFY(!after.has_value());
        } else {
            QVERIFY(after.has_value());
            // A Set replaces the whole document, and an update of the only stored field leaves
            // that one field, so in both cases the fields must equal written.
            QVERIFY(after->fields == written);
        }
    }

    // Whole commits as saveBooking and a hostile client could send them. The owner has a
    // business whose booking names `old`, which it holds; `taken` is held by another owner.
    void slugClaimCommits_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("first claim with the booking that names it") << "first" << true;
        QTest::newRow("move: release the old, claim the new, booking names the new") << "move" << true;
        QTest::newRow("claim while keeping the old claim") << "keepOld" << false;
        QTest::newRow("claim the booking does not name") << "notNamed" << false;
        QTest::newRow("claim holding more than the uid") << "extraField" << false;
        QTest::newRow("claim naming another owner, booking names it") << "otherUid" << false;
        QTest::newRow("claim without a business") << "noBusiness" << false;
        QTest::newRow("claim with upper-case letters") << "badUpper" << false;
        QTest::newRow("claim of two characters") << "badShort" << false;
        QTest::newRow("claim of forty-one characters") << "badLong" << false;
        QTest::newRow("claim with a double hyphen") << "badHyphens" << false;
        QTest::newRow("claim ending in a hyphen") << "badEnd" << false;
        QTest::newRow("claim of forty characters") << "long40" << true;
        QTest::newRow("take a slug another owner holds") << "taken" << false;
        QTest::newRow("release a claim that is already gone") << "releaseGone" << true;
        QTest::newRow("signed out releases a claim that is gone") << "anonReleaseGone" << false;
    }

    void slugClaimCommits()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, allowed);

        // Lower case so that slugs built from it pass the case rule unless a row changes them on
        // purpose.
        const QString tag = Firestore::newId().toLower();
        const QString owner = QStringLiteral("owner") + Firestore::newId();
        const QString rival = QStringLiteral("rival") + Firestore::newId();
        const QString business = QStringLiteral("businesses/") + owner;
        const QString old = QStringLiteral("old-") + tag, taken = QStringLiteral("taken-") + tag;
        // bookingNaming updates only the business's booking field, through its mask, so the
        // business's name is kept.
        const auto claimPath = [](const QString &slug) { return QStringLiteral("slugs/") + slug; };
        const auto claim = [](const QString &uid) { return Fields{{"uid", Value::fromString(uid)}}; };
        const auto bookingNaming = [&](const QString &slug) {
            const Fields map{{"booking", Value::fromMap({{"slug", Value::fromString(slug)}, {"enabled", Value::fromBool(true)}})}};
            return Write::update(business, map, {QStringLiteral("booking")});
        };

        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        // The rival's claim is always seeded; the rival has no business.
        QList<Write> seed{Write::set(claimPath(taken), claim(rival))};
        // The bad rows share the first-claim setup, so the shape of the slug is the only thing
        // they vary.
        const bool firstClaim = scenario == u"first" || scenario == u"long40" || scenario.startsWith(u"bad");
        if (scenario != u"noBusiness") {
            Fields fields{{"name", Value::fromString("Barbería")}};
            // In every other scenario with a business, the booking names old, and old is already
            // claimed by the owner.
            if (!firstClaim) {
                fields.insert("booking", Value::fromMap({{"slug", Value::fromString(old)}}));
                seed.append(Write::set(claimPath(old), claim(owner)));
            }
            seed.append(Write::set(business, fields));
        }
        admin.commit(seed);

        const QString fresh = QStringLiteral("new-") + tag;
        // Each bad slug carries tag so it stays unique; if tag had 20 characters, badLong would
        // pad 21 'a's to 41 characters and long40 would pad 20 'b's to 40.
        const QMap<QString, QString> badSlugs{{"badUpper", "New-" + tag},
                                              {"badShort", tag.left(2)},
                                              {"badLong", QString(41 - tag.size(), u'a') + tag},
                                              {"badHyphens", "new--" + tag},
                                              {"badEnd", "new-" + tag + "-"},
                                              {"long40", QString(40 - tag.size(), u'b') + tag}};
        // Scenarios that are not bad rows target fresh, the "new-" slug.
        const QString target = badSlugs.value(scenario, fresh);
        QList<Write> writes;
        // A first claim sets the booking and the claim in the same commit.
        if (firstClaim) {
            writes = {bookingNaming(target), Write::set(claimPath(target), claim(owner))};
        } else if (scenario == u"move") {
            writes = {Write::remove(claimPath(old)), bookingNaming(fresh), Write::set(claimPath(fresh), claim(owner))};
        } else if (scenario == u"keepOld") {
            // The old claim is left in place next to the new one.
            writes = {bookingNaming(fresh), Write::set(claimPath(fresh), claim(owner))};
        } else if (scenario == u"notNamed") {
            // The booking still names old, so the new claim is not named by it.
            writes = {Write::remove(claimPath(old)), Write::set(claimPath(fresh), claim(owner))};
        } else if (scenario == u"extraField") {
            Fields extra = claim(owner);
            extra.insert("enabled", Value::fromBool(true));
            writes = {Write::remove(claimPath(old)), bookingNaming(fresh), Write::set(claimPath(fresh), extra)};
        } else if (scenario == u"otherUid") {
            writes = {Write::remove(claimPath(old)), bookingNaming(fresh), Write::set(claimPath(fresh), claim(rival))};
        } else if (scenario == u"noBusiness") {
            // The business is never seeded in this scenario.
            writes = {Write::set(claimPath(fresh), claim(owner))};
        } else if (scenario == u"taken") {
            // The claim is set over the rival's document, with the booking naming taken.
            writes = {Write::remove(claimPath(old)), bookingNaming(taken), Write::set(claimPath(taken), claim(owner))};
        } else if (scenario == u"releaseGone" || scenario == u"anonReleaseGone") {
            // Deletes a claim that was never written.
            writes = {Write::remove(claimPath(QStringLiteral("gone-") + tag))};
        }
        // Catches a scenario name that matched no branch.
        QVERIFY(!writes.isEmpty());
        // For taken and the release rows, target is fresh, which none of their writes touch.
        const auto before = admin.get(claimPath(target));

        Firestore db(makeCurlTransport(), scenario == u"anonReleaseGone" ? test::emulatorOptions(QString())
                                                                       : test::emulatorOptionsForUid(owner));
        QString code;
        try {
            db.commit(writes);
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));

        // A refused commit changed nothing: the claims are as seeded.
        const auto claimed = admin.get(claimPath(target));
        // releaseGone is skipped because its target was never written; for every other allowed
        // row, the claim must hold the owner's uid and nothing more.
        if (allowed && scenario != u"releaseGone") {
            QVERIFY(claimed);
            QCOMPARE(claimed->fields, claim(owner));
        } else if (!allowed) {
            // The rival's claim must survive every refused commit, including the taken row, whose
            // write went to that claim.
            QCOMPARE(admin.get(claimPath(taken))->fields, claim(rival));
            QCOMPARE(claimed.has_value(), before.has_value());
            // Old was seeded only when there was a business and no first claim, so only then must
            // it still exist.
            if (!firstClaim && scenario != u"noBusiness")
                QVERIFY(admin.get(claimPath(old)));
        }
    }

    // Only the booking service (admin rights) marks a booking as made online: the owner's
    // writes create desk bookings and leave the channel of an existing one as it is.
    void appointmentChannel_data()
    {
        QTest::addColumn<QString>("seeded");    // the stored appointment's channel: "none" (field absent), "web"; empty: no appointment
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("channel");   // written; empty: not written
        QTest::addColumn<bool>("allowed");

        // An empty seeded value means there is no appointment, so these Sets create one.
        QTest::newRow("desk booking") << "" << int(Set) << "desk" << true;
        QTest::newRow("booking without a channel") << "" << int(Set) << "" << true;
        QTest::newRow("new booking marked online") << "" << int(Set) << "web" << false;
        QTest::newRow("new booking with an unknown channel") << "" << int(Set) << "phone" << false;
        QTest::newRow("online booking cancelled") << "web" << int(Update) << "" << true;
        QTest::newRow("online booking deleted") << "web" << int(Delete) << "" << true;
        QTest::newRow("online booking relabelled as desk") << "web" << int(Update) << "desk" << false;
        // A Set replaces every field, so this write would drop the stored web channel.
        QTest::newRow("online booking rewritten without its channel") << "web" << int(Set) << "" << false;
        QTest::newRow("older booking cancelled") << "none" << int(Update) << "" << true;
        // The stored booking has no channel field, and the owner can't add web to it.
        QTest::newRow("older booking marked online") << "none" << int(Update) << "web" << false;
    }

    void appointmentChannel()
    {
        QFETCH(QString, seeded);
        QFETCH(int, op);
        QFETCH(QString, channel);
        QFETCH(bool, allowed);

        const QString uid = QStringLiteral("owner") + Firestore::newId();
        const QString path = QStringLiteral("businesses/%1/appointments/a1").arg(uid);
        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        if (!seeded.isEmpty()) {
            Fields stored{{"status", Value::fromString("confirmed")}};
            if (seeded != u"none")
                stored.insert("channel", Value::fromString(seeded));
            admin.commit({Write::set(path, stored)});
        }
        const std::optional<Document> before = admin.get(path);

        // The status is always written; channel is added only when the row names one.
        Fields written{{"status", Value::fromString("cancelled")}};
        if (!channel.isEmpty())
            written.insert("channel", Value::fromString(channel));
        Firestore db(makeCurlTransport(), test::emulatorOptionsForUid(uid));
        QString code;
        try {
            switch (Op(op)) {
            case Set: db.commit({Write::set(path, written)}); break;
            case Update: db.commit({Write::update(path, written, written.keys())}); break;
            case Delete: db.commit({Write::remove(path)}); break;
            // Get and List exist only to cover every Op value in the switch.
            case Get:
            case List: QFAIL("reads are not part of this table");
            }
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));
        const std::optional<Document> after = admin.get(path);
        if (!allowed) {
            QCOMPARE(after.has_value(), before.has_value());
            if (after)
                QCOMPARE(after->fields, before->fields);
        } else if (op == Delete) {
            QVERIFY(!after);
        } else {
            // Only the status is checked, because an update leaves a stored channel in place.
            QVERIFY(after);
            QCOMPARE(after->fields.value("status").toString(), QString("cancelled"));
        }
    }

    // The services an appointment was booked for and their price: the owner's writes keep to
    // the stored types and bounds, and an appointment without them (a free description, an
    // older booking) stays writable.
    void appointmentServices_data()
    {
        QTest::addColumn<QString>("stored");     // JSON of the stored `services` (written by the booking service); empty: none
        QTest::addColumn<QString>("services");   // JSON of the written `services`; empty: not written
        QTest::addColumn<QString>("price");      // JSON of the written `priceCents`; empty: not written
        QTest::addColumn<bool>("allowed");

        const QString cut = R"({"id":"a1b2c3d4","name":"Corte","minutes":30,"priceCents":800})";
        const QString beard = R"({"id":"barba-1","name":"Barba","minutes":15,"priceCents":500})";
        // Repeats one item n times as a JSON list, so list(beard, 2) gives "[beard,beard]".
        const auto list = [](const QString &item, int n) {
            QStringList items;
            for (int i = 0; i < n; ++i)
                items << item;
            return QLatin1Char('[') + items.join(u',') + QLatin1Char(']');
        };
        QTest::newRow("free description: neither field") << "" << "" << "" << true;
        // 1300 is 800 + 500, the two service prices.
        QTest::newRow("two services and their price") << "" << "[" + cut + "," + beard + "]" << "1300" << true;
        // Ten items are accepted and eleven are refused; the prices 5000 and 5500 are 10 and 11
        // times 500.
        QTest::newRow("ten services") << "" << list(beard, 10) << "5000" << true;
        QTest::newRow("eleven services") << "" << list(beard, 11) << "5500" << false;
        // "null" becomes a null priceCents through plainValue.
        QTest::newRow("no price stored") << "" << "[" + cut + "]" << "null" << true;
        // "800" appears in cut only as its price, so the service here costs 0.
        QTest::newRow("free of charge") << "" << "[" + QString(cut).replace("800", "0") + "]" << "0" << true;
        QTest::newRow("services not a list") << "" << cut << "800" << false;
        QTest::newRow("service with a field more") << "" << "[" + QString(cut).replace("}", R"(,"x":1})") + "]" << "800" << false;
        QTest::newRow("service without its price") << "" << R"([{"id":"a1","name":"Corte","minutes":30}])" << "800" << false;
        // "30" appears in cut only as the minutes; 10 is refused here and 540 in the next row.
        QTest::newRow("service of ten minutes") << "" << "[" + QString(cut).replace("30", "10") + "]" << "800" << false;
        QTest::newRow("service of nine hours") << "" << "[" + QString(cut).replace("30", "540") + "]" << "800" << false;
        QTest::newRow("service named with 61 characters") << "" << "[" + QString(cut).replace("Corte", QString(61, u'x')) + "]" << "800" << false;
        // The id becomes the number 7 instead of a text.
        QTest::newRow("service id not a text") << "" << "[" + QString(cut).replace(R"("a1b2c3d4")", "7") + "]" << "800" << false;
        QTest::newRow("service price as text") << "" << "[" + QString(cut).replace("800", "\"8.00\"") + "]" << "800" << false;
        // This bound is for the price of one service; the total price has its own, larger one in
        // the last price row.
        QTest::newRow("service price over the money bound") << "" << "[" + QString(cut).replace("800", "1000001") + "]" << "800" << false;
        QTest::newRow("price without services") << "" << "" << "2500" << true;
        QTest::newRow("negative price") << "" << "[" + cut + "]" << "-1" << false;
        QTest::newRow("price as text") << "" << "[" + cut + "]" << "\"8.00\"" << false;
        // plainValue keeps 8.5 as a double, so it is not a whole number of cents.
        QTest::newRow("price in dollars with cents") << "" << "[" + cut + "]" << "8.5" << false;
        QTest::newRow("price over the bound") << "" << "[" + cut + "]" << "10000001" << false;
        // The owner cancels an online booking of more services than the owner may write: the
        // list it keeps is not checked again.
        QTest::newRow("stored list kept on a status change") << list(beard, 30) << list(beard, 30) << "15000" << true;
        // Two stored items rewritten as eleven exceed the limit of ten, because the list changed.
        QTest::newRow("stored list rewritten too long") << list(beard, 2) << list(beard, 11) << "5500" << false;
    }

    void appointmentServices()
    {
        QFETCH(QString, stored);
        QFETCH(QString, services);
        QFETCH(QString, price);
        QFETCH(bool, allowed);

        const QString uid = QStringLiteral("owner") + Firestore::newId();
        const QString path = QStringLiteral("businesses/%1/appointments/a1").arg(uid);
        // A Set replaces the whole document, so a stored services list is dropped unless it is
        // written again.
        Fields written{{"status", Value::fromString("confirmed")}, {"description", Value::fromString("Corte")}};
        // The JSON text is wrapped in an array because QJsonDocument parses only an object or an
        // array at the top level; that is what lets "1300" and "null" parse.
        const auto value = [](const QString &json) {
            return plainValue(QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0));
        };
        if (!services.isEmpty())
            written.insert("services", value(services));
        if (!price.isEmpty())
            written.insert("priceCents", value(price));

        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        // Stored by the admin, so a list longer than the owner may write can exist before the
        // owner's write.
        if (!stored.isEmpty())
            admin.commit({Write::set(path, {{"status", Value::fromString("confirmed")}, {"services", value(stored)}})});
        const std::optional<Document> before = admin.get(path);

        Firestore db(makeCurlTransport(), test::emulatorOptionsForUid(uid));
        QString code;
        try {
            db.commit({Write::set(path, written)});
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));
        const std::optional<Document> after = admin.get(path);
        if (allowed) {
            QVERIFY(after);
            // The allowed Set leaves exactly the written fields.
            QCOMPARE(after->fields, written);
        } else {
            QCOMPARE(after.has_value(), before.has_value());
            if (after)
                QCOMPARE(after->fields, before->fields);
        }
    }

    // When the reminder was sent: a timestamp of this century, or nothing at all.
    void reminderSentAt_data()
    {
        QTest::addColumn<int>("kind");      // 0: not written, 1: timestamp, 2: text, 3: null
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("not written (older documents)") << 0 << qint64(0) << true;
        QTest::newRow("sent this morning") << 1 << Q_INT64_C(1797166800000) << true;
        QTest::newRow("cleared to null") << 3 << qint64(0) << true;
        QTest::newRow("written as text") << 2 << qint64(0) << false;
        QTest::newRow("before 2020") << 1 << Q_INT64_C(1500000000000) << false;
        QTest::newRow("in the next century") << 1 << Q_INT64_C(4200000000000) << false;
    }

    void reminderSentAt()
    {
        QFETCH(int, kind);
        QFETCH(qint64, ms);
        QFETCH(bool, allowed);

        const QString uid = QStringLiteral("owner") + Firestore::newId();
        const QString path = QStringLiteral("businesses/%1/appointments/a1").arg(uid);
        Firestore admin(makeCurlTransport(), test::emulatorOptions(test::emulatorAdminToken));
        // Every row starts from an appointment with no reminderSentAt.
        admin.commit({Write::set(path, {{"status", Value::fromString("confirmed")}})});

        Fields written;
        switch (kind) {
        // Only the status changes, so the field stays absent.
        case 0: written.insert("status", Value::fromString("completed")); break;
        case 1: written.insert("reminderSentAt", Value::fromInstant(Instant::fromMs(ms))); break;
        case 2: written.insert("reminderSentAt", Value::fromString("2026-12-14T10:00:00Z")); break;
        // A null value is still a field, so an allowed null write makes contains() true.
        case 3: written.insert("reminderSentAt", Value::null()); break;
        }
        Firestore db(makeCurlTransport(), test::emulatorOptionsForUid(uid));
        QString code;
        try {
            // The mask is just the written key, so the seeded status is kept in the rows that
            // don't write it.
            db.commit({Write::update(path, written, written.keys())});
        } catch (const StoreError &error) {
            code = error.code();
        }
        QCOMPARE(code, allowed ? QString() : QStringLiteral("permission-denied"));
        const Fields after = admin.get(path)->fields;
        // Present only after an allowed write of the field itself: a timestamp or a null.
        QCOMPARE(after.contains("reminderSentAt"), allowed && kind != 0);
    }
};

// Entry point of the test binary, run without a GUI.
VORNA_TEST_GUILESS_MAIN(TestFirestoreRules)
#include "tst_firestorerules.moc"
