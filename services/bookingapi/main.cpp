// vorna-booking: the public booking service. Stateless: any number of copies may run behind a
// load balancer, with Firestore as the only store.

#include "services/bookingapi/config.h"
#include "services/bookingapi/server.h"
#include "services/bookingapi/web/pageroutes.h"

#include "store/cloud/http.h"
#include "store/parallel.h"

#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// A fault that ends the process leaves its stack in the log (addresses relative to the
// executable, for addr2line), then ends the process as the signal would have.
void onFatalSignal(int signal)
{
    char line[64];
    const int length = std::snprintf(line, sizeof line, "vorna-booking: fatal signal %d, stack:\n", signal);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, size_t(std::max(length, 0)));
    void *frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void logFatalFaults()
{
    // The first backtrace loads what it needs; in a signal handler it must not have to.
    void *warmUp[1];
    backtrace(warmUp, 1);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onFatalSignal);
    // An exception nothing caught names itself before the abort.
    std::set_terminate([] {
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception &error) {
                std::fprintf(stderr, "vorna-booking: uncaught exception: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "vorna-booking: uncaught exception of an unknown kind\n");
            }
        }
        std::abort();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace vorna::bookingapi;
    logFatalFaults();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ConfigResult loaded = loadConfig(arguments, [](const char *key) { return qEnvironmentVariable(key); });
    if (!loaded.config) {
        std::fprintf(stderr, "vorna-booking: %s\n", qPrintable(loaded.error));
        return 2;
    }
    const ServiceConfig config = *loaded.config;

    // The stop signals are taken by one waiting thread, never in the middle of a request; every
    // thread started from here on inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::shared_ptr<vorna::cloud::Firestore> db;
    try {
        db = makeAdminStore(config, vorna::cloud::makeCurlTransport());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "vorna-booking: %s\n", error.what());
        return 2;
    }
    // Each uncached day request reads four listings at once; the pool that runs them must not
    // be what concurrent requests queue on.
    vorna::parallelReadPool().setMaxThreadCount(std::max(16, config.workers / 2));
    BookingServer server(config, db);
    server.logPathsByName(vorna::web::addPageRoutes(server.http(), vorna::web::storeShopLookup(db)));
    const int port = server.bind();
    if (port < 0) {
        std::fprintf(stderr, "vorna-booking: cannot listen on %s:%d\n", qPrintable(config.host), config.port);
        return 1;
    }

    std::thread stopper([&server, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        std::fprintf(stderr, "vorna-booking: stopping\n");
        server.stop();
    });
    stopper.detach();

    std::printf("vorna-booking: listening on http://%s:%d\n", qPrintable(config.host), port);
    std::fflush(stdout);
    const bool served = server.run();
    std::fprintf(stderr, "vorna-booking: stopped\n");
    return served ? 0 : 1;
}
