#pragma once
// What saving a barber card does: a blocking function from the card's submitted fields to a form
// result, which the card's form runs on the I/O pool.

#include "domain/instant.h"
#include "store/runtime.h"
#include "ui/elements/formresult.h"
#include "ui/elements/services.h"

#include <QString>

#include <optional>
#include <variant>

namespace vorna {

// Field names of a barber card.
namespace stafffields {
inline const QString kId = QStringLiteral("id");          // empty on the add form
inline const QString kName = QStringLiteral("name");
inline const QString kDays = QStringLiteral("days");      // the chosen weekday numbers, a list
inline const QString kStart = QStringLiteral("start");
inline const QString kEnd = QStringLiteral("end");
inline const QString kActive = QStringLiteral("active");  // "on" when checked; the add form has none
} // namespace stafffields

struct BarberValues {
    // The card keeps what was typed: nothing to show again.
    static BarberValues fromForm(const FormData &) { return {}; }
};

struct BarberResult : FormResult<std::monostate, BarberValues> {
    bool ok = false;
};

// The barber of the card, stored at `now` (a new one when the id is empty; the add form's barber
// receives appointments). The first rule the fields break is the banner; store failures are
// logged as "saveBarber".
BarberResult saveBarber(const FormData &form, const std::optional<Session> &session, Instant now);

} // namespace vorna
