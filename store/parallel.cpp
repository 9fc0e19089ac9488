/*
 * Creates, on first use, the one thread pool that readInParallel starts its background reads on.
 */
#include "parallel.h"

namespace vorna {

QThreadPool &parallelReadPool()
{
    // C++ makes this first-call initialisation thread-safe; the pool is never deleted, so it
    // outlives every caller.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(16);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace vorna
