/*
 * Turns the settings forms' submitted fields into stored changes. Each submit function copies the
 * typed texts into its result first, then checks the session, validates through a parse function
 * and calls one store operation inside a try block. The parse functions return either a clean
 * input or per-field messages, and they collect every failing field before returning so the form
 * can mark them all at once. A store exception becomes a logged failure under the operation's name
 * with the shared save-failed text; success sets ok and reports DataChange::Stored.
 */
#include "ui/workspace/settings/settingsactions.h"
#include "ui/workspace/common/screenpage.h"

#include "domain/businesstime.h"
#include "domain/holidays.h"
#include "domain/identity.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/schema.h"

#include <QRegularExpression>

namespace vorna {

namespace {

using namespace settingsfields;

// Shown both when the submitted resource id is malformed and when the store finds no such resource
// for this user.
const QString kNoStation = QStringLiteral("No encontramos la agenda. Recarga la página.");
// 366 days in milliseconds, 31,622,400,000; the LL suffix makes the product 64-bit, since it is
// far above the int range.
constexpr qint64 kLongestBlockMs = 366LL * 24 * 60 * 60 * 1000;

bool validTime(const QString &text)
{
    // The pattern allows hours 00 to 23 with two digits only, so "23:45" passes while "9:00" and
    // "24:15" fail; "24:00" is let through separately as the end of a day.
    static const QRegularExpression pattern(QStringLiteral("^(?:[01][0-9]|2[0-3]):[0-5][0-9]$"));
    return text == QLatin1String("24:00") || pattern.match(text).hasMatch();
}

} // namespace

QList<TimeOption> quarterHourOptions()
{
    // The loop visits minute counts 0, 15, …, 1440, which is 96 quarter hours plus 24:00, hence
    // the reserve of 97.
    QList<TimeOption> out;
    out.reserve(97);
    for (int minutes = 0; minutes <= 24 * 60; minutes += 15) {
        const int h = minutes / 60;
        const int m = minutes % 60;
        const QString value = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        // 1440 minutes gives h 24, the only entry with its own label; the break ends the loop
        // there.
        if (h == 24) {
            out.append({value, QStringLiteral("12:00 a. m. (fin del día)")});
            break;
        }
        // Hour 0 reads 12 a. m. and hour 13 reads 1 p. m.; the label's hour is not padded, so
        // "13:45" is labelled "1:45 p. m.".
        const int twelve = h % 12 == 0 ? 12 : h % 12;
        out.append({value, QStringLiteral("%1:%2 %3")
                               .arg(twelve)
                               .arg(m, 2, 10, QLatin1Char('0'))
                               .arg(h < 12 ? QStringLiteral("a. m.") : QStringLiteral("p. m."))});
    }
    return out;
}

std::variant<BusinessInput, BusinessFieldErrors> parseBusinessInput(const QString &name, const QString &phone,
                                                                    const QString &address)
{
    BusinessFieldErrors errors;
    BusinessInput input;
    input.name = name.trimmed();
    // The length is checked after trimming and counts UTF-16 units, so "  A " is one character and
    // fails.
    if (input.name.size() < 2 || input.name.size() > 80)
        errors.name = QStringLiteral("El nombre debe tener de 2 a 80 caracteres");
    else if (hasControlChars(input.name))
        errors.name = QStringLiteral("Tiene caracteres no válidos");

    const QString typedPhone = phone.trimmed();
    // An empty phone stays none and is not an error; a typed one must normalise or the field
    // fails.
    if (!typedPhone.isEmpty()) {
        input.phone = normalizeBusinessPhone(typedPhone);
        if (!input.phone)
            errors.phone = QStringLiteral("Escribe un teléfono de Panamá de 7 u 8 dígitos");
    }

    const QString typedAddress = address.trimmed();
    if (!typedAddress.isEmpty()) {
        if (typedAddress.size() > 200)
            errors.address = QStringLiteral("La dirección puede tener como máximo 200 caracteres");
        else if (hasControlChars(typedAddress))
            errors.address = QStringLiteral("Tiene caracteres no válidos");
        // Stored even when it failed a check, since any error returns before the input is used.
        input.address = typedAddress;
    }
    if (errors.any())
        return errors;
    return input;
}

std::variant<TimeOffInput, TimeOffFieldErrors> parseTimeOffInput(const QString &startDay, const QString &startTime,
                                                                 const QString &endDay, const QString &endTime,
                                                                 const QString &reason)
{
    const QString badDay = QStringLiteral("Elige un día válido");
    const QString badTime = QStringLiteral("Elige una hora válida");
    TimeOffFieldErrors errors;
    if (!validDayKey(startDay))
        errors.startDay = badDay;
    if (!validTime(startTime))
        errors.startTime = badTime;
    if (!validDayKey(endDay))
        errors.endDay = badDay;
    if (!validTime(endTime))
        errors.endTime = badTime;
    const QString trimmed = reason.trimmed();
    if (trimmed.size() > 120)
        errors.reason = QStringLiteral("El motivo puede tener como máximo 120 caracteres");
    else if (hasControlChars(trimmed))
        errors.reason = QStringLiteral("Tiene caracteres no válidos");
    // The range check below needs well-formed days and times, so it runs only once every field has
    // passed.
    if (errors.any())
        return errors;

    TimeOffInput input;
    input.startsAt = localTime(startDay, startTime);
    input.endsAt = localTime(endDay, endTime);
    // Equal start and end are rejected as well, for example 09:00 to 09:00 on the same day.
    if (!(input.startsAt < input.endsAt))
        errors.end = QStringLiteral("El fin debe ser después del inicio");
    else if (msBetween(input.startsAt, input.endsAt) > kLongestBlockMs)
        errors.end = QStringLiteral("Un bloqueo puede durar como máximo 366 días");
    if (errors.any())
        return errors;
    // An empty or all-blank reason stays none.
    if (!trimmed.isEmpty())
        input.reason = trimmed;
    return input;
}

QString timeOffLabel(Instant startsAt, Instant endsAt)
{
    // A block ending at 24:00 falls on the next day's key, so a whole-day block reads with " al "
    // and the next day.
    const QString d1 = dayKeyOf(startsAt);
    const QString d2 = dayKeyOf(endsAt);
    if (d1 == d2)
        return capitalised(dayLabel(d1) + QStringLiteral(", ") + timeLabel(startsAt) + QStringLiteral(" a ") +
                          timeLabel(endsAt));
    return capitalised(dayLabel(d1) + QStringLiteral(", ") + timeLabel(startsAt) + QStringLiteral(" al ") +
                      dayLabel(d2) + QStringLiteral(", ") + timeLabel(endsAt));
}

BusinessValues BusinessValues::fromForm(const FormData &form)
{
    // The braces fill the fields in declaration order: name, phone, address.
    return {formText(form, kName), formText(form, kPhone), formText(form, kAddress)};
}

BusinessResult submitBusinessSettings(const FormData &form, const std::optional<Session> &session)
{
    BusinessResult result;
    // Filled before any check, so the form can show the typed texts again whatever the outcome.
    result.values = BusinessValues::fromForm(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    auto parsed = parseBusinessInput(result.values.name, result.values.phone, result.values.address);
    if (auto *errors = std::get_if<BusinessFieldErrors>(&parsed)) {
        result.fieldErrors = *errors;
        return result;
    }
    const BusinessInput &input = std::get<BusinessInput>(parsed);
    // Only the store call is guarded; validation failures return earlier as field errors.
    try {
        updateBusinessSettings(*session->db, session->uid, input.name, input.phone, input.address);
    } catch (...) {
        result.fail(QStringLiteral("updateBusinessSettings"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

TimeOffValues TimeOffValues::fromForm(const FormData &form)
{
    return {formText(form, kStartDay), formText(form, kStartTime), formText(form, kEndDay), formText(form, kEndTime),
            formText(form, kReason)};
}

TimeOffResult submitTimeOff(const FormData &form, const std::optional<Session> &session, Instant now)
{
    TimeOffResult result;
    result.values = TimeOffValues::fromForm(form);
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    // The station is checked before the fields, so a bad station id reports kNoStation even when
    // fields are also wrong.
    const QString resourceId = formText(form, kResourceId);
    if (!isValidDocumentId(resourceId)) {
        result.error = kNoStation;
        return result;
    }
    const TimeOffValues &v = result.values;
    auto parsed = parseTimeOffInput(v.startDay, v.startTime, v.endDay, v.endTime, v.reason);
    if (auto *errors = std::get_if<TimeOffFieldErrors>(&parsed)) {
        result.fieldErrors = *errors;
        return result;
    }
    const TimeOffInput &input = std::get<TimeOffInput>(parsed);
    try {
        // Inside the try because the read can throw too; a missing station gives kNoStation rather
        // than a save failure.
        if (!getResource(*session->db, session->uid, resourceId)) {
            result.error = kNoStation;
            return result;
        }
        createTimeOff(*session->db, session->uid, resourceId, input.startsAt, input.endsAt, input.reason, now);
        // Appointments already inside the block are kept; the owner is told how many to look at.
        const QList<Appointment> inside =
            listAppointments(*session->db, session->uid, DayRange{input.startsAt, input.endsAt}, resourceId);
        // Only confirmed appointments are counted; any other status inside the block is left out
        // of the number.
        for (const Appointment &a : inside) {
            if (a.status == AppointmentStatus::Confirmed)
                ++result.overlapping;
        }
    } catch (...) {
        result.fail(QStringLiteral("createTimeOff"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

RemoveResult removeTimeOff(const FormData &form, const std::optional<Session> &session)
{
    RemoveResult result;
    const QString id = formText(form, kId);
    // A missing session or malformed id returns with ok false and no message at all. The resource
    // id is only checked for its shape; deleteTimeOff goes by block id and uid.
    if (!session || !isValidDocumentId(id) || !isValidDocumentId(formText(form, kResourceId)))
        return result;
    try {
        deleteTimeOff(*session->db, session->uid, id);
    } catch (...) {
        result.fail(QStringLiteral("deleteTimeOff"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

RemoveResult closeHolidays(const FormData &form, const std::optional<Session> &session, Instant now)
{
    RemoveResult result;
    if (!session) {
        result.error = sessionEndedMessage();
        return result;
    }
    const QString stationId = formText(form, kResourceId);
    if (!isValidDocumentId(stationId)) {
        result.error = kNoStation;
        return result;
    }
    // Only holidays still to come are closed, under their own names.
    const QStringList asked = formText(form, kDays).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<ClosedDay> days;
    // Names come from the holiday list, not from the form, and a day that is no longer coming from
    // today is dropped silently; for example, with two days asked and one already past, only the
    // other is closed.
    for (const Holiday &h : comingHolidays(todayKey(now))) {
        if (asked.contains(h.day))
            days.append({h.day, h.name});
    }
    // Reached when no asked day is among the coming holidays, whether they passed or were never
    // holidays.
    if (days.isEmpty()) {
        result.error = QStringLiteral("Ese feriado ya pasó. Recarga la página.");
        return result;
    }
    try {
        closeWholeDays(*session->db, session->uid, stationId, days, now);
    } catch (...) {
        result.fail(QStringLiteral("closeHolidays"), decodeFailure(std::current_exception()), kSaveFailedText);
        return result;
    }
    result.ok = true;
    result.change = DataChange::Stored;
    return result;
}

} // namespace vorna
