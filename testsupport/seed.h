#pragma once
// The one way tests, benchmarks and the tour put data in place: an owner's business, staff,
// customers, appointments and closures, written through the store operations so every document
// has exactly the shape the program writes. Steps run in the order they were added, on apply().
//
//   const Seeded shop = Seed(owner, now)
//                           .business("Barbería Central")
//                           .staff("Carlos Pérez")
//                           .appointment({.day = today, .time = "09:00", .minutes = 45,
//                                         .customer = "María José Castillo de Sánchez",
//                                         .description = "Corte y barba", .staff = "Carlos Pérez"})
//                           .closure({.day = today, .from = "13:00", .to = "14:00", .reason = "Almuerzo"})
//                           .apply();

#include "testsupport/emulator.h"

#include "domain/availability.h"
#include "store/schema.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace vorna::testsupport {

// A booking made from the front desk. Times are "HH:MM" in Panama on `day` ("YYYY-MM-DD").
struct Booking {
    QString day;
    QString time;
    int minutes = 30;
    QString customer;          // a customer added to the seed by this name, else a walk-in
    QString description;
    std::optional<qint64> depositCents = std::nullopt;
    QString event = QString(); // the status change applied after booking (AppointmentEvent), if any
    QString staff = QString(); // the member of staff by name; empty: the default station
};

// A closure from `from` on `day` to `to` on `toDay` (the same day when empty).
struct Closure {
    QString day;
    QString from;
    QString to;
    std::optional<QString> reason = std::nullopt;
    QString staff = QString(); // empty: the default station, which closes the business
    QString toDay = QString();
};

enum class StaffStatus { Active, Inactive };

// What apply() wrote: ids in the order the steps ran.
struct Seeded {
    Owner owner;
    Resource station;                     // the default station
    QHash<QString, Resource> staff;       // by name
    QHash<QString, Customer> customers;   // by name
    QStringList appointments;
    QString resource(const QString &staffName) const;   // the station when the name is empty
};

class Seed {
public:
    // Writes as `owner`; `now` is the creation instant of every document and the "now" of the
    // booking rules.
    Seed(Owner owner, Instant now);

    Seed &business(const QString &name);
    Seed &staff(const QString &name, QList<WeeklyHours> hours = {}, StaffStatus status = StaffStatus::Active);
    // A stored customer (createCustomer: phone as typed, national id as typed).
    Seed &customer(const QString &name, const QString &phone, const QString &nationalId);
    Seed &appointment(const Booking &booking);
    Seed &closure(const Closure &closure);

    // Runs the steps in order. Throws std::runtime_error when the store refuses a step, and
    // cloud::StoreError when it fails.
    Seeded apply();

private:
    struct State;
    Owner m_owner;
    Instant m_now;
    QList<std::function<void(State &)>> m_steps;
};

} // namespace vorna::testsupport
