// Business, staff and time-off operations against the Firestore emulator (access rules loaded).

#include "opsfixture.h"
#include "tests/testmain.h"

#include "store/businessops.h"

#include <QTest>

#include <atomic>

using namespace vorna;
using namespace vorna::testing;

namespace {

// Fixed instant passed as "now" to every creating call, so stored timestamps can be compared
// exactly, as station->createdAt == kBusinessNow below.
const Instant kBusinessNow = at("2025-03-10", "08:00");

// Enabled booking settings with one service item, where only the slug varies, so the tests can
// tell successive saves apart by the stored slug alone.
BookingSettings booking(const QString &slug)
{
    return BookingSettings{true, slug, {ServiceItem{"a1b2c3d4", "Corte de cabello", 30, 800}}};
}

// Reads the slug document through the admin client rather than the owner's, and returns its "uid"
// field, or an empty string when no document exists; the tests compare against an empty string to
// check that a slug is free.
QString slugOwner(const QString &slug)
{
    const auto doc = adminClient()->get(paths::slug(slug));
    return doc ? doc->fields.value("uid").toString() : QString();
}

// Forwards every request to the emulator, but loses the reply of the first commit: the commit
// is applied and the caller learns nothing, as when a connection drops at the wrong moment.
class LostCommitReply : public cloud::HttpTransport {
public:
    // The real transport runs first, so the commit reaches the emulator; only afterwards is the
    // first successful ":commit" reply replaced with status 0 and an empty body. exchange(true)
    // lets exactly one reply be dropped, and every later commit passes through unchanged.
    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        cloud::HttpResponse response = m_inner->send(request);
        if (request.url.contains(QLatin1String(":commit")) && response.status == 200 && !m_dropped.exchange(true))
            return cloud::HttpResponse{0, {}, QStringLiteral("reply lost")};
        return response;
    }
    // Lets a test confirm the fault was really injected; without this check a test could pass
    // without any reply ever being lost.
    bool dropped() const { return m_dropped; }

private:
    // Each relay owns its own curl transport to the emulator.
    std::shared_ptr<cloud::HttpTransport> m_inner = cloud::makeCurlTransport();
    std::atomic<bool> m_dropped{false};
};

} // namespace

class BusinessOpsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test slot, because each slot in this class talks to the emulator.
    void init() { REQUIRE_EMULATOR(); }

    // Creating a business also writes an "agenda" station with seven weekly-hour entries; the
    // first covers day 0 from 07:00 to 21:00, and its createdAt is the "now" passed in.
    void createdBusinessHasItsDefaultStation()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        // A fresh uid starts with no business, so everything read afterwards was written by
        // createBusiness.
        QVERIFY(!getBusiness(*db, uid));
        createBusiness(*db, uid, "Barbería El Punto", kBusinessNow);
        const auto b = getBusiness(*db, uid);
        QVERIFY(b);
        QCOMPARE(b->name, QString("Barbería El Punto"));
        QVERIFY(!b->phone && !b->address && !b->booking);
        const auto station = getResource(*db, uid, "agenda");
        QVERIFY(station);
        QCOMPARE(station->name, QString("Agenda"));
        QCOMPARE(station->kind, QString("station"));
        QCOMPARE(station->weeklyHours.size(), 7);
        QCOMPARE(station->weeklyHours[0], (WeeklyHours{0, "07:00", "21:00"}));
        QCOMPARE(station->createdAt, kBusinessNow);
        // The default station is not listed as staff; listStaff returns the "person" resources
        // saved in staffInCreationOrderInactiveIncluded.
        QVERIFY(listStaff(*db, uid).isEmpty());
    }

    // Two first submissions (two windows) both saw no business; the second must not wipe what
    // the owner set up after the first.
    void secondCreationChangesNothing()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createBusiness(*db, uid, "Barbería Primera", kBusinessNow);
        updateBusinessSettings(*db, uid, "Barbería Primera", QString("+5072234567"), QString("Calle 50"));
        // The slug includes the first 12 characters of the lowercased uid, because slug documents
        // are addressed by slug alone (paths::slug takes no uid), so each run needs a slug no
        // other business holds.
        const QString slug = "primera-" + uid.toLower().left(12);
        QVERIFY(saveBooking(*db, uid, booking(slug), std::nullopt).ok);
        Resource station = *getResource(*db, uid, "agenda");
        station.name = "Sillón 1";
        saveResource(*db, uid, station, kBusinessNow);

        // The second call comes five minutes later with another name; every assertion below
        // expects the state left by the first setup.
        createBusiness(*db, uid, "Barbería Segunda", kBusinessNow.plusMinutes(5));

        const Business b = *getBusiness(*db, uid);
        QCOMPARE(b.name, QString("Barbería Primera"));
        QCOMPARE(b.phone, std::optional<QString>("+5072234567"));
        QCOMPARE(b.address, std::optional<QString>("Calle 50"));
        QVERIFY(b.booking);
        QCOMPARE(b.booking->slug, slug);
        QCOMPARE(getResource(*db, uid, "agenda")->name, QString("Sillón 1"));
        // createdAt is still kBusinessNow rather than kBusinessNow plus five minutes, so the
        // second creation did not rewrite the station.
        QCOMPARE(getResource(*db, uid, "agenda")->createdAt, kBusinessNow);
    }

    // Although the reply to the first commit is lost, createBusiness must return without throwing,
    // and both the business and its station must be stored.
    void creationWhoseReplyIsLostSucceeds()
    {
        const QString uid = freshUid();
        auto relay = std::make_shared<LostCommitReply>();
        auto db = ownerClient(uid, relay);
        createBusiness(*db, uid, "Barbería Sin Respuesta", kBusinessNow);
        // Confirms that a commit reply really was dropped, so the success below was not reached by
        // a clean path.
        QVERIFY(relay->dropped());
        QCOMPARE(getBusiness(*db, uid)->name, QString("Barbería Sin Respuesta"));
        QCOMPARE(getResource(*db, uid, "agenda")->name, QString("Agenda"));
    }

    // A second device still holds the slug it loaded before the first device moved it.
    void staleLoadedSlugFromAnotherDevice_data()
    {
        QTest::addColumn<QString>("initial");   // stored before both devices loaded; "" for none
        QTest::addColumn<QString>("first");     // the first device saves this slug
        QTest::addColumn<QString>("second");    // then the second device, still holding `initial`

        QTest::newRow("second moves on from a slug already left") << "a" << "b" << "c";
        QTest::newRow("second keeps the slug the first moved away from") << "a" << "b" << "a";
        QTest::newRow("both start without booking settings") << "" << "b" << "c";
        QTest::newRow("second saves what the first already saved") << "a" << "b" << "b";
    }

    // Traces a row such as "a","b","a": "sa-<uid part>" is stored, the first device moves to "sb"
    // and releases "sa", then the second device, still holding "sa", saves "sa" again. The save
    // must succeed, "sa" must belong to uid, and "sb" must be free.
    void staleLoadedSlugFromAnotherDevice()
    {
        QFETCH(QString, initial);
        QFETCH(QString, first);
        QFETCH(QString, second);

        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createBusiness(*db, uid, "Barbería", kBusinessNow);
        // Maps a row key to a slug unique to this uid, for example "b" to "sb-" followed by the
        // first 12 characters of the lowercased uid.
        const auto slugOf = [&](const QString &key) { return "s" + key + "-" + uid.toLower().left(12); };
        const std::optional<QString> loaded = initial.isEmpty() ? std::nullopt : std::optional<QString>(slugOf(initial));
        if (loaded)
            QVERIFY(saveBooking(*db, uid, booking(*loaded), std::nullopt).ok);
        QVERIFY(saveBooking(*db, uid, booking(slugOf(first)), loaded).ok);

        // The same loaded value is passed again, and it is stale, because the first device's save
        // has already moved the slug.
        const OpResult result = saveBooking(*db, uid, booking(slugOf(second)), loaded);
        QVERIFY2(result.ok, qPrintable(reasonText(result.reason)));
        QCOMPARE(getBusiness(*db, uid)->booking->slug, slugOf(second));
        // Exactly the saved slug stays claimed: no claim is left behind for ever.
        for (const QString &key : {QString("a"), QString("b"), QString("c")})
            QCOMPARE(slugOwner(slugOf(key)), key == second ? uid : QString());
    }

    // A partial settings update on a missing business throws StoreError with code "not-found"
    // instead of creating the business; passing nullopt for phone and address later clears both
    // fields.
    void settingsUpdateNeedsTheBusiness()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        try {
            updateBusinessSettings(*db, uid, "Nadie", std::nullopt, std::nullopt);
            QFAIL("a partial update must not create the business");
        } catch (const cloud::StoreError &e) {
            QCOMPARE(e.code(), QString("not-found"));
        }
        createBusiness(*db, uid, "Barbería", kBusinessNow);
        updateBusinessSettings(*db, uid, "Barbería Nueva", QString("+5072234567"), QString("Calle 50"));
        auto b = *getBusiness(*db, uid);
        QCOMPARE(b.phone, std::optional<QString>("+5072234567"));
        updateBusinessSettings(*db, uid, "Barbería Nueva", std::nullopt, std::nullopt);
        b = *getBusiness(*db, uid);
        QVERIFY(!b.phone && !b.address);
    }

    // Covers the slug lifecycle: first claim, re-save under the same slug, refusal of a rival's
    // slug, and a move that deletes the old claim.
    void bookingSlugIsClaimedMovedAndDefended()
    {
        const QString uid = freshUid(), rival = freshUid();
        auto db = ownerClient(uid);
        auto rivalDb = ownerClient(rival);
        createBusiness(*db, uid, "Barbería", kBusinessNow);
        createBusiness(*rivalDb, rival, "Rival", kBusinessNow);
        const QString slug = "barberia-" + uid.toLower().left(10);
        const QString rivalSlug = "rival-" + rival.toLower().left(10);

        // First settings: claim the slug, delete nothing.
        QVERIFY(saveBooking(*db, uid, booking(slug), std::nullopt).ok);
        QCOMPARE(slugOwner(slug), uid);
        QVERIFY(saveBooking(*rivalDb, rival, booking(rivalSlug), std::nullopt).ok);

        // Same slug again: only the map changes.
        BookingSettings off = booking(slug);
        off.enabled = false;
        // Passing the current slug as the previous one means no claim changes; only the booking
        // map is updated, here with enabled set to false.
        QVERIFY(saveBooking(*db, uid, off, slug).ok);
        QCOMPARE(getBusiness(*db, uid)->booking->enabled, false);

        // A slug held by another business is refused and nothing changes.
        const auto taken = saveBooking(*db, uid, booking(rivalSlug), slug);
        QVERIFY(!taken.ok);
        QCOMPARE(taken.reason, Reason::SlugTaken);
        QCOMPARE(slugOwner(slug), uid);
        QCOMPARE(slugOwner(rivalSlug), rival);
        QCOMPARE(getBusiness(*db, uid)->booking->slug, slug);
        QCOMPARE(getBusiness(*db, uid)->booking->enabled, false);

        // Moving to a free slug releases the old one.
        const QString moved = slug + "-2";
        QVERIFY(saveBooking(*db, uid, booking(moved), slug).ok);
        QCOMPARE(slugOwner(moved), uid);
        // The old slug document is gone, checked with the admin client, so the released slug can
        // be claimed by another business.
        QVERIFY(!adminClient()->get(paths::slug(slug)));
    }

    // ensureAgendaResource returns the stored station unchanged when one exists, and otherwise
    // creates the default "Agenda".
    void agendaStationIsKeptAsStoredOrRecreated()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createBusiness(*db, uid, "Barbería", kBusinessNow);
        Resource custom = *getResource(*db, uid, "agenda");
        custom.name = "Sillón 1";
        custom.weeklyHours = {WeeklyHours{1, "09:00", "17:00"}};
        saveResource(*db, uid, custom, kBusinessNow);
        const Resource kept = ensureAgendaResource(*db, uid, kBusinessNow);
        QCOMPARE(kept.name, QString("Sillón 1"));
        QCOMPARE(kept.weeklyHours.size(), 1);

        const QString other = freshUid();
        auto otherDb = ownerClient(other);
        // No business was created for this uid, and ensureAgendaResource still makes and stores
        // the station.
        const Resource made = ensureAgendaResource(*otherDb, other, kBusinessNow);
        QCOMPARE(made.name, QString("Agenda"));
        QVERIFY(getResource(*otherDb, other, "agenda"));
    }

    // Zoila and Ana share kBusinessNow, and Beto is one minute later, so the expected order shows
    // staff sorted by createdAt with ties broken by name, inactive resources included.
    void staffInCreationOrderInactiveIncluded()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createBusiness(*db, uid, "Barbería", kBusinessNow);
        const QList<WeeklyHours> hours{WeeklyHours{1, "09:00", "18:00"}};
        // The id (the member later set on ghost) is left empty, so saveResource creates a new
        // resource.
        saveResource(*db, uid, Resource{{}, "Zoila", "person", true, hours, {}}, kBusinessNow);
        saveResource(*db, uid, Resource{{}, "Beto", "person", false, hours, {}}, kBusinessNow.plusMinutes(1));
        saveResource(*db, uid, Resource{{}, "Ana", "person", true, hours, {}}, kBusinessNow);
        const auto staff = listStaff(*db, uid);
        QCOMPARE(staff.size(), 3);
        QCOMPARE(staff[0].name, QString("Ana"));   // same instant as Zoila: by name
        QCOMPARE(staff[1].name, QString("Zoila"));
        QCOMPARE(staff[2].name, QString("Beto"));
        QVERIFY(!staff[2].active);

        Resource renamed = staff[1];
        renamed.name = "Zoila Gómez";
        // Re-saving an existing id returns that same id and keeps the original createdAt, even
        // though a later "now" is passed.
        QCOMPARE(saveResource(*db, uid, renamed, kBusinessNow.plusMinutes(60)), renamed.id);
        QCOMPARE(getResource(*db, uid, renamed.id)->createdAt, kBusinessNow);
        Resource ghost = renamed;
        ghost.id = "noExiste1";
        // Saving under an id that is not stored throws rather than creating a resource.
        QVERIFY_THROWS_EXCEPTION(cloud::StoreError, saveResource(*db, uid, ghost, kBusinessNow));
    }

    // No business is created here, so time off is written and listed without one.
    void timeOffOverlappingTheDay()
    {
        const QString uid = freshUid();
        auto db = ownerClient(uid);
        createTimeOff(*db, uid, "agenda", at("2025-03-07", "08:00"), at("2025-03-10", "12:00"), QString("Viaje"),
                      kBusinessNow);
        createTimeOff(*db, uid, "agenda", at("2025-03-09", "08:00"), at("2025-03-10", "00:00"), std::nullopt,
                      kBusinessNow);
        createTimeOff(*db, uid, "luis1", at("2025-03-10", "15:00"), at("2025-03-10", "16:00"), std::nullopt,
                      kBusinessNow);
        createTimeOff(*db, uid, "agenda", at("2025-03-11", "00:00"), at("2025-03-11", "10:00"), std::nullopt,
                      kBusinessNow);

        // Four blocks are stored. The trip starting on the 7th and luis1's hour on the 10th are
        // listed. The block ending at exactly 00:00 on the 10th is not listed, and neither is the
        // block on the 11th.
        const auto day = listTimeOff(*db, uid, dayRange("2025-03-10"));
        QCOMPARE(day.size(), 2);
        QCOMPARE(day[0].reason, std::optional<QString>("Viaje"));
        QCOMPARE(day[1].resourceId, QString("luis1"));
        // The optional resource id narrows the same day to the agenda's trip.
        const auto agendaOnly = listTimeOff(*db, uid, dayRange("2025-03-10"), QString("agenda"));
        QCOMPARE(agendaOnly.size(), 1);

        deleteTimeOff(*db, uid, day[0].id);
        // Deleting an id that is already gone must not throw.
        deleteTimeOff(*db, uid, day[0].id); // already gone: still fine
        QCOMPARE(listTimeOff(*db, uid, dayRange("2025-03-10")).size(), 1);
    }
};

VORNA_TEST_GUILESS_MAIN(BusinessOpsTest)
#include "test_businessops.moc"
