#include "ui/workspace/gate/panelgate.h"
#include "ui/elements/routes.h"

#include "store/businessops.h"
#include "store/schema.h"
#include "store/runtime.h"
#include "ui/elements/authwatch.h"
#include "ui/elements/redirect.h"
#include "ui/elements/asyncloader.h"
#include "ui/elements/loadview.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace vorna {

// One read of the business, for the uid it was made for. The load of a signed-out gate reads
// nothing and answers for no one.
struct BusinessRead {
    QString uid;
    std::optional<Business> business;
};

struct PanelGate::Private {
    // The business value: not read yet, read and missing, the read failed, or the record.
    enum class Value { NotRead, None, Failed, Record };

    PanelGate *q;
    AuthWatch *watch;
    std::shared_ptr<cloud::Firestore> db;
    Clock clock;
    std::shared_ptr<cloud::ListenStream> live;

    QString uid;                    // while signed in
    bool signedOut = false;
    Value value = Value::NotRead;
    Business business;

    // The context of the current ready state; it goes with the content built on it.
    PanelContext *context = nullptr;
    bool ready = false;             // the context is valid and the content stands
    std::function<QWidget *(const PanelContext &)> create;

    // Every read, first or again, goes through the loader: the latest read started wins, and an
    // answer for an owner who left, or one overtaken by a newer read, is dropped.
    AsyncLoader<BusinessRead> *loader = nullptr;
    LoadView *view = nullptr;
    QVBoxLayout *contentLayout = nullptr;
    QPointer<QWidget> content;

    // Screens waiting for the re-read they asked for (or a newer one) to answer.
    struct Waiting {
        QPointer<QObject> caller;
        std::function<void(std::exception_ptr)> done;
    };
    QList<Waiting> waiting;

    QString redirectedTo;           // the redirect already asked for in the current state

    AsyncLoader<BusinessRead>::Load makeLoad() const;
    void applyAuth(const SignInState &state);
    void applyAnswer();
    void reread(QPointer<QObject> caller, std::function<void(std::exception_ptr)> done);
    void setValue(std::optional<Business> answer);
    void refresh();
    void enterReady();
    void leaveReady();
    void showContent();
    void redirect(const QString &route);
};

PanelGate::PanelGate(QWidget *parent)
    : PanelGate(getCloud().db, systemNow, getCloud().live, parent)
{
}

PanelGate::PanelGate(std::shared_ptr<cloud::Firestore> db, QWidget *parent)
    : PanelGate(std::move(db), systemNow, nullptr, parent)
{
}

PanelGate::PanelGate(std::shared_ptr<cloud::Firestore> db, Clock clock, std::shared_ptr<cloud::ListenStream> live,
                     QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("panelGate"));
    d->q = this;
    d->db = std::move(db);
    d->clock = std::move(clock);
    d->live = std::move(live);

    auto *holder = new QWidget;
    d->contentLayout = new QVBoxLayout(holder);
    d->contentLayout->setContentsMargins(0, 0, 0, 0);
    d->contentLayout->setSpacing(0);
    d->view = new LoadView(holder, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);

    Private *p = d.get();
    // The loader also reads again on every change broadcast, for as long as the gate lives.
    d->loader = new AsyncLoader<BusinessRead>(d->makeLoad(), {QString()}, this);
    connect(d->loader, &AsyncLoaderBase::stateChanged, this, [p] { p->applyAnswer(); });
    d->watch = AuthWatch::shared();
    d->watch->follow(this, [p](const SignInState &state) { p->applyAuth(state); });
}

PanelGate::~PanelGate() = default;

void PanelGate::setContent(std::function<QWidget *(const PanelContext &context)> create)
{
    d->create = std::move(create);
    if (d->ready)
        d->showContent();
}

const PanelContext *PanelGate::context() const
{
    return d->ready ? d->context : nullptr;
}

AsyncLoader<BusinessRead>::Load PanelGate::Private::makeLoad() const
{
    return [db = db, forUid = uid]() -> BusinessRead {
        if (forUid.isEmpty())
            return {};
        return {forUid, getBusiness(*db, forUid)};
    };
}

void PanelGate::Private::applyAuth(const SignInState &state)
{
    switch (state.status) {
    case SignInState::Loading:
        break;
    case SignInState::Out:
        signedOut = true;
        uid.clear();
        value = Value::NotRead;
        // A read still on its way belongs to the owner who left: a newer (empty) one replaces it.
        loader->update(makeLoad(), {uid});
        loader->follow(nullptr, cloud::ListenTargets{});
        break;
    case SignInState::In:
        signedOut = false;
        if (state.uid != uid) {
            uid = state.uid;
            value = Value::NotRead;
            loader->update(makeLoad(), {uid});
            // The business changed on another computer reaches every screen through the context.
            loader->follow(live.get(), cloud::ListenTargets{{}, {paths::business(uid)}});
        }
        break;
    }
    refresh();
}

void PanelGate::Private::applyAnswer()
{
    const std::exception_ptr failure = loader->state() == LoadState::Error ? loader->failure() : nullptr;
    if (loader->state() == LoadState::Ready) {
        BusinessRead read = *loader->data();
        if (!read.uid.isEmpty() && read.uid == uid) {
            setValue(std::move(read.business));
            refresh();
        }
    } else if (loader->state() == LoadState::Error && value == Value::NotRead && !uid.isEmpty()) {
        // Only a failed first read shows the error; a failed re-read leaves the value as it was.
        value = Value::Failed;
        refresh();
    }
    // Screens that asked for a re-read hear of this answer, the newest one.
    const QList<Waiting> answered = std::exchange(waiting, {});
    for (const Waiting &w : answered) {
        if (w.caller)
            w.done(failure);
    }
}

void PanelGate::Private::reread(QPointer<QObject> caller, std::function<void(std::exception_ptr)> done)
{
    // Without an owner the gate is leaving the ready state, and the screens that could wait for
    // this answer leave with it.
    if (uid.isEmpty())
        return;
    if (done)
        waiting.append({caller, std::move(done)});
    loader->reload();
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
        view->showPage(value == Value::Failed ? LoadView::Page::Error : LoadView::Page::Loading);
    }

    if (signedOut)
        redirect(routes::kSignIn);
    else if (!uid.isEmpty() && value == Value::None)
        redirect(routes::kNewBusiness);
    else
        redirectedTo.clear();
}

void PanelGate::Private::enterReady()
{
    if (!ready) {
        ready = true;
        QPointer<PanelGate> self(q);
        context = new PanelContext(uid, db, live, business, clock,
                                   [self](QObject *caller, std::function<void(std::exception_ptr)> done) {
                                       if (self)
                                           self->d->reread(caller, std::move(done));
                                   },
                                   q);
        showContent();
        return;
    }
    // A re-read that brings a different record replaces it; screens that show parts of it follow
    // the context. The same record again (a change here, heard back from the store) is no news.
    if (context->business() == business)
        return;
    context->setBusiness(business);
    emit q->contextChanged();
}

void PanelGate::Private::leaveReady()
{
    if (!ready)
        return;
    ready = false;
    if (content) {
        contentLayout->removeWidget(content);
        content->hide();
        // Later: the content may be the very widget whose call brought the gate here.
        content->deleteLater();
    }
    // Deleted after the content built on it, which may still run until then.
    context->deleteLater();
    context = nullptr;
}

void PanelGate::Private::showContent()
{
    QWidget *previous = content;
    content = create ? create(*context) : nullptr;
    if (content) {
        contentLayout->addWidget(content);
        content->show();
        view->showPage(LoadView::Page::Ready);
    } else {
        view->showPage(LoadView::Page::Loading);
    }
    if (previous && previous != content) {
        contentLayout->removeWidget(previous);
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

} // namespace vorna
