#pragma once
// The pieces every screen's scenes share: a demo owner of their own, waiting for the window to
// reach a state, growing it to its whole content and saving it as a picture.

#include "testsupport/emulator.h"
#include "ui/elements/screenregistry.h"

#include <QString>
#include <QWidget>

#include <functional>

namespace vorna::tour {

// The password of every demo owner the tour signs up.
inline const QString kDemoPassword = QStringLiteral("demo-vorna-2025");

// A new owner on the Auth emulator, "<tag>.<id>@example.com", signed in on the program's cloud.
testsupport::Owner signUpDemoOwner(const QString &tag);

// The window's registry with the workspace screens and a blank root, for scenes that go straight
// to a workspace route.
void addWorkspaceScreens(ScreenRegistry &registry);

// Lets the event loop run for `ms` milliseconds.
void settle(int ms);
// Runs the event loop until `ready` holds or `ms` milliseconds pass; whether it holds.
bool waitFor(const std::function<bool()> &ready, int ms);

// Makes `window` taller by what the visible scroll areas inside `within` hide, so one picture
// shows the whole content.
void growScrollsToContent(QWidget *window, QWidget *within);

// Saves the window as <folder>/<name>.png and prints "wrote <path>" or "FAILED <path>".
bool saveShot(QWidget *window, const QString &folder, const QString &name);

} // namespace vorna::tour
