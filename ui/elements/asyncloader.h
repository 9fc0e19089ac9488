#pragma once
// Loads a screen's data off the interface thread and keeps it current: it runs the load when it
// starts, whenever its inputs change, on reload(), on every data-changed broadcast for as long
// as it lives, and, once it follows the store's live changes, whenever what it shows changed
// elsewhere (another window, another device, the booking service). Every run takes a ticket and only the latest ticket's answer is applied; the
// previous data (or error) stay until that answer arrives, and answers arriving after the loader
// is gone are dropped.

#include "ui/elements/async.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QVariantList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vorna {

namespace cloud {
class ListenStream;
struct ListenTargets;
struct ListenSnapshot;
struct Query;
} // namespace cloud

enum class LoadState { Loading, Ready, Error };

class AsyncLoaderBase : public QObject {
    Q_OBJECT

public:
    ~AsyncLoaderBase() override;

    LoadState state() const { return m_state; }
    // The failure of the run that put the loader into Error.
    std::exception_ptr failure() const { return m_failure; }
    // Whether a run is under way (its answer not applied yet).
    bool isRunning() const { return m_running; }

    // Runs the load again with the same inputs.
    void reload();
    // Runs the load again when `inputs` differ from the current ones.
    void setInputs(const QVariantList &inputs);
    QVariantList inputs() const { return m_inputs; }

    // Runs the load again whenever `stream` reports a change to what the queries match, made
    // here or elsewhere. Replaces what was followed before (a screen calls it again when its
    // inputs change); a null stream or no queries follow nothing. Each subscription's first
    // snapshot is what the load reads anyway and runs nothing.
    void follow(cloud::ListenStream *stream, const QList<cloud::Query> &queries);
    // The same for queries and single documents. Following the very targets already followed on
    // the same stream changes nothing (a screen may call it on every answer). A change made
    // between the load's read and the subscription's start shows in its first snapshot as a
    // document written since shortly before the load: that runs the load once more.
    void follow(cloud::ListenStream *stream, const cloud::ListenTargets &targets);

signals:
    // An answer was applied: the state is Ready with new data, or Error.
    void stateChanged(vorna::LoadState state);

protected:
    AsyncLoaderBase(QVariantList inputs, QObject *parent);
    // Starts the first run; called by the derived constructor once it can run.
    void start();
    // Runs the current load on the pool; the answer comes back through finish().
    virtual void run(quint64 ticket) = 0;
    // Applies an answer if `ticket` is still the latest; returns whether it was applied.
    bool isLatest(quint64 ticket) const { return ticket == m_ticket; }
    void applyReady(quint64 ticket);
    void applyError(quint64 ticket, std::exception_ptr failure);

private:
    void runNext();
    void takeSnapshot(const cloud::ListenSnapshot &snapshot);

    LoadState m_state = LoadState::Loading;
    std::exception_ptr m_failure;
    QVariantList m_inputs;
    quint64 m_ticket = 0;
    bool m_running = false;
    QObject *m_following = nullptr;   // parent of the current subscriptions
    cloud::ListenStream *m_followedStream = nullptr;
    std::unique_ptr<cloud::ListenTargets> m_followed;
    QElapsedTimer m_sinceRunStarted;  // the latest run's start
};

template <typename T>
class AsyncLoader final : public AsyncLoaderBase {
public:
    // Runs on the I/O pool: a blocking store read, for example. Throwing means failure.
    using Load = std::function<T()>;

    AsyncLoader(Load load, QVariantList inputs = {}, QObject *parent = nullptr)
        : AsyncLoaderBase(std::move(inputs), parent)
        , m_load(std::move(load))
    {
        start();
    }

    // Replaces the load operation; the next run uses it. Does not run by itself.
    void setLoad(Load load) { m_load = std::move(load); }
    // The usual update from a screen: the newest load, which runs if the inputs changed.
    void update(Load load, const QVariantList &inputs)
    {
        setLoad(std::move(load));
        setInputs(inputs);
    }

    // The data of the last successful run; present only in Ready.
    const std::optional<T> &data() const { return m_data; }

private:
    void run(quint64 ticket) override
    {
        runAsync(this, [load = m_load] { return load(); },
                 [this, ticket](AsyncResult<T> result) {
                     if (!isLatest(ticket))
                         return;
                     if (result.ok()) {
                         m_data = std::move(result.value());
                         applyReady(ticket);
                     } else {
                         m_data.reset();
                         applyError(ticket, result.failure());
                     }
                 });
    }

    Load m_load;
    std::optional<T> m_data;
};

} // namespace vorna
