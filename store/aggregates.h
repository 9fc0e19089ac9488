#pragma once
// Screen aggregates: everything one screen shows, read by one blocking function whose
// independent reads run at the same time. They raise the first store failure and never return
// part of the data.

#include "domain/instant.h"
#include "store/schema.h"

#include <QList>
#include <QString>

#include <memory>

namespace vorna {

namespace cloud {
class Firestore;
}

// What one load of the agenda brings back for a day.
struct AgendaDay {
    QString day;                    // the day key the data belong to
    QList<Appointment> items;       // every resource, cancelled ones left out, in the store's order
    QList<TimeOff> timeOff;         // closures of the default station
    bool byBarber = false;          // more than one member of staff, active or not
};

// The agenda of `day` (a day key, business time zone): makes sure the default station exists
// (created with `now` when it has to be written), then reads the day's appointments, the
// station's closures and the staff at the same time: two request waves when the station
// exists. Blocks; raises the first StoreError.
AgendaDay loadAgendaDay(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, const QString &day,
                        Instant now);

// Who can be booked on the new-appointment form: the active members of staff in the staff
// list's order, or, when none is active, the default station alone (created with `now` when it
// has to be written). The staff and the station are read at the same time: one request wave
// when the station exists. Blocks; raises the first StoreError.
QList<Resource> loadNewAppointment(const std::shared_ptr<cloud::Firestore> &db, const QString &uid, Instant now);

} // namespace vorna
