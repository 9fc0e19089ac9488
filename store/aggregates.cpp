/*
 * Assembles the data behind each screen of the business app by running the store reads one screen
 * needs, independent ones at the same time through readInParallel, and shaping the results into
 * one plain struct. Each lambda copies the shared store pointer, so the store stays alive for as
 * long as the reads run. Loads that need a value from an earlier read, such as a customer id or
 * the appointments whose customers are wanted, read in two waves. The query and listen-target
 * builders name the same reads, so a shown screen can follow them.
 */
#include "aggregates.h"

#include "appointmentops.h"
#include "businessops.h"
#include "customerops.h"
#include "domain/lifecycle.h"
#include "domain/businesstime.h"
#include "parallel.h"

#include <algorithm>
#include <utility>

namespace vorna {

// The station has to be ensured first and on its own, because its id is what sorts the closures
// below into the business's and the staff's.
AgendaDay loadAgendaDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                        Instant now)
{
    // The station's closures are the business's; it must exist before they can be asked for.
    const Resource station = ensureAgendaResource(*db, uid, now);
    const DayRange range = dayRange(day);

    auto [items, closures, people] = readInParallel(
        [db, uid, range] { return listAppointments(*db, uid, range); },
        [db, uid, range] { return listTimeOff(*db, uid, range); },
        [db, uid] { return listStaff(*db, uid); });
    AgendaDay data;
    data.day = day;
    data.items = std::move(items);

    QList<Resource> persons;
    for (const Resource &r : people) {
        if (r.kind == QLatin1String("person"))
            persons.append(r);
    }
    // With no person resources or just one, the free rows use a single resource. For example, one
    // inactive person falls back to the station, and one active person is used itself.
    data.byBarber = persons.size() > 1;
    if (!data.byBarber)
        data.bookable = !persons.isEmpty() && persons.first().active ? persons.first() : station;
    // When the bookable resource is the station, its closures already go to timeOff through the
    // continue, so bookableTimeOff then stays empty.
    for (TimeOff &t : closures) {
        if (t.resourceId == station.id) {
            data.timeOff.append(std::move(t));
            continue;
        }
        // Copied before the move on the next line, so the staff list still receives the closure.
        if (data.bookable && t.resourceId == data.bookable->id)
            data.bookableTimeOff.append(t);
        data.staffTimeOff.append(std::move(t));
    }
    data.station = station;
    data.staff = std::move(persons);
    return data;
}

QList<cloud::Query> agendaDayQueries(const QString &uid, const QString &day)
{
    const DayRange range = dayRange(day);
    return {appointmentsQuery(uid, range), timeOffQuery(uid, range), staffQuery(uid)};
}

// Examples: a Sunday (0) gives (0+6)%7 = 6, so six days back; a Wednesday (3) gives 2; a Monday
// (1) gives 0 and stays on the same day.
QString weekMonday(const QString &dayKey)
{
    // Weekdays count from Sunday (0); the week starts on the Monday before or on the day.
    return addDays(dayKey, -((localDateOf(dayStart(dayKey)).weekday + 6) % 7));
}

namespace {

// Runs from 00:00 of the Monday to 00:00 of the next Monday, with the end left out.
DayRange weekRange(const QString &monday)
{
    return {dayStart(monday), dayStart(addDays(monday, 7))};
}

// The stored customers of `appointments`, each read once, in one batch read.
QList<Customer> customersOf(cloud::Firestore &db, const QString &uid, const QList<Appointment> &appointments)
{
    // Appointments of one customer share a path, and the contains check keeps each path once.
    // Customer ids that are not valid are never read.
    QStringList wanted;
    for (const Appointment &a : appointments) {
        const QString path = paths::document(uid, QStringLiteral("customers"), a.customerId);
        if (isValidCustomerId(a.customerId) && !wanted.contains(path))
            wanted.append(path);
    }
    QList<Customer> customers;
    // With nothing wanted there is no batch read at all.
    if (wanted.isEmpty())
        return customers;
    // Documents missing from the store are skipped, so the list can be shorter than the number of
    // customers named.
    for (const auto &doc : db.batchGet(wanted)) {
        if (doc)
            customers.append(customerFrom(*doc));
    }
    return customers;
}

} // namespace

AgendaWeek loadAgendaWeek(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                          Instant now)
{
    const QString monday = weekMonday(day);
    const DayRange range = weekRange(monday);
    auto [staff, station, appointments, timeOff] = readInParallel(
        [db, uid] { return listStaff(*db, uid); },
        [db, uid] { return getResource(*db, uid, QString::fromLatin1(agendaResourceId)); },
        [db, uid, range] { return listAppointments(*db, uid, range); },
        [db, uid, range] { return listTimeOff(*db, uid, range); });
    AgendaWeek data;
    data.monday = monday;
    for (const Resource &person : staff) {
        if (person.active)
            data.bookable.append(person);
    }
    // The station is written only when it was missing and no member of staff is active; otherwise
    // the parallel read is enough.
    if (data.bookable.isEmpty())
        data.bookable.append(station ? *station : ensureAgendaResource(*db, uid, now));
    data.appointments = std::move(appointments);
    data.timeOff = std::move(timeOff);
    return data;
}

QList<cloud::Query> agendaWeekQueries(const QString &uid, const QString &monday)
{
    const DayRange range = weekRange(monday);
    return {appointmentsQuery(uid, range), timeOffQuery(uid, range), staffQuery(uid)};
}

QList<WeekDaySummary> summarizeWeek(const AgendaWeek &week, const QString &resourceId, Instant now)
{
    const QLatin1String business(agendaResourceId);
    // An empty resourceId counts every bookable resource. An id that is not among them counts
    // none, which leaves freeMinutes at 0.
    QList<Resource> counted;
    for (const Resource &r : week.bookable) {
        if (resourceId.isEmpty() || r.id == resourceId)
            counted.append(r);
    }
    QList<WeekDaySummary> days;
    for (int i = 0; i < 7; ++i) {
        WeekDaySummary summary;
        summary.day = addDays(week.monday, i);
        const DayRange range = dayRange(summary.day);
        for (const Appointment &a : week.appointments) {
            if (dayKeyOf(a.startsAt) == summary.day && (resourceId.isEmpty() || a.resourceId == resourceId))
                summary.appointments.append(a);
        }
        for (const TimeOff &t : week.timeOff) {
            // The business's closures always concern the day, while a resource's own closures are
            // listed only when one resource is asked for. The overlap test is half-open, so a
            // closure that ends exactly at the day's 00:00 is left out.
            const bool concerned = t.resourceId == business || (!resourceId.isEmpty() && t.resourceId == resourceId);
            if (concerned && t.startsAt < range.end && range.start < t.endsAt)
                summary.closures.append(t);
        }
        for (const Resource &r : counted) {
            // bookableDayOf picks the resource's own closures and appointments, and the business's
            // closures, out of the whole week's lists.
            const BookableDay bookable = bookableDayOf(r, summary.day, week.timeOff, week.appointments);
            for (const Interval &stretch : bookable.freeStretches(now))
                summary.freeMinutes += int(msBetween(stretch.start, stretch.end) / 60000);
        }
        days.append(std::move(summary));
    }
    return days;
}

DaySheetData loadDaySheet(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day)
{
    const DayRange range = dayRange(day);
    auto [appointments, staff] = readInParallel(
        [db, uid, range] { return listAppointments(*db, uid, range); },
        [db, uid] { return listStaff(*db, uid); });
    DaySheetData data;
    data.day = day;
    data.staff = std::move(staff);
    for (const Appointment &a : appointments) {
        // The listing reaches into the day from the day before; the sheet holds the day's own.
        if (dayKeyOf(a.startsAt) != day)
            continue;
        data.appointments.append(a);
    }
    // Read after the filter, so only customers of the day's own appointments are fetched.
    data.customers = customersOf(*db, uid, data.appointments);
    return data;
}

cloud::ListenTargets appointmentDetailTargets(const QString &uid, const QString &id, const QString &customerId)
{
    if (!isValidDocumentId(id))
        return {};
    cloud::ListenTargets targets;
    targets.documents.append(paths::document(uid, QStringLiteral("appointments"), id));
    // Until the appointment has been read, customerId is empty and only the appointment document
    // is followed.
    if (isValidCustomerId(customerId)) {
        targets.documents.append(paths::document(uid, QStringLiteral("customers"), customerId));
        targets.queries = {businessQuery(uid, QStringLiteral("appointments"), QStringLiteral("customerId"),
                                         cloud::Value::fromString(customerId)),
                           staffQuery(uid)};
    }
    return targets;
}

cloud::ListenTargets customerCardTargets(const QString &uid, const QString &customerId)
{
    if (!isValidCustomerId(customerId))
        return {};
    const cloud::Value id = cloud::Value::fromString(customerId);
    return {{businessQuery(uid, QStringLiteral("appointments"), QStringLiteral("customerId"), id),
             businessQuery(uid, QStringLiteral("records"), QStringLiteral("customerId"), id)},
            {paths::document(uid, QStringLiteral("customers"), customerId)}};
}

cloud::ListenTargets settingsTargets(const QString &uid, Instant now)
{
    // From the start of today, so that the targets stay the same for the whole day.
    const DayRange range{dayStart(todayKey(now)), dayStart(addDays(todayKey(now), 90))};
    // The refund query does not depend on the range.
    return {{timeOffQuery(uid, range),
             businessQuery(uid, QStringLiteral("appointments"), QStringLiteral("deposit.status"),
                           cloud::Value::fromString(QString(DepositStatus::RefundDue)))},
            {}};
}

QList<Appointment> previousVisits(const Appointment &appointment, const QList<Appointment> &all)
{
    QList<Appointment> out;
    for (const Appointment &a : all) {
        if (a.id != appointment.id && a.status == AppointmentStatus::Completed && a.startsAt < appointment.startsAt)
            out.append(a);
    }
    // The comparator is reversed, so the newest come first. Because the sort is stable, equal
    // starts keep their order in `all`.
    std::stable_sort(out.begin(), out.end(),
                     [](const Appointment &a, const Appointment &b) { return b.startsAt < a.startsAt; });
    if (out.size() > 3)
        out.resize(3);
    return out;
}

std::optional<AppointmentDetail> loadAppointmentDetail(const std::shared_ptr<cloud::Firestore> &db,
                                                       const QString &uid, const QString &id)
{
    // The appointment is read alone first, since its customerId is what the second wave reads by.
    std::optional<Appointment> appointment = getAppointment(*db, uid, id);
    if (!appointment)
        return std::nullopt;
    const QString customerId = appointment->customerId;
    auto [customer, visits, staff] = readInParallel(
        [db, uid, customerId] { return getCustomer(*db, uid, customerId); },
        [db, uid, customerId] { return listCustomerAppointments(*db, uid, customerId); },
        [db, uid] { return listStaff(*db, uid); });
    AppointmentDetail data;
    // Computed before the appointment is moved out on the next line.
    data.previous = previousVisits(*appointment, visits);
    data.appointment = std::move(*appointment);
    data.customer = std::move(customer);
    data.staff = std::move(staff);
    return data;
}

QList<Resource> loadNewAppointment(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now)
{
    auto [staff, station] = readInParallel(
        [db, uid] { return listStaff(*db, uid); },
        [db, uid] { return getResource(*db, uid, QString::fromLatin1(agendaResourceId)); });
    QList<Resource> active;
    for (const Resource &person : staff) {
        if (person.active)
            active.append(person);
    }
    if (!active.isEmpty())
        return active;
    // Like the week view: the station is created only when none is active and it is missing.
    return {station ? *station : ensureAgendaResource(*db, uid, now)};
}

std::optional<CustomerCard> loadCustomerCard(const std::shared_ptr<cloud::Firestore> &db, const QString &uid,
                                             const QString &nationalId)
{
    std::optional<Customer> customer = getCustomer(*db, uid, nationalId);
    if (!customer)
        return std::nullopt;
    // Uses the stored canonical id, not the typed text, for the listings.
    const QString id = customer->nationalId;
    auto [visits, records] = readInParallel(
        [db, uid, id] { return listCustomerAppointments(*db, uid, id); },
        [db, uid, id] { return listCustomerRecords(*db, uid, id); });
    std::stable_sort(visits.begin(), visits.end(),
                     [](const Appointment &a, const Appointment &b) { return b.startsAt < a.startsAt; });
    return CustomerCard{std::move(*customer), std::move(visits), std::move(records)};
}

CustomerExport loadCustomerExport(const std::shared_ptr<cloud::Firestore> &db, const QString &uid)
{
    // Every appointment ever booked: from the epoch to far beyond any booking horizon.
    const DayRange always{Instant::fromMs(0), Instant::fromMs(Q_INT64_C(253402300799000))};
    auto [customers, appointments] = readInParallel(
        [db, uid] { return listCustomers(*db, uid); },
        [db, uid, always] {
            // Cancelled appointments are kept, unlike in the agenda listings.
            return listAppointments(*db, uid, always, std::nullopt, CancelledAppointments::Include);
        });
    return {std::move(customers), std::move(appointments)};
}

} // namespace vorna

namespace vorna {

SettingsData loadSettings(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now)
{
    const Resource station = ensureAgendaResource(*db, uid, now);
    const QString today = todayKey(now);
    // range starts at now, not at midnight, while year starts at today's 00:00 and runs for 366
    // days. Since day 90 falls inside that year, one listing over the year covers both.
    const DayRange range{now, dayStart(addDays(today, 90))};
    const DayRange year{dayStart(today), dayStart(addDays(today, 366))};
    auto [blocks, refunds] = readInParallel(
        [db, uid, year, id = station.id] { return listTimeOff(*db, uid, year, id); },
        [db, uid] { return listRefundsDue(*db, uid); });
    SettingsData data;
    data.stationId = station.id;
    // The listing holds every block touching the range; one that has ended is no longer a day off.
    for (const TimeOff &t : blocks) {
        // Keeps only blocks still running and starting before day 90. For example, a block that
        // ended an hour before now is dropped, while one that began yesterday and ends tomorrow
        // stays.
        if (now < t.endsAt && t.startsAt < range.end)
            data.timeOff.append(t);
    }
    data.yearTimeOff = std::move(blocks);
    data.refundsDue = std::move(refunds);
    return data;
}

} // namespace vorna

namespace vorna {

ReminderDay loadReminderDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day)
{
    const DayRange range = dayRange(day);
    auto [appointments, staff] = readInParallel(
        [db, uid, range] { return listAppointments(*db, uid, range); },
        [db, uid] { return listStaff(*db, uid); });
    ReminderDay data;
    data.day = day;
    data.staff = std::move(staff);
    for (const Appointment &a : appointments) {
        // The listing reaches into the day from the day before; a reminder is for the day's own.
        if (a.status != AppointmentStatus::Confirmed || dayKeyOf(a.startsAt) != day)
            continue;
        data.appointments.append(a);
    }
    data.customers = customersOf(*db, uid, data.appointments);
    return data;
}

FreeNow loadFreeNow(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now)
{
    const QString today = todayKey(now);
    const DayRange range = dayRange(today);
    auto [staff, station, appointments, timeOff] = readInParallel(
        [db, uid] { return listStaff(*db, uid); },
        [db, uid] { return getResource(*db, uid, QString::fromLatin1(agendaResourceId)); },
        [db, uid, range] { return listAppointments(*db, uid, range); },
        [db, uid, range] { return listTimeOff(*db, uid, range); });
    QList<Resource> bookable;
    for (const Resource &person : staff) {
        if (person.active)
            bookable.append(person);
    }
    // Same fallback as loadAgendaWeek: with no active member of staff, the station is the single
    // column.
    if (bookable.isEmpty())
        bookable.append(station ? *station : ensureAgendaResource(*db, uid, now));
    FreeNow data;
    data.day = today;
    for (const Resource &r : bookable)
        data.columns.append({r, bookableDayOf(r, today, timeOff, appointments)});
    return data;
}

} // namespace vorna
