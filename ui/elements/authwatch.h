#pragma once
// The authentication state as the interface sees it. The authentication client reports from
// whichever thread made the change; AuthWatch brings each report to the interface thread and
// keeps the latest one, so screens read and follow it without ever touching another thread.

#include "store/cloud/auth.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vorna {

struct SignInState {
    enum Status {
        Loading,   // the service has not reported yet: a saved sign-in is still being restored
        In,        // signed in as `uid`
        Out,       // nobody is signed in
    };
    Status status = Loading;
    QString uid;     // the signed-in user's id while In, else empty
    QString email;   // as the service holds it (lower case), while In

    bool operator==(const SignInState &other) const = default;
};

class AuthWatch : public QObject {
    Q_OBJECT

public:
    // Follows `auth` from now on; the state is Loading until its first report arrives here.
    // Lives on the interface thread.
    explicit AuthWatch(std::shared_ptr<cloud::Auth> auth, QObject *parent = nullptr);

    // The watch of the program's own authentication handle (getCloud().auth). The first call
    // subscribes and then starts restoring the saved sign-in on the I/O pool, once, so the first
    // report comes after that sign-in was restored (or found missing). Interface thread only.
    static AuthWatch *shared();

    const SignInState &state() const { return m_state; }

    // Calls `apply` with the current state now and with every later change, while `receiver`
    // lives. The usual way for a screen to follow the sign-in.
    void follow(QObject *receiver, std::function<void(const SignInState &)> apply);

signals:
    // The status or the user changed.
    void changed(const vorna::SignInState &state);

private:
    void apply(const SignInState &state);

    SignInState m_state;
};

} // namespace vorna
