/*
 * Turns a barber card's submitted fields into a stored person resource. Without a session it
 * returns the session-ended banner at once. Otherwise it runs the staff rules on the fields and
 * saves the result at `now`, reporting success or the store failure as a form result.
 */
#include "ui/workspace/staff/staffactions.h"

#include "store/businessops.h"
#include "ui/workspace/staff/staffrules.h"

namespace vorna {

BarberResult saveBarber(const FormData &form, const std::optional<Session> &session, Instant now)
{
    using namespace stafffields;
    BarberResult result;
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString id = formText(form, kId);
    // A new barber (empty id) is always active, because the add form has no "Recibe citas" box. On
    // an existing card an unchecked box is simply absent from the form data, so contains() reads
    // it as off.
    const auto parsed = parseStaffInput({formText(form, kName), id.isEmpty() || form.contains(kActive),
                                         form.value(kDays).toStringList(), formText(form, kStart),
                                         formText(form, kEnd)});
    if (const QString *message = std::get_if<QString>(&parsed)) {
        result.error = *message;
        return result;
    }
    const StaffValue &value = std::get<StaffValue>(parsed);
    Resource resource;
    resource.id = id;
    resource.kind = QStringLiteral("person");
    resource.name = value.name;
    resource.active = value.active;
    resource.weeklyHours = value.weeklyHours;
    try {
        // The store call is the only step that can throw. Any exception becomes the logged
        // "saveBarber" failure with the short banner text, and ok stays false.
        saveResource(*session->db, session->uid, resource, now);
    } catch (...) {
        result.fail(QStringLiteral("saveBarber"), decodeFailure(std::current_exception()), kSaveFailedShortText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

} // namespace vorna
