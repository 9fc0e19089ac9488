// The summary of a busy shop against the Firestore emulator: a month of 3,000 appointments and a
// year of twelve such months, seeded as administrator in commits of 500 writes, then summarized
// as the "Resumen" screen does (appointments of the period and the customers first stored in it,
// both read with only the fields the figures need). Prints the time, the requests and the
// documents read; never fails on speed. The goal: the month within 1 s.
//
//   FIRESTORE_EMULATOR_HOST=127.0.0.1:8080 build/bench/bench_summary

#include "benchopening.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/businessops.h"
#include "store/schema.h"
#include "store/summary.h"

#include <QElapsedTimer>

#include <cstdio>

using namespace vorna;
using namespace vorna::testing;

using testsupport::median;
using testsupport::WaveCounter;

namespace {

// `count` appointments spread over the days of `period` from 9:00, on four barbers, with the
// mix of a real book: most attended and priced, some missed, cancelled by either side, with
// deposits and refunds, a third booked online; 400 customers, a tenth of them new in the period.
void seedPeriod(cloud::Firestore &admin, const QString &uid, const SummaryPeriod &period, int count, Instant now)
{
    const QStringList days = periodDays(period);
    const QStringList barbers{QStringLiteral("Carlos"), QStringLiteral("José"), QStringLiteral("Luis"),
                              QStringLiteral("Ricardo")};
    QList<cloud::Write> writes;
    const auto flush = [&](bool last) {
        if (writes.size() >= 500 || (last && !writes.isEmpty())) {
            admin.commit(writes);
            writes.clear();
        }
    };
    for (int i = 0; i < 400; ++i) {
        const QString id = QStringLiteral("8-%1-%2").arg(200 + i / 100).arg(i % 100 + 1);
        const Instant created = i % 10 == 0 ? dayStart(days.first()).plusMinutes(60) : dayStart(days.first()).plusMinutes(-60 * 24 * 90);
        writes << cloud::Write::set(paths::document(uid, QStringLiteral("customers"), id),
                                    {{"name", cloud::Value::fromString(QStringLiteral("Cliente %1").arg(i))},
                                     {"phone", cloud::Value::fromString(QStringLiteral("+5076%1").arg(1000000 + i))},
                                     {"notes", cloud::Value::null()},
                                     {"createdAt", cloud::Value::fromInstant(created)}});
        flush(false);
    }
    for (int i = 0; i < count; ++i) {
        const QString day = days[i % days.size()];
        const Instant start = dayStart(day).plusMinutes(9 * 60 + 30 * ((i / days.size()) % 22));
        const int barber = i % barbers.size();
        QString status = QString(AppointmentStatus::Completed);
        cloud::Value reason = cloud::Value::null();
        if (i % 10 == 3) {
            status = QString(AppointmentStatus::NoShow);
        } else if (i % 10 == 7) {
            status = QString(AppointmentStatus::Cancelled);
            reason = cloud::Value::fromString(i % 20 == 7 ? QStringLiteral("customer") : QStringLiteral("business"));
        }
        cloud::Value deposit = cloud::Value::null();
        if (i % 5 == 0)
            deposit = cloud::Value::fromMap({{"amountCents", cloud::Value::fromInt(500)},
                                             {"status", cloud::Value::fromString(status == AppointmentStatus::Cancelled ? "refund_due" : "paid")},
                                             {"paidAt", cloud::Value::fromInstant(now)}});
        cloud::Fields fields{
            {"customerId", cloud::Value::fromString(QStringLiteral("8-%1-%2").arg(200 + (i % 400) / 100).arg(i % 100 + 1))},
            {"customerName", cloud::Value::fromString(QStringLiteral("Cliente %1").arg(i % 400))},
            {"resourceId", cloud::Value::fromString(QStringLiteral("barber%1").arg(barber))},
            {"resourceName", cloud::Value::fromString(barbers[barber])},
            {"description", cloud::Value::fromString(QStringLiteral("Corte de cabello, barba y cejas con navaja"))},
            {"startsAt", cloud::Value::fromInstant(start)},
            {"endsAt", cloud::Value::fromInstant(start.plusMinutes(30))},
            {"status", cloud::Value::fromString(status)},
            {"cancelReason", reason},
            {"deposit", deposit},
            {"slotIds", cloud::Value::fromArray({})},
            {"createdAt", cloud::Value::fromInstant(now)},
            {"channel", cloud::Value::fromString(i % 3 == 0 ? QStringLiteral("web") : QStringLiteral("desk"))},
        };
        if (i % 8 != 0) {
            fields.insert("services", toValue(QList<ServiceItem>{{"corte", "Corte de cabello", 30, 800}}));
            fields.insert("priceCents", cloud::Value::fromInt(800));
        }
        writes << cloud::Write::set(paths::document(uid, QStringLiteral("appointments"), cloud::Firestore::newId()), fields);
        flush(i == count - 1);
    }
}

void measure(const char *label, int count, const SummaryPeriod &period, Instant now)
{
    const QString uid = freshUid();
    auto counter = std::make_shared<WaveCounter>();
    auto db = ownerClient(uid, counter);
    createBusiness(*db, uid, "Barbería Resumen", now);
    auto admin = testsupport::adminStore();
    QElapsedTimer seeding;
    seeding.start();
    seedPeriod(*admin, uid, period, count, now);
    std::printf("  seeded %d appointments (%s to %s) in %.1f s\n", count, qPrintable(period.firstDay),
                qPrintable(period.lastDay), seeding.elapsed() / 1000.0);
    std::fflush(stdout);

    // Documents read: every appointment of the period and the customers first stored in it.
    const qsizetype newCustomers = db->runQuery(newCustomersQuery(uid, period)).size();
    QList<double> times;
    int requests = 0;
    Summary last;
    for (int run = 0; run < 5; ++run) {
        counter->reset();
        QElapsedTimer t;
        t.start();
        last = loadSummary(db, uid, period);
        times << t.nsecsElapsed() / 1e6;
        requests = counter->requests();
    }
    std::printf("summary: %s of %d appointments: %.0f ms, %d requests, %lld documents read\n", label,
                last.figures.appointments, median(times), requests,
                qlonglong(last.figures.appointments + newCustomers));
    std::fflush(stdout);
    std::printf("  median of 5 runs; attended %d, no-shows %d, attended revenue %lld cents\n", last.figures.attended,
                last.figures.noShows, qlonglong(last.figures.attendedCents));
}

} // namespace

int main()
{
    const auto opening = openBenchmark("summary of a busy shop");
    if (!opening)
        return 1;
    const Instant now = opening->now;
    // A past month of 30 days and the year of twelve such months before it, so every figure is
    // final (nothing still to come).
    const QString firstOfMonth = summaryPeriod(PeriodKind::Month, now).firstDay;
    const SummaryPeriod month{addDays(firstOfMonth, -30), addDays(firstOfMonth, -1)};
    measure("month", 3000, month, now);
    const SummaryPeriod year{addDays(firstOfMonth, -360), addDays(firstOfMonth, -1)};
    measure("year", 36000, year, now);
    return 0;
}
