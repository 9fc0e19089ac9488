/*
 * Screenshots the customer list and the customer card against seeded emulator data. Outside the
 * emulators it returns true without taking pictures. It signs up a new owner and seeds one barber
 * and 56 customers. The first customer becomes a regular with five appointments over tomorrow and
 * the day after, in different lifecycle events, plus notes and two history records. After waiting
 * for the interface to see that owner signed in, it passes seven routes to tour::renderShots, all
 * using the same readiness check.
 */
#include "tour/customertour.h"
#include "tour/scenes.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/customerops.h"
#include "store/runtime.h"
#include "testsupport/seed.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/expander.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/workspace/customers/customercard.h"
#include "ui/workspace/customers/customerlist.h"
#include "ui/workspace/workspacescreens.h"

#include <QLabel>

#include <cstdio>
#include <stdexcept>

namespace vorna {

namespace {

using tour::settle;
using tour::waitFor;

// Ready once any visible descendant is the list rows, the card's facts, or the not-found label.
// One check therefore serves the list, search, card and missing-card shots. Hidden widgets are
// skipped, so rows still built off screen do not count.
bool loaded(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        const QString name = w->objectName();
        if (name == QStringLiteral("customerRows") || name == QStringLiteral("customerFacts"))
            return true;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text() == QStringLiteral("No encontramos esta página"))
            return true;
    }
    return false;
}

} // namespace

bool renderCustomerTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    if (!getCloud().config.emulator) {
        std::printf("customer screenshots skipped: they need the local emulators\n");
        return true;
    }
    const Instant now = systemNow();
    const QString tomorrow = addDays(todayKey(now), 1);
    const QString later = addDays(todayKey(now), 2);
    QString uid;
    try {
        testsupport::Seed seed(testsupport::signUpOwner(getCloud(), QStringLiteral("clientes")), now);
        seed.business(QStringLiteral("Barbería y Estética Los Hermanos Castillo")).staff(QStringLiteral("Carlos Pérez"));
        const QStringList first{QStringLiteral("María José"), QStringLiteral("Luis Alberto"), QStringLiteral("José Ángel"),
                                QStringLiteral("Ana Lucía"), QStringLiteral("Ricardo"), QStringLiteral("Yaritza"),
                                QStringLiteral("Eduardo"), QStringLiteral("Itzel")};
        const QStringList last{QStringLiteral("Castillo de Sánchez"), QStringLiteral("Batista"),
                               QStringLiteral("Quintero Rodríguez"), QStringLiteral("Peña"), QStringLiteral("Córdoba"),
                               QStringLiteral("Muñoz"), QStringLiteral("González")};
        // The 56 customers are 8 first names times 7 last names, each pair used once. For example,
        // i=0 gives "María José Castillo de Sánchez", phone "62000000" and id "8-700-1000", while
        // i=8 gives "María José Batista" and id "8-708-1024".
        for (int i = 0; i < 56; ++i) {
            seed.customer(first[i % first.size()] + u' ' + last[(i / first.size()) % last.size()],
                          QStringLiteral("6%1").arg(2000000 + i * 7919, 7, 10, QLatin1Char('0')),
                          QStringLiteral("8-%1-%2").arg(700 + i).arg(1000 + i * 3));
        }
        // The same string as customer 0's name, so the appointments below attach to that seeded
        // customer.
        const QString regular = first[0] + u' ' + last[0];
        seed.appointment({.day = tomorrow, .time = "09:00", .minutes = 45, .customer = regular,
                          .description = "Corte degradado con diseño y perfilado de barba\nTraer foto",
                          .staff = QStringLiteral("Carlos Pérez")})
            .appointment({.day = tomorrow, .time = "11:00", .customer = regular, .description = "Cejas",
                          .event = QString(AppointmentEvent::MarkNoShow)})
            .appointment({.day = tomorrow, .time = "12:00", .customer = regular, .description = "Lavado y secado",
                          .event = QString(AppointmentEvent::Complete)})
            .appointment({.day = later, .time = "10:00", .customer = regular, .description = "Tinte",
                          .depositCents = 1000})
            .appointment({.day = later, .time = "15:00", .customer = regular, .description = "Alisado con keratina",
                          .event = QString(AppointmentEvent::Cancel)});
        const testsupport::Seeded shop = seed.apply();
        uid = shop.owner.uid;
        // Looked up by name from the seeded customers, which gives 8-700-1000, the id the card
        // route below opens.
        const QString id = shop.customers.value(regular).nationalId;
        updateCustomer(*shop.owner.db, uid, id, regular, QStringLiteral("Prefiere citas temprano. Alérgica al tinte rojo."));
        // Ties the record to the third seeded appointment, the completed "Lavado y secado" visit.
        addCustomerRecord(*shop.owner.db, uid, id, shop.appointments.at(2), QStringLiteral("Lavado y secado"),
                          QStringLiteral("Champú sin sulfatos.\nSecado con difusor."), now);
        // A record with no appointment and no note, so the card also shows a stand-alone entry.
        addCustomerRecord(*shop.owner.db, uid, id, std::nullopt, QStringLiteral("Prueba de color"), std::nullopt, now);
    } catch (const std::exception &failure) {
        std::printf("FAILED seeding the customer screenshots: %s\n", failure.what());
        return false;
    }
    // Without this wait the first screens could render before the new owner's sign-in reaches
    // AuthWatch. After 20000 ms the tour fails.
    if (!waitFor([&] { return AuthWatch::shared()->state().uid == uid; }, 20000)) {
        std::printf("FAILED the demo owner's sign-in did not reach the interface\n");
        return false;
    }
    const QString card = routes::customerCard(QStringLiteral("8-700-1000"));
    // The search shots use a lowercase accented query and a query no seeded name contains. The
    // not-found card uses 8-1-1, which is outside the seeded 8-700-… ids. Only the two -completa
    // shots pass true.
    const QList<tour::Shot> shots = {
        {QStringLiteral("clientes"), routes::customers(), loaded, {}, false},
        {QStringLiteral("clientes-completa"), routes::customers(), loaded, {}, true},
        {QStringLiteral("clientes-busqueda"), routes::customers(QStringLiteral("peña")), loaded, {}, false},
        {QStringLiteral("clientes-sin-resultados"), routes::customers(QStringLiteral("zzz")), loaded, {}, false},
        {QStringLiteral("ficha"), card, loaded, {}, false},
        {QStringLiteral("ficha-completa"), card, loaded,
         [](QWidget *window) {
             // Opens every visible expander so the full-card shot includes the collapsed sections.
             for (Expander *e : window->findChildren<Expander *>()) {
                 if (e->isVisible())
                     e->setExpanded(true);
             }
             return true;
         },
         true},
        {QStringLiteral("ficha-no-encontrada"), routes::customerCard(QStringLiteral("8-1-1")), loaded, {}, false},
    };

    return tour::renderShots(folder, sizes, shots, makeWindow);
}

} // namespace vorna
