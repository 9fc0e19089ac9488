#pragma once
// The root route "/": waits for the saved sign-in to be restored, sends a signed-in owner on to
// the workspace and shows a signed-out visitor the welcome screen.

#include <QWidget>

class QStackedLayout;

namespace vorna {

class AuthWatch;
struct SignInState;

// While the sign-in is unknown or signed in: only the product's mark at 72, centred, in a status
// region announced as "Cargando…".
class EntryStatusView : public QWidget {
    Q_OBJECT

public:
    explicit EntryStatusView(QWidget *parent = nullptr);
};

// The welcome screen: the product's name, what it does, and the ways in.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeView(QWidget *parent = nullptr);
};

class RootScreen : public QWidget {
    Q_OBJECT

public:
    // Follows `watch`, the program's own watch when none is given.
    explicit RootScreen(AuthWatch *watch = nullptr, QWidget *parent = nullptr);

private:
    void apply(const SignInState &state);

    QStackedLayout *m_stack;
    EntryStatusView *m_status;
    WelcomeView *m_welcome = nullptr;
    bool m_leaving = false;
};

// /404/: the global not-found page, open to everybody.
class NotFoundPage : public QWidget {
    Q_OBJECT

public:
    explicit NotFoundPage(QWidget *parent = nullptr);
};

// /app/: the workspace entry. It stands inside the workspace frame and its gate, so it only ever
// opens for a signed-in owner with a business, and goes straight on to the agenda.
class WorkspaceEntry : public QWidget {
    Q_OBJECT

public:
    explicit WorkspaceEntry(QWidget *parent = nullptr);
};

} // namespace vorna
