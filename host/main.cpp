// Vorna's entry point: the application, its identity and theme, and the one window.

#include "host/appinfo.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/runtime.h"

#include <QApplication>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Ctrl+C, a termination request or a closed terminal ends Vorna as closing the window does. The
// handler only writes a byte to a socket; the event loop reads it and quits.
int signalSocket[2] = {-1, -1};

void onQuitSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto sent = ::send(signalSocket[0], &byte, 1, MSG_DONTWAIT);
}

void quitOnSignals(QApplication &application)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSocket) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalSocket[1], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}
#endif

QtMessageHandler previousHandler = nullptr;

void reportStartFailure(const QString &cause)
{
    std::fprintf(stderr, "no se pudo abrir Vorna: %s\n", qUtf8Printable(cause));
    std::fflush(stderr);
}

// While the program starts, a fatal Qt error (no usable window system, for one) is a failure to
// open: say so in Spanish and end with a failure status instead of aborting.
void startMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        reportStartFailure(message);
        std::_Exit(EXIT_FAILURE);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    previousHandler = qInstallMessageHandler(startMessageHandler);
    std::unique_ptr<QApplication> application;
    std::unique_ptr<vorna::MainWindow> window;
    try {
        application = std::make_unique<QApplication>(argc, argv);
        vorna::app::configure(*application);
#ifdef Q_OS_UNIX
        quitOnSignals(*application);
#endif
        // `vorna /reservar/?n=mi-barberia` opens on that route; anything else opens the root.
        const QStringList arguments = QCoreApplication::arguments();
        const QString start = arguments.size() > 1 && arguments.at(1).startsWith(QLatin1Char('/'))
                                  ? arguments.at(1) : QString();
        window = std::make_unique<vorna::MainWindow>(vorna::buildScreenRegistry(),
                                                     vorna::CloudConfig::fromEnvironment().basePath, start);
        window->show();
        window->raise();
        window->activateWindow();
        if (!window->windowHandle() || !window->isVisible())
            throw std::runtime_error("el sistema no pudo crear la ventana");
    } catch (const std::exception &failure) {
        reportStartFailure(QString::fromUtf8(failure.what()));
        return EXIT_FAILURE;
    } catch (...) {
        reportStartFailure(QStringLiteral("error desconocido"));
        return EXIT_FAILURE;
    }
    qInstallMessageHandler(previousHandler);

    const int status = application->exec();
    // The window (and with it the navigation bridge) goes before the application object.
    window.reset();
    return status;
}
