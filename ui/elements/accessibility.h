#pragma once
// Roles and visibility for assistive technology beyond what the stock widgets report: alerts,
// headings, links drawn as buttons, status regions, decorative drawings hidden from readers.

#include <QAccessible>

class QAbstractButton;
class QWidget;

namespace vorna::a11y {

// Gives the widget this role. Set it before the widget is first queried (in its constructor).
void setRole(QWidget *widget, QAccessible::Role role);

// Keeps a purely decorative widget away from assistive technology.
void hide(QWidget *widget);

// Makes a checkable button report itself as expanded or collapsed (following its checked
// state) rather than as pressed: the summary of an expandable section.
void setDisclosure(QAbstractButton *button);

// Registers the interface factory that applies the two settings above. Idempotent.
void install();

// The name a screen reader announces for the widget (its accessible name, else its text).
QString name(QWidget *widget);
// The role it reports.
QAccessible::Role role(QWidget *widget);
// Whether it is kept away from assistive technology.
bool isHidden(QWidget *widget);

} // namespace vorna::a11y
