#pragma once
// Independent blocking reads run at the same time: a screen's aggregate and an operation that
// needs several listings wait for the slowest read, not for their sum.

#include <QThreadPool>

#include <future>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vorna {

// The pool the parallel reads run on. Its threads mostly wait on the network, so it holds more
// of them than the machine has cores, and they never expire (connections live in the transport,
// so an idle thread costs nothing but its stack).
QThreadPool &parallelReadPool();

namespace detail {

template <class Read>
std::future<std::invoke_result_t<Read &>> startRead(Read read)
{
    using Result = std::invoke_result_t<Read &>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(read));
    std::future<Result> result = task->get_future();
    parallelReadPool().start([task] { (*task)(); });
    return result;
}

// The last read runs on the calling thread, which would otherwise only wait.
template <bool Here, class Read>
std::future<std::invoke_result_t<Read &>> begin(Read read)
{
    using Result = std::invoke_result_t<Read &>;
    if constexpr (Here) {
        std::packaged_task<Result()> task(std::move(read));
        std::future<Result> result = task.get_future();
        task();
        return result;
    } else {
        return startRead(std::move(read));
    }
}

template <class... Reads, std::size_t... I>
std::tuple<std::future<std::invoke_result_t<Reads &>>...> beginAll(std::tuple<Reads...> &reads,
                                                                    std::index_sequence<I...>)
{
    constexpr std::size_t last = sizeof...(I) - 1;
    // Braced initialisation runs left to right, so every other read has started before the
    // last one runs here.
    return {begin<I == last>(std::move(std::get<I>(reads)))...};
}

} // namespace detail

// Runs every read at the same time (the last one on the calling thread) and gives their results
// in argument order. When reads fail, it still waits for all of them, then rethrows the failure
// of the first failed read in argument order. Reads must not share mutable state.
template <class... Reads>
std::tuple<std::invoke_result_t<Reads &>...> readInParallel(Reads... reads)
{
    static_assert(sizeof...(Reads) >= 2, "one read needs no helper");
    std::tuple<Reads...> all{std::move(reads)...};
    auto futures = detail::beginAll(all, std::index_sequence_for<Reads...>{});
    std::apply([](auto &...future) { (future.wait(), ...); }, futures);
    return std::apply(
        [](auto &...future) { return std::tuple<std::invoke_result_t<Reads &>...>{future.get()...}; }, futures);
}

} // namespace vorna
