#pragma once
// The rules and actions of the business settings: the business's own details, closing days or
// hours of the default station and removing such a block. Each action is a blocking function
// from the submitted fields to a form result; the forms run them on the I/O pool.

#include "domain/instant.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace vorna {

// Field names of the settings forms.
namespace settingsfields {
inline const QString kName = QStringLiteral("name");
inline const QString kPhone = QStringLiteral("phone");
inline const QString kAddress = QStringLiteral("address");
inline const QString kResourceId = QStringLiteral("resourceId");
inline const QString kStartDay = QStringLiteral("startDay");
inline const QString kStartTime = QStringLiteral("startTime");
inline const QString kEndDay = QStringLiteral("endDay");
inline const QString kEndTime = QStringLiteral("endTime");
inline const QString kReason = QStringLiteral("reason");
inline const QString kId = QStringLiteral("id");
inline const QString kDays = QStringLiteral("days");
} // namespace settingsfields

// One choice of a time of day: the HH:MM value and its 12-hour label.
struct TimeOption {
    QString value;
    QString label;
};

// The 97 quarter hours from "00:00" to "24:00"; "24:00" reads "12:00 a. m. (fin del día)". A
// start offers the first 96, an end all of them.
QList<TimeOption> quarterHourOptions();

struct BusinessFieldErrors {
    std::optional<QString> name;
    std::optional<QString> phone;
    std::optional<QString> address;
    bool any() const { return name || phone || address; }
};

struct BusinessInput {
    QString name;                      // trimmed
    std::optional<QString> phone;      // canonical business telephone, or none
    std::optional<QString> address;    // trimmed, none when empty
};

// The business's details from the typed texts, or the first message of every field that fails.
std::variant<BusinessInput, BusinessFieldErrors> parseBusinessInput(const QString &name, const QString &phone,
                                                                    const QString &address);

struct TimeOffFieldErrors {
    std::optional<QString> startDay;
    std::optional<QString> startTime;
    std::optional<QString> endDay;
    std::optional<QString> endTime;
    std::optional<QString> reason;
    std::optional<QString> end;   // the range: shown under the end fields, marking both
    bool any() const { return startDay || startTime || endDay || endTime || reason || end; }
};

struct TimeOffInput {
    Instant startsAt;
    Instant endsAt;
    std::optional<QString> reason;   // trimmed, none when empty
};

// A block from the typed days (YYYY-MM-DD) and times (HH:MM, "24:00" the end of that day) in
// business time: at most 366 days long and ending after it starts.
std::variant<TimeOffInput, TimeOffFieldErrors> parseTimeOffInput(const QString &startDay, const QString &startTime,
                                                                 const QString &endDay, const QString &endTime,
                                                                 const QString &reason);

// "Lunes 10 de marzo, 9:00 a. m. a 6:00 p. m.", or with " al " and the end's day when the block
// ends on another day (midnight belongs to the next day).
QString timeOffLabel(Instant startsAt, Instant endsAt);

struct BusinessValues {
    QString name;
    QString phone;
    QString address;
    static BusinessValues fromForm(const FormData &form);
};

struct BusinessResult : FormResult<BusinessFieldErrors, BusinessValues> {
    bool ok = false;
};

// Saves name, phone and address. Store failures are logged as "updateBusinessSettings".
BusinessResult submitBusinessSettings(const FormData &form, const std::optional<Session> &session);

struct TimeOffValues {
    QString startDay;
    QString startTime;
    QString endDay;
    QString endTime;
    QString reason;
    static TimeOffValues fromForm(const FormData &form);
};

struct TimeOffResult : FormResult<TimeOffFieldErrors, TimeOffValues> {
    bool ok = false;
    int overlapping = 0;   // confirmed appointments inside the new block
};

// Closes the submitted days and hours on station `resourceId` at `now`, then counts the
// confirmed appointments inside the block (they are kept). Failures are logged as
// "createTimeOff".
TimeOffResult submitTimeOff(const FormData &form, const std::optional<Session> &session, Instant now);

struct RemoveValues {
    static RemoveValues fromForm(const FormData &) { return {}; }
};

struct RemoveResult : FormResult<std::monostate, RemoveValues> {
    bool ok = false;
};

// Removes block `id` of station `resourceId`; malformed ids or no session do nothing. Failures
// are logged as "deleteTimeOff".
RemoveResult removeTimeOff(const FormData &form, const std::optional<Session> &session);

// Closes the whole days of the holidays submitted in `days` (day keys joined by ","), each one of
// the coming holidays at `now`, on station `resourceId`, all in one commit; each closure carries
// the holiday's name as its reason. Failures are logged as "closeHolidays".
RemoveResult closeHolidays(const FormData &form, const std::optional<Session> &session, Instant now);

} // namespace vorna
