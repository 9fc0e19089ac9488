/*
 * Turns a submitted booking page form into stored settings. bookingInputFromForm reads the fields
 * back into a BookingInput, parseBookingInput checks it, saveBooking stores it, and getBusiness
 * reads the result back. A failing step stops the call with its own banner text in the result's
 * error, and ok becomes true only at the end.
 */
#include "ui/workspace/bookingsettings/bookingactions.h"

#include "store/businessops.h"

namespace vorna {

namespace {
// The banner shown whenever saveBooking reports not ok.
const QString kSlugTaken = QStringLiteral("Ese enlace ya lo usa otro negocio. Prueba con otro.");
} // namespace

QString bookingfields::serviceField(int position, const QString &part)
{
    return QStringLiteral("services.%1.").arg(position) + part;
}

BookingInput bookingInputFromForm(const FormData &form)
{
    using namespace bookingfields;
    // Enabled is just the key's presence, since an unchecked box submits nothing.
    BookingInput input{form.contains(kEnabled), formText(form, kSlug), {}};
    // Rows are read from position 1 upward and stop at the first position with no id field.
    // Positions must therefore run without gaps: fields for 1, 2 and 4 give two rows. toInt gives
    // 0 for minutes that are not a number.
    for (int position = 1; form.contains(serviceField(position, kServiceId)); ++position) {
        input.services.append({formText(form, serviceField(position, kServiceId)),
                               formText(form, serviceField(position, kServiceName)),
                               formText(form, serviceField(position, kServiceMinutes)).toInt(),
                               formText(form, serviceField(position, kServicePrice))});
    }
    return input;
}

BookingFormResult saveBookingForm(const FormData &form, const std::optional<Session> &session)
{
    BookingFormResult result;
    // Without a session nothing is parsed or stored.
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const auto parsed = parseBookingInput(bookingInputFromForm(form));
    if (const QString *message = std::get_if<QString>(&parsed)) {
        result.error = *message;
        return result;
    }
    // An empty previous slug is passed as nullopt, meaning there is no earlier word to release.
    const QString previous = formText(form, bookingfields::kPreviousSlug);
    try {
        const OpResult saved = saveBooking(*session->db, session->uid, std::get<BookingSettings>(parsed),
                                           previous.isEmpty() ? std::nullopt : std::optional<QString>(previous));
        if (!saved.ok) {
            result.error = kSlugTaken;
            return result;
        }
        // Stored: the change is told even when the read back fails.
        result.change = DataChange::Stored;
        const std::optional<Business> business = getBusiness(*session->db, session->uid);
        // A missing business, or one without booking settings, leaves stored empty while ok still
        // becomes true.
        result.stored = business ? business->booking : std::nullopt;
    } catch (...) {
        result.fail(QStringLiteral("saveBooking"), decodeFailure(std::current_exception()), kSaveFailedShortText);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace vorna
