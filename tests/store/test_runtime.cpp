// The session runtime: configuration keys, the error log line and the session-ended text. No
// network. The interface-thread services are tested in tests/ui/services_test.cpp.

#include "store/cloud/firestore.h"
#include "tests/testmain.h"
#include "store/runtime.h"

#include <QTest>

using namespace vorna;

class RuntimeTest : public QObject {
    Q_OBJECT
private slots:
    // Only the exact text "1" turns the emulator on; "true", "yes", a leading blank and an absent
    // key all leave it off.
    void emulatorSwitch_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("exactly 1") << "1" << true;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("1 with a blank") << " 1" << false;
        QTest::newRow("absent") << "" << false;
    }
    void emulatorSwitch()
    {
        QFETCH(QString, value);
        QFETCH(bool, on);
        // load asks for each setting by key name. Here every key except the emulator switch reads
        // as empty.
        const CloudConfig c = CloudConfig::load([&](const char *key) {
            return QByteArray(key) == "NEXT_PUBLIC_FIREBASE_EMULATOR" ? value : QString();
        });
        QCOMPARE(c.emulator, on);
    }

    void defaultsAndOverrides()
    {
        // With every key empty, each setting takes its default, and the default base path is
        // empty.
        const CloudConfig defaults = CloudConfig::load([](const char *) { return QString(); });
        QVERIFY(!defaults.apiKey.isEmpty());
        QVERIFY(!defaults.projectId.isEmpty());
        QCOMPARE(defaults.basePath, QString());
        QCOMPARE(defaults.firestoreEmulatorHost, QString("127.0.0.1:8080"));
        QCOMPARE(defaults.authEmulatorHost, QString("127.0.0.1:9099"));
        // The defaults differ at the end of the text: the reservations URL keeps a trailing slash
        // and the API address has none.
        QVERIFY(defaults.reservasUrl.startsWith("https://") && defaults.reservasUrl.endsWith('/'));
        QVERIFY(defaults.vornaApi.startsWith("https://") && !defaults.vornaApi.endsWith('/'));

        const QMap<QByteArray, QString> env{{"NEXT_PUBLIC_FIREBASE_PROJECT_ID", "demo-x"},
                                            {"NEXT_PUBLIC_BASE_PATH", "/vorna"},
                                            {"FIRESTORE_EMULATOR_HOST", "127.0.0.1:5555"},
                                            {"NEXT_PUBLIC_RESERVAS_URL", "http://127.0.0.1:3000/reservar/"},
                                            {"NEXT_PUBLIC_VORNA_API", " http://127.0.0.1:8787/ "}};
        // Keys missing from the map read as an empty string, including the emulator switch, so the
        // emulator stays off even though an emulator host is set.
        const CloudConfig c = CloudConfig::load([&](const char *key) { return env.value(key); });
        QCOMPARE(c.projectId, QString("demo-x"));
        QCOMPARE(c.basePath, QString("/vorna"));
        QCOMPARE(c.firestoreEmulatorHost, QString("127.0.0.1:5555"));
        QCOMPARE(c.reservasUrl, QString("http://127.0.0.1:3000/reservar/"));
        QCOMPARE(c.vornaApi, QString("http://127.0.0.1:8787"));
        QVERIFY(!c.emulator);
    }

    void logLines()
    {
        QList<QByteArray> lines;
        // Each line is captured here; the sink is set to nullptr again before the comparison.
        setErrorSink([&](const QByteArray &line) { lines.append(line); });
        logError(cloud::StoreError(cloud::ErrorCode::PermissionDenied, "denied"), "createBusiness");
        // An exception that has no store code gives a line with no "code" member.
        logError(std::runtime_error("no code"), "auth.signIn");
        // A numeric code is written as the JSON text "403", not as a number.
        logErrorCode(403, "saveBooking");
        // The exception_ptr overload writes the same line as passing the StoreError directly.
        logError(std::make_exception_ptr(cloud::StoreError(cloud::ErrorCode::Unavailable, "x")), "availableSlots");
        logErrorCode(QString(), "lookupCustomer"); // a code member that is empty is still written
        setErrorSink(nullptr);
        QCOMPARE(lines, (QList<QByteArray>{
                            R"({"level":"error","op":"createBusiness","code":"permission-denied"})",
                            R"({"level":"error","op":"auth.signIn"})",
                            R"({"level":"error","op":"saveBooking","code":"403"})",
                            R"({"level":"error","op":"availableSlots","code":"unavailable"})",
                            R"({"level":"error","op":"lookupCustomer","code":""})",
                        }));
    }

    void sessionEndedText()
    {
        // The text is compared word for word, accents included.
        QCOMPARE(sessionEndedMessage(), QString("Tu sesión terminó. Vuelve a ingresar."));
    }
};

VORNA_TEST_GUILESS_MAIN(RuntimeTest)
#include "test_runtime.moc"
