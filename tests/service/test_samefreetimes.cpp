// The front desk and the booking service offer the same free times for the same shop: the desk's
// free times (availableSlots) and the starts read from the service's day answer, over shops
// seeded with hours off the quarter hour, touching and overlapping entries, closures of the
// business and of the barber, and bookings. Then every start offered is booked, half from the
// desk and half through the service, and every booking succeeds.

#include "servicefixture.h"

#include "domain/bookableday.h"
#include "tests/testmain.h"

#include <QTest>

using namespace vorna;
using namespace vorna::servicetest;

namespace {

// Every quarter hour from `first` to `last` of `day`, as "HH:MM" texts.
QStringList quarters(const QString &first, const QString &last)
{
    QStringList out;
    for (int m = parseTimeOfDay(first); m <= parseTimeOfDay(last); m += 15)
        out << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    return out;
}

QStringList clockTexts(const QString &day, const QList<Instant> &starts)
{
    QStringList out;
    for (Instant t : starts) {
        const int m = int(msBetween(dayStart(day), t) / 60000);
        out << QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
    }
    return out;
}

QList<Interval> intervalsOf(const QJsonArray &array)
{
    QList<Interval> out;
    for (const QJsonValue &v : array)
        out.append({Instant::fromIsoString(v[QLatin1String("start")].toString()).value_or(Instant()),
                    Instant::fromIsoString(v[QLatin1String("end")].toString()).value_or(Instant())});
    return out;
}

QList<WeeklyHours> entries(const QList<QPair<QString, QString>> &spans)
{
    QList<WeeklyHours> hours;
    for (int d = 0; d < 7; ++d)
        for (const auto &[from, to] : spans)
            hours.append({d, from, to});
    return hours;
}

using ShopMaker = std::function<Seed(const QString &day)>;

} // namespace

Q_DECLARE_METATYPE(ShopMaker)

class SameFreeTimesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testsupport::BookingService> m_service;
    int m_customers = 0;

    // The starts of `minutes` the service's day answer offers for the barber.
    QList<Instant> serviceStarts(const Shop &shop, const QString &barberId, const QString &day, int minutes)
    {
        const Reply r = Client(*m_service).get(dayPath(shop.slug, day));
        if (r.status != 200)
            return {};
        for (const QJsonValue &b : r.body.value(QLatin1String("barbers")).toArray()) {
            if (b[QLatin1String("id")].toString() == barberId)
                return BookableDay::fromIntervals(intervalsOf(b[QLatin1String("open")].toArray()),
                                                  intervalsOf(b[QLatin1String("busy")].toArray()))
                    .freeStarts(minutes, Instant::fromIsoString(r.body.value(QLatin1String("now")).toString()).value_or(Instant()));
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        REQUIRE_EMULATOR();
        // The day answers are read again after each booking: no cached day may stand in.
        m_service = std::make_unique<testsupport::BookingService>(QMap<QString, QString>{
            {QStringLiteral("VORNA_TRUST_PROXY"), QStringLiteral("1")}, {QStringLiteral("VORNA_DAY_CACHE_MS"), QStringLiteral("0")}});
    }

    void cleanupTestCase()
    {
        if (m_service)
            QVERIFY(m_service->stop());
    }

    void sameStartsOnBothSides_data()
    {
        QTest::addColumn<ShopMaker>("shop");
        QTest::addColumn<QStringList>("expected");   // the 30-minute starts of Luis

        const auto luis = [](const QList<WeeklyHours> &hours) {
            return [hours](const QString &) { return newShop().staff(QStringLiteral("Luis"), hours); };
        };
        QTest::newRow("hours off the quarter hour: 08:10-12:50")
            << ShopMaker(luis(entries({{"08:10", "12:50"}}))) << quarters("08:15", "12:15");
        QTest::newRow("touching entries: 09:00-12:00 and 12:00-15:00")
            << ShopMaker(luis(entries({{"09:00", "12:00"}, {"12:00", "15:00"}}))) << quarters("09:00", "14:30");
        QTest::newRow("overlapping entries: 09:00-11:00 and 10:30-13:00")
            << ShopMaker(luis(entries({{"09:00", "11:00"}, {"10:30", "13:00"}}))) << quarters("09:00", "12:30");
        QTest::newRow("00:00-24:00") << ShopMaker(luis(entries({{"00:00", "24:00"}}))) << quarters("00:00", "23:30");
        QTest::newRow("a day off of the business closes the barber")
            << ShopMaker([](const QString &day) {
                   return newShop()
                       .staff(QStringLiteral("Luis"), entries({{"09:00", "18:00"}}))
                       .closure({.day = day, .from = "09:00", .to = "18:00", .reason = QStringLiteral("Feriado")});
               })
            << QStringList();
        QTest::newRow("a closure of the business off the quarter hour")
            << ShopMaker([](const QString &day) {
                   return newShop()
                       .staff(QStringLiteral("Luis"), entries({{"09:00", "12:00"}}))
                       .closure({.day = day, .from = "10:05", .to = "10:50"});
               })
            << QStringList{"09:00", "09:15", "09:30", "11:00", "11:15", "11:30"};
        QTest::newRow("the barber's own closure, and another barber's that does not count")
            << ShopMaker([](const QString &day) {
                   return newShop()
                       .staff(QStringLiteral("Luis"), entries({{"09:00", "12:00"}}))
                       .staff(QStringLiteral("Mario"), entries({{"09:00", "12:00"}}))
                       .closure({.day = day, .from = "09:00", .to = "10:30", .staff = QStringLiteral("Luis")})
                       .closure({.day = day, .from = "10:30", .to = "12:00", .staff = QStringLiteral("Mario")});
               })
            << quarters("10:30", "11:30");
        QTest::newRow("a booking 08:10-08:40 holds the quarter hours up to 08:45")
            << ShopMaker([](const QString &day) {
                   return newShop()
                       .staff(QStringLiteral("Luis"), entries({{"08:00", "10:00"}}))
                       .appointment({.day = day, .time = "08:10", .minutes = 30, .customer = "Uno",
                                     .description = "Corte", .staff = "Luis"});
               })
            << quarters("08:45", "09:30");
    }

    void sameStartsOnBothSides()
    {
        QFETCH(ShopMaker, shop);
        QFETCH(QStringList, expected);
        const QString day = dayAfter(1);
        const Shop published = publish(shop(day));
        const QString luis = published.barber(QStringLiteral("Luis"));
        const Instant now = clockNow();

        const QList<Instant> desk = availableSlots(published.db(), published.uid(), luis, day, 30, now);
        QCOMPARE(clockTexts(day, desk), expected);
        QCOMPARE(clockTexts(day, serviceStarts(published, luis, day, 30)), expected);

        // Every 15-minute start offered is bookable: the desk books every other one, the service
        // the rest, each for a customer of its own.
        const QList<Instant> offered = availableSlots(published.db(), published.uid(), luis, day, 15, now);
        QCOMPARE(serviceStarts(published, luis, day, 15), offered);
        const Resource resource = published.seeded.staff.value(QStringLiteral("Luis"));
        for (qsizetype i = 0; i < offered.size(); ++i) {
            const int n = ++m_customers;
            const QString cedula = QStringLiteral("8-%1-%2").arg(400 + n / 1000).arg(n % 1000);
            const QString phone = QStringLiteral("6%1").arg(5000000 + n, 7, 10, QLatin1Char('0'));
            if (i % 2 == 0) {
                const CreateAppointmentResult made = createAppointment(
                    published.db(), published.uid(), Customer{cedula, QStringLiteral("Cliente"), QStringLiteral("+507") + phone, {}},
                    resource, offered[i], 15, QStringLiteral("Barba"), std::nullopt, now);
                QVERIFY2(made.ok, qPrintable(offered[i].toIsoString()));
            } else {
                QJsonObject body = bookingBody(published, luis, day, QStringLiteral("00:00"), cedula, phone,
                                               {QStringLiteral("barba")});
                body.insert(QStringLiteral("startsAt"), offered[i].toIsoString());
                const Reply r = Client(*m_service).post("/api/reservar", body);
                QVERIFY2(r.body.value(QLatin1String("ok")).toBool(), qPrintable(offered[i].toIsoString() + u' ' + QString::fromUtf8(r.raw)));
            }
        }
        QVERIFY(availableSlots(published.db(), published.uid(), luis, day, 15, now).isEmpty());
        QVERIFY(serviceStarts(published, luis, day, 15).isEmpty());
    }
};

VORNA_TEST_GUILESS_MAIN(SameFreeTimesTest)
#include "test_samefreetimes.moc"
