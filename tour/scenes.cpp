/*
 * Helpers that every screenshot scene shares. They seed a demo owner and shop in the store, run
 * the Qt event loop for a fixed time or until a condition holds, stretch a window over content
 * that its scroll areas hide, and save window grabs as PNG files. renderShots ties these together.
 * For each size and each shot it builds a fresh window, navigates, waits for the shot's ready
 * check, runs its act, optionally grows the window and saves it. When ready or act fails, the shot
 * is reported and skipped, the loop carries on, and the overall result turns false.
 */
#include "tour/scenes.h"

#include "store/businessops.h"
#include "store/runtime.h"
#include "ui/elements/routes.h"
#include "ui/elements/services.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>

#include <cstdio>
#include <memory>
#include <tuple>

namespace vorna::tour {

// Days are numbered 0 to 6 and each gets the same two strings. They are read as Latin-1, so the
// times must be plain ASCII such as "08:00".
QList<WeeklyHours> everyDay(const char *from, const char *to)
{
    QList<WeeklyHours> hours;
    for (int d = 0; d < 7; ++d)
        hours.append({d, QString::fromLatin1(from), QString::fromLatin1(to)});
    return hours;
}

// The business is created and its agenda resource ensured before any staff is added, and that
// resource's return value is not kept here. Each barber starts with an empty id and is stored in
// the hash only after the id returned by saveResource has been filled in. Two barbers with the
// same name would leave only the later one in the hash.
QHash<QString, Resource> seedCastilloShop(cloud::Firestore &db, const QString &uid, Instant now)
{
    createBusiness(db, uid, QStringLiteral("Barbería y Estética Los Hermanos Castillo"), now);
    ensureAgendaResource(db, uid, now);
    QHash<QString, Resource> staff;
    // Each tuple holds a name, an opening time and a closing time as const char*. Names go through
    // fromUtf8 because they contain accented letters, while the hours stay ASCII for everyDay's
    // Latin-1 conversion.
    for (const auto &[name, from, to] : {std::tuple{"Carlos Mendoza", "08:00", "18:00"},
                                         std::tuple{"José Luis Pineda Arosemena", "09:00", "19:00"},
                                         std::tuple{"Ricardo Ábrego", "13:00", "21:00"}}) {
        Resource r{QString(), QString::fromUtf8(name), QStringLiteral("person"), true, everyDay(from, to), now};
        r.id = saveResource(db, uid, r, now);
        staff.insert(r.name, r);
    }
    return staff;
}

// Signs up on the program-wide cloud handles, always with the shared demo password.
testsupport::Owner signUpDemoOwner(const QString &tag)
{
    return testsupport::signUpOwner(getCloud(), tag, kDemoPassword);
}

// The root route maps to an empty QWidget and ignores its query, so a window sent to the root
// shows nothing.
void addWorkspaceScreens(ScreenRegistry &registry)
{
    registerWorkspaceScreens(registry);
    registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
}

// Each processEvents call may run for up to 20 ms, so the wait can overshoot `ms` by about one
// slice. A value of zero or less returns at once.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// `ready` is checked before every slice. After the deadline it is checked once more, so a state
// reached during the last slice still counts. With `ms` at zero or less, only that final check
// runs.
bool waitFor(const std::function<bool()> &ready, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        if (ready())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return ready();
}

void growScrollsToContent(QWidget *window, QWidget *within)
{
    for (QScrollArea *scroll : within->findChildren<QScrollArea *>()) {
        if (!scroll->isVisible() || !scroll->widget())
            continue;
        // QWidget's default heightForWidth returns -1 for widgets without height-for-width
        // layouts, so the fallback below uses sizeHint instead. Example: content needing 1400 px
        // in a 600 px viewport grows the window by 800.
        const int wanted = scroll->widget()->heightForWidth(scroll->viewport()->width());
        const int extra = (wanted > 0 ? wanted : scroll->widget()->sizeHint().height()) - scroll->viewport()->height();
        // Each scroll area adds its own shortfall, and no events run between areas, so several
        // areas sum their extras against the sizes from before any resize.
        if (extra > 0)
            window->resize(window->width(), window->height() + extra);
    }
}

bool saveShot(QWidget *window, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // grab renders the widget into a pixmap, and the ".png" suffix picks the image format. A line
    // is printed whether or not the save worked.
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool renderShots(const QString &folder, const QList<QSize> &sizes, const QList<Shot> &shots,
                 const TourWindowFactory &makeWindow, const std::function<void(QWidget *window)> &grow,
                 const ShotPauses &pauses)
{
    bool ok = true;
    for (const QSize &size : sizes) {
        for (const Shot &shot : shots) {
            // The unique_ptr deletes the window at the end of every iteration, including the
            // `continue` paths, so no window outlives its shot.
            std::unique_ptr<QWidget> window(makeWindow(shot.adjust));
            window->resize(size);
            window->show();
            navigateTo(shot.address);
            // For example, shot "ajustes-inicio" at 390x844 becomes "ajustes-inicio-390x844".
            const QString name = QStringLiteral("%1-%2x%3").arg(shot.name).arg(size.width()).arg(size.height());
            // Without a ready check there is no wait. Otherwise the screen gets up to 20 seconds
            // to load.
            if (shot.ready && !waitFor([&] { return shot.ready(window.get()); }, 20000)) {
                std::printf("FAILED %s: the screen did not load\n", qPrintable(name));
                ok = false;
                continue;
            }
            // beforeAct only runs when positive, beforeShot always runs, and afterGrow runs only
            // for full-height shots.
            if (pauses.beforeAct > 0)
                settle(pauses.beforeAct);
            if (shot.act && !shot.act(window.get())) {
                std::printf("FAILED %s: the screen did not reach its state\n", qPrintable(name));
                ok = false;
                continue;
            }
            settle(pauses.beforeShot);
            if (shot.fullHeight) {
                if (grow)
                    grow(window.get());
                else
                    growScrollsToContent(window.get(), window.get());
                settle(pauses.afterGrow);
            }
            // The &= keeps `ok` false once any shot failed, while later pictures are still
            // attempted.
            ok &= saveShot(window.get(), folder, name);
        }
    }
    return ok;
}

} // namespace vorna::tour
