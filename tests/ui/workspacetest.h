#pragma once
// Shared by the workspace screen tests: the program pointed at the emulators with sign-ins kept
// in memory, a new owner signed in on the program's own client, the real window opened on a
// route, and the waiting, clicking and reading those tests do over it.

#include "domain/businesstime.h"
#include "host/mainwindow.h"
#include "host/screens.h"
#include "store/businessops.h"
#include "store/cloud/credentialstore.h"
#include "store/runtime.h"
#include "testsupport/emulator.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/clock.h"
#include "ui/elements/formerror.h"
#include "ui/elements/submitbutton.h"
#include "ui/workspace/agenda/agendalayout.h"
#include "ui/workspace/workspacescreens.h"
#include "tests/waiting.h"
#include "uitest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace vorna::test {

// The first emulator variable scripts/test.sh should have set but did not, or empty.
inline QString missingEmulatorVariable()
{
    return missingEnvironmentVariable({"FIRESTORE_EMULATOR_HOST", "FIREBASE_AUTH_EMULATOR_HOST", "VORNA_PROJECT_ID"});
}

#define WORKSPACE_REQUIRE_EMULATORS()                                                                 \
    do {                                                                                              \
        if (const QString missing = vorna::test::missingEmulatorVariable(); !missing.isEmpty())       \
            QFAIL(qPrintable(QStringLiteral("%1 is not set: run the interface tests through scripts/test.sh") \
                                 .arg(missing)));                                                     \
    } while (false)

// Points the program at the emulators (before the first getCloud()); sign-ins are kept in
// memory, never in the OS keychain. False when the credential store could not be set.
inline bool useWorkspaceEmulators()
{
    qputenv("NEXT_PUBLIC_FIREBASE_EMULATOR", "1");
    qputenv("NEXT_PUBLIC_FIREBASE_PROJECT_ID", qgetenv("VORNA_PROJECT_ID"));
    // The agenda opens on its list unless a test chooses the day by barber.
    if (!useOwnSettings())
        return false;
    storeAgendaLayout(AgendaLayout::List);
    return useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>());
}

// A new owner (tag.<id>@example.com) signed up on the program's own client, once the interface
// knows. Throws when the sign-in never reaches the interface.
inline testsupport::Owner signedInOwner(const QString &tag)
{
    const testsupport::Owner owner = testsupport::signUpOwner(getCloud(), tag);
    if (!waitFor([&] { return AuthWatch::shared()->state().uid == owner.uid; }))
        throw std::runtime_error("the new owner's sign-in did not reach the interface");
    return owner;
}

// The same owner, with a business named `businessName`.
inline testsupport::Owner signedInOwner(const QString &tag, const QString &businessName)
{
    const testsupport::Owner owner = signedInOwner(tag);
    createBusiness(*owner.db, owner.uid, businessName, nowInstant());
    return owner;
}

// A clock the test holds still and moves by hand. Moving it tells the open screens at once, as a
// new minute of the system clock does.
class PinnedClock {
public:
    explicit PinnedClock(Instant at) : m_at(std::make_shared<Instant>(at)) {}

    Clock clock() const
    {
        return [at = m_at] { return *at; };
    }
    void moveTo(Instant at)
    {
        *m_at = at;
        ClockTicks::shared()->tick();
    }

private:
    std::shared_ptr<Instant> m_at;
};

// The real window with the workspace screens, open on `route`; the screens read `clock`.
inline std::unique_ptr<MainWindow> openWorkspace(const QString &route, QSize size = {1280, 820},
                                                 const Clock &clock = systemNow)
{
    ScreenRegistry registry = buildScreenRegistry();
    registerWorkspaceScreens(registry, clock);
    registry.addScreen(QStringLiteral("/"), [](const QUrlQuery &) { return new QWidget; });
    auto window = std::make_unique<MainWindow>(std::move(registry));
    window->resize(size);
    window->show();
    window->router().reset(route);
    // Focus changes and typed keys reach only the active window, and the platform reports the
    // activation a little later: a test that types before then leaves fields without their
    // focus-out (the cédula's lookup never runs).
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get(), kWait))
        throw std::runtime_error("the window did not become active");
    return window;
}

// The visible submit button labelled `label`.
inline SubmitButton *submitButton(QWidget *window, const QString &label)
{
    for (SubmitButton *b : window->findChildren<SubmitButton *>()) {
        if (b->isVisibleTo(window) && b->label() == label)
            return b;
    }
    return nullptr;
}

// The banners on show, in widget order.
inline QStringList banners(QWidget *window)
{
    QStringList out;
    for (FormError *e : window->findChildren<FormError *>()) {
        if (e->isVisibleTo(window) && !e->message().isEmpty())
            out << e->message();
    }
    return out;
}

// A left click in the middle of `w`, which must be there.
inline void click(QWidget *w)
{
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

} // namespace vorna::test
