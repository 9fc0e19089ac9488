#pragma once
// Keyboard behaviour shared by every control of the application.
//
// Buttons and links activate with Enter as well as Space, as people on Windows expect: one
// application-wide filter presses the focused button on Enter, so no screen wires it itself.
// Check boxes and radio choices keep Enter for submitting their form.
//
// The 2 px focus ring (FocusRing) is the only focus mark: the style that draws the controls
// never paints its own dotted focus rectangle inside them.

class QApplication;
class QStyle;

namespace vorna::keyboard {

// Installs the Enter activation filter. Idempotent.
void install(QApplication &app);

// The style the application draws with: `base` (taken over) without its focus rectangle.
QStyle *withoutFocusFrame(QStyle *base);

} // namespace vorna::keyboard
