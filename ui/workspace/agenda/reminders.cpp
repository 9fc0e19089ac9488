/*
 * Builds one day's reminder list and tracks its progress. Each appointment is joined to its
 * customer's mobile through the national id. It is filed as reachable or unreachable depending on
 * whether a WhatsApp reminder link could be built. `nextToRemind` walks the reachable entries in a
 * circle to find one not yet sent. `submitReminderSent` stores the sent mark for the form's
 * appointment id.
 */
#include "ui/workspace/agenda/reminders.h"

#include "store/appointmentops.h"
#include "ui/workspace/appointment/appointmentactions.h"

#include <QHash>

namespace vorna {

ReminderList buildReminderList(const ReminderDay &data, const QString &businessName)
{
    // If two customers share a national id, the later one's phone wins, because `QHash::insert`
    // replaces the earlier value.
    QHash<QString, QString> mobiles;
    for (const Customer &c : data.customers)
        mobiles.insert(c.nationalId, c.phone);
    ReminderList list;
    for (const Appointment &a : data.appointments) {
        // An appointment whose customer is missing from the map gets an empty mobile.
        ReminderEntry entry{a, barberOf(a, data.staff), mobiles.value(a.customerId), QString()};
        entry.link = appointmentReminderLink(a, entry.mobile, businessName, data.staff);
        (entry.link.isEmpty() ? list.unreachable : list.reachable).append(entry);
    }
    return list;
}

int nextToRemind(const QList<ReminderEntry> &entries, int current)
{
    const int count = int(entries.size());
    // For 3 entries and current 1, the loop checks 2, then 0, then meets 1 and stops. For current
    // -1 it checks 0, 1, 2. An empty list skips the loop and returns -1.
    for (int step = 1; step <= count; ++step) {
        const int i = (current + step) % count;
        if (current >= 0 && i == current)
            break;
        if (!entries[i].sent())
            return i;
    }
    return -1;
}

ReminderResult submitReminderSent(const FormData &form, const std::optional<Session> &session, Instant now)
{
    ReminderResult result;
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    try {
        // A false `ok` from the store means the appointment was not found. Exceptions instead take
        // the logged failure path below.
        if (!markReminderSent(*session->db, session->uid, formText(form, reminderfields::kId), now).ok) {
            result.error = QStringLiteral("No encontramos esa cita");
            return result;
        }
    } catch (...) {
        result.fail(QStringLiteral("markReminderSent"), decodeFailure(std::current_exception()),
                    QStringLiteral("No pudimos anotar el recordatorio. Intenta de nuevo."));
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

} // namespace vorna
