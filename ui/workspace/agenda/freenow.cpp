/*
 * Works out what can be offered to a walk-in from now and books one from a submitted form.
 * freeNowOffers takes each column's first free stretch and tests each walk-in length at the next
 * quarter hour. submitWalkIn checks the fields, looks up the customer, checks the start against
 * the resource's available slots, and only then calls bookWalkIn. A bad hidden field, a start no
 * longer free and a refused booking all return the same "choose another" message with slotTaken
 * set.
 */
#include "ui/workspace/agenda/freenow.h"

#include "domain/businesstime.h"
#include "domain/identity.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/customerops.h"
#include "ui/elements/routes.h"

#include <algorithm>

namespace vorna {

namespace {

using namespace walkinfields;

const QString kGone = QStringLiteral("Ese horario se acaba de ocupar. Elige otro.");
const QString kDefaultWork = QStringLiteral("Atención sin cita");
constexpr int kNameMax = 60;

} // namespace

QList<FreeNowOffer> freeNowOffers(const FreeNow &data, Instant now)
{
    // Now rounded up to the quarter hour; every length is tested from this start.
    const Instant start = ceilToQuarter(now);
    QList<FreeNowOffer> offers;
    for (const FreeNow::Column &column : data.columns) {
        FreeNowOffer offer{column.resource, std::nullopt, false, start, {}};
        const QList<Interval> stretches = column.day.freeStretches(now);
        if (!stretches.isEmpty()) {
            offer.stretch = stretches.first();
            // True when the first stretch starts at or before the rounded start, meaning it is
            // already free there.
            offer.startsNow = !(start < stretches.first().start);
        }
        for (int minutes : walkInDurations) {
            if (column.day.fits(start, minutes, now))
                offer.walkInMinutes.append(minutes);
        }
        offers.append(offer);
    }
    return offers;
}

QString freeNowText(const FreeNowOffer &offer)
{
    if (!offer.stretch)
        return QStringLiteral("Sin horas libres hoy");
    if (offer.startsNow)
        return QStringLiteral("Libre ahora, hasta las ") + timeLabel(offer.stretch->end);
    return QStringLiteral("Libre desde las %1 hasta las %2").arg(timeLabel(offer.stretch->start), timeLabel(offer.stretch->end));
}

WalkInValues WalkInValues::fromForm(const FormData &form)
{
    return {formText(form, kWho), formText(form, kName), formText(form, kDescription)};
}

WalkInResult submitWalkIn(const FormData &form, const std::optional<Session> &session, Instant now)
{
    WalkInResult result;
    result.values = WalkInValues::fromForm(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString resourceId = formText(form, kResourceId);
    bool minutesOk = false;
    const int minutes = formText(form, kMinutes).toInt(&minutesOk);
    // resourceId and minutes come from hidden fields. A bad id, a non-number or a length other
    // than 30, 45 or 60 counts as the slot being gone, not as a field error.
    if (!isValidDocumentId(resourceId) || !minutesOk
        || std::find(walkInDurations.begin(), walkInDurations.end(), minutes) == walkInDurations.end()) {
        result.error = kGone;
        result.slotTaken = true;
        return result;
    }
    const QString who = result.values.who.trimmed();
    const QString name = result.values.name.trimmed();
    const QString work = result.values.description.trimmed();
    const auto nationalId = normalizeNationalId(who);
    const auto mobile = normalizeMobile(who);
    // who may be empty; if not, it must read as a cédula or a mobile. The cédula is tried first
    // when looking up the customer.
    if (!who.isEmpty() && !nationalId && !mobile)
        result.fieldErrors.who = QStringLiteral("Escribe la cédula o el celular, o déjalo vacío");
    if (name.size() > kNameMax)
        result.fieldErrors.name = QStringLiteral("El nombre puede tener como máximo 60 caracteres");
    else if (hasControlChars(name))
        result.fieldErrors.name = QStringLiteral("Tiene caracteres no válidos");
    // An empty description is replaced by the default before validation, and the validated value
    // is what gets booked.
    const DescriptionCheck description = validateDescription(work.isEmpty() ? kDefaultWork : work);
    if (!description.ok)
        result.fieldErrors.description = description.message;
    // All three field checks run before returning, so the form shows every error at once.
    if (result.fieldErrors.who || result.fieldErrors.name || result.fieldErrors.description)
        return result;

    try {
        std::optional<Customer> customer;
        if (nationalId)
            customer = getCustomer(*session->db, session->uid, *nationalId);
        else if (mobile)
            customer = findCustomerByMobile(*session->db, session->uid, *mobile);
        // A who that parses but matches no customer is a field error, not a silent booking under
        // the typed name.
        if (!who.isEmpty() && !customer) {
            result.fieldErrors.who =
                QStringLiteral("No encontramos a ese cliente. Déjalo vacío para atenderlo como cliente de paso.");
            return result;
        }
        const std::optional<Resource> resource = getResource(*session->db, session->uid, resourceId);
        const Instant start = ceilToQuarter(now);
        // The one rule of free time decides first; the slot locks settle a race after it.
        const QList<Instant> free =
            resource ? availableSlots(*session->db, session->uid, resourceId, dayKeyOf(start), minutes, now)
                     : QList<Instant>{};
        // When the resource is not found, the free list is empty and the code returns here, so
        // *resource below is only read for a resource that exists.
        if (!free.contains(start)) {
            result.error = kGone;
            result.slotTaken = true;
            return result;
        }
        const CreateAppointmentResult booked = bookWalkIn(*session->db, session->uid, customer, name, *resource, start,
                                                          minutes, description.value, now);
        // bookWalkIn can still refuse a start that passed the slot check, and that case gets the
        // same message.
        if (!booked.ok) {
            result.error = kGone;
            result.slotTaken = true;
            return result;
        }
    } catch (...) {
        // Any exception ends up here, is logged as "bookWalkIn" and shows the generic save
        // failure.
        result.fail(QStringLiteral("bookWalkIn"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    result.next = routes::agendaDay(QString());
    return result;
}

} // namespace vorna
