// The parallel-read helper: every read runs at the same time, results come in argument order,
// and a failure is raised only after every read has finished, the first in argument order.

#include "store/parallel.h"
#include "tests/testmain.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace vorna;

namespace {

// Lets a read go on only once `expected` reads are running together; gives up after a long while,
// so reads run one after another show as a false answer instead of a hang.
class Meeting {
public:
    explicit Meeting(int expected) : m_expected(expected) {}
    bool arriveAndWait()
    {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        return m_changed.wait_for(lock, std::chrono::seconds(120), [this] { return m_arrived >= m_expected; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_expected;
    int m_arrived = 0;
};

} // namespace

class ParallelTest : public QObject {
    Q_OBJECT
private slots:
    void readsRunTogetherAndAnswerInOrder()
    {
        Meeting meeting(3);
        const auto [a, b, c] = readInParallel([&] { return meeting.arriveAndWait() ? 1 : -1; },
                                              [&] { return meeting.arriveAndWait() ? QString("dos") : QString(); },
                                              [&] { return meeting.arriveAndWait() ? 3.5 : -1.0; });
        QCOMPARE(a, 1);
        QCOMPARE(b, QString("dos"));
        QCOMPARE(c, 3.5);
    }

    void firstFailureInOrderAfterEveryReadFinished_data()
    {
        QTest::addColumn<int>("failing");   // bit i: read i throws "read i"
        QTest::addColumn<QString>("raised");
        QTest::newRow("only the first fails") << 0b001 << "read 0";
        QTest::newRow("only the last (run here) fails") << 0b100 << "read 2";
        QTest::newRow("the last and the middle fail") << 0b110 << "read 1";
        QTest::newRow("all fail") << 0b111 << "read 0";
    }

    void firstFailureInOrderAfterEveryReadFinished()
    {
        QFETCH(int, failing);
        QFETCH(QString, raised);
        std::atomic<int> finished{0};
        const auto read = [&](int i) {
            return [&, i] {
                // Reads that fail early still leave the slow ones to finish before the answer.
                std::this_thread::sleep_for(std::chrono::milliseconds(i == 1 ? 50 : 0));
                ++finished;
                if (failing & (1 << i))
                    throw std::runtime_error("read " + std::to_string(i));
                return i;
            };
        };
        QString caught;
        try {
            readInParallel(read(0), read(1), read(2));
        } catch (const std::runtime_error &e) {
            caught = QString::fromUtf8(e.what());
        }
        QCOMPARE(caught, raised);
        QCOMPARE(finished.load(), 3);
    }
};

VORNA_TEST_GUILESS_MAIN(ParallelTest)
#include "test_parallel.moc"
