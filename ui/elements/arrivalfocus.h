#pragma once
// Where keyboard focus goes when a screen arrives. A person who opens a screen from the side
// panel, a link or a button carries on inside that screen: focus goes to its first control in
// Tab order (passing over the header's back link), or rests on the screen itself while its
// content is still loading and moves to the first control once the content is shown.

#include <QString>

class QWidget;

namespace vorna::arrival {

// Set to true on a control that arriving passes over (the back link of a screen's header).
inline constexpr char kPassOver[] = "arrivalPassOver";

// Focuses the first shown, enabled control of `within` that takes Tab focus and is not marked
// kPassOver, or with `orPassedOver` the first marked one when there is no other. Returns whether
// there was one.
bool focusFirstControl(QWidget *within, bool orPassedOver = true);

// Moves focus into `screen`, just shown in place of another: its first control, or the screen
// itself until it has one (see contentShown).
void arrive(QWidget *screen);

// Called when `content` (a loaded page, an error view) takes the place of a loading placeholder:
// focus goes to its first control when its screen is still arriving, or when focus rests on no
// control at all.
void contentShown(QWidget *content);

// True while the window's focus rests on `w` itself or on one of its ancestors, that is on no
// control at all: a screen still waiting for its content.
bool restsAbove(const QWidget *w);

// A block of a screen that an action removes (an appointment's actions once it is attended, a
// refund once it is marked, the new-record form once the record is added) must not let the focus
// fall to whatever follows it in the window, the side panel included.
//
// Call before `leaving` is hidden or deleted: when it holds the focus, the focus waits on `screen`
// itself and true is returned, for passOnFocus once the screen is drawn again. A control of
// `leaving` that let the focus go only while its action runs (kFocusReturns) counts as holding it.
bool holdFocus(QWidget *leaving, QWidget *screen);

// Set on a control that let the window's focus go while its action runs and takes it back after
// (a submit button while it reads "Guardando…").
inline constexpr char kFocusReturns[] = "focusReturns";
// The focus held on `screen` by holdFocus goes on to the first control of `next` (the next action
// of the same card), or, when `next` is null or has none, to `heading` (the screen's title, which
// takes it as a page heading does, without being a stop of Tab). Done once the blocks just put in
// place are shown, and only while the focus still waits on the screen.
// With `samePath` (see carryOver), the control at that path in `next` is tried first: the same
// control drawn anew.
void passOnFocus(QWidget *screen, QWidget *next, QWidget *heading, const QString &samePath = QString());

} // namespace vorna::arrival
