#pragma once
// The present instant as screens take it, so that tests and the screenshot tour can pin "now".

#include "domain/instant.h"

#include <functional>

namespace vorna {

using Clock = std::function<Instant()>;

// The system clock.
Instant systemNow();

} // namespace vorna
