/*
 * Handles the appointment forms of the workspace and builds the reminder message for a customer.
 * Each handler starts a result that echoes the typed values and checks the session and the
 * document id before touching the store. It then runs one store operation and turns its Reason
 * into a Spanish message. On success it sets ok with a Stored change; unexpected exceptions go
 * through result.fail with an operation name. The reminder functions compose a greeting text and
 * wrap it in a chat link for the stored mobile number, or return an empty string when the number
 * does not fit.
 */
#include "ui/workspace/appointment/appointmentactions.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/schema.h"

#include <QDateTime>
#include <QUrl>

namespace vorna {

namespace {

using namespace appointmentfields;

const QString kNotFound = QStringLiteral("No encontramos esa cita");
const QString kStateChanged = QStringLiteral("Esta cita ya cambió de estado. Recarga la página.");
const QString kTimeTaken = QStringLiteral("Ese horario ya está ocupado");
const QString kNotMovable = QStringLiteral("Esta cita ya no se puede mover");
const QString kJustTaken = QStringLiteral("Ese horario se acaba de ocupar");
const QString kChooseTime = QStringLiteral("Elige un horario");
const QString kAmountText = QStringLiteral("Escribe el abono en dólares, por ejemplo 10.00");
const QString kNotDue = QStringLiteral("Este abono ya no está por devolver.");
const QString kNotItsDayYet = QStringLiteral("Todavía no es el día de esta cita.");
const QString kNotStartedYet = QStringLiteral("Esta cita todavía no empieza.");

// Only these four events are accepted from the workspace; anything else is answered as not found.
bool isWorkspaceEvent(const QString &event)
{
    return event == AppointmentEvent::Cancel || event == AppointmentEvent::Complete
        || event == AppointmentEvent::MarkNoShow || event == AppointmentEvent::Reopen;
}

// Every handler starts here so the amount the user typed comes back even when the action fails.
AppointmentActionResult started(const FormData &form)
{
    AppointmentActionResult result;
    result.values = AppointmentValues::fromForm(form);
    return result;
}

// The Stored change tells the caller that data was written.
AppointmentActionResult succeeded(AppointmentActionResult result)
{
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

} // namespace

AppointmentValues AppointmentValues::fromForm(const FormData &form)
{
    return {formText(form, kAmount)};
}

AppointmentActionResult appointmentEvent(const FormData &form, const std::optional<Session> &session, Instant now)
{
    AppointmentActionResult result = started(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString id = formText(form, kId);
    const QString event = formText(form, kEvent);
    // A malformed id or an unknown event is rejected before any store access, with the same
    // message as a missing appointment.
    if (!isValidDocumentId(id) || !isWorkspaceEvent(event)) {
        result.error = kNotFound;
        return result;
    }
    try {
        const EventResult applied = applyAppointmentEvent(*session->db, session->uid, id, event, now);
        if (applied.ok)
            return succeeded(std::move(result));
        switch (applied.reason) {
        case Reason::NotFound:
            result.error = kNotFound;
            break;
        case Reason::InvalidTransition:
            result.error = kStateChanged;
            break;
        case Reason::TooEarly:
            // The message depends on the event: completing before the appointment's day, against
            // any other event before its start.
            result.error = event == AppointmentEvent::Complete ? kNotItsDayYet : kNotStartedYet;
            break;
        case Reason::None:
        case Reason::SlugTaken:
        case Reason::InvalidPhone:
        case Reason::InvalidNationalId:
        case Reason::NationalIdTaken:
        case Reason::PhoneTaken:
        case Reason::SlotTaken:
        case Reason::NotMovable:
        case Reason::NotOpen:
        case Reason::AlreadyPaid:
            // Reopening while another appointment now holds some of its quarter hours.
            result.error = kTimeTaken;
            break;
        }
    } catch (...) {
        result.fail(QStringLiteral("appointmentEvent"), decodeFailure(std::current_exception()), kSaveFailedText);
    }
    return result;
}

AppointmentActionResult submitAppointmentMove(const FormData &form, const std::optional<Session> &session, Instant now)
{
    AppointmentActionResult result = started(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString id = formText(form, kId);
    if (!isValidDocumentId(id)) {
        result.error = kNotFound;
        return result;
    }
    // A start that does not parse is reported on the start field, not as a general error.
    const std::optional<Instant> startsAt = Instant::fromIsoString(formText(form, kStartsAt));
    if (!startsAt) {
        result.fieldErrors.startsAt = kChooseTime;
        return result;
    }
    // Sets both the message and slotTaken, so the caller can tell a slot conflict apart from other
    // errors.
    const auto taken = [&result] {
        result.error = kJustTaken;
        result.slotTaken = true;
    };
    try {
        cloud::Firestore &db = *session->db;
        const std::optional<Appointment> appointment = getAppointment(db, session->uid, id);
        if (!appointment) {
            result.error = kNotFound;
            return result;
        }
        // The target resource comes from the form; an unknown one is reported as not movable.
        const std::optional<Resource> resource = getResource(db, session->uid, formText(form, kResourceId));
        if (!resource) {
            result.error = kNotMovable;
            return result;
        }
        // The length is kept across the move: 10:00 to 10:45 is 2,700,000 ms, so 45 minutes;
        // integer division drops any part of a minute.
        const int minutes = int(msBetween(appointment->startsAt, appointment->endsAt) / 60000);
        const QList<Instant> free =
            availableSlots(db, session->uid, resource->id, dayKeyOf(*startsAt), minutes, now, appointment->id);
        // The new start must equal one of the offered slot instants exactly; a time between slots
        // counts as taken.
        if (!free.contains(*startsAt)) {
            taken();
            return result;
        }
        const OpResult moved = moveAppointment(db, session->uid, id, *resource, *startsAt);
        if (moved.ok)
            return succeeded(std::move(result));
        // Any failure other than NotFound or NotMovable, such as the slot being filled after the
        // check above, is reported as taken.
        if (moved.reason == Reason::NotFound)
            result.error = kNotFound;
        else if (moved.reason == Reason::NotMovable)
            result.error = kNotMovable;
        else
            taken();
    } catch (...) {
        result.fail(QStringLiteral("moveAppointment"), decodeFailure(std::current_exception()), kSaveFailedText);
    }
    return result;
}

AppointmentActionResult submitDeposit(const FormData &form, const std::optional<Session> &session, Instant now)
{
    AppointmentActionResult result = started(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString id = formText(form, kAppointmentId);
    if (!isValidDocumentId(id)) {
        result.error = kNotFound;
        return result;
    }
    const std::optional<qint64> cents = parseMoney(result.values.amount);
    // Zero and negative amounts get the same message as text that does not parse.
    if (!cents || *cents <= 0) {
        result.error = kAmountText;
        return result;
    }
    try {
        const OpResult recorded = recordDeposit(*session->db, session->uid, id, *cents, now);
        if (recorded.ok)
            return succeeded(std::move(result));
        if (recorded.reason == Reason::NotOpen)
            result.error = QStringLiteral("Solo se anota el abono de una cita confirmada.");
        else if (recorded.reason == Reason::AlreadyPaid)
            result.error = QStringLiteral("Esta cita ya tiene un abono anotado.");
        else
            result.error = kNotFound;
    } catch (const AmountRangeError &) {
        // More than the store takes for one deposit: the owner retypes it.
        result.error = kAmountText;
    } catch (...) {
        result.fail(QStringLiteral("recordDeposit"), decodeFailure(std::current_exception()), kDepositFailed);
    }
    return result;
}

AppointmentActionResult submitRefundDone(const FormData &form, const std::optional<Session> &session)
{
    AppointmentActionResult result = started(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    // This form carries a payment id, not an appointment id; a bad id and a refund that
    // markRefunded rejects both read "not due".
    const QString id = formText(form, kPaymentId);
    if (!isValidDocumentId(id)) {
        result.error = kNotDue;
        return result;
    }
    try {
        if (markRefunded(*session->db, session->uid, id))
            return succeeded(std::move(result));
        result.error = kNotDue;
    } catch (...) {
        result.fail(QStringLiteral("markRefunded"), decodeFailure(std::current_exception()), kDepositFailed);
    }
    return result;
}

QString reminderText(const ReminderParts &parts)
{
    // The first word of the trimmed name: "  Ana María López" gives "Ana"; an empty name gives the
    // plain greeting.
    const QString firstName = parts.customerName.trimmed().section(QLatin1Char(' '), 0, 0);
    QString when = QStringLiteral("el %1 a las %2").arg(parts.dayLabel, parts.timeLabel);
    // The barber clause is added only when the barber name has text after trimming.
    if (!parts.barber.trimmed().isEmpty())
        when += QStringLiteral(" con ") + parts.barber.trimmed();
    QStringList lines;
    lines << (firstName.isEmpty() ? QStringLiteral("¡Hola!") : QStringLiteral("¡Hola, %1!").arg(firstName));
    QString sentence = QStringLiteral("Te recordamos tu cita en %1 %2").arg(parts.businessName.trimmed(), when);
    // "a. m." already ends the sentence.
    if (!sentence.endsWith(QLatin1Char('.')))
        sentence += QLatin1Char('.');
    lines << sentence;
    // simplified() collapses line breaks and runs of spaces, so the service stays on one line.
    const QString description = parts.description.simplified();
    if (!description.isEmpty())
        lines << QStringLiteral("Servicio: %1").arg(description);
    lines << QStringLiteral("Si no puedes venir, avísanos por aquí. ¡Te esperamos!");
    return lines.join(QLatin1Char('\n'));
}

QString whatsAppLink(const QString &storedMobile, const QString &text)
{
    QString digits;
    // Only ASCII digits are kept, so spaces, dashes, brackets and a leading '+' are dropped.
    for (const QChar c : storedMobile) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    // A bare national number gets the country code; a number written with its own code keeps it.
    if (digits.size() == 8 && !storedMobile.trimmed().startsWith(QLatin1Char('+')))
        digits.prepend(QStringLiteral("507"));
    if (digits.size() != 11 || !digits.startsWith(QStringLiteral("507")))
        return QString();
    // The text is percent-encoded so its line breaks, accents and punctuation survive as the query
    // value.
    return QStringLiteral("https://wa.me/") + digits + QStringLiteral("?text=")
        + QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString barberOf(const Appointment &appointment, const QList<Resource> &staff)
{
    for (const Resource &r : staff) {
        // Only a resource of kind "person" names a barber; otherwise the empty result leaves the
        // "con …" clause out of the reminder.
        if (r.id == appointment.resourceId && r.kind == QLatin1String("person"))
            return r.name;
    }
    return QString();
}

QString appointmentReminderLink(const Appointment &appointment, const QString &storedMobile,
                                const QString &businessName, const QList<Resource> &staff)
{
    return whatsAppLink(storedMobile,
                        reminderText({appointment.customerName, businessName, dayLabel(dayKeyOf(appointment.startsAt)),
                                      timeLabel(appointment.startsAt), barberOf(appointment, staff),
                                      appointment.description}));
}

} // namespace vorna
