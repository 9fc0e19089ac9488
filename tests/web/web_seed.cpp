// Seeds the barbershops the browser tests of the booking page visit, on the emulators announced
// in the environment, and prints what it wrote as one JSON object on standard output:
//   { "today": "YYYY-MM-DD", "shop": { "slug": ..., "name": ..., ... }, "hostile": { ... } }
// Each run makes new owners and new slugs, so runs never see each other's bookings.
#include "testsupport/seed.h"

#include "domain/businesstime.h"
#include "store/businessops.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cstdio>
#include <exception>

using namespace vorna;
using namespace vorna::testsupport;

namespace {

QString newSlug(const QString &stem)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    QString slug = stem + u'-';
    for (int i = 0; i < 8; ++i)
        slug += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return slug;
}

QList<WeeklyHours> everyDay(const QString &start, const QString &end)
{
    QList<WeeklyHours> hours;
    for (int weekday = 0; weekday < 7; ++weekday)
        hours.append({weekday, start, end});
    return hours;
}

struct Shop {
    QString name;
    QString address;
    QList<ServiceItem> services;
};

// Publishes the business's booking page under a new slug, with its address and services.
QString publish(const Seeded &seeded, const Shop &shop)
{
    cloud::Firestore &db = *seeded.owner.db;
    updateBusinessSettings(db, seeded.owner.uid, shop.name, std::nullopt, shop.address);
    const QString slug = newSlug(QStringLiteral("web"));
    const OpResult saved = saveBooking(db, seeded.owner.uid, BookingSettings{true, slug, shop.services}, std::nullopt);
    if (!saved.ok)
        throw std::runtime_error("the booking slug was refused");
    return slug;
}

QJsonObject describe(const QString &slug, const Shop &shop)
{
    return {{"slug", slug}, {"name", shop.name}, {"address", shop.address}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const Instant now = Instant::fromMs(QDateTime::currentMSecsSinceEpoch());
        const QString today = todayKey(now);
        const QString tomorrow = addDays(today, 1);
        const QString closedDay = addDays(today, 2);

        // Two barbers open 8:00 a. m. to 8:00 p. m. every day. Carlos is taken tomorrow from 10:30
        // to 11:00, so his 10:00 cell is free for 30 minutes but not for 45. The day after
        // tomorrow the whole shop is closed.
        const Shop central{QStringLiteral("Barbería Central"), QStringLiteral("Calle 50 y Vía España, Obarrio"),
                           {{QStringLiteral("corte"), QStringLiteral("Corte clásico"), 30, 1000},
                            {QStringLiteral("cortebarba"), QStringLiteral("Corte y barba"), 45, 1500},
                            {QStringLiteral("barba"), QStringLiteral("Arreglo de barba"), 15, 650}}};
        const Seeded centralSeed = Seed(forgedOwner(), now)
                                       .business(central.name)
                                       .staff(QStringLiteral("Carlos Pérez"), everyDay("08:00", "20:00"))
                                       .staff(QStringLiteral("María José Castillo de Sánchez"), everyDay("08:00", "20:00"))
                                       .appointment({.day = tomorrow, .time = "10:30", .minutes = 30,
                                                     .customer = QString(), .description = QStringLiteral("Corte"),
                                                     .staff = QStringLiteral("Carlos Pérez")})
                                       .closure({.day = closedDay, .from = "00:00", .to = "00:00",
                                                 .reason = QStringLiteral("Feriado"), .staff = QString(),
                                                 .toDay = addDays(closedDay, 1)})
                                       .apply();
        const QString centralSlug = publish(centralSeed, central);

        // A shop whose owner typed markup into its name and address.
        const Shop hostile{QStringLiteral("<img src=x onerror=\"window.pwned=1\"><script>window.pwned=2</script> Barbería"),
                           QStringLiteral("\"><b>Calle</b> 'Uno' & Dos"),
                           {{QStringLiteral("corte"), QStringLiteral("<i>Corte</i>"), 30, 1000}}};
        const Seeded hostileSeed = Seed(forgedOwner(), now)
                                       .business(hostile.name)
                                       .staff(QStringLiteral("Luis <b>Gómez</b>"), everyDay("08:00", "20:00"))
                                       .apply();
        const QString hostileSlug = publish(hostileSeed, hostile);

        const QJsonObject out{{"today", today},
                              {"tomorrow", tomorrow},
                              {"closedDay", closedDay},
                              {"shop", describe(centralSlug, central)},
                              {"hostile", describe(hostileSlug, hostile)}};
        std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
        return 0;
    } catch (const std::exception &failure) {
        std::fprintf(stderr, "web_seed: %s\n", failure.what());
        return 1;
    }
}
