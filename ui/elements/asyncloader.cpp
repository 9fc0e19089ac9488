#include "ui/elements/asyncloader.h"

#include "store/cloud/listen.h"
#include "store/runtime.h"
#include "ui/elements/services.h"

namespace vorna {

AsyncLoaderBase::AsyncLoaderBase(QVariantList inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    // Connected with the loader as context: the subscription ends with the loader.
    onChanged(this, [this] { runNext(); });
}

AsyncLoaderBase::~AsyncLoaderBase() = default;

void AsyncLoaderBase::start()
{
    runNext();
}

void AsyncLoaderBase::reload()
{
    runNext();
}

void AsyncLoaderBase::setInputs(const QVariantList &inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    runNext();
}

void AsyncLoaderBase::follow(cloud::ListenStream *stream, const QList<cloud::Query> &queries)
{
    delete m_following;
    m_following = nullptr;
    if (!stream || queries.isEmpty())
        return;
    m_following = new QObject(this);
    for (const cloud::Query &query : queries) {
        cloud::ListenSubscription *subscription = stream->subscribe(query, m_following);
        connect(subscription, &cloud::ListenSubscription::changed, this, [this](const cloud::ListenSnapshot &snapshot) {
            // Changed elsewhere: one more reason to load, and the latest run wins as always.
            if (!snapshot.initial)
                runNext();
        });
    }
}

void AsyncLoaderBase::runNext()
{
    // A newer ticket makes every earlier answer stale; the state is left as it is.
    ++m_ticket;
    m_running = true;
    run(m_ticket);
}

void AsyncLoaderBase::applyReady(quint64 ticket)
{
    Q_ASSERT(isLatest(ticket));
    m_running = false;
    m_failure = nullptr;
    m_state = LoadState::Ready;
    emit stateChanged(m_state);
}

void AsyncLoaderBase::applyError(quint64 ticket, std::exception_ptr failure)
{
    Q_ASSERT(isLatest(ticket));
    m_running = false;
    m_failure = std::move(failure);
    m_state = LoadState::Error;
    emit stateChanged(m_state);
}

} // namespace vorna
