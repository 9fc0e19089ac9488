#include "ui/elements/async.h"

#include <QCoreApplication>

namespace vorna {

QThreadPool &ioPool()
{
    // Workers mostly wait on the network, so there are more of them than processor cores.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        p->setObjectName(QStringLiteral("vorna-io"));
        return p;
    }();
    return *pool;
}

namespace detail {

QObject *continuationAnchor()
{
    // Created by the first request, which comes from the interface thread, and deliberately
    // kept until the process ends so that no late answer is ever posted to a dead object.
    static QObject *anchor = [] {
        auto *object = new QObject;
        if (QCoreApplication *app = QCoreApplication::instance())
            object->moveToThread(app->thread());
        return object;
    }();
    return anchor;
}

} // namespace detail

} // namespace vorna
