#pragma once
// Shared by the entry-screen tests: the program pointed at the emulators, owners made on the
// Auth emulator, the real window with the entry screens behind a stand-in for the workspace
// frame, and ways to read what a person (or a screen reader) would see.

#include "host/mainwindow.h"
#include "store/businessops.h"
#include "store/cloud/auth.h"
#include "store/cloud/firestore.h"
#include "store/runtime.h"
#include "testsupport/emulator.h"
#include "ui/elements/async.h"
#include "ui/elements/authwatch.h"
#include "ui/entry/entryscreens.h"
#include "ui/workspace/gate/panelgate.h"
#include "ui/elements/redirect.h"
#include "ui/elements/field.h"
#include "ui/elements/formerror.h"
#include "tests/waiting.h"
#include "uitest.h"

#include <QAccessible>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace vorna::test {

// --- the emulators ----------------------------------------------------------------------------

// Points the program at the emulators that scripts/test.sh started; must run before the first
// getCloud(). Fails the test when they are not announced.
// Waits until no background work is running, then hands over every answer it posted: what the
// screens show afterwards stays until something new happens. False when work is still running
// after the bound.
inline bool settleBackgroundWork()
{
    if (!vorna::test::waitFor([] { return ioPool().activeThreadCount() == 0; }))
        return false;
    vorna::test::deliverPostedEvents();
    return true;
}

inline bool useEmulators()
{
    for (const char *key : {"FIREBASE_AUTH_EMULATOR_HOST", "FIRESTORE_EMULATOR_HOST", "VORNA_PROJECT_ID"}) {
        if (qEnvironmentVariableIsEmpty(key)) {
            qWarning("%s is not set: run the interface tests through scripts/test.sh", key);
            return false;
        }
    }
    qputenv("NEXT_PUBLIC_FIREBASE_EMULATOR", "1");
    qputenv("NEXT_PUBLIC_FIREBASE_PROJECT_ID", qgetenv("VORNA_PROJECT_ID"));
    // Sign-ins of the tests are kept in memory, never in the OS keychain.
    useCredentialStore(std::make_shared<cloud::MemoryCredentialStore>());
    return true;
}

#define ENTRY_REQUIRE_EMULATORS()                                                                  \
    do {                                                                                           \
        if (!vorna::test::useEmulators())                                                          \
            QFAIL("the emulator variables are missing: run the interface tests through scripts/test.sh"); \
    } while (false)

inline QString uniqueEmail(const QString &tag)
{
    return testsupport::uniqueEmail(tag);
}

// The program's sign-in as the interface sees it, once it has settled on `status` (and `uid`).
inline bool authSettled(SignInState::Status status, const QString &uid = QString())
{
    const SignInState &s = AuthWatch::shared()->state();
    return s.status == status && (uid.isEmpty() || s.uid == uid);
}

// Signs a new owner up on the program's own authentication handle and waits until the
// interface knows. The uid is returned; empty if the interface never heard of it.
inline QString signUpOwner(const QString &email, const QString &password = testsupport::kOwnerPassword)
{
    const cloud::AuthUser user = getCloud().auth->signUp(email, password);
    if (!QTest::qWaitFor([&] { return authSettled(SignInState::In, user.uid); }, kWait))
        return QString();
    return user.uid;
}

inline void signOutEverywhere()
{
    getCloud().auth->signOut();
    QTRY_VERIFY_WITH_TIMEOUT(authSettled(SignInState::Out), 10000);
}

// Error log lines written while the capture lives.
class LogCapture {
public:
    LogCapture()
    {
        setErrorSink([this](const QByteArray &line) {
            std::lock_guard lock(m_mutex);
            m_lines.append(line.trimmed());
        });
    }
    ~LogCapture() { setErrorSink({}); }
    QList<QByteArray> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    QList<QByteArray> m_lines;
};

// --- a store whose network can fail -----------------------------------------------------------

// A local port that nothing listens on.
inline int closedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// The real HTTP client, whose Firestore requests can be sent to a closed port instead of the
// emulator (the network is down), or held until released (a slow answer).
class FlakyNetwork : public cloud::HttpTransport {
public:
    FlakyNetwork()
        : m_real(cloud::makeCurlTransport())
        , m_emulator(QStringLiteral("http://") + testsupport::firestoreHost())
        , m_closed(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()))
    {
    }

    void setDown(bool down) { m_down = down; }
    // Requests whose address or body contains `part` wait until release().
    void hold(const QString &part)
    {
        std::lock_guard lock(m_mutex);
        m_held = part;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held.clear();
            m_answerHeld = false;
        }
        m_released.notify_all();
    }
    // The next request whose address or body contains `part` goes out at once, but its answer
    // waits until release(): an early read whose answer arrives late. Later requests pass.
    void holdNextAnswer(const QString &part)
    {
        std::lock_guard lock(m_mutex);
        m_heldAnswer = part;
    }
    // Whether a held answer has arrived and is waiting for release().
    bool answerWaiting() const { return m_answerWaiting; }
    int heldAnswered() const { return m_heldAnswered; }
    // Requests answered (or failed) so far.
    int completed() const { return m_completed; }

    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        cloud::HttpRequest sent = request;
        if (m_down && sent.url.startsWith(m_emulator))
            sent.url.replace(0, m_emulator.size(), m_closed);
        bool held = false;
        bool holdAnswer = false;
        {
            std::unique_lock lock(m_mutex);
            holdAnswer = !m_heldAnswer.isEmpty()
                && (sent.url.contains(m_heldAnswer) || sent.body.contains(m_heldAnswer.toUtf8()));
            if (holdAnswer) {
                m_heldAnswer.clear();
                m_answerHeld = true;
                held = true;
            } else {
                held = !m_held.isEmpty() && (sent.url.contains(m_held) || sent.body.contains(m_held.toUtf8()));
                m_released.wait(lock, [&] { return !held || m_held.isEmpty(); });
            }
        }
        cloud::HttpResponse response = m_real->send(sent);
        if (holdAnswer) {
            std::unique_lock lock(m_mutex);
            m_answerWaiting = true;
            m_released.wait(lock, [&] { return !m_answerHeld; });
            m_answerWaiting = false;
        }
        if (held)
            ++m_heldAnswered;
        ++m_completed;
        return response;
    }

    // A store handle acting as whoever is signed in on the program's authentication handle.
    static std::shared_ptr<cloud::Firestore> storeOver(std::shared_ptr<FlakyNetwork> network)
    {
        cloud::FirestoreOptions options = testsupport::firestoreOptions(QString());
        options.bearerToken = [] { return getCloud().auth->idToken(); };
        options.timeoutMs = 5000;
        return std::make_shared<cloud::Firestore>(std::move(network), options);
    }

private:
    std::shared_ptr<cloud::HttpTransport> m_real;
    const QString m_emulator;
    const QString m_closed;
    std::atomic<bool> m_down = false;
    std::atomic<int> m_heldAnswered = 0;
    std::atomic<bool> m_answerWaiting = false;
    std::atomic<int> m_completed = 0;
    std::mutex m_mutex;
    std::condition_variable m_released;
    QString m_held;
    QString m_heldAnswer;
    bool m_answerHeld = false;
};

// --- the window ---------------------------------------------------------------------------------

// A workspace screen that shows what the gate gave it.
class ProbeScreen : public QLabel {
public:
    static inline int built = 0;

    ProbeScreen(const PanelContext &context, const QString &route)
    {
        ++built;
        setObjectName(QStringLiteral("probe"));
        setText(route + QLatin1Char('|') + context.business().name);
    }
};

// Stands in for the workspace frame: every route under /app/ inside one gate that stays while
// the routes change, except the new-business screen, which has none.
class GateFrame : public ScreenFrame {
public:
    GateFrame()
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

    void showScreen(const QString &route, const QUrlQuery &, ScreenBuilder create) override
    {
        if (route == QLatin1String("/app/nuevo-negocio/")) {
            delete m_gate;
            delete m_plain;
            m_plain = create(nullptr);
            layout()->addWidget(m_plain);
            return;
        }
        delete m_plain;
        if (!m_gate) {
            m_gate = new PanelGate(this);
            layout()->addWidget(m_gate);
        }
        m_gate->setContent([create](const PanelContext &context) { return create(&context); });
    }

    PanelGate *gate() const { return m_gate; }

private:
    QPointer<PanelGate> m_gate;
    QPointer<QWidget> m_plain;
};

inline ScreenRegistry entryRegistry()
{
    ScreenRegistry registry;
    registerEntryScreens(registry);
    registry.addFrame(QStringLiteral("/app/"), [] { return new GateFrame; });
    for (const QString &route : {QStringLiteral("/app/agenda/"), QStringLiteral("/app/clientes/")})
        registry.addScreen<PanelContext>(route, [route](const PanelContext &context, const QUrlQuery &) {
            return new ProbeScreen(context, route);
        });
    return registry;
}

inline std::unique_ptr<MainWindow> openWindow(const QString &route)
{
    auto window = std::make_unique<MainWindow>(entryRegistry());
    window->resize(1280, 820);
    window->show();
    window->router().reset(route);
    return window;
}

inline QString currentRoute(MainWindow &window)
{
    return window.router().current().route;
}

// Types `text` into the focused-to-be widget key by key, as a keyboard would, accents included.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// --- reading the screen -------------------------------------------------------------------------

// The input that assistive technology announces as `name`.
inline QLineEdit *inputNamed(QWidget *root, const QString &name)
{
    return qobject_cast<QLineEdit *>(findByAccessibleName(root, name, QAccessible::EditableText));
}

inline QAbstractButton *buttonNamed(QWidget *root, const QString &name, QAccessible::Role role = QAccessible::Button)
{
    return qobject_cast<QAbstractButton *>(findByAccessibleName(root, name, role));
}

// What a screen reader reads as the input's description: its error, else its hint (Qt falls
// back to the placeholder when there is neither).
inline QString describedBy(QLineEdit *input)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(input);
    return iface ? iface->text(QAccessible::Description) : QString();
}

// The error shown under the input (the line named after the field with "-error"), or empty.
inline QString fieldError(QLineEdit *input)
{
    QWidget *field = input->parentWidget();
    const auto *line = field->findChild<QLabel *>(input->objectName() + QStringLiteral("-error"));
    if (!line || !line->isVisibleTo(field))
        return QString();
    // A screen reader reads the same text as the input's description.
    return describedBy(input) == line->text() ? line->text() : QStringLiteral("(not the input's description)");
}

// The text of the visible alert at the top of the form, or empty when none is shown.
inline QString shownAlert(QWidget *root)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isVisibleTo(root) && qobject_cast<FormError *>(w))
            return a11y::name(w);
    }
    return QString();
}

} // namespace vorna::test
