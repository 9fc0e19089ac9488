#pragma once
// The interface-thread services every screen uses: the in-window data-changed broadcast, in-app
// navigation and the text of submitted form fields. The broadcast and navigation are Qt signals
// of one object each, living on the interface thread: a subscriber connected with a context
// object is dropped with it, and one that disconnects during a broadcast is not called again.

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vorna {

// The data-changed broadcast ("vorna:changed").
class ChangeBroadcast : public QObject {
    Q_OBJECT

public:
    static ChangeBroadcast *instance();

signals:
    // Business data changed somewhere in the window: loaders and the session gate read again.
    void changed();

private:
    ChangeBroadcast() = default;
};

// Emits the broadcast: every subscriber runs synchronously, in subscription order.
void notifyChanged();
// Subscribes `listener` until the returned operation is called.
std::function<void()> onChanged(std::function<void()> listener);
// Subscribes `listener` for as long as `context` lives.
void onChanged(QObject *context, std::function<void()> listener);

// In-app navigation. The window's router answers `requested`; with nobody connected, a route
// becomes `pageLoadRequested` with the configured base path in front (a fresh page load).
class Navigation : public QObject {
    Q_OBJECT

public:
    static Navigation *instance();

    void navigate(const QString &route);

signals:
    void requested(const QString &route);
    void pageLoadRequested(const QString &url);

private:
    Navigation() = default;
};

// navigateTo(route) is Navigation::instance()->navigate(route). setNavigator and setPageLoader
// connect the one handler of each kind, replacing the previous one; an empty function clears it.
void navigateTo(const QString &route);
void setNavigator(std::function<void(const QString &route)> navigator);
void setPageLoader(std::function<void(const QString &url)> loader);

// A submitted form: field name -> submitted value (text, or something else such as a file).
using FormData = QVariantMap;
// The submitted text of a field; the empty text when it is missing or is not text.
QString formText(const FormData &form, const QString &name);

} // namespace vorna
