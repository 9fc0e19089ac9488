#pragma once
// The mouse wheel scrolls the page, never a value the owner did not choose to edit.
//
// Date, time, drop-down and number inputs change their value on the wheel. On a long form the
// pointer passes over them while the owner scrolls, and a value would change silently (another
// day, another barber). One application-wide filter gives these inputs the wheel only while they
// hold the focus (a click or Tab put it there); otherwise the wheel scrolls the nearest scrolling
// page or dialog body under them. The wheel alone never gives them the focus either.

class QApplication;
class QWidget;

namespace vorna::wheelguard {

// Installs the filter. Idempotent.
void install(QApplication &app);

// Whether `widget` is an input whose value the wheel changes (dates, times, drop-downs, numbers).
bool changesOnWheel(const QWidget *widget);

} // namespace vorna::wheelguard
