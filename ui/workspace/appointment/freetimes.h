#pragma once
// The store's free start times behind the free-time picker of the new-appointment and move
// forms.

#include "domain/instant.h"
#include "store/runtime.h"
#include "ui/elements/slotpicker.h"

#include <optional>

namespace vorna {

class PanelContext;

// The free starts of the request for the owner of `session` (availableSlots at `now`). No
// session answers the session-ended error; a malformed resource id or day, an unknown
// appointment to leave out or an invalid duration answer no times; a failure is logged with op
// "availableSlots" and answers "No pudimos cargar los horarios. Intenta de nuevo.".
FreeTimes loadFreeTimes(const std::optional<Session> &session, Instant now, const FreeTimesRequest &request);

// The picker's load for a screen: the context's owner, store handle and clock.
FreeTimesLoader freeTimesLoader(const PanelContext &context);

} // namespace vorna
