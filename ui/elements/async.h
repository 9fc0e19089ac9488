#pragma once
// Runs blocking work (store operations, HTTP) off the interface thread and brings its answer
// back to it. The work runs on a pool sized for waiting on the network rather than for the
// processor count; the answer is delivered on the interface thread only while the context
// object that asked for it still exists, so a closed screen never receives one. An exception
// thrown by the work is caught on the worker and arrives as a failure.

#include <QFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorna {

// The pool for blocking work: 8 threads, created on first use.
QThreadPool &ioPool();

namespace detail {
// A QObject on the interface thread that is never destroyed, to which answers are posted.
QObject *continuationAnchor();
} // namespace detail

// The answer of one run: the work's value, or the exception it threw.
template <typename T>
class AsyncResult {
public:
    static AsyncResult success(T value)
    {
        AsyncResult r;
        r.m_value.emplace(std::move(value));
        return r;
    }
    static AsyncResult failed(std::exception_ptr failure)
    {
        AsyncResult r;
        r.m_failure = std::move(failure);
        return r;
    }

    bool ok() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    // Keep it to hand to logError, or rethrow it to inspect the failure.
    std::exception_ptr failure() const { return m_failure; }

private:
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

namespace detail {
template <typename F>
using WorkValue = std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, std::monostate,
                                     std::invoke_result_t<F>>;

template <typename F>
AsyncResult<WorkValue<F>> runCaught(F &work)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
            work();
            return AsyncResult<std::monostate>::success({});
        } else {
            return AsyncResult<WorkValue<F>>::success(work());
        }
    } catch (...) {
        return AsyncResult<WorkValue<F>>::failed(std::current_exception());
    }
}
} // namespace detail

namespace detail {
// Hands the answer of `future` to `done` on the interface thread, unless `guard`'s object is gone
// by then. The answer is always posted, never delivered in place: a future that has already
// finished when the continuation is attached (fast work on a busy machine) would otherwise run
// `done` inside the very call that asked for it, before that call has finished setting up.
template <typename Value, typename Done>
QFuture<void> deliverOnInterfaceThread(QFuture<AsyncResult<Value>> future, QPointer<QObject> guard, Done done)
{
    QObject *anchor = continuationAnchor();
    return future.then([anchor, guard, done = std::move(done)](AsyncResult<Value> result) mutable {
        auto answer = std::make_shared<std::pair<Done, AsyncResult<Value>>>(std::move(done), std::move(result));
        QMetaObject::invokeMethod(
            anchor,
            [guard, answer] {
                if (guard)
                    answer->first(std::move(answer->second));
            },
            Qt::QueuedConnection);
    });
}
} // namespace detail

// Runs `work` on ioPool() and then calls `done(AsyncResult<...>)` on the interface thread, always
// from the event loop and never before runAsync has returned, unless `context` was destroyed in
// the meantime. `context` must live on the interface thread. Work returning void answers
// std::monostate.
//
// The answer goes to a never-destroyed object on the interface thread, which checks the caller's
// context through a QPointer there. Attaching the continuation to the caller's own context would
// make Qt assert (in builds with assertions) when that context is destroyed before the work
// ends, which is exactly what happens when a screen closes mid-request.
template <typename Work, typename Done>
QFuture<void> runAsync(QObject *context, Work work, Done done)
{
    using Value = detail::WorkValue<Work>;
    return detail::deliverOnInterfaceThread<Value>(
        QtConcurrent::run(&ioPool(), [work = std::move(work)]() mutable { return detail::runCaught(work); }),
        QPointer<QObject>(context), std::move(done));
}

} // namespace vorna
