#pragma once
// What the owner does to one appointment: lifecycle events, moving it, noting a deposit and
// marking a deposit refunded. Each action is a blocking function from the submitted fields to an
// AppointmentActionResult; the forms run them on the I/O pool. The refund action is shared with
// the refunds list of the business settings.

#include "domain/instant.h"
#include "store/records.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QString>

#include <optional>

namespace vorna {

// What a refused or failed deposit shows, on the form and in the detail.
inline const QString kDepositFailed = QStringLiteral("No pudimos registrar el abono. Intenta de nuevo.");

struct AppointmentFieldErrors {
    std::optional<QString> startsAt;   // the move form's chosen start
};

struct AppointmentValues {
    QString amount;   // the deposit as typed, kept after a refusal

    static AppointmentValues fromForm(const FormData &form);
};

struct AppointmentActionResult : FormResult<AppointmentFieldErrors, AppointmentValues> {
    bool ok = false;
    bool slotTaken = false;   // the move's new time was taken meanwhile: the free times reload
};

// Field names of the forms.
namespace appointmentfields {
inline const QString kId = QStringLiteral("id");
inline const QString kEvent = QStringLiteral("event");
inline const QString kResourceId = QStringLiteral("resourceId");
inline const QString kStartsAt = QStringLiteral("startsAt");
inline const QString kAppointmentId = QStringLiteral("appointmentId");
inline const QString kAmount = QStringLiteral("amount");
inline const QString kPaymentId = QStringLiteral("paymentId");
} // namespace appointmentfields

// Applies the lifecycle event `event` (cancel, complete, mark_no_show, reopen) to appointment
// `id` at `now`; attended before the appointment's day or no-show before its start is refused.
// Store failures are logged as "appointmentEvent".
AppointmentActionResult appointmentEvent(const FormData &form, const std::optional<Session> &session, Instant now);

// Moves appointment `id` on resource `resourceId` to `startsAt` (ISO 8601 UTC with
// milliseconds) after checking that start is still free at `now`. Logged as "moveAppointment".
AppointmentActionResult submitAppointmentMove(const FormData &form, const std::optional<Session> &session, Instant now);

// Notes a paid deposit of `amount` dollars on appointment `appointmentId`. Logged as
// "recordDeposit".
AppointmentActionResult submitDeposit(const FormData &form, const std::optional<Session> &session, Instant now);

// Marks the deposit of appointment `paymentId` as given back. Logged as "markRefunded".
AppointmentActionResult submitRefundDone(const FormData &form, const std::optional<Session> &session);

// What the reminder says: the business, the day and time, the barber when there is one, and
// what will be done. Line breaks separate the greeting, the appointment and the closing.
struct ReminderParts {
    QString customerName;
    QString businessName;
    QString dayLabel;      // "martes 11 de marzo"
    QString timeLabel;     // "9:00 a. m."
    QString barber;        // empty when the business works without named barbers
    QString description;
};
QString reminderText(const ReminderParts &parts);

// The WhatsApp link that opens a chat with the stored mobile ("+507" and 8 digits) holding
// `text`, percent-encoded as UTF-8; empty when the number is not a Panamanian mobile.
QString whatsAppLink(const QString &storedMobile, const QString &text);

// The member of staff an appointment is booked with, by its resource's current name; empty when
// it is booked on the default station.
QString barberOf(const Appointment &appointment, const QList<Resource> &staff);

// The WhatsApp reminder of an appointment, to the customer's stored mobile: the one the detail
// offers and the day's reminders send. Empty when the mobile is not a Panamanian mobile.
QString appointmentReminderLink(const Appointment &appointment, const QString &storedMobile,
                                const QString &businessName, const QList<Resource> &staff);

} // namespace vorna
