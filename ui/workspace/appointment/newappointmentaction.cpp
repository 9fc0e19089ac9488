/*
 * Validates the new-appointment form's texts and books the appointment through the store, and
 * answers the cédula lookup the form runs as the owner types. createPanelAppointment first checks
 * every field without touching the store and returns all field errors together. Only when none
 * remain does it read the resource, the customer, the free starts and, when services are chosen,
 * the business in one parallel wave, then check them in a fixed order, create the customer if
 * needed and book. Every outcome travels in one NewAppointmentResult: field errors, a slot-taken
 * flag with the start cleared, a logged failure, or a stored change with the agenda route of the
 * start's day.
 */
#include "ui/workspace/appointment/newappointmentaction.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "store/parallel.h"
#include "store/schema.h"
#include "ui/elements/routes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace vorna {

namespace {

// Operation name handed to result.fail when any exception escapes the store calls of a booking.
const QString kBookOp = QStringLiteral("createPanelAppointment");

// Caps counted in code points, not UTF-16 units; a text over its cap is refused before any deeper
// parsing of it.
constexpr qsizetype kMaxNationalId = 24;
constexpr qsizetype kMaxName = 60;
constexpr qsizetype kMaxPhone = 20;
constexpr qsizetype kMaxDescriptionInput = 2000;

// Names the submitted texts are read under; they must match the names the form's fields are built
// with, or fromForm reads empty text.
const QString kF_nationalId = QStringLiteral("nationalId");
const QString kF_name = QStringLiteral("name");
const QString kF_phone = QStringLiteral("phone");
const QString kF_description = QStringLiteral("description");
const QString kF_duration = QStringLiteral("durationMinutes");
const QString kF_resource = QStringLiteral("resourceId");
const QString kF_day = QStringLiteral("day");
const QString kF_startsAt = QStringLiteral("startsAt");
const QString kF_deposit = QStringLiteral("deposit");
const QString kF_services = QStringLiteral("services");
// Shared by a malformed or repeated id and an id the booking page no longer offers, so the owner
// sees one message for all three.
const QString kServicesGone = QStringLiteral("Ese servicio ya no se ofrece. Elige los servicios de nuevo.");

qsizetype codePoints(const QString &text)
{
    // toUcs4 joins each surrogate pair, so an emoji counts 1 here though it is 2 UTF-16 units.
    return text.toUcs4().size();
}

// The instant of an exact "YYYY-MM-DDTHH:MM:SS.mmmZ" text that writes back the same way.
std::optional<Instant> exactStart(const QString &text)
{
    // \A and \z anchor the whole text, so unlike $ a trailing newline cannot slip through.
    static const QRegularExpression pattern(
        QStringLiteral("\\A\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z\\z"));
    // The pattern's shape is exactly 24 characters long, so the size test rejects other lengths
    // before the regex runs.
    if (text.size() != 24 || !pattern.match(text).hasMatch())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    const Instant start = Instant::fromMs(parsed.toMSecsSinceEpoch());
    // Only a text already in the form toIsoString writes passes, so a start the picker produced
    // passes and any variant that parses to the same or another moment is refused.
    if (start.toIsoString() != text)
        return std::nullopt;
    return start;
}

} // namespace

CustomerLookup lookupCustomer(const QString &nationalIdAsTyped, const std::optional<Session> &session)
{
    // No store read for a missing session, a text over 24 code points or one normalizeNationalId
    // refuses; {} is Kind::Invalid by default.
    if (!session || codePoints(nationalIdAsTyped) > kMaxNationalId || !normalizeNationalId(nationalIdAsTyped))
        return {};
    try {
        const std::optional<Customer> customer = getCustomer(*session->db, session->uid, nationalIdAsTyped);
        if (!customer)
            return {CustomerLookup::Kind::New, {}, {}};
        // Only the last four characters of the stored mobile leave here, e.g. "6123-4567" gives
        // "4567".
        return {CustomerLookup::Kind::Existing, customer->name, customer->phone.right(4)};
    } catch (const std::exception &failure) {
        // Any std::exception is logged and answered as Invalid, so the form shows neither a found
        // nor a new customer.
        logError(failure, QStringLiteral("lookupCustomer"));
        return {};
    }
}

// The brace order must follow NewAppointmentValues' member order, including day between resourceId
// and startsAt.
NewAppointmentValues NewAppointmentValues::fromForm(const FormData &form)
{
    return {formText(form, kF_nationalId), formText(form, kF_name),     formText(form, kF_phone),
            formText(form, kF_description), formText(form, kF_duration), formText(form, kF_resource),
            formText(form, kF_day),         formText(form, kF_startsAt), formText(form, kF_deposit),
            formText(form, kF_services)};
}

NewAppointmentResult createPanelAppointment(const FormData &form, const std::optional<Session> &session, Instant now)
{
    NewAppointmentResult result;
    // With no session nothing is read, and the values stay empty.
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    // The typed values are kept so the form can show them back with the errors.
    result.values = NewAppointmentValues::fromForm(form);
    const NewAppointmentValues &v = result.values;
    NewAppointmentFieldErrors &errors = result.fieldErrors;

    // Every rule runs before anything is read, so the owner sees all the mistakes at once.
    std::optional<QString> nationalId;
    // A text over the cap never reaches normalizeNationalId and so falls into the error below.
    if (codePoints(v.nationalId) <= kMaxNationalId)
        nationalId = normalizeNationalId(v.nationalId);
    if (!nationalId)
        errors.nationalId = nationalIdMessage.toString();

    // Only length and control characters are checked here; an empty name matters only for a new
    // customer, known after the store read.
    const QString name = v.name.trimmed();
    if (codePoints(name) > kMaxName)
        errors.name = QStringLiteral("El nombre puede tener como máximo 60 caracteres");
    else if (hasControlChars(name))
        errors.name = QStringLiteral("El nombre tiene caracteres no válidos");

    std::optional<QString> mobile;
    // An empty phone is allowed here because an existing customer needs none; an all-blank text
    // over 20 code points is still refused below.
    const bool phoneEmpty = v.phone.trimmed().isEmpty();
    if (codePoints(v.phone) <= kMaxPhone && !phoneEmpty)
        mobile = normalizeMobile(v.phone);
    if (codePoints(v.phone) > kMaxPhone || (!phoneEmpty && !mobile))
        errors.phone = mobileMessage.toString();

    // An over-long description is checked as an empty text instead of being handed whole to
    // validateDescription.
    const DescriptionCheck description =
        validateDescription(codePoints(v.description) > kMaxDescriptionInput ? QString() : v.description);
    if (!description.ok)
        errors.description = description.message;

    static const QRegularExpression durationPattern(QStringLiteral("\\A[0-9]{1,3}\\z"));
    // One to three ASCII digits or nothing: "045" gives 45, while "1000" and " 45" give 0, which
    // isValidDuration then judges.
    const int duration = durationPattern.match(v.durationMinutes).hasMatch() ? v.durationMinutes.toInt() : 0;
    if (!isValidDuration(duration))
        errors.durationMinutes = QStringLiteral("Elige la duración");

    if (!isValidDocumentId(v.resourceId))
        errors.resourceId = QStringLiteral("Elige quién atiende");

    const std::optional<Instant> start = exactStart(v.startsAt);
    if (!start)
        errors.startsAt = QStringLiteral("Elige un horario");

    std::optional<qint64> depositCents;
    // A blank deposit and any parsed amount of 0 or less both store no deposit, so "0.00" books
    // without one.
    if (!v.deposit.trimmed().isEmpty()) {
        const std::optional<qint64> cents = parseMoney(v.deposit);
        if (!cents)
            errors.deposit = QStringLiteral("Escribe el abono en dólares, por ejemplo 10.00");
        else if (*cents > 0)
            depositCents = cents;
    }
    // The services chosen, by id: ids as the booking page makes them, each once.
    static const QRegularExpression serviceIdPattern(QStringLiteral("\\A[A-Za-z0-9-]{1,40}\\z"));
    // An empty text gives no ids; split alone would give one empty id.
    const QStringList serviceIds = v.services.isEmpty() ? QStringList() : v.services.split(u',');
    if (serviceIds.size() > maxDeskServices)
        errors.services = QStringLiteral("Elige como máximo %1 servicios.").arg(maxDeskServices);
    else if (QStringList(serviceIds).removeDuplicates() != 0
             || std::any_of(serviceIds.begin(), serviceIds.end(),
                            [](const QString &id) { return !serviceIdPattern.match(id).hasMatch(); }))
        errors.services = kServicesGone;
    // Nothing is read from the store while any field error stands.
    if (errors.any())
        return result;

    // Clearing startsAt makes the form drop the start that is gone instead of submitting it again.
    const auto slotTaken = [&result] {
        result.error = kSlotTakenMessage;
        result.slotTaken = true;
        result.values.startsAt.clear();
        return result;
    };
    try {
        cloud::Firestore &db = *session->db;
        const QString &uid = session->uid;
        // The day comes from the chosen start; the submitted day text is only echoed back.
        const QString day = dayKeyOf(*start);
        // The resource, the start's current free times and the customer do not depend on each
        // other: one wave of reads, then the checks in their order.
        // The business is read only to price chosen services as the booking page offers them now.
        auto [resource, customer, freeStarts, business] = readInParallel(
            [&] { return getResource(db, uid, v.resourceId); },
            [&] { return getCustomer(db, uid, *nationalId); },
            [&] { return availableSlots(db, uid, v.resourceId, day, duration, now); },
            [&] { return serviceIds.isEmpty() ? std::optional<Business>() : getBusiness(db, uid); });
        // An inactive resource is treated as a missing one.
        if (!resource || !resource->active) {
            errors.resourceId = QStringLiteral("Elige quién atiende");
            return result;
        }
        QList<ServiceItem> services;
        // Services keep the submitted order; with no business or no booking settings every chosen
        // id counts as gone.
        for (const QString &id : serviceIds) {
            const QList<ServiceItem> offered = business && business->booking ? business->booking->services
                                                                               : QList<ServiceItem>();
            const auto found = std::find_if(offered.begin(), offered.end(),
                                            [&id](const ServiceItem &s) { return s.id == id; });
            if (found == offered.end()) {
                errors.services = kServicesGone;
                return result;
            }
            services.append(*found);
        }
        // The free starts were read with the other reads, so a start taken between that read and
        // the booking is left to createAppointment's refusal.
        if (!freeStarts.contains(*start))
            return slotTaken();

        // Name and mobile are required only now, once the cédula is known to be new.
        if (!customer) {
            if (name.isEmpty())
                errors.name = QStringLiteral("Escribe el nombre del cliente");
            if (!mobile)
                errors.phone = mobileMessage.toString();
            if (errors.any())
                return result;
            const CreateCustomerResult created = createCustomer(db, uid, name, *mobile, *nationalId, now);
            if (!created.ok && created.reason == Reason::PhoneTaken) {
                errors.phone = QStringLiteral("Ese celular ya es de otro cliente");
                return result;
            }
            if (!created.ok && created.reason == Reason::InvalidPhone) {
                errors.phone = mobileMessage.toString();
                return result;
            }
            if (created.ok) {
                // Stored as given: no need to read it back.
                customer = Customer{created.nationalId, name, *mobile, std::nullopt};
            } else {
                // Any other refusal: another device may have created this customer meanwhile.
                customer = getCustomer(db, uid, *nationalId);
            }
            // Neither created nor found on reading again: the cédula is reported back.
            if (!customer) {
                errors.nationalId = nationalIdMessage.toString();
                return result;
            }
        }

        const CreateAppointmentResult booked =
            createAppointment(db, uid, *customer, *resource, *start, duration, description.value, depositCents, now,
                              Channel::Desk, services);
        // Any refusal of the booking is shown as the start having been taken.
        if (!booked.ok)
            return slotTaken();
    } catch (...) {
        result.fail(kBookOp, decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    // Success leads to the agenda of the start's day, e.g. a start on the 12th opens that day's
    // agenda.
    result.change = DataChange::Stored;
    result.next = routes::agendaDay(dayKeyOf(*start));
    return result;
}

} // namespace vorna
