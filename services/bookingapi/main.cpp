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
#include <pthread.h>
#include <thread>

int main(int argc, char *argv[])
{
    using namespace vorna::bookingapi;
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
