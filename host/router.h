#pragma once
// Addresses to screens. An address is a route path, optionally followed by "?" and query keys;
// it resolves to a registered route as follows: the path (before any "?") loses one trailing
// "/" and has its percent-escapes decoded; nothing left is the root "/"; otherwise the route
// that equals the path with or without its trailing "/" is shown, and a path that names no
// route shows the root. The not-found page is reached only by its own route, /404/.

#include "ui/elements/screenregistry.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrlQuery>

class QVBoxLayout;

namespace vorna {

struct ResolvedRoute {
    QString address;   // as asked for
    QString route;     // the registered route shown, with its trailing "/"
    QUrlQuery query;   // the address's query keys, decoded as a web form's would be ("+" is a space)
};

ResolvedRoute resolveRoute(const QString &address, const ScreenRegistry &registry);

// Shows the screen of the current address in a viewport widget and keeps the history of
// addresses for going back.
class Router : public QObject {
    Q_OBJECT

public:
    Router(ScreenRegistry registry, QWidget *viewport, QObject *parent = nullptr);

    // Opens an address as a new history entry (or in place of the current one when asked while
    // a screen is being built: that screen is redirecting).
    void push(const QString &address);
    // Opens an address in place of the current history entry (a redirect).
    void replace(const QString &address);
    // Opens an address as a fresh start: history and frames are dropped and built anew.
    void reset(const QString &address);
    // Goes back one history entry; false when there is none.
    bool back();

    const ResolvedRoute &current() const { return m_current; }
    QStringList history() const { return m_history; }
    // The screen built for the current route (inside its frame, if the route has one).
    QWidget *currentScreen() const { return m_screen; }
    // What fills the viewport: the current frame, or the screen itself.
    QWidget *currentContent() const { return m_content; }
    const ScreenRegistry &registry() const { return m_registry; }

signals:
    void routeChanged(const vorna::ResolvedRoute &route);

private:
    enum class Mode { Push, Replace, Reset, Back };
    struct Request {
        QString address;
        Mode mode;
    };

    void request(const QString &address, Mode mode);
    void apply(const Request &request);
    void show(const ResolvedRoute &route, bool fresh);
    void setContent(QWidget *content);

    ScreenRegistry m_registry;
    QWidget *m_viewport;
    QVBoxLayout *m_layout;
    QStringList m_history;
    ResolvedRoute m_current;
    QPointer<QWidget> m_content;
    QPointer<ScreenFrame> m_frame;
    QString m_framePrefix;
    QPointer<QWidget> m_screen;
    QList<Request> m_queue;
    bool m_applying = false;
};

} // namespace vorna
