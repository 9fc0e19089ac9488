#pragma once
// What saving the booking page settings does: a blocking function from the submitted form to a
// form result, which the screen's form runs on the I/O pool.

#include "store/runtime.h"
#include "store/schema.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"
#include "ui/workspace/bookingsettings/bookingrules.h"

#include <QString>

#include <optional>
#include <variant>

namespace vorna {

// Field names of the booking page form. Each service row submits its id, name, minutes and
// price under "services.<position>.<part>", positions counting from 1 in the order shown.
namespace bookingfields {
inline const QString kEnabled = QStringLiteral("enabled");             // "on" when checked
inline const QString kSlug = QStringLiteral("slug");
inline const QString kPreviousSlug = QStringLiteral("previousSlug");   // the stored one, or empty
inline const QString kServiceId = QStringLiteral("id");
inline const QString kServiceName = QStringLiteral("name");
inline const QString kServiceMinutes = QStringLiteral("minutes");
inline const QString kServicePrice = QStringLiteral("price");
QString serviceField(int position, const QString &part);
} // namespace bookingfields

// The form as the rules read it.
BookingInput bookingInputFromForm(const FormData &form);

struct BookingFormValues {
    // The page keeps what was typed: nothing to show again.
    static BookingFormValues fromForm(const FormData &) { return {}; }
};

struct BookingFormResult : FormResult<std::monostate, BookingFormValues> {
    bool ok = false;
    std::optional<BookingSettings> stored;   // on success, the settings as the business now holds them
};

// Checks the form, stores the settings and claims the address word in one commit (releasing the
// previous word), then reads the business back so the link shown is the stored one. The first
// rule the form breaks, or an address word another business holds, is the banner; a failure of
// the save or of the read is logged as "saveBooking".
BookingFormResult saveBookingForm(const FormData &form, const std::optional<Session> &session);

} // namespace vorna
