// The customer list and card against the Firestore emulator, at 5,000 and 20,000 customers: the
// list's first rows painted (the first screenful kept from the last opening read and drawn, as
// the screen does before it reads the whole list; the very first opening, with nothing kept yet,
// apart), the whole list read and drawn after them, one search keystroke over
// the held list (the search plus the 50 rows drawn again), and the request waves of the card's
// load. Customers are seeded in batch commits of 500 writes as administrator. Prints figures;
// never fails on speed. The goals: first rows within 150 ms, a keystroke's median under 10 ms and
// its worst under 16 ms, at 20,000 customers.
//
//   QT_QPA_PLATFORM=offscreen FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_customers

#include "benchopening.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/aggregates.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/workspace/customers/customerlist.h"
#include "ui/workspace/customers/customerrows.h"

#include <QApplication>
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
    const auto opening = openBenchmark("customer list and card");
    if (!opening)
        return 1;
    const Instant now = opening->now;
    for (const int size : {5000, 20000}) {
        const QString uid = freshUid();
        auto counter = std::make_shared<WaveCounter>();
        auto db = ownerClient(uid, counter);
        createBusiness(*db, uid, "Barbería Benchmark", now);
        QElapsedTimer seeding;
        seeding.start();
        seedCustomers(uid, size, now);
        std::printf("  seeded %d customers in %.1f s\n", size, seeding.elapsed() / 1000.0);

        // The list as the screen opens it: the first screenful read and painted (the one kept
        // from the last whole read; on the very first opening there is none, and the first names
        // are read from the customers themselves), then the whole directory read, searchable and
        // drawn in its place, and its first screenful kept for the next opening.
        QList<double> firstRows, whole, fullRead;
        double firstOpening = 0;
        CustomerDirectory held;
        QList<Customer> full;
        const int runs = size > 5000 ? 4 : 5;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const FirstCustomers first = readFirstCustomers(*db, uid, CustomerListScreen::kFirstRows);
            CustomerRows rows;
            rows.showFirstRows(first.rows, QString());
            paint(rows);
            const double painted = t.nsecsElapsed() / 1e6;
            if (first.kept)
                firstRows << painted;
            else
                firstOpening = painted;
            held = listCustomerDirectory(*db, uid);
            rows.showMatches(held, QString());
            paint(rows);
            whole << t.nsecsElapsed() / 1e6;
            if (!first.kept || !sameFirstCustomers(first.rows, held, CustomerListScreen::kFirstRows))
                keepFirstCustomers(*db, uid, held, CustomerListScreen::kFirstRows);

            // The whole records, as the card and the export read them.
            QElapsedTimer wholeRead;
            wholeRead.start();
            full = listCustomers(*db, uid);
            fullRead << wholeRead.nsecsElapsed() / 1e6;
        }
        std::printf("customers: first rows at %d: %.0f ms\n", size, median(firstRows));
        std::printf("  %5d customers: first rows on the very first opening (nothing kept yet, the first names "
                    "read from the customers): %.0f ms\n",
                    size, firstOpening);
        std::printf("  %5d customers: the whole list read, searchable and drawn after %.0f ms (median); "
                    "listCustomers (whole records, for card and export) %.0f ms\n",
                    size, median(whole), median(fullRead));

        const QStringList searches{QStringLiteral("mar"), QStringLiteral("perez"), QStringLiteral("8-101-5"),
                                   QStringLiteral("81015"), QStringLiteral("6100"), QStringLiteral("zzz")};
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

        // Keystrokes on one screen: its rows stay and are filled again. Names, words in another
        // order, accents left out, cédula starts with and without hyphens, mobile digits, nobody.
        CustomerRows rows;
        rows.showMatches(held, QString());
        paint(rows);
        QList<double> keystroke, keystrokeCpu;
        for (const QString &search :
             {QStringLiteral("m"), QStringLiteral("ma"), QStringLiteral("mar"), QStringLiteral("mari"),
              QStringLiteral("maria"), QStringLiteral("marí"), QStringLiteral("pena"), QStringLiteral("gonzalez maria"),
              QStringLiteral("pérez 1"), QStringLiteral("8-101-5"), QStringLiteral("81015"), QStringLiteral("6100"),
              QStringLiteral("zzz"), QString()}) {
            QElapsedTimer t;
            t.start();
            const double cpu = threadCpuMs();
            rows.showMatches(held, search);
            paint(rows);
            keystroke << t.nsecsElapsed() / 1e6;
            keystrokeCpu << threadCpuMs() - cpu;
        }
        const double worst = *std::max_element(keystroke.begin(), keystroke.end());
        std::printf("customers: keystroke at %d: median %.1f ms, worst %.1f ms\n", size, median(keystroke), worst);
        std::printf("  %5d customers: keystroke CPU time median %.2f ms, worst %.2f ms (goal: median < 10 ms, "
                    "worst < 16 ms)\n",
                    size, median(keystrokeCpu), *std::max_element(keystrokeCpu.begin(), keystrokeCpu.end()));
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
