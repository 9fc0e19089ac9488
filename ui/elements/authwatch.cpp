#include "ui/elements/authwatch.h"

#include "store/runtime.h"
#include "ui/elements/async.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace vorna {

AuthWatch::AuthWatch(std::shared_ptr<cloud::Auth> auth, QObject *parent)
    : QObject(parent)
{
    // Reports come from worker threads (sign-in, restore, a refused token refresh) and, for a
    // sign-out made here, from this thread; every one is posted, so they arrive in the order they
    // were made. The destructor unsubscribes before the object goes away, and unsubscribing waits
    // for a report being delivered, so a report is never posted to a dead object; one already
    // posted is discarded with the object's other pending events.
    std::weak_ptr<cloud::Auth> weak = auth;
    m_unsubscribe = auth->onStateChanged([this, weak](cloud::AuthState reported) {
        AuthState next;
        switch (reported) {
        case cloud::AuthState::Loading:
            next.status = AuthState::Loading;
            break;
        case cloud::AuthState::SignedIn:
            next.status = AuthState::In;
            break;
        case cloud::AuthState::SignedOut:
            next.status = AuthState::Out;
            break;
        }
        if (next.status == AuthState::In) {
            const auto client = weak.lock();
            const auto user = client ? client->currentUser() : std::nullopt;
            if (user) {
                next.uid = user->uid;
                next.email = user->email;
            } else {
                // Signed out again before this report was read; the next report says so.
                next.status = AuthState::Out;
            }
        }
        QMetaObject::invokeMethod(this, [this, next] { apply(next); }, Qt::QueuedConnection);
    });
}

AuthWatch::~AuthWatch()
{
    m_unsubscribe();
}

AuthWatch *AuthWatch::shared()
{
    static AuthWatch *watch = [] {
        const std::shared_ptr<cloud::Auth> auth = getCloud().auth;
        // Owned by the application so it unsubscribes before the cloud handles go away.
        auto *w = new AuthWatch(auth, QCoreApplication::instance());
        runAsync(w, [auth] { auth->restore(); }, [](AsyncResult<std::monostate>) {});
        return w;
    }();
    return watch;
}

void AuthWatch::follow(QObject *receiver, std::function<void(const AuthState &)> apply)
{
    connect(this, &AuthWatch::changed, receiver, [apply](const AuthState &state) { apply(state); });
    apply(m_state);
}

void AuthWatch::apply(const AuthState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit changed(m_state);
}

} // namespace vorna
