#pragma once
// What the tour's scenes get from its main program.

#include "ui/elements/screenregistry.h"

#include <QWidget>

#include <functional>

namespace vorna {

// Opens the program's real window (not yet shown) with every registered screen, after `adjust`
// has changed its registry (to pin a clock, for example). The caller owns the window; it drives
// the window's navigation while it lives.
using TourWindowFactory = std::function<QWidget *(const std::function<void(ScreenRegistry &)> &adjust)>;

} // namespace vorna
