/*
 * Turns each builder call into a closure over copies of its arguments, so nothing reaches the
 * store until apply(). apply() makes a fresh State, puts the owner and the default station in it,
 * and runs the closures in the order they were added. Later steps find what earlier steps
 * recorded, such as staff and customers by name. Each call to apply() runs every recorded step
 * again, against a new State.
 */
#include "testsupport/seed.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"

#include <stdexcept>

namespace vorna::testsupport {

struct Seed::State {
    Seeded seeded;
    Instant now;
    // Counts walk-in bookings within one apply(), so each walk-in gets distinct made-up details.
    int walkIns = 0;

    cloud::Firestore &db() const { return *seeded.owner.db; }
    const QString &uid() const { return seeded.owner.uid; }
};

QString Seeded::resource(const QString &staffName) const
{
    // An unknown name gives a default Resource, whose empty id callers treat as an error.
    return staffName.isEmpty() ? station.id : staff.value(staffName).id;
}

Seed::Seed(Owner owner, Instant now)
    : m_owner(std::move(owner))
    , m_now(now)
{
}

Seed &Seed::business(const QString &name)
{
    // The result of createBusiness is not checked here.
    m_steps.append([name](State &state) { createBusiness(state.db(), state.uid(), name, state.now); });
    return *this;
}

Seed &Seed::staff(const QString &name, QList<WeeklyHours> hours, StaffStatus status)
{
    m_steps.append([name, hours, status](State &state) {
        Resource r;
        r.name = name;
        r.kind = QStringLiteral("person");
        r.active = status == StaffStatus::Active;
        r.weeklyHours = hours;
        // The id is set before the insert so the stored copy carries it. A repeated name replaces
        // the earlier hash entry, but both are saved.
        r.id = saveResource(state.db(), state.uid(), r, state.now);
        state.seeded.staff.insert(name, r);
    });
    return *this;
}

Seed &Seed::customer(const QString &name, const QString &phone, const QString &nationalId)
{
    m_steps.append([name, phone, nationalId](State &state) {
        const CreateCustomerResult made = createCustomer(state.db(), state.uid(), name, phone, nationalId, state.now);
        if (!made.ok)
            throw std::runtime_error("seeded customer refused: " + reasonText(made.reason).toStdString());
        // The customer is read back by the national id the store returned, so Seeded holds the
        // stored form rather than the typed one.
        state.seeded.customers.insert(name, *getCustomer(state.db(), state.uid(), made.nationalId));
    });
    return *this;
}

Seed &Seed::appointment(const Booking &b)
{
    m_steps.append([b](State &state) {
        // value() returns an empty Customer for a name that was not seeded. Its empty nationalId
        // is what marks a walk-in.
        Customer customer = state.seeded.customers.value(b.customer);
        if (customer.nationalId.isEmpty()) {
            // Someone who walked in: booked under their name, without a customer card.
            const int i = state.walkIns++;
            // With i = 0 this gives "8-700-1200" and "+50761000000". With i = 1 it gives
            // "8-701-1237" and "+50761004321"; the phone number is padded to 7 digits.
            customer.nationalId = QStringLiteral("8-%1-%2").arg(700 + i).arg(1200 + 37 * i);
            customer.name = b.customer;
            customer.phone = QStringLiteral("+5076%1").arg(1000000 + 4321 * i, 7, 10, QLatin1Char('0'));
        }
        // An empty staff name means the station. An unknown name gives an empty id, which is
        // caught next.
        const Resource resource = b.staff.isEmpty() ? state.seeded.station : state.seeded.staff.value(b.staff);
        if (resource.id.isEmpty())
            throw std::runtime_error("seeded booking names unknown staff: " + b.staff.toStdString());
        const CreateAppointmentResult made =
            createAppointment(state.db(), state.uid(), customer, resource, localTime(b.day, b.time), b.minutes,
                              b.description, b.depositCents, state.now);
        if (!made.ok)
            throw std::runtime_error("seeded booking refused: " + reasonText(made.reason).toStdString());
        // A seeded status change is made once the appointment has started at the latest, as the
        // owner would mark it.
        const Instant markedAt = std::max(state.now, localTime(b.day, b.time));
        if (!b.event.isEmpty() && !applyAppointmentEvent(state.db(), state.uid(), made.id, b.event, markedAt).ok)
            throw std::runtime_error("seeded status change refused: " + b.event.toStdString());
        // The id is recorded only after both the booking and its status change succeed.
        state.seeded.appointments.append(made.id);
    });
    return *this;
}

Seed &Seed::closure(const Closure &c)
{
    m_steps.append([c](State &state) {
        const QString resourceId = state.seeded.resource(c.staff);
        if (resourceId.isEmpty())
            throw std::runtime_error("seeded closure names unknown staff: " + c.staff.toStdString());
        // An empty toDay closes on the same day.
        createTimeOff(state.db(), state.uid(), resourceId, localTime(c.day, c.from),
                      localTime(c.toDay.isEmpty() ? c.day : c.toDay, c.to), c.reason, state.now);
    });
    return *this;
}

Seeded Seed::apply()
{
    State state;
    state.now = m_now;
    state.seeded.owner = m_owner;
    // The station is set before any step runs, so steps without a staff name resolve to it.
    state.seeded.station = defaultStation();
    for (const auto &step : m_steps)
        step(state);
    return state.seeded;
}

} // namespace vorna::testsupport
