#pragma once
// The pieces every screen's scenes share: a demo owner of their own, waiting for the window to
// reach a state, growing it to its whole content and saving it as a picture.

#include "store/schema.h"
#include "testsupport/emulator.h"
#include "tour/tourwindow.h"
#include "ui/elements/screenregistry.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace vorna::tour {

// The password of every demo owner the tour signs up.
inline const QString kDemoPassword = QStringLiteral("demo-vorna-2025");

// A new owner on the Auth emulator, "<tag>.<id>@example.com", signed in on the program's cloud.
testsupport::Owner signUpDemoOwner(const QString &tag);

// Every day of the week open from `from` to `to` ("08:00").
QList<WeeklyHours> everyDay(const char *from, const char *to);

// The day scenes' shop: "Barbería y Estética Los Hermanos Castillo", its station and its three
// barbers (Carlos Mendoza, José Luis Pineda Arosemena and Ricardo Ábrego, each open every day),
// stored for `uid`; the barbers by name.
QHash<QString, Resource> seedCastilloShop(cloud::Firestore &db, const QString &uid, Instant now);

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

// One picture of a screen in a state worth looking at.
struct Shot {
    QString name;                                  // the picture's name, before "-<width>x<height>"
    QString address;                               // where the new window goes
    std::function<bool(QWidget *window)> ready;    // true once the screen has loaded (none: at once)
    std::function<bool(QWidget *window)> act;      // puts the loaded screen in its state; true when done
    bool fullHeight = false;                       // the window grown to the whole content
    std::function<void(ScreenRegistry &)> adjust = addWorkspaceScreens;
};

// How long the pictures wait for the window to settle, in milliseconds.
struct ShotPauses {
    int beforeAct = 0;     // once loaded, before the scene's act
    int beforeShot = 300;  // once set up, before the picture (and before growing)
    int afterGrow = 300;
};

// For every size, every shot in a new window of its own: opened at that size on the shot's
// address, waited for, set up, grown to its content with `grow` (default: every scroll area of
// the window) when the shot asks, and saved as <name>-<width>x<height>. A shot that does not get
// there is reported with a FAILED line and skipped. Whether every picture was saved.
bool renderShots(const QString &folder, const QList<QSize> &sizes, const QList<Shot> &shots,
                 const TourWindowFactory &makeWindow, const std::function<void(QWidget *window)> &grow = {},
                 const ShotPauses &pauses = {});

} // namespace vorna::tour
