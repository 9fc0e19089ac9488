/*
 * Decides how an appointment's status may change and when. `transition` looks up a (status, event)
 * pair in a fixed table and returns the next status, or throws `InvalidTransitionError`.
 * `eventDueFrom` and `eventDue` say from which instant Complete and MarkNoShow may be applied,
 * relative to the start in business time. `transition` itself never checks timing. The label
 * functions turn stored codes into Spanish text, empty for codes they do not know.
 */
#include "lifecycle.h"

#include "businesstime.h"

namespace vorna {

namespace {

struct Move {
    QLatin1String from;
    QLatin1String event;
    QLatin1String to;
};

// A pair missing from this table is not allowed. No status is final: a cancelled appointment
// comes back only through a late deposit payment.
constexpr Move transitions[] = {
    {AppointmentStatus::PendingDeposit, AppointmentEvent::DepositPaid, AppointmentStatus::Confirmed},
    {AppointmentStatus::PendingDeposit, AppointmentEvent::DepositExpired, AppointmentStatus::Cancelled},
    {AppointmentStatus::PendingDeposit, AppointmentEvent::Cancel, AppointmentStatus::Cancelled},
    {AppointmentStatus::Confirmed, AppointmentEvent::Cancel, AppointmentStatus::Cancelled},
    {AppointmentStatus::Confirmed, AppointmentEvent::Complete, AppointmentStatus::Completed},
    {AppointmentStatus::Confirmed, AppointmentEvent::MarkNoShow, AppointmentStatus::NoShow},
    {AppointmentStatus::Completed, AppointmentEvent::Reopen, AppointmentStatus::Confirmed},
    {AppointmentStatus::NoShow, AppointmentEvent::Reopen, AppointmentStatus::Confirmed},
    {AppointmentStatus::Cancelled, AppointmentEvent::LatePaymentReactivate, AppointmentStatus::Confirmed},
};

} // namespace

// `m_what` is built once from `message()`, so `what()` can hand out a pointer that stays valid as
// long as the exception lives. `message()` reads `from` and `event`, so those members must be set
// before `m_what`.
InvalidTransitionError::InvalidTransitionError(const QString &from, const QString &event)
    : from(from), event(event), m_what(message().toUtf8())
{
}

QString InvalidTransitionError::message() const
{
    return QStringLiteral("Transición inválida: ") + from + QStringLiteral(" + ") + event;
}

const char *InvalidTransitionError::what() const noexcept
{
    return m_what.constData();
}

// Scans the table and returns the first pair that matches by text. For example, Confirmed + Reopen
// throws, because only Completed and NoShow can be reopened.
QString transition(const QString &from, const QString &event)
{
    for (const Move &move : transitions) {
        if (move.from == from && move.event == event)
            return move.to;
    }
    throw InvalidTransitionError(from, event);
}

// Complete is due from local midnight of the start's business day. A start at 14:00 local on
// 2025-03-10 gives 00:00 local (05:00 UTC) that day. MarkNoShow is due from the start itself.
std::optional<Instant> eventDueFrom(const QString &event, Instant startsAt)
{
    // A start that could not be read leaves nothing to compare with.
    if (!startsAt.isValid())
        return std::nullopt;
    if (event == AppointmentEvent::Complete)
        return dayStart(dayKeyOf(startsAt));
    if (event == AppointmentEvent::MarkNoShow)
        return startsAt;
    return std::nullopt;
}

// No bound means the event is due at any time. That covers events other than Complete and
// MarkNoShow, and any event when the start is invalid. Otherwise the event is due once `now`
// reaches the bound.
bool eventDue(const QString &event, Instant startsAt, Instant now)
{
    const std::optional<Instant> from = eventDueFrom(event, startsAt);
    return !from || !(now < *from);
}

QString appointmentStatusLabel(const QString &status)
{
    if (status == AppointmentStatus::PendingDeposit)
        return QStringLiteral("Por pagar abono");
    if (status == AppointmentStatus::Confirmed)
        return QStringLiteral("Confirmada");
    if (status == AppointmentStatus::Completed)
        return QStringLiteral("Atendida");
    if (status == AppointmentStatus::NoShow)
        return QStringLiteral("No vino");
    if (status == AppointmentStatus::Cancelled)
        return QStringLiteral("Cancelada");
    return QString();
}

QString depositStatusLabel(const QString &status)
{
    if (status == DepositStatus::Paid)
        return QStringLiteral("Pagado");
    if (status == DepositStatus::RefundDue)
        return QStringLiteral("Por devolver");
    if (status == DepositStatus::Refunded)
        return QStringLiteral("Devuelto");
    return QString();
}

QString cancelReasonLabel(const QString &reason)
{
    if (reason == CancelReason::Business)
        return QStringLiteral("La canceló el negocio");
    if (reason == CancelReason::Customer)
        return QStringLiteral("La canceló el cliente");
    return QString();
}

QString onlineBookingLabel()
{
    return QStringLiteral("En línea");
}

} // namespace vorna
