#include "ui/elements/asyncloader.h"

#include "store/cloud/listen.h"

#include <QDateTime>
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
    follow(stream, cloud::ListenTargets{queries, {}});
}

void AsyncLoaderBase::follow(cloud::ListenStream *stream, const cloud::ListenTargets &targets)
{
    if (stream == m_followedStream && m_followed && *m_followed == targets)
        return;
    delete m_following;
    m_following = nullptr;
    m_followedStream = nullptr;
    m_followed.reset();
    if (!stream || targets.isEmpty())
        return;
    m_following = new QObject(this);
    m_followedStream = stream;
    m_followed = std::make_unique<cloud::ListenTargets>(targets);
    QList<cloud::ListenSubscription *> subscriptions;
    for (const cloud::Query &query : targets.queries)
        subscriptions.append(stream->subscribe(query, m_following));
    if (!targets.documents.isEmpty())
        subscriptions.append(stream->subscribe(targets.documents, m_following));
    for (cloud::ListenSubscription *subscription : std::as_const(subscriptions))
        connect(subscription, &cloud::ListenSubscription::changed, this, &AsyncLoaderBase::takeSnapshot);
}

namespace {

// The store's RFC 3339 times carry up to nine decimals; milliseconds are enough here.
QDateTime storeTime(const QString &text)
{
    const qsizetype dot = text.indexOf(u'.');
    QString trimmed = text;
    if (dot > 0) {
        qsizetype end = dot + 1;
        while (end < text.size() && text[end].isDigit())
            ++end;
        trimmed = text.left(qMin(end, dot + 4)) + text.mid(end);
    }
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

} // namespace

void AsyncLoaderBase::takeSnapshot(const cloud::ListenSnapshot &snapshot)
{
    // Changed elsewhere: one more reason to load, and the latest run wins as always.
    if (!snapshot.initial) {
        runNext();
        return;
    }
    // The first snapshot holds what the load read, unless something was written after the
    // read and before the subscription started. On the store's clock, the read came at most
    // the time since the run started (and a margin for the request on its way) before this
    // snapshot's time.
    const QDateTime readAt = storeTime(snapshot.readTime);
    if (!readAt.isValid() || !m_sinceRunStarted.isValid())
        return;
    const QDateTime since = readAt.addMSecs(-m_sinceRunStarted.elapsed() - 1000);
    for (const cloud::Document &doc : snapshot.changed) {
        const QDateTime written = storeTime(doc.updateTime);
        if (written.isValid() && written > since) {
            runNext();
            return;
        }
    }
}

void AsyncLoaderBase::runNext()
{
    // A newer ticket makes every earlier answer stale; the state is left as it is.
    ++m_ticket;
    m_running = true;
    m_sinceRunStarted.start();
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
