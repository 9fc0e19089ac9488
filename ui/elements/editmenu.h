#pragma once
// The context menu of text inputs, in Spanish: Qt's own menu comes in English unless its
// translations are installed, and the interface carries none of Qt's files.

class QApplication;
class QLineEdit;
class QMenu;

namespace vorna {

// The menu for `input`, with each action enabled as the input's state allows (nothing to undo,
// no selection, a password that must not be copied...). The caller owns the menu.
QMenu *makeEditMenu(QLineEdit *input);

// Shows that menu for every single-line input of the application. Idempotent.
void installEditMenu(QApplication &app);

} // namespace vorna
