// The cloud handles and the session against the emulators: one set of handles per run, the
// session follows sign-in and sign-out, and a signed-in owner reaches only their own business.

#include "opsfixture.h"
#include "tests/testmain.h"

#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"

#include <QTest>

using namespace vorna;

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        REQUIRE_EMULATOR();
        QVERIFY(!qEnvironmentVariableIsEmpty("FIREBASE_AUTH_EMULATOR_HOST"));
        // The program is pointed at the local stack exactly as `make run` does it.
        qputenv("NEXT_PUBLIC_FIREBASE_EMULATOR", "1");
        qputenv("NEXT_PUBLIC_FIREBASE_PROJECT_ID", qgetenv("VORNA_PROJECT_ID"));
        QVERIFY(useCredentialStore(m_credentials));
    }

    void handlesAreMadeOnce()
    {
        const CloudHandles &a = getCloud();
        const CloudHandles &b = getCloud();
        QCOMPARE(&a, &b);
        QCOMPARE(a.auth.get(), b.auth.get());
        QCOMPARE(a.db.get(), b.db.get());
        QVERIFY(a.config.emulator);
    }

    void sessionFollowsSignInAndSignOut()
    {
        const CloudHandles &cloud = getCloud();
        const testsupport::Owner owner = testsupport::signUpOwner(cloud, "dueno");
        const auto session = currentSession();
        QVERIFY(session);
        QCOMPARE(session->uid, owner.uid);

        // The session's store handle acts as the owner: their business, and nobody else's.
        createBusiness(*session->db, session->uid, "Barbería de Prueba", Instant::fromMs(1741600000000));
        QCOMPARE(getBusiness(*session->db, session->uid)->name, QString("Barbería de Prueba"));
        try {
            getBusiness(*session->db, "someoneElse");
            QFAIL("another owner's business must be refused");
        } catch (const cloud::StoreError &e) {
            QCOMPARE(e.code(), QString("permission-denied"));
        }

        // The sign-in was kept where the test said, and forgotten on sign-out.
        QVERIFY(m_credentials->load());
        cloud.auth->signOut();
        QVERIFY(!currentSession());
        QVERIFY(!m_credentials->load());
    }

    void credentialStoreIsChosenOnlyBeforeTheHandles()
    {
        getCloud();
        QVERIFY(!useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>()));
    }

private:
    std::shared_ptr<cloud::MemoryCredentialStore> m_credentials = std::make_shared<cloud::MemoryCredentialStore>();
};

VORNA_TEST_GUILESS_MAIN(SessionTest)
#include "test_session.moc"
