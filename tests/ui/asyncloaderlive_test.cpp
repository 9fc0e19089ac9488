// The data loader following the store's live changes: a change another client makes to what a
// screen shows runs its load again, and only what it was last given is followed.

#include "store/cloud/listen.h"
#include "testsupport/emulator.h"
#include "tests/testmain.h"
#include "tests/waiting.h"
#include "ui/elements/asyncloader.h"

#include <QTest>

#include <atomic>
#include <memory>

using namespace vorna;
using namespace vorna::cloud;
using vorna::test::kWait;

namespace {

// An owner with a client of their own and the query of one of their collections.
struct LoaderShop {
    QString uid = testsupport::newUid();
    std::shared_ptr<Firestore> db = testsupport::ownerStore(uid);

    Query collection(const QString &name) const
    {
        Query query;
        query.parentPath = QStringLiteral("businesses/") + uid;
        query.collectionId = name;
        return query;
    }
    void add(const QString &collection, const QString &id)
    {
        db->commit({Write::set(QStringLiteral("businesses/%1/%2/%3").arg(uid, collection, id),
                               {{"name", Value::fromString(id)}})});
    }
};

// Waits until a subscription of its own to the query has had its first snapshot: the loader's
// subscriptions, made before it on the same stream, are following by then.
bool followed(ListenStream &stream, const Query &query)
{
    QObject owner;
    bool initial = false;
    QObject::connect(stream.subscribe(query, &owner), &ListenSubscription::changed, &owner,
                     [&initial](const ListenSnapshot &snapshot) { initial = initial || snapshot.initial; });
    return test::waitFor([&initial] { return initial; });
}

// A loader that counts its runs, each reading one collection of the shop, and a stream of the
// shop's owner for it to follow.
struct CountedLoader {
    ListenStream stream;
    std::atomic<int> loads{0};
    AsyncLoader<int> loader;

    CountedLoader(const LoaderShop &shop, const QString &collection)
        : stream(testsupport::listenOptions(testsupport::forgedIdToken(shop.uid)))
        , loader([this, db = shop.db, query = shop.collection(collection)] {
            ++loads;
            return int(db->runQuery(query).size());
        })
    {
    }
};

} // namespace

class AsyncLoaderLiveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!testsupport::firestoreHost().isEmpty()); }

    void changeElsewhereRunsTheLoadAgain()
    {
        LoaderShop shop;
        CountedLoader counted(shop, QStringLiteral("staff"));
        auto &[stream, loads, loader] = counted;
        loader.follow(&stream, {shop.collection("staff")});
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(0), kWait);
        QVERIFY(followed(stream, shop.collection("staff")));
        QCOMPARE(loads.load(), 1);

        shop.add("staff", "tito");
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(1), kWait);
        QCOMPARE(loader.state(), LoadState::Ready);
    }

    // A change made after the load read and before the subscription started is in the first
    // snapshot only: it runs the load once more.
    void changeBeforeTheFirstSnapshotIsNotMissed()
    {
        LoaderShop shop;
        CountedLoader counted(shop, QStringLiteral("staff"));
        auto &[stream, loads, loader] = counted;
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(0), kWait);
        shop.add("staff", "tito");
        loader.follow(&stream, {shop.collection("staff")});
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(1), kWait);
        QCOMPARE(loads.load(), 2);
        // Following the same targets again changes nothing.
        loader.follow(&stream, {shop.collection("staff")});
        QVERIFY(followed(stream, shop.collection("staff")));
        test::deliverPostedEvents();
        QVERIFY(!loader.isRunning());
        QCOMPARE(loads.load(), 2);
    }

    // A screen that moves to other data follows the new queries alone.
    void followsOnlyWhatItWasLastGiven()
    {
        LoaderShop shop;
        CountedLoader counted(shop, QStringLiteral("timeOff"));
        auto &[stream, loads, loader] = counted;
        loader.follow(&stream, {shop.collection("staff")});
        loader.follow(&stream, {shop.collection("timeOff")});
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(0), kWait);
        QVERIFY(followed(stream, shop.collection("timeOff")));
        QCOMPARE(loads.load(), 1);

        // Both changes reach the stream in this order; only the second one's query is followed.
        shop.add("staff", "tito");
        shop.add("timeOff", "feriado");
        QTRY_COMPARE_WITH_TIMEOUT(loader.data(), std::optional<int>(1), kWait);
        QVERIFY(!loader.isRunning());
        QCOMPARE(loads.load(), 2);

        loader.follow(nullptr, QList<Query>{});
        shop.add("timeOff", "vacaciones");
        QVERIFY(followed(stream, shop.collection("timeOff")));
        test::deliverPostedEvents();
        QVERIFY(!loader.isRunning());
        QCOMPARE(loads.load(), 2);
    }
};

VORNA_TEST_MAIN(AsyncLoaderLiveTest)
#include "asyncloaderlive_test.moc"
