// The one screen pattern, without a cloud: failures decoded once into what the owner reads,
// form results applied in one order, LoadView drawing its loader, and error boundaries taking a
// screen that fails while it draws.

#include "store/cloud/auth.h"
#include "tests/testmain.h"
#include "store/cloud/firestore.h"
#include "store/runtime.h"
#include "ui/elements/errorboundary.h"
#include "ui/elements/formerror.h"
#include "ui/elements/formresult.h"
#include "ui/elements/loadview.h"
#include "ui/elements/services.h"
#include "ui/elements/views.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

using namespace vorna;

namespace {

// A boundary that keeps the screens handed to it.
class RecordingBoundary : public QWidget, public ErrorBoundary {
public:
    // Appends every screen it is handed and answers true on each call, so the load test can count
    // how many screens reached this boundary and see which one came first.
    bool takeFailure(QWidget *screen) override
    {
        taken.append(screen);
        return true;
    }
    // Screens in the order they were handed over; the load test reads only the size and the first
    // entry.
    QList<QWidget *> taken;
};

// The three ways the bound draw function is made to end: returning Ready, returning NotFound, or
// throwing.
enum class Draw { Drawn, Missing, Throws };

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, so these types must be declared as
// metatypes before any data table uses them.
Q_DECLARE_METATYPE(FailureKind)
Q_DECLARE_METATYPE(LoadView::Page)
Q_DECLARE_METATYPE(Draw)

class PatternTest : public QObject {
    Q_OBJECT

private slots:
    void failuresDecodeOnce_data();
    void failuresDecodeOnce();
    void formResultsApplyInOneOrder_data();
    void formResultsApplyInOneOrder();
    void loadViewFollowsItsLoader_data();
    void loadViewFollowsItsLoader();
};

// Each row pairs a source (the sign-in service or the store) with a raw code, the kind it must
// decode to and the sentence shown for that kind. Some codes fold into a kind not named after
// them: auth/user-disabled reads as WrongCredentials, while permission-denied and an unlisted code
// read as Unexpected.
void PatternTest::failuresDecodeOnce_data()
{
    QTest::addColumn<bool>("fromAuth");
    QTest::addColumn<QString>("code");
    QTest::addColumn<FailureKind>("kind");
    QTest::addColumn<QString>("text");

    // Rows that decode as Unexpected expect this exact sentence back, because failureText is
    // handed it as the action's own wording.
    const QString unexpected = QStringLiteral("No pudimos guardar la cita. Intenta de nuevo.");
    QTest::newRow("store out of reach") << false << "unavailable" << FailureKind::Offline
                                        << "No hay conexión. Revisa tu internet e intenta de nuevo.";
    QTest::newRow("store refusal keeps the action's sentence")
        << false << "permission-denied" << FailureKind::Unexpected << unexpected;
    QTest::newRow("no network for the sign-in") << true << "auth/network-request-failed" << FailureKind::Offline
                                                << "No hay conexión. Revisa tu internet e intenta de nuevo.";
    QTest::newRow("refused credentials") << true << "auth/invalid-credential" << FailureKind::WrongCredentials
                                         << "Correo o contraseña incorrectos";
    QTest::newRow("disabled account reads as refused credentials")
        << true << "auth/user-disabled" << FailureKind::WrongCredentials << "Correo o contraseña incorrectos";
    QTest::newRow("address taken") << true << "auth/email-already-in-use" << FailureKind::EmailTaken
                                   << "Ya existe una cuenta con este correo. Ingresa con ella.";
    QTest::newRow("too many attempts") << true << "auth/too-many-requests" << FailureKind::TooManyAttempts
                                       << "Demasiados intentos. Espera unos segundos e intenta de nuevo.";
    QTest::newRow("unknown service code") << true << "auth/operation-not-allowed" << FailureKind::Unexpected
                                          << unexpected;
}

void PatternTest::failuresDecodeOnce()
{
    QFETCH(bool, fromAuth);
    QFETCH(QString, code);
    QFETCH(FailureKind, kind);
    QFETCH(QString, text);

    // Auth rows carry the raw code text; store rows turn the text into the store's error code
    // first, so the later check on decoded.code also proves the store code maps back to the same
    // text.
    const std::exception_ptr failure =
        fromAuth ? std::make_exception_ptr(cloud::AuthError(code, QStringLiteral("refused")))
                 : std::make_exception_ptr(cloud::StoreError(cloud::errorCodeFromText(code), QStringLiteral("refused")));
    const Failure decoded = decodeFailure(failure);
    QCOMPARE(decoded.kind, kind);
    QCOMPARE(decoded.code.value_or(QString()), code);
    // failureText sees only the kind, never the code, so two codes of one kind show one sentence,
    // as the two WrongCredentials rows do.
    QCOMPARE(failureText(decoded.kind, QStringLiteral("No pudimos guardar la cita. Intenta de nuevo.")), text);

    // Anything else is unexpected and carries no code for the log line.
    const Failure other = decodeFailure(std::make_exception_ptr(std::runtime_error("roto")));
    // A std::runtime_error comes from neither service, so it decodes as Unexpected with no code at
    // all.
    QCOMPARE(other.kind, FailureKind::Unexpected);
    QVERIFY(!other.code);
}

// Rows fix the order applyFormResult follows: a failure logs before the fields callback runs; a
// stored change is broadcast before navigating; with no navigation the fields callback runs first
// and the broadcast after it. Rows that navigate never see the fields callback, and only the
// failure row leaves banner text.
void PatternTest::formResultsApplyInOneOrder_data()
{
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("navigates");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("banner");

    QTest::newRow("a failure is logged and shown")
        << true << false << false << QStringList{"log createBusiness unavailable", "campos"}
        << "No pudimos crear tu negocio. Intenta de nuevo.";
    QTest::newRow("a stored change is broadcast before navigating")
        << false << true << true << QStringList{"cambio", "ir /app/agenda/"} << "";
    QTest::newRow("a success without a change only navigates")
        << false << false << true << QStringList{"ir /app/agenda/"} << "";
    QTest::newRow("a change stored on the page is broadcast after its fields")
        << false << true << false << QStringList{"campos", "cambio"} << "";
    QTest::newRow("a success on the page without a change broadcasts nothing")
        << false << false << false << QStringList{"campos"} << "";
}

void PatternTest::formResultsApplyInOneOrder()
{
    QFETCH(bool, failed);
    QFETCH(bool, stored);
    QFETCH(bool, navigates);
    QFETCH(QStringList, events);
    QFETCH(QString, banner);

    QStringList seen;
    // The op and code fields are matched by substring, so their order in the line does not matter;
    // any other line is kept whole so a mismatch shows its full text.
    setErrorSink([&seen](const QByteArray &line) {
        seen << (line.contains("\"op\":\"createBusiness\"") && line.contains("\"code\":\"unavailable\"")
                     ? QStringLiteral("log createBusiness unavailable")
                     : QString::fromUtf8(line));
    });
    QObject context;
    onChanged(&context, [&seen] { seen << QStringLiteral("cambio"); });
    setNavigator([&seen](const QString &route) { seen << QStringLiteral("ir ") + route; });

    FormOutcome outcome;
    // A failed outcome carries the operation name, the decoded failure and the banner text; a
    // successful one sets next only when the row navigates and marks the change Stored or None.
    if (failed) {
        outcome.fail(QStringLiteral("createBusiness"),
                     Failure{FailureKind::Offline, QStringLiteral("unavailable")},
                     QStringLiteral("No pudimos crear tu negocio. Intenta de nuevo."));
    } else {
        if (navigates)
            outcome.next = QStringLiteral("/app/agenda/");
        outcome.change = stored ? DataChange::Stored : DataChange::None;
    }
    FormError formError;
    applyFormResult(outcome, &formError, [&seen] { seen << QStringLiteral("campos"); });

    // The navigator and error sink are process-wide hooks whose lambdas hold a reference to seen,
    // so both are cleared before seen goes out of scope.
    setNavigator({});
    setErrorSink({});
    QCOMPARE(seen, events);
    QCOMPARE(formError.message(), banner);
}

// A drawing failure inside a boundary leaves the page at Loading and hands the view itself to the
// boundary; with no boundary above it, the same failure shows Error. A failing load reaches Error
// without calling the draw function or the boundary.
void PatternTest::loadViewFollowsItsLoader_data()
{
    QTest::addColumn<bool>("loadFails");
    QTest::addColumn<Draw>("draw");
    QTest::addColumn<bool>("inBoundary");
    QTest::addColumn<LoadView::Page>("page");
    QTest::addColumn<int>("handedToBoundary");

    QTest::newRow("data drawn") << false << Draw::Drawn << true << LoadView::Page::Ready << 0;
    QTest::newRow("record missing") << false << Draw::Missing << true << LoadView::Page::NotFound << 0;
    QTest::newRow("load fails") << true << Draw::Drawn << true << LoadView::Page::Error << 0;
    QTest::newRow("drawing fails inside a boundary") << false << Draw::Throws << true << LoadView::Page::Loading << 1;
    QTest::newRow("drawing fails with no boundary") << false << Draw::Throws << false << LoadView::Page::Error << 0;
}

void PatternTest::loadViewFollowsItsLoader()
{
    QFETCH(bool, loadFails);
    QFETCH(Draw, draw);
    QFETCH(bool, inBoundary);
    QFETCH(LoadView::Page, page);
    QFETCH(int, handedToBoundary);

    RecordingBoundary boundary;
    QWidget plain;
    // Only the chosen holder becomes the view's ancestor, which decides whether a boundary is
    // above it; the cast gives both branches one type.
    QWidget *holder = inBoundary ? static_cast<QWidget *>(&boundary) : &plain;
    // The layout and view are parented to the holder and the loader to the view, so all go with
    // the holder when the test ends.
    auto *layout = new QVBoxLayout(holder);
    auto *ready = new QLabel(QStringLiteral("Datos"));
    auto *view = new LoadView(ready, holder);
    layout->addWidget(view);
    auto *loader = new AsyncLoader<int>(
        [loadFails]() -> int {
            if (loadFails)
                throw std::runtime_error("sin conexión");
            return 7;
        },
        {}, view);
    QCOMPARE(view->page(), LoadView::Page::Loading);

    int drawn = 0;
    // The data is stored before the outcome is chosen, so drawn is 7 even in the rows that then
    // throw.
    view->bind<int>(loader, [draw, &drawn](const int &data) {
        drawn = data;
        switch (draw) {
        case Draw::Drawn:
            return LoadView::Page::Ready;
        case Draw::Missing:
            return LoadView::Page::NotFound;
        case Draw::Throws:
            throw std::runtime_error("una hora que no es hora");
        }
        return LoadView::Page::Error;
    });
    // Spins the event loop until the loader stops, letting its result reach the draw function, or
    // fails after the macro's default timeout.
    QTRY_VERIFY(!loader->isRunning());
    QCOMPARE(view->page(), page);
    QCOMPARE(boundary.taken.size(), handedToBoundary);
    if (handedToBoundary)
        QCOMPARE(boundary.taken.first(), view);
    QCOMPARE(drawn, loadFails ? 0 : 7);
    // In an Error row the error widget itself must be shown, not only the page value set.
    if (page == LoadView::Page::Error)
        QVERIFY(view->errorView()->isVisibleTo(view));
}

VORNA_TEST_MAIN(PatternTest)
#include "pattern_test.moc"
