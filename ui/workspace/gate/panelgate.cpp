#include "ui/workspace/gate/panelgate.h"

#include "store/businessops.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/redirect.h"
#include "ui/elements/async.h"
#include "ui/elements/loadingplaceholder.h"
#include "ui/elements/views.h"

#include <QStackedLayout>

#include <stdexcept>
#include <utility>

namespace vorna {

namespace {
// The gate whose content is being built right now. Screens are built before they are placed in
// the gate, so a screen that asks for the context in its constructor finds the gate here.
PanelGate *gateBuilding = nullptr;

class BuildingContent {
public:
    explicit BuildingContent(PanelGate *gate)
        : m_outer(std::exchange(gateBuilding, gate))
    {
    }
    ~BuildingContent() { gateBuilding = m_outer; }

private:
    PanelGate *m_outer;
};
} // namespace

struct PanelGate::Private {
    // The business value: not read yet, read and missing, the read failed, or the record.
    enum class Value { NotRead, None, Failed, Record };

    PanelGate *q;
    AuthWatch *watch;
    std::shared_ptr<cloud::Firestore> db;

    QString uid;                    // while signed in
    bool signedOut = false;
    Value value = Value::NotRead;
    Business business;
    quint64 firstRead = 0;          // ticket of the latest first read; older answers are dropped

    PanelContext context;
    bool ready = false;             // the context is valid and the content stands
    std::function<QWidget *()> create;

    QStackedLayout *stack = nullptr;
    LoadingPlaceholder *placeholder = nullptr;
    ErrorView *errorView = nullptr;
    QPointer<QWidget> content;

    std::function<void()> unsubscribeChanged;
    QString redirectedTo;           // the redirect already asked for in the current state

    void applyAuth(const AuthState &state);
    void readFirst();
    void reread(QPointer<QObject> caller, std::function<void(std::exception_ptr)> done);
    void setValue(std::optional<Business> answer);
    void refresh();
    void enterReady();
    void leaveReady();
    void showContent();
    void redirect(const QString &route);
};

PanelGate::PanelGate(QWidget *parent)
    : PanelGate(getCloud().db, parent)
{
}

PanelGate::PanelGate(std::shared_ptr<cloud::Firestore> db, QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("panelGate"));
    d->q = this;
    d->db = std::move(db);
    d->stack = new QStackedLayout(this);
    d->placeholder = new LoadingPlaceholder(this);
    d->stack->addWidget(d->placeholder);

    d->context.db = d->db;
    QPointer<PanelGate> self(this);
    d->context.reloadBusiness = [self](QObject *caller, std::function<void(std::exception_ptr)> done) {
        if (self)
            self->d->reread(caller, std::move(done));
    };

    Private *p = d.get();
    d->unsubscribeChanged = onChanged([p] { p->reread(nullptr, {}); });
    d->watch = AuthWatch::shared();
    d->watch->follow(this, [p](const AuthState &state) { p->applyAuth(state); });
}

PanelGate::~PanelGate()
{
    d->unsubscribeChanged();
}

void PanelGate::setContent(std::function<QWidget *()> create)
{
    d->create = std::move(create);
    if (d->ready)
        d->showContent();
}

const PanelContext *PanelGate::context() const
{
    return d->ready ? &d->context : nullptr;
}

void PanelGate::Private::applyAuth(const AuthState &state)
{
    switch (state.status) {
    case AuthState::Loading:
        break;
    case AuthState::Out:
        signedOut = true;
        uid.clear();
        value = Value::NotRead;
        ++firstRead;   // an answer still on its way belongs to the owner who left
        break;
    case AuthState::In:
        signedOut = false;
        if (state.uid != uid) {
            uid = state.uid;
            value = Value::NotRead;
            readFirst();
        }
        break;
    }
    refresh();
}

void PanelGate::Private::readFirst()
{
    const quint64 ticket = ++firstRead;
    const QString forUid = uid;
    runAsync(
        q, [db = db, forUid] { return getBusiness(*db, forUid); },
        [this, ticket, forUid](AsyncResult<std::optional<Business>> answer) {
            if (ticket != firstRead || forUid != uid)
                return;
            if (answer.ok())
                setValue(answer.value());
            else
                value = Value::Failed;
            refresh();
        });
}

void PanelGate::Private::reread(QPointer<QObject> caller, std::function<void(std::exception_ptr)> done)
{
    const bool called = static_cast<bool>(done);
    if (uid.isEmpty()) {
        if (called)
            done(std::make_exception_ptr(std::logic_error("no hay sesión")));
        return;
    }
    const QString forUid = uid;
    // Re-reads are not ordered among themselves: the last answer sets the value. An answer for
    // an owner who is no longer signed in is dropped all the same.
    runAsync(
        q, [db = db, forUid] { return getBusiness(*db, forUid); },
        [this, forUid, caller, called, done = std::move(done)](AsyncResult<std::optional<Business>> answer) {
            if (forUid == uid && answer.ok()) {
                setValue(answer.value());
                refresh();
            }
            // A failed re-read leaves the value as it was; only a caller hears of it.
            if (called && caller)
                done(answer.ok() ? std::exception_ptr() : answer.failure());
        });
}

void PanelGate::Private::setValue(std::optional<Business> answer)
{
    if (answer) {
        business = std::move(*answer);
        value = Value::Record;
    } else {
        value = Value::None;
    }
}

void PanelGate::Private::refresh()
{
    const bool showReady = !uid.isEmpty() && value == Value::Record;
    if (showReady) {
        enterReady();
    } else {
        leaveReady();
        if (value == Value::Failed) {
            if (!errorView) {
                errorView = new ErrorView(ErrorView::defaultMessage(), q);
                stack->addWidget(errorView);
            }
            stack->setCurrentWidget(errorView);
        } else {
            stack->setCurrentWidget(placeholder);
        }
    }

    if (signedOut)
        redirect(QStringLiteral("/ingresar/"));
    else if (!uid.isEmpty() && value == Value::None)
        redirect(QStringLiteral("/app/nuevo-negocio/"));
    else
        redirectedTo.clear();
}

void PanelGate::Private::enterReady()
{
    context.uid = uid;
    context.business = business;
    if (!ready) {
        ready = true;
        showContent();
        return;
    }
    // Every re-read replaces the record; screens that show parts of it refresh on this signal.
    emit q->contextChanged();
}

void PanelGate::Private::leaveReady()
{
    if (!ready)
        return;
    ready = false;
    if (content) {
        stack->removeWidget(content);
        content->hide();
        // Later: the content may be the very widget whose call brought the gate here.
        content->deleteLater();
    }
}

void PanelGate::Private::showContent()
{
    QWidget *previous = content;
    {
        const BuildingContent building(q);
        content = create ? create() : nullptr;
    }
    if (content) {
        stack->addWidget(content);
        stack->setCurrentWidget(content);
    } else {
        stack->setCurrentWidget(placeholder);
    }
    if (previous && previous != content) {
        stack->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
}

void PanelGate::Private::redirect(const QString &route)
{
    if (redirectedTo == route)
        return;
    redirectedTo = route;
    redirectLater(q, route);
}

PanelGate *enclosingGate(const QWidget *widget)
{
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget()) {
        if (auto *gate = qobject_cast<PanelGate *>(w))
            return gate;
    }
    return nullptr;
}

const PanelContext &usePanel(const QWidget *widget)
{
    const PanelGate *gate = enclosingGate(widget);
    if (!gate)
        gate = gateBuilding;
    const PanelContext *context = gate ? gate->context() : nullptr;
    if (!context)
        throw std::logic_error("usePanel fuera de <PanelGate>");
    return *context;
}

} // namespace vorna
