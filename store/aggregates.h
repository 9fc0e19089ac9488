#pragma once
// Screen aggregates: everything one screen shows, read by one blocking function whose
// independent reads run at the same time. They raise the first store failure and never return
// part of the data.

#include "domain/bookableday.h"
#include "domain/instant.h"
#include "store/cloud/listen.h"
#include "store/schema.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vorna {

namespace cloud {
class Firestore;
}

// What one load of the agenda brings back for a day.
struct AgendaDay {
    QString day;                    // the day key the data belong to
    QList<Appointment> items;       // every resource, cancelled ones left out, in the store's order
    QList<TimeOff> timeOff;         // closures of the default station: the business's
    bool byBarber = false;          // more than one member of staff, active or not
    // With at most one member of staff, the one resource the free rows are the free time of:
    // the active member of staff, else the default station; and its own closures.
    std::optional<Resource> bookable = std::nullopt;
    QList<TimeOff> bookableTimeOff = {};
    // What the day by barber is drawn from: the default station, every member of staff (active
    // or not, in the staff list's order) and the closures of the members of staff.
    std::optional<Resource> station = std::nullopt;
    QList<Resource> staff = {};
    QList<TimeOff> staffTimeOff = {};

    friend bool operator==(const AgendaDay &, const AgendaDay &) = default;
};

// The agenda of `day` (a day key, business time zone): makes sure the default station exists
// (created with `now` when it has to be written), then reads the day's appointments, closures
// and the staff at the same time: two request waves when the station exists. Blocks; raises
// the first StoreError.
AgendaDay loadAgendaDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                        Instant now);

// What the agenda of `day` reads, to follow while it is shown: the appointments that reach into
// the day, the closures from the day on and the staff.
QList<cloud::Query> agendaDayQueries(const QString &uid, const QString &day);

// The Monday (a day key) of the Monday-to-Sunday week holding the valid day key `dayKey`.
QString weekMonday(const QString &dayKey);

// What one load of the week view brings back: the seven days from a Monday.
struct AgendaWeek {
    QString monday;                    // the week's first day key
    // Who takes bookings: the active members of staff in the staff list's order, or the default
    // station alone when none is active.
    QList<Resource> bookable;
    QList<Appointment> appointments;   // every resource, cancelled ones left out, in the store's order
    QList<TimeOff> timeOff;            // every closure reaching into the week, the business's and the staff's

    friend bool operator==(const AgendaWeek &, const AgendaWeek &) = default;
};

// The week (Monday to Sunday, business time) holding the day key `day`: the staff, the default
// station, the week's appointments and closures read at the same time: one request wave when the
// station exists (it is written with `now` when missing). Blocks; raises the first StoreError.
AgendaWeek loadAgendaWeek(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                          Instant now);

// What the week from `monday` reads, to follow while it is shown.
QList<cloud::Query> agendaWeekQueries(const QString &uid, const QString &monday);

// One day of the week as the week view shows it, for one resource or for every bookable one.
struct WeekDaySummary {
    QString day;
    QList<Appointment> appointments;   // those starting on the day (of the resource, when one is given)
    QList<TimeOff> closures;           // the business's closures reaching into the day, and the resource's own
    // Bookable time left from `now`: the free stretches of at least minGapMinutes, summed over the
    // resources asked for.
    int freeMinutes = 0;

    friend bool operator==(const WeekDaySummary &, const WeekDaySummary &) = default;
};

// The seven days of `week`, Monday first, at `now`: of the bookable resource `resourceId`, or of
// every bookable resource when it is empty (then only the business's closures are listed). A
// resource that does not take bookings has no free time. Raises TimeTextError for malformed
// stored hours.
QList<WeekDaySummary> summarizeWeek(const AgendaWeek &week, const QString &resourceId, Instant now);

// What the printed sheet of a day needs.
struct DaySheetData {
    QString day;
    QList<Appointment> appointments;   // starting on the day, cancelled ones left out, by start (then id)
    QList<Resource> staff;             // every member of staff, to name and order the barbers
    QList<Customer> customers;         // the customers of those appointments that exist

    friend bool operator==(const DaySheetData &, const DaySheetData &) = default;
};

// The appointments of `day` (a day key) and the staff at the same time, then their customers in
// one batch read: two request waves. Blocks; raises the first StoreError.
DaySheetData loadDaySheet(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day);

// What the detail of appointment `id` reads, to follow while it is shown: the appointment, and
// once it is known (`customerId` not empty) the customer, their appointments and the staff.
// Nothing for a malformed id.
cloud::ListenTargets appointmentDetailTargets(const QString &uid, const QString &id, const QString &customerId);

// What the card of the customer `customerId` (canonical) reads: the customer, their appointments
// and their history records.
cloud::ListenTargets customerCardTargets(const QString &uid, const QString &customerId);

// What the business settings read while shown at `now`: the closures ending from the start of
// today on and the refunds due.
cloud::ListenTargets settingsTargets(const QString &uid, Instant now);

// What one load of the appointment detail brings back.
struct AppointmentDetail {
    Appointment appointment;
    std::optional<Customer> customer;   // none when the customer record is missing
    QList<Appointment> previous;        // attended before this one, newest first, at most 3
    QList<Resource> staff;              // every member of staff, to name the barber

    friend bool operator==(const AppointmentDetail &, const AppointmentDetail &) = default;
};

// The appointment `id` and, at the same time, its customer, the customer's appointments and the
// staff: two request waves. nullopt (after one read, or none for a malformed id) when there is
// no such appointment. Blocks; raises the first StoreError.
std::optional<AppointmentDetail> loadAppointmentDetail(const std::shared_ptr<cloud::Firestore> &db,
                                                       const QString &uid, const QString &id);

// The attended visits shown beside an appointment: the other appointments of `all` with status
// completed that started before `appointment`, newest first, at most 3.
QList<Appointment> previousVisits(const Appointment &appointment, const QList<Appointment> &all);
// Who can be booked on the new-appointment form: the active members of staff in the staff
// list's order, or, when none is active, the default station alone (created with `now` when it
// has to be written). The staff and the station are read at the same time: one request wave
// when the station exists. Blocks; raises the first StoreError.
QList<Resource> loadNewAppointment(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now);

// What one load of a customer's card brings back.
struct CustomerCard {
    Customer customer;
    QList<Appointment> visits;        // every status, newest start first
    QList<CustomerRecord> records;    // newest first

    friend bool operator==(const CustomerCard &, const CustomerCard &) = default;
};

// The customer for any typed form of `nationalId` and then, at the same time, their appointments
// and history records under the canonical id: two request waves. nullopt (after one read, or
// none when the text is not a national id) when there is no such customer. Blocks; raises the
// first StoreError.
std::optional<CustomerCard> loadCustomerCard(const std::shared_ptr<cloud::Firestore> &db, const QString &uid,
                                             const QString &nationalId);

// What the customer export needs: every customer (by name) and every appointment of the
// business, cancelled ones included, read at the same time: one request wave. Blocks; raises the
// first StoreError.
struct CustomerExport {
    QList<Customer> customers;
    QList<Appointment> appointments;
};
CustomerExport loadCustomerExport(const std::shared_ptr<cloud::Firestore> &db, const QString &uid);

} // namespace vorna

namespace vorna {

// What the reminders of one day need.
struct ReminderDay {
    QString day;
    QList<Appointment> appointments;   // the day's confirmed appointments, by start (then id)
    QList<Customer> customers;         // the customers of those appointments that exist
    QList<Resource> staff;             // every member of staff, to name the barber
};

// The confirmed appointments of `day` (a day key), the staff at the same time, then their
// customers in one batch read: two request waves. Blocks; raises the first StoreError.
ReminderDay loadReminderDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day);

// Who can take a walk-in today: each bookable resource (the active members of staff, or the
// default station alone when none is active) with its bookable day.
struct FreeNow {
    struct Column {
        Resource resource;
        BookableDay day;
    };
    QString day;                       // today's key
    QList<Column> columns;
};

// Today's bookable day of every resource that takes bookings, from the staff, the station, the
// day's appointments and closures read at the same time: one request wave when the station
// exists. Blocks; raises the first StoreError and TimeTextError for malformed stored hours.
FreeNow loadFreeNow(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now);

// What one load of the business settings brings back.
struct SettingsData {
    QString stationId;              // the default station, created when it was missing
    QList<TimeOff> timeOff;         // its blocks ending after now and starting before the 90-day limit
    QList<Appointment> refundsDue;  // deposits to give back, latest appointment start first
    // Its blocks from today's 00:00 to a year later, to tell which of the coming holidays the
    // business has already closed.
    QList<TimeOff> yearTimeOff;

    friend bool operator==(const SettingsData &, const SettingsData &) = default;
};

// The business settings at `now`: makes sure the default station exists, then reads its blocks
// from now to 00:00 (business time) of the day 90 days after today and the refunds due at the
// same time (one listing of the blocks serves both the 90 days and the coming year): two request
// waves when the station exists. Blocks; raises the first StoreError.
SettingsData loadSettings(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now);

} // namespace vorna
