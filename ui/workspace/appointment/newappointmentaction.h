#pragma once
// The actions behind the new-appointment form: looking a customer up by cédula while the owner
// types, and booking the appointment from the submitted fields (creating the customer first
// when the cédula is new). Both block on the store and run on the I/O pool.

#include "domain/instant.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QString>

#include <optional>

namespace vorna {

// What the cédula typed in the form says about the customer.
struct CustomerLookup {
    enum class Kind { Existing, New, Invalid };
    Kind kind = Kind::Invalid;
    QString name;          // Existing: the stored name
    QString phoneLast4;    // Existing: the last four characters of the stored mobile
};

// Existing (with name and last four digits of the mobile), New (a valid cédula nobody has yet)
// or Invalid (no session, over 24 characters, not a cédula, or a store failure, logged as
// "lookupCustomer").
CustomerLookup lookupCustomer(const QString &nationalIdAsTyped, const std::optional<Session> &session);

struct NewAppointmentFieldErrors {
    std::optional<QString> nationalId;
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> description;
    std::optional<QString> durationMinutes;
    std::optional<QString> resourceId;
    std::optional<QString> startsAt;
    std::optional<QString> deposit;
    std::optional<QString> services;

    bool any() const
    {
        return nationalId || name || phone || description || durationMinutes || resourceId || startsAt || deposit
            || services;
    }
};

// The submitted texts, as typed; `services` holds the chosen services' ids joined with ",".
struct NewAppointmentValues {
    QString nationalId;
    QString name;
    QString phone;
    QString description;
    QString durationMinutes;
    QString resourceId;
    QString day;
    QString startsAt;
    QString deposit;
    QString services;

    static NewAppointmentValues fromForm(const FormData &form);
};

struct NewAppointmentResult : FormResult<NewAppointmentFieldErrors, NewAppointmentValues> {
    bool slotTaken = false;   // the chosen start was taken meanwhile: the free times load again
};

inline const QString kSlotTakenMessage = QStringLiteral("Ese horario se acaba de ocupar");

// Checks every field, then (all at `now`) the resource, the chosen start against the current
// free times, the chosen services against the booking page's (stored with the appointment, with
// their total price) and the customer, creates the customer when the cédula is new and books the
// confirmed appointment; success goes to the agenda of the appointment's day. Store failures
// are logged as "createPanelAppointment" when the result is applied.
NewAppointmentResult createPanelAppointment(const FormData &form, const std::optional<Session> &session, Instant now);

} // namespace vorna
