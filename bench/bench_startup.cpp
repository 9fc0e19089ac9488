// Start-up of the desktop window, offscreen: time from the start of the process (and from
// main()) to the first painted frame of the main window, and the resident memory of the idle
// window. Goals: under 150 ms and under 80 MB. Prints figures; never fails on them.

#include "host/appinfo.h"
#include "host/mainwindow.h"
#include "host/screens.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the process started, from the kernel's start time (clock ticks since
// boot) and CLOCK_BOOTTIME; accurate to one tick (10 ms on most kernels).
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Field 22 (starttime) counts after the command name, which is in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            // The rest of this frame's widgets paint in the same pass; stop right after it.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    const double mainFromProcess = msSinceProcessStart();
    QElapsedTimer sinceMain;
    sinceMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    vorna::app::configure(application);
    const double configured = sinceMain.nsecsElapsed() / 1e6;

    vorna::MainWindow window(vorna::buildScreenRegistry());
    FirstPaint firstPaint;
    window.installEventFilter(&firstPaint);
    window.show();
    application.exec();
    const double paintedFromMain = sinceMain.nsecsElapsed() / 1e6;
    const double paintedFromProcess = msSinceProcessStart();

    // Let the idle window settle (animations stop, caches fill) before reading the memory.
    QTimer::singleShot(1000, &application, &QCoreApplication::quit);
    application.exec();
    const double rss = residentMegabytes();

    std::printf("startup: main() reached (loading the libraries)    %8.1f ms after process start\n", mainFromProcess);
    std::printf("startup: application, fonts and theme ready      %8.1f ms after main()\n", configured);
    std::printf("startup: first painted window                     %8.1f ms after main()\n", paintedFromMain);
    std::printf("startup: first painted window                     %8.1f ms after process start (goal < 150)\n",
                paintedFromProcess);
    std::printf("startup: idle window resident memory              %8.1f MB (goal < 80)\n", rss);
    return firstPaint.painted ? 0 : 1;
}
