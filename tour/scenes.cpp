#include "tour/scenes.h"

#include "store/runtime.h"
#include "ui/elements/routes.h"
#include "ui/workspace/workspacescreens.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollArea>

#include <cstdio>

namespace vorna::tour {

testsupport::Owner signUpDemoOwner(const QString &tag)
{
    return testsupport::signUpOwner(getCloud(), tag, kDemoPassword);
}

void addWorkspaceScreens(ScreenRegistry &registry)
{
    registerWorkspaceScreens(registry);
    registry.addScreen(routes::kRoot, [](const QUrlQuery &) { return new QWidget; });
}

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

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
        const int wanted = scroll->widget()->heightForWidth(scroll->viewport()->width());
        const int extra = (wanted > 0 ? wanted : scroll->widget()->sizeHint().height()) - scroll->viewport()->height();
        if (extra > 0)
            window->resize(window->width(), window->height() + extra);
    }
}

bool saveShot(QWidget *window, const QString &folder, const QString &name)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    const bool ok = window->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace vorna::tour
