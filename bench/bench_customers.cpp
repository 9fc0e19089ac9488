// The customer list and card against the Firestore emulator: the list's first full paint (the
// whole list read with the list's field mask, ordered, searched and its 50 rows drawn) at 5,000
// and 20,000 customers, one search keystroke over the held list (the search plus the 50 rows
// drawn again), and the request waves of the card's load. Customers are seeded in batch commits of 500 writes as administrator.
// Prints figures; never fails on speed.
//
//   QT_QPA_PLATFORM=offscreen FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_customers

#include "tests/store/opsfixture.h"
#include "testsupport/wavecounter.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/customers/customerrows.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace vorna;
using namespace vorna::testing;

using testsupport::median;
using testsupport::WaveCounter;

namespace {

// Customers written as the store writes them, with their phone index entries, 250 customers
// (500 writes) per commit.
void seedCustomers(const QString &uid, int count, Instant now)
{
    auto admin = testsupport::adminStore();
    const QStringList first{"Ana", "Luis", "María", "José", "Carlos", "Yaritza", "Ricardo", "Itzel", "Eduardo", "Lucía"};
    const QStringList last{"Pérez", "Batista", "Quintero", "Peña", "Córdoba", "Muñoz", "González", "Castillo"};
    QList<cloud::Write> writes;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("8-%1-%2").arg(100 + i / 1000).arg(i % 1000 + 1);
        const QString phone = QStringLiteral("+5076%1").arg(1000000 + i, 7, 10, QLatin1Char('0'));
        const QString name = first[i % first.size()] + u' ' + last[(i / first.size()) % last.size()] +
                             QStringLiteral(" %1").arg(i);
        writes << cloud::Write::set(paths::document(uid, QStringLiteral("customers"), id),
                                    {{QStringLiteral("name"), cloud::Value::fromString(name)},
                                     {QStringLiteral("phone"), cloud::Value::fromString(phone)},
                                     {QStringLiteral("notes"), cloud::Value::null()},
                                     {QStringLiteral("createdAt"), cloud::Value::fromInstant(now)}});
        writes << cloud::Write::set(paths::document(uid, QStringLiteral("phones"), phone),
                                    {{QStringLiteral("nationalId"), cloud::Value::fromString(id)}});
        if (writes.size() == 500 || i == count - 1) {
            admin->commit(writes);
            writes.clear();
        }
    }
}

// CPU time of this thread in ms: on a machine shared with other work, the wall clock also counts
// the time the thread waited for a core.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// What the list's scroll area paints of its rows: a wide window's worth.
void paint(CustomerRows &rows)
{
    rows.resize(720, rows.sizeHint().height());
    rows.grab(QRect(0, 0, 720, 820));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (test::emulatorHost().isEmpty()) {
        std::fprintf(stderr, "FIRESTORE_EMULATOR_HOST is not set; start the emulators first\n");
        return 1;
    }
    const Instant now = Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
    std::printf("customer list and card, emulator at %s\n", qPrintable(test::emulatorHost()));
    for (const int size : {5000, 20000}) {
        const QString uid = freshUid();
        auto counter = std::make_shared<WaveCounter>();
        auto db = ownerClient(uid, counter);
        createBusiness(*db, uid, "Barbería Benchmark", now);
        QElapsedTimer seeding;
        seeding.start();
        seedCustomers(uid, size, now);
        std::printf("  seeded %d customers in %.1f s\n", size, seeding.elapsed() / 1000.0);

        QList<double> firstPaint, reading, waiting, drawing, fullRead, cpuTime;
        CustomerDirectory held;
        QList<Customer> full;
        const int runs = size > 5000 ? 3 : 5;
        for (int i = 0; i < runs; ++i) {
            // The whole records (what the card and the export read) in turn with the list's
            // masked read, each first every other time, so that both meet the emulator alike.
            const auto readWhole = [&] {
                QElapsedTimer wholeRead;
                wholeRead.start();
                full = listCustomers(*db, uid);
                fullRead << wholeRead.nsecsElapsed() / 1e6;
            };
            if (i % 2 == 0)
                readWhole();

            counter->reset();
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            held = listCustomerDirectory(*db, uid);
            const qint64 read = t.nsecsElapsed();
            waiting << counter->waitedMs();
            CustomerRows rows;
            rows.showMatches(held, QString());
            paint(rows);
            firstPaint << t.nsecsElapsed() / 1e6;
            cpuTime << threadCpuMs() - cpu;
            reading << read / 1e6;
            drawing << (t.nsecsElapsed() - read) / 1e6;
            if (i % 2 == 1)
                readWhole();
        }
        std::printf("  %5d customers: list first full paint median %.0f ms (goal at 5000: < 500 ms): read %.0f ms "
                    "(waiting for the reply %.0f ms), rows drawn %.1f ms; this thread's CPU time %.0f ms; %d requests, "
                    "%lld customers read\n",
                    size, median(firstPaint), median(reading), median(waiting), median(drawing), median(cpuTime),
                    counter->requests(), qlonglong(held.size()));
        std::printf("  %5d customers: listCustomers (whole records, for card and export) median %.0f ms\n", size,
                    median(fullRead));

        const QStringList searches{QStringLiteral("mar"), QStringLiteral("8-101-5"), QStringLiteral("6100"),
                                   QStringLiteral("zzz")};
        QList<double> filtering, finding;
        for (const QString &search : searches) {
            QElapsedTimer t;
            t.start();
            const qsizetype kept = filterCustomers(full, search).size();
            filtering << t.nsecsElapsed() / 1e6;
            t.restart();
            const qsizetype found = held.find(search).size();
            finding << t.nsecsElapsed() / 1e6;
            if (kept != found)
                std::printf("  MISMATCH for \"%s\": filterCustomers %lld, list search %lld\n", qPrintable(search),
                            qlonglong(kept), qlonglong(found));
        }
        std::printf("  %5d customers: filterCustomers alone median %.2f ms; the list's search (keys made once, "
                    "all matches) median %.2f ms\n",
                    size, median(filtering), median(finding));

        // Keystrokes on one screen: its rows stay and are filled again.
        CustomerRows rows;
        rows.showMatches(held, QString());
        paint(rows);
        QList<double> keystroke, keystrokeCpu;
        for (const QString &search : {QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mar"),
                                      QStringLiteral("marí"), QStringLiteral("8-101-5"), QStringLiteral("6100"),
                                      QStringLiteral("pérez 1"), QStringLiteral("zzz"), QString()}) {
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            rows.showMatches(held, search);
            paint(rows);
            keystroke << t.nsecsElapsed() / 1e6;
            keystrokeCpu << threadCpuMs() - cpu;
        }
        std::printf("  %5d customers: one search keystroke median %.2f ms, worst %.2f ms (goal: < 10 ms); "
                    "CPU time median %.2f ms, worst %.2f ms\n",
                    size, median(keystroke), *std::max_element(keystroke.begin(), keystroke.end()),
                    median(keystrokeCpu), *std::max_element(keystrokeCpu.begin(), keystrokeCpu.end()));
    }

    // The card: a customer with visits and records.
    const QString uid = freshUid();
    auto counter = std::make_shared<WaveCounter>();
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Ficha", now);
    const Resource station = ensureAgendaResource(*db, uid, now);
    const auto made = createCustomer(*db, uid, "Ana Pérez", "6123-4567", "8-123-4567", now);
    const Customer ana = *getCustomer(*db, uid, made.nationalId);
    const QString day = addDays(todayKey(now), 1);
    for (int i = 0; i < 5; ++i)
        createAppointment(*db, uid, ana, station, localTime(day, QStringLiteral("09:00")).plusMinutes(30 * i), 30,
                          "Corte", std::nullopt, now);
    addCustomerRecord(*db, uid, ana.nationalId, std::nullopt, "Corte degradado", std::nullopt, now);
    for (const int latency : {0, 30}) {
        counter->setAddedLatency(latency);
        QList<double> times;
        int waves = 0, requests = 0;
        for (int i = 0; i < 5; ++i) {
            counter->reset();
            QElapsedTimer t;
            t.start();
            loadCustomerCard(db, uid, QStringLiteral("08-0123-4567"));
            times << t.nsecsElapsed() / 1e6;
            waves = counter->waves();
            requests = counter->requests();
        }
        std::printf("  card to full paint%s: %d waves (goal <= 2), %d requests, median %.1f ms\n",
                    latency ? " (each request 30 ms slower)" : "", waves, requests, median(times));
    }
    return 0;
}
