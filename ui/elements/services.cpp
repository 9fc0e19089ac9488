/*
 * Holds the two interface-thread singletons and the helpers around them. The broadcast object is a
 * signal hub: onChanged either connects a plain functor and returns a closure that disconnects it,
 * or ties the functor to a context object. Navigation emits requested when anything listens to it,
 * and otherwise falls back to pageLoadRequested with the configured base path. setNavigator and
 * setPageLoader each keep one static connection and drop the previous one before making the next.
 */
#include "ui/elements/services.h"

#include "store/runtime.h"

#include <QMetaMethod>

namespace vorna {

ChangeBroadcast *ChangeBroadcast::instance()
{
    // Made by the first use, on the interface thread, and kept for the whole run.
    static ChangeBroadcast *broadcast = new ChangeBroadcast;
    return broadcast;
}

void notifyChanged()
{
    emit ChangeBroadcast::instance()->changed();
}

std::function<void()> onChanged(std::function<void()> listener)
{
    const QMetaObject::Connection connection =
        QObject::connect(ChangeBroadcast::instance(), &ChangeBroadcast::changed, std::move(listener));
    // The closure holds a copy of the connection, so calling it a second time only disconnects an
    // already broken connection, which does nothing.
    return [connection] { QObject::disconnect(connection); };
}

void onChanged(QObject *context, std::function<void()> listener)
{
    QObject::connect(ChangeBroadcast::instance(), &ChangeBroadcast::changed, context, std::move(listener));
}

Navigation *Navigation::instance()
{
    static Navigation *navigation = new Navigation;
    return navigation;
}

void Navigation::navigate(const QString &route)
{
    // Receivers are checked at each call, so clearing the navigator through setNavigator turns
    // later routes into page loads.
    if (isSignalConnected(QMetaMethod::fromSignal(&Navigation::requested))) {
        emit requested(route);
        return;
    }
    // Read once, like the rest of the configuration, without creating the cloud handles.
    static const QString basePath = CloudConfig::fromEnvironment().basePath;
    emit pageLoadRequested(basePath + route);
}

void navigateTo(const QString &route)
{
    Navigation::instance()->navigate(route);
}

void setNavigator(std::function<void(const QString &route)> navigator)
{
    static QMetaObject::Connection connection;
    // On first use this disconnects a default-constructed connection, which does nothing, so the
    // first call needs no special case.
    QObject::disconnect(connection);
    connection = navigator ? QObject::connect(Navigation::instance(), &Navigation::requested, std::move(navigator))
                           : QMetaObject::Connection();
}

void setPageLoader(std::function<void(const QString &url)> loader)
{
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    connection = loader ? QObject::connect(Navigation::instance(), &Navigation::pageLoadRequested, std::move(loader))
                        : QMetaObject::Connection();
}

QString formText(const FormData &form, const QString &name)
{
    const auto it = form.constFind(name);
    // Example: a field holding a file or a number gives an empty string, not its toString form.
    if (it == form.constEnd() || it->typeId() != QMetaType::QString)
        return QString();
    return it->toString();
}

} // namespace vorna
