/*
 * Renders the entry screens in their notable states as PNG pictures, one set per requested size.
 * renderEntryTour drives a Shooter through authScenes at every size and, only when the cloud
 * config says the emulator is on, through signedInScenes as well. Shooter keeps at most one
 * program window alive, and each open() deletes the previous one, so a pointer from open() must
 * not be used after the next open(). Scenes reach a state either by typing and submitting, then
 * waiting until submission ends, or by handing a form a hand-built result; events are then pumped
 * before each grab.
 */
#include "tour/entrytour.h"

#include "store/cloud/auth.h"
#include "store/cloud/firestore.h"
#include "store/runtime.h"
#include "testsupport/emulator.h"
#include "ui/entry/authscreen.h"
#include "ui/elements/authwatch.h"
#include "ui/entry/newbusiness.h"
#include "ui/workspace/gate/panelgate.h"
#include "ui/entry/rootscreen.h"
#include "ui/elements/routes.h"
#include "ui/elements/field.h"
#include "ui/elements/submitbutton.h"
#include "ui/elements/views.h"
#include "ui/elements/services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>

#include <cstdio>
#include <memory>

namespace vorna {

namespace {

// What the scenes need from the tour: a window at a route, time to settle, and pictures.
class Shooter {
public:
    // Holds the factory by reference, not a copy, so the factory must outlive the Shooter;
    // renderEntryTour keeps both in its own frame.
    Shooter(QString folder, const TourWindowFactory &makeWindow)
        : m_folder(std::move(folder))
        , m_makeWindow(makeWindow)
    {
    }
    // Deletes the last window open() made; m_window is nullptr if open() was never called, and
    // deleting nullptr does nothing.
    ~Shooter() { delete m_window; }

    // The program's window at `size`, showing `route`; valid until the next call.
    QWidget *open(const QString &route, QSize size)
    {
        // Deleting first means only one program window exists during a scene, and no state from
        // the previous scene carries over.
        delete m_window;
        m_window = m_makeWindow({});
        m_window->resize(size);
        m_window->show();
        // The short pump lets the shown window lay out before navigation; the longer one after
        // navigateTo lets the routed screen build before the caller looks for its widgets.
        settle(100);
        navigateTo(route);
        settle(300);
        return m_window;
    }

    // Pumps the event loop until at least `ms` milliseconds have passed, in processEvents calls of
    // up to 20 ms each, so timers, layouts and repaints run without a running event loop.
    static void settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // Works the window until `done` holds (or five seconds passed).
    static bool settleUntil(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        // `done` is checked before each 50 ms pump, so a condition already true returns at once;
        // past 5000 ms it returns false, and the scenes grab their picture either way.
        while (!done()) {
            if (timer.elapsed() > 5000)
                return false;
            settle(50);
        }
        return true;
    }

    bool save(QWidget *widget, const QString &name, QSize size)
    {
        // The file is entrada-<name>-<W>x<H>.png in the folder; e.g. name ingresar-aviso at
        // 390x844 gives entrada-ingresar-aviso-390x844.png.
        const QString path = QDir(m_folder).filePath(
            QStringLiteral("entrada-%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height()));
        // grab() renders the widget as it stands now; a failed save is printed and returned as
        // false, and the caller carries on with the next scene.
        const bool ok = widget->grab().save(path);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
        return ok;
    }

private:
    QString m_folder;
    const TourWindowFactory &m_makeWindow;
    // Owned; the window open() made last, deleted by the next open() or the destructor.
    QWidget *m_window = nullptr;
};

// Every save is ANDed into ok, so one failed picture makes the call return false while the
// remaining pictures are still written.
bool authScenes(Shooter &shot, QSize size)
{
    bool ok = true;
    // The one on show: a screen the window replaced may still wait for its deletion.
    const auto form = [](QWidget *window) -> AuthForm * {
        for (auto *candidate : window->findChildren<AuthForm *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    };

    // Sign-in refused by the rules: a broken address and no password.
    QWidget *window = shot.open(routes::kSignIn, size);
    AuthForm *signIn = form(window);
    signIn->emailField()->setText(QStringLiteral("maria.castillo@"));
    // Submitting the broken address runs the form's own checks; waiting until isSubmitting() is
    // false lets the refusal land before the picture is taken.
    signIn->submit();
    Shooter::settleUntil([signIn] { return !signIn->isSubmitting(); });
    Shooter::settle(300);
    ok &= shot.save(window, QStringLiteral("ingresar-errores"), size);

    // Refused by the service, with the caret back in the password.
    window = shot.open(routes::kSignIn, size);
    signIn = form(window);
    // A result built by hand is given to showResult, so the refused state appears without any call
    // to the service.
    AuthFormResult refused;
    refused.values.email = QStringLiteral("maria.castillo@barberiaelcangrejo.com");
    refused.error = QStringLiteral("Correo o contraseña incorrectos");
    signIn->showResult(refused);
    // TabFocusReason gives focus as if reached from the keyboard.
    signIn->passwordField()->input()->setFocus(Qt::TabFocusReason);
    Shooter::settle(300);
    ok &= shot.save(window, QStringLiteral("ingresar-aviso"), size);

    // Waiting for the service.
    window = shot.open(routes::kSignIn, size);
    signIn = form(window);
    signIn->emailField()->setText(QStringLiteral("maria.castillo@barberiaelcangrejo.com"));
    signIn->passwordField()->setText(QStringLiteral("secreto123"));
    // Only the button is set pending; nothing is submitted, so the waiting look is shown without a
    // service call.
    signIn->submitButton()->setPending(true);
    Shooter::settle(300);
    ok &= shot.save(window, QStringLiteral("ingresar-enviando"), size);

    // Registration with both fields refused, the email field focused from the keyboard.
    window = shot.open(routes::kSignUp, size);
    AuthForm *signUp = form(window);
    signUp->emailField()->setText(QStringLiteral("josé@barbería"));
    signUp->passwordField()->setText(QStringLiteral("corta"));
    signUp->submit();
    Shooter::settleUntil([signUp] { return !signUp->isSubmitting(); });
    signUp->emailField()->input()->setFocus(Qt::TabFocusReason);
    Shooter::settle(300);
    ok &= shot.save(window, QStringLiteral("registro-errores"), size);

    // The root route while the saved sign-in is restored.
    auto *status = new EntryStatusView;
    status->resize(size);
    status->show();
    Shooter::settle(200);
    ok &= shot.save(status, QStringLiteral("cargando"), size);
    delete status;
    return ok;
}

// Signs up a fresh owner through testsupport, then waits for the shared AuthWatch to report that
// uid, so the window opened next finds the owner signed in.
bool signedInScenes(Shooter &shot, QSize size)
{
    const CloudHandles &cloud = getCloud();
    const QString uid = testsupport::signUpOwner(cloud, QStringLiteral("recorrido")).uid;
    AuthWatch *watch = AuthWatch::shared();
    Shooter::settleUntil([watch, uid] { return watch->state().uid == uid; });

    bool ok = true;
    QWidget *window = shot.open(routes::kNewBusiness, size);
    // The one on show: a screen the window replaced may still wait for its deletion.
    const auto screen = [&window]() -> NewBusinessScreen * {
        for (auto *candidate : window->findChildren<NewBusinessScreen *>()) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    };
    // screen() is searched again on each check, since the visible screen and its form may appear
    // only after the route loads.
    Shooter::settleUntil([&] { return screen() && screen()->isFormShown(); });
    Shooter::settle(200);
    ok &= shot.save(window, QStringLiteral("nuevo-negocio"), size);

    NewBusinessForm *form = screen()->form();
    // A short, space-padded name is submitted to get the errors picture; the wait ends when
    // submission is over.
    form->nameField()->setText(QStringLiteral("  B "));
    form->submit();
    Shooter::settleUntil([form] { return !form->isSubmitting(); });
    Shooter::settle(300);
    ok &= shot.save(window, QStringLiteral("nuevo-negocio-errores"), size);

    NewBusinessResult failed;
    // As in the sign-in scenes, a hand-built failure fills the form with a long name and the error
    // text without a service call.
    failed.values.name = QStringLiteral("Barbería y Peluquería María José Castillo de Sánchez");
    failed.error = QStringLiteral("No pudimos crear tu negocio. Intenta de nuevo.");
    form->showResult(failed);
    Shooter::settle(200);
    form->submitButton()->setFocus(Qt::TabFocusReason);
    Shooter::settle(200);
    ok &= shot.save(window, QStringLiteral("nuevo-negocio-aviso"), size);

    // The gate when the store cannot be reached: port 1 refuses every connection.
    cloud::FirestoreOptions options;
    options.baseUrl = QStringLiteral("http://127.0.0.1:1");
    options.projectId = cloud.config.projectId;
    // The token still comes from the signed-in owner's auth, so only the address is unreachable.
    options.bearerToken = [auth = cloud.auth] { return auth->idToken(); };
    // A PanelGate on its own, not in the program window; its content factory returns an empty
    // widget, and the wait below ends when an ErrorView child appears or after five seconds.
    auto *gate = new PanelGate(std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), options));
    gate->setContent([](const PanelContext &) { return new QWidget; });
    gate->resize(size);
    gate->show();
    Shooter::settleUntil([gate] { return gate->findChild<ErrorView *>() != nullptr; });
    Shooter::settle(200);
    ok &= shot.save(gate, QStringLiteral("panel-error"), size);
    delete gate;

    // Signing out and waiting for AuthState::Out means the next size's authScenes start from the
    // signed-out screens.
    cloud.auth->signOut();
    Shooter::settleUntil([watch] { return watch->state().status == AuthState::Out; });
    return ok;
}

} // namespace

// Sizes run in order and both scene sets finish for one size before the next; ok stays true only
// if every picture was written.
bool renderEntryTour(const QString &folder, const QList<QSize> &sizes, const TourWindowFactory &makeWindow)
{
    Shooter shot(folder, makeWindow);
    bool ok = true;
    for (const QSize size : sizes) {
        ok &= authScenes(shot, size);
        if (getCloud().config.emulator)
            ok &= signedInScenes(shot, size);
    }
    // The note is printed once after all sizes, not once per size.
    if (!getCloud().config.emulator)
        std::printf("entry tour: signed-in states left out (NEXT_PUBLIC_FIREBASE_EMULATOR is not 1)\n");
    return ok;
}

} // namespace vorna
