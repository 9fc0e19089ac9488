/*
 * Reads the free start times for the slot picker: it validates the request and, for a move, takes
 * the duration and the excluded appointment from the stored appointment. Each free start becomes
 * an ISO string paired with its time label. freeTimesLoader wraps this with the panel's session
 * and clock.
 */
#include "ui/workspace/appointment/freetimes.h"

#include "domain/businesstime.h"
#include "store/appointmentops.h"
#include "store/schema.h"
#include "ui/workspace/gate/panelcontext.h"

namespace vorna {

FreeTimes loadFreeTimes(const std::optional<Session> &session, Instant now, const FreeTimesRequest &request)
{
    // An ended session gives no times and the session-ended message.
    if (!session)
        return {{}, sessionEndedMessage()};
    // An invalid resource or day gives an empty list with no message.
    if (!isValidDocumentId(request.resourceId) || !validDayKey(request.day))
        return {};
    try {
        int duration = request.durationMinutes;
        std::optional<QString> exclude;
        if (!request.excludeAppointmentId.isEmpty()) {
            const std::optional<Appointment> appointment =
                getAppointment(*session->db, session->uid, request.excludeAppointmentId);
            if (!appointment)
                return {};
            // A move keeps the appointment's own length, whatever was asked.
            duration = int(msBetween(appointment->startsAt, appointment->endsAt) / 60000);
            exclude = appointment->id;
        } else if (!isValidDuration(duration)) {
            return {};
        }
        FreeTimes answer;
        for (const Instant start :
             availableSlots(*session->db, session->uid, request.resourceId, request.day, duration, now, exclude))
            answer.times.append({start.toIsoString(), timeLabel(start)});
        return answer;
    } catch (const std::exception &failure) {
        // Store failures are logged as "availableSlots", and the picker shows its failure text.
        logError(failure, QStringLiteral("availableSlots"));
        return {{}, SlotPicker::kFailedText};
    }
}

FreeTimesLoader freeTimesLoader(const PanelContext &context)
{
    return [session = context.session(), clock = context.clock()](const FreeTimesRequest &request) {
        return loadFreeTimes(session, clock(), request);
    };
}

} // namespace vorna
