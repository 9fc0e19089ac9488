// The data loader and the async helper under the timings that matter: answers arriving late,
// out of order, failing, or after the screen that asked is gone.

#include "store/runtime.h"
#include "tests/testmain.h"
#include "tests/waiting.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/services.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <map>
#include <memory>
#include <stdexcept>

using namespace vorna;
using vorna::test::deliverPostedEvents;

namespace {

// Loads that block until the test answers them, each identified by a tag.
class Script {
public:
    // A load operation answering whatever the test later says for `tag`.
    AsyncLoader<QString>::Load load(const QString &tag)
    {
        return [this, tag] {
            ++m_calls;
            Slot &slot = this->slot(tag);
            slot.go.acquire();
            if (slot.fail)
                throw std::runtime_error("sin conexión");
            return tag;
        };
    }

    void answer(const QString &tag) { slot(tag).go.release(); }
    void fail(const QString &tag)
    {
        slot(tag).fail = true;
        slot(tag).go.release();
    }
    int calls() const { return m_calls; }
    // Lets every blocked load finish and waits for the workers.
    void drain()
    {
        {
            QMutexLocker lock(&m_mutex);
            for (auto &[tag, s] : m_slots)
                s->go.release(100);
        }
        ioPool().waitForDone();
    }

private:
    struct Slot {
        QSemaphore go;
        bool fail = false;
    };
    Slot &slot(const QString &tag)
    {
        QMutexLocker lock(&m_mutex);
        auto &s = m_slots[tag];
        if (!s)
            s = std::make_unique<Slot>();
        return *s;
    }

    QMutex m_mutex;
    std::map<QString, std::unique_ptr<Slot>> m_slots;
    std::atomic<int> m_calls{0};
};

QString dataOf(const AsyncLoader<QString> &loader)
{
    return loader.data().value_or(QStringLiteral("<nada>"));
}

} // namespace

class AsyncLoaderTest : public QObject {
    Q_OBJECT

private slots:
    void keepsOldDataUntilTheChangeReloadAnswers();
    void failingReloadTurnsToError();
    void onlyTheLastInputsAnswerIsShown_data();
    void onlyTheLastInputsAnswerIsShown();
    void unchangedInputsDoNotRunAndReloadUsesTheNewestLoad();
    void answersAfterTheLoaderIsGoneAreDropped();
    void runAsyncDeliversFailuresOnTheInterfaceThread();
    void answerOfWorkFinishedBeforeAnyoneListensWaitsForTheEventLoop();
};

void AsyncLoaderTest::keepsOldDataUntilTheChangeReloadAnswers()
{
    Script script;
    AsyncLoader<QString> loader(script.load(QStringLiteral("primera")));
    QCOMPARE(loader.state(), LoadState::Loading);
    script.answer(QStringLiteral("primera"));
    QTRY_COMPARE(loader.state(), LoadState::Ready);
    QCOMPARE(dataOf(loader), QStringLiteral("primera"));

    // The broadcast runs the newest load again; the screen keeps showing the old data meanwhile.
    loader.setLoad(script.load(QStringLiteral("segunda")));
    notifyChanged();
    QTRY_COMPARE(script.calls(), 2);
    QVERIFY(loader.isRunning());
    deliverPostedEvents();
    QCOMPARE(loader.state(), LoadState::Ready);
    QCOMPARE(dataOf(loader), QStringLiteral("primera"));

    script.answer(QStringLiteral("segunda"));
    QTRY_COMPARE(dataOf(loader), QStringLiteral("segunda"));
    QVERIFY(!loader.isRunning());
    script.drain();
}

void AsyncLoaderTest::failingReloadTurnsToError()
{
    Script script;
    AsyncLoader<QString> loader(script.load(QStringLiteral("datos")));
    script.answer(QStringLiteral("datos"));
    QTRY_COMPARE(loader.state(), LoadState::Ready);

    loader.setLoad(script.load(QStringLiteral("caida")));
    notifyChanged();
    QTRY_COMPARE(script.calls(), 2);
    QCOMPARE(loader.state(), LoadState::Ready);   // still the old data
    script.fail(QStringLiteral("caida"));
    QTRY_COMPARE(loader.state(), LoadState::Error);
    QVERIFY(!loader.data());
    QVERIFY(loader.failure());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, std::rethrow_exception(loader.failure()));

    // A later good answer recovers.
    loader.setLoad(script.load(QStringLiteral("de nuevo")));
    loader.reload();
    script.answer(QStringLiteral("de nuevo"));
    QTRY_COMPARE(loader.state(), LoadState::Ready);
    QVERIFY(!loader.failure());
    script.drain();
}

void AsyncLoaderTest::onlyTheLastInputsAnswerIsShown_data()
{
    QTest::addColumn<bool>("earlierAnswersLast");
    QTest::newRow("earlier run answers after the last") << true;
    QTest::newRow("earlier run answers before the last") << false;
}

void AsyncLoaderTest::onlyTheLastInputsAnswerIsShown()
{
    QFETCH(bool, earlierAnswersLast);

    Script script;
    AsyncLoader<QString> loader(script.load(QStringLiteral("día 1")), {QStringLiteral("2025-03-01")});
    QSignalSpy applied(&loader, &AsyncLoaderBase::stateChanged);
    loader.update(script.load(QStringLiteral("día 2")), {QStringLiteral("2025-03-02")});
    loader.update(script.load(QStringLiteral("día 3")), {QStringLiteral("2025-03-03")});
    QTRY_COMPARE(script.calls(), 3);

    if (earlierAnswersLast) {
        script.answer(QStringLiteral("día 3"));
        QTRY_COMPARE(applied.size(), 1);
        script.answer(QStringLiteral("día 2"));
        script.answer(QStringLiteral("día 1"));
    } else {
        script.answer(QStringLiteral("día 1"));
        script.answer(QStringLiteral("día 2"));
        script.answer(QStringLiteral("día 3"));
    }
    // Every answer has been handed to the interface thread and taken: only the last one counted.
    ioPool().waitForDone();
    deliverPostedEvents();
    QCOMPARE(applied.size(), 1);
    QCOMPARE(dataOf(loader), QStringLiteral("día 3"));
    script.drain();
}

void AsyncLoaderTest::unchangedInputsDoNotRunAndReloadUsesTheNewestLoad()
{
    Script script;
    AsyncLoader<QString> loader(script.load(QStringLiteral("a")), {QStringLiteral("x"), 1});
    script.answer(QStringLiteral("a"));
    QTRY_COMPARE(loader.state(), LoadState::Ready);

    loader.update(script.load(QStringLiteral("b")), {QStringLiteral("x"), 1});
    deliverPostedEvents();
    QVERIFY(!loader.isRunning());
    QCOMPARE(script.calls(), 1);

    loader.reload();
    script.answer(QStringLiteral("b"));
    QTRY_COMPARE(dataOf(loader), QStringLiteral("b"));
    QCOMPARE(script.calls(), 2);
    script.drain();
}

void AsyncLoaderTest::answersAfterTheLoaderIsGoneAreDropped()
{
    Script script;
    auto *screen = new QObject;
    auto *loader = new AsyncLoader<QString>(script.load(QStringLiteral("tarde")), {}, screen);
    bool applied = false;
    connect(loader, &AsyncLoaderBase::stateChanged, this, [&applied] { applied = true; });
    QTRY_COMPARE(script.calls(), 1);

    delete screen;   // the screen closes while its load is still out
    script.answer(QStringLiteral("tarde"));
    ioPool().waitForDone();
    deliverPostedEvents();
    QVERIFY(!applied);

    // Its subscription to the broadcast went with it: after the broadcast and every load it could
    // have started has finished, the load ran once.
    notifyChanged();
    deliverPostedEvents();
    script.drain();
    QCOMPARE(script.calls(), 1);
}

void AsyncLoaderTest::runAsyncDeliversFailuresOnTheInterfaceThread()
{
    QObject context;
    QThread *worker = nullptr;
    std::optional<AsyncResult<std::monostate>> result;
    QThread *deliveredOn = nullptr;
    runAsync(&context, [&worker] {
        worker = QThread::currentThread();
        throw std::invalid_argument("monto fuera de rango");
    }, [&](AsyncResult<std::monostate> r) {
        deliveredOn = QThread::currentThread();
        result = std::move(r);
    });
    QTRY_VERIFY(result.has_value());
    QVERIFY(!result->ok());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, std::rethrow_exception(result->failure()));
    QVERIFY(worker && worker != QThread::currentThread());
    QCOMPARE(deliveredOn, QThread::currentThread());

    // A context destroyed before the answer never hears of it.
    bool called = false;
    auto *closed = new QObject;
    QSemaphore go;
    runAsync(closed, [&go] { go.acquire(); return 7; }, [&called](AsyncResult<int>) { called = true; });
    delete closed;
    go.release();
    ioPool().waitForDone();
    deliverPostedEvents();
    QVERIFY(!called);
}

void AsyncLoaderTest::answerOfWorkFinishedBeforeAnyoneListensWaitsForTheEventLoop()
{
    // On a busy machine the work can finish before its answer is asked for; the answer still
    // arrives from the event loop, never inside the call that started it (a screen's
    // constructor, a loader's run).
    QObject context;
    std::optional<int> answered;
    detail::deliverOnInterfaceThread<int>(QtFuture::makeReadyFuture(AsyncResult<int>::success(7)), &context,
                                          [&answered](AsyncResult<int> r) { answered = r.ok() ? r.value() : -1; });
    QVERIFY(!answered);
    QTRY_COMPARE(answered, std::optional<int>(7));
}

VORNA_TEST_MAIN(AsyncLoaderTest)
#include "asyncloader_test.moc"
