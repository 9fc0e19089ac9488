#include "ui/elements/authwatch.h"

#include "store/runtime.h"
#include "ui/elements/async.h"

#include <QCoreApplication>

namespace vorna {

AuthWatch::AuthWatch(std::shared_ptr<cloud::Auth> auth, QObject *parent)
    : QObject(parent)
{
    // Reports come from worker threads (sign-in, restore, a refused token refresh) and, for a
    // sign-out made here, from this thread; every one is queued, so they arrive in the order they
    // were made. The connection ends with this object, and reports already queued for it go with
    // its other pending events.
    auth->follow(this, [this](cloud::AuthState reported, const cloud::AuthUser &user) {
        SignInState next;
        switch (reported) {
        case cloud::AuthState::Loading:
            next.status = SignInState::Loading;
            break;
        case cloud::AuthState::SignedIn:
            next.status = SignInState::In;
            next.uid = user.uid;
            next.email = user.email;
            break;
        case cloud::AuthState::SignedOut:
            next.status = SignInState::Out;
            break;
        }
        apply(next);
    }, Qt::QueuedConnection);
}

AuthWatch *AuthWatch::shared()
{
    static AuthWatch *watch = [] {
        const std::shared_ptr<cloud::Auth> auth = getCloud().auth;
        // Owned by the application, so it lives as long as the interface does.
        auto *w = new AuthWatch(auth, QCoreApplication::instance());
        runAsync(w, [auth] { auth->restore(); }, [](AsyncResult<std::monostate>) {});
        return w;
    }();
    return watch;
}

void AuthWatch::follow(QObject *receiver, std::function<void(const SignInState &)> apply)
{
    connect(this, &AuthWatch::changed, receiver, [apply](const SignInState &state) { apply(state); });
    apply(m_state);
}

void AuthWatch::apply(const SignInState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit changed(m_state);
}

} // namespace vorna
