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

namespace {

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
        window = std::make_unique<vorna::MainWindow>(vorna::buildScreenRegistry(),
                                                     vorna::CloudConfig::fromEnvironment().basePath);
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
