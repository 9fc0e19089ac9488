#pragma once
// The states of an appointment, the events that move it, and the labels the screens show for
// appointment statuses, deposit statuses and cancel reasons. Stored values are these exact texts.

#include "instant.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <exception>
#include <optional>

namespace vorna {

namespace AppointmentStatus {
inline constexpr QLatin1String PendingDeposit{"pending_deposit"};
// Holds its time; an appointment in another status holds it only while it holds slot locks.
inline constexpr QLatin1String Confirmed{"confirmed"};
inline constexpr QLatin1String Completed{"completed"};
inline constexpr QLatin1String NoShow{"no_show"};
inline constexpr QLatin1String Cancelled{"cancelled"};
} // namespace AppointmentStatus

namespace AppointmentEvent {
// Issued by the deposit flow of online bookings, never by the workspace.
inline constexpr QLatin1String DepositPaid{"deposit_paid"};
inline constexpr QLatin1String DepositExpired{"deposit_expired"};
inline constexpr QLatin1String LatePaymentReactivate{"late_payment_reactivate"};
// The four events the workspace issues from the appointment detail.
inline constexpr QLatin1String Cancel{"cancel"};
inline constexpr QLatin1String Complete{"complete"};
inline constexpr QLatin1String MarkNoShow{"mark_no_show"};
inline constexpr QLatin1String Reopen{"reopen"};
} // namespace AppointmentEvent

namespace DepositStatus {
inline constexpr QLatin1String Paid{"paid"};
inline constexpr QLatin1String RefundDue{"refund_due"};
inline constexpr QLatin1String Refunded{"refunded"};
} // namespace DepositStatus

namespace CancelReason {
inline constexpr QLatin1String Business{"business"};
inline constexpr QLatin1String Customer{"customer"};
} // namespace CancelReason

// Raised by transition for a status and event pair the table does not allow.
class InvalidTransitionError : public std::exception {
public:
    InvalidTransitionError(const QString &from, const QString &event);

    static QString name() { return QStringLiteral("InvalidTransitionError"); }
    // "Transición inválida: <from> + <event>"
    QString message() const;
    const char *what() const noexcept override;

    QString from;
    QString event;

private:
    QByteArray m_what;
};

// The status an event leads to from the given status; raises InvalidTransitionError when the
// table has no such move, including for statuses or events it does not know.
QString transition(const QString &from, const QString &event);

// Whether the time allows an event on an appointment starting at `startsAt`, at `now`: attended
// only from 00:00 (America/Panama) of the appointment's own day, since serving a customer early on
// that day is real; no-show only from its start. Every other event has no time rule. Marking a
// future appointment would free its time for another booking while the customer still comes.
bool eventDue(const QString &event, Instant startsAt, Instant now);

// The first instant at which eventDue holds for the event, or nullopt for an event without a time
// rule (and for an invalid start).
std::optional<Instant> eventDueFrom(const QString &event, Instant startsAt);

// "Por pagar abono", "Confirmada", "Atendida", "No vino", "Cancelada"; empty for unknown values.
QString appointmentStatusLabel(const QString &status);

// "Pagado", "Por devolver", "Devuelto"; empty for unknown values.
QString depositStatusLabel(const QString &status);

// "En línea": the mark of an appointment the customer booked on the booking page.
QString onlineBookingLabel();

// "La canceló el negocio", "La canceló el cliente"; empty for anything else, null included.
QString cancelReasonLabel(const QString &reason);

} // namespace vorna
