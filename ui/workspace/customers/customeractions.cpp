/*
 * Validates and stores the two customer forms: a customer's name and notes, and a record of work
 * added to a customer, optionally linked to one of their visits. Each submit function checks the
 * session first, then copies the untrimmed form values into the result so they can be shown again.
 * It then checks the id, and checks each trimmed field by length in code points and by control
 * characters. Field errors return before the store is touched. Store exceptions go to result.fail
 * with the save-failed text; success sets ok and DataChange::Stored.
 */
#include "ui/workspace/customers/customeractions.h"

#include "domain/identity.h"
#include "store/appointmentops.h"
#include "store/customerops.h"
#include "store/schema.h"

namespace vorna {

namespace {

using namespace customerfields;

const QString kNotFound = QStringLiteral("No encontramos ese cliente");
const QString kInvalidChars = QStringLiteral("Tiene caracteres no válidos");
const QString kChooseVisit = QStringLiteral("Elige una de sus visitas");

// Counts code points, not UTF-16 units, so a character outside the BMP counts once toward the
// limits: an emoji has QString size 2 but counts as 1.
qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

} // namespace

CustomerDataValues CustomerDataValues::fromForm(const FormData &form)
{
    return {formText(form, kName), formText(form, kNotes)};
}

CustomerRecordValues CustomerRecordValues::fromForm(const FormData &form)
{
    return {formText(form, kTitle), formText(form, kBody), formText(form, kAppointmentId)};
}

QString shortDescription(const QString &description)
{
    // Only the first line is kept. A first line of 45 code points becomes its first 39 plus "…",
    // 40 in all; one of exactly 40 is returned whole.
    const QString first = description.section(QLatin1Char('\n'), 0, 0);
    const QList<uint> points = first.toUcs4();
    if (points.size() <= 40)
        return first;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData()), 39) + QStringLiteral("…");
}

CustomerDataResult submitCustomerData(const FormData &form, const std::optional<Session> &session)
{
    CustomerDataResult result;
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString id = formText(form, kId);
    // From here on, every error path returns what was typed; the session check above returns no
    // values.
    result.values = CustomerDataValues::fromForm(form);
    result.hasValues = true;
    // A malformed id is reported as not found, the same as an update that finds no customer.
    if (!isValidCustomerId(id)) {
        result.error = kNotFound;
        return result;
    }
    const QString name = result.values.name.trimmed();
    const QString notes = result.values.notes.trimmed();
    // The name checks stop at the first failure. The notes are checked separately, so both fields
    // can get an error at once; empty notes pass.
    if (name.isEmpty())
        result.fieldErrors.name = QStringLiteral("Escribe el nombre");
    else if (codePoints(name) > 60)
        result.fieldErrors.name = QStringLiteral("El nombre puede tener como máximo 60 caracteres");
    else if (hasControlChars(name))
        result.fieldErrors.name = kInvalidChars;
    if (codePoints(notes) > 1000)
        result.fieldErrors.notes = QStringLiteral("Las notas pueden tener como máximo 1000 caracteres");
    else if (hasControlChars(notes, LineBreaks::Allowed))
        result.fieldErrors.notes = kInvalidChars;
    if (result.fieldErrors.name || result.fieldErrors.notes)
        return result;
    try {
        // Empty notes are stored as nullopt; a false return means no such customer for this user.
        if (!updateCustomer(*session->db, session->uid, id, name,
                            notes.isEmpty() ? std::nullopt : std::optional<QString>(notes))) {
            result.error = kNotFound;
            return result;
        }
    } catch (...) {
        result.fail(QStringLiteral("updateCustomer"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    // After success the result holds the trimmed values.
    result.values = {name, notes};
    return result;
}

CustomerRecordResult submitCustomerRecord(const FormData &form, const std::optional<Session> &session, Instant now)
{
    CustomerRecordResult result;
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString customerId = formText(form, kCustomerId);
    result.values = CustomerRecordValues::fromForm(form);
    result.hasValues = true;
    if (!isValidCustomerId(customerId)) {
        result.error = kNotFound;
        return result;
    }
    const QString title = result.values.title.trimmed();
    const QString body = result.values.body.trimmed();
    // The appointment id is not trimmed; empty means the record is tied to no visit.
    const QString appointmentId = result.values.appointmentId;
    if (title.isEmpty())
        result.fieldErrors.title = QStringLiteral("Escribe qué se hizo");
    else if (codePoints(title) > 80)
        result.fieldErrors.title = QStringLiteral("El título puede tener como máximo 80 caracteres");
    else if (hasControlChars(title))
        result.fieldErrors.title = kInvalidChars;
    if (codePoints(body) > 2000)
        result.fieldErrors.body = QStringLiteral("El detalle puede tener como máximo 2000 caracteres");
    else if (hasControlChars(body, LineBreaks::Allowed))
        result.fieldErrors.body = kInvalidChars;
    // Only the id's format is checked here; whether the visit exists and belongs to this customer
    // is checked against the store below, with the same message.
    if (!appointmentId.isEmpty() && !isValidDocumentId(appointmentId))
        result.fieldErrors.appointmentId = kChooseVisit;
    if (result.fieldErrors.title || result.fieldErrors.body || result.fieldErrors.appointmentId)
        return result;
    try {
        // The customer is read before the visit, so a missing customer gives not found before any
        // visit check.
        if (!getCustomer(*session->db, session->uid, customerId)) {
            result.error = kNotFound;
            return result;
        }
        if (!appointmentId.isEmpty()) {
            const std::optional<Appointment> visit = getAppointment(*session->db, session->uid, appointmentId);
            if (!visit || visit->customerId != customerId) {
                result.fieldErrors.appointmentId = kChooseVisit;
                return result;
            }
        }
        addCustomerRecord(*session->db, session->uid, customerId,
                          appointmentId.isEmpty() ? std::nullopt : std::optional<QString>(appointmentId), title,
                          body.isEmpty() ? std::nullopt : std::optional<QString>(body), now);
    } catch (...) {
        result.fail(QStringLiteral("addCustomerRecord"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    // On success no values are returned, unlike submitCustomerData, which returns the trimmed
    // ones.
    result.values = {};
    result.hasValues = false;
    return result;
}

} // namespace vorna
