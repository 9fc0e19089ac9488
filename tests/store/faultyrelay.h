#pragma once
// A relay between a store client and the emulator. It forwards every request to the real
// transport; for the commits it is told to spoil it lets the store apply the commit and then
// loses or garbles the reply, so the client cannot know the outcome.

#include "store/cloud/http.h"

#include <QMetaType>
#include <QRandomGenerator>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vorna::testing {

enum class ReplyFault {
    NoReply,        // the connection drops (timeout or reset): no status at all
    Truncated,      // a success cut off halfway through its body
    NotJson,        // a success whose body is not JSON (a captive portal, a proxy page)
    ServerError,    // a 502 from a proxy in front of the store
    ErrorInSuccess, // a 200 whose body claims the store refused the commit
};

class FaultyRelay : public cloud::HttpTransport {
public:
    explicit FaultyRelay(std::shared_ptr<cloud::HttpTransport> inner = cloud::makeCurlTransport())
        : m_inner(std::move(inner))
    {
    }

    // The replies of the next `count` commits come back spoiled with `fault`.
    void spoilNextCommits(ReplyFault fault, int count = 1)
    {
        std::lock_guard lock(m_mutex);
        m_fault = fault;
        m_pending = count;
    }

    // Each commit reply is spoiled with the given probability, with a fault chosen at random.
    void spoilAtRandom(double probability, quint32 seed)
    {
        std::lock_guard lock(m_mutex);
        m_probability = probability;
        m_rng.seed(seed);
    }

    // Runs `action` just before the next commit goes out: another device's change that lands
    // between this client's reads and its commit.
    void beforeNextCommit(std::function<void()> action)
    {
        std::lock_guard lock(m_mutex);
        m_beforeCommit = std::move(action);
    }

    // Runs `action` just after the next commit reached the store, before its reply is handed
    // back: another device's change that lands between this client's commit and its retry.
    void afterNextCommit(std::function<void()> action)
    {
        std::lock_guard lock(m_mutex);
        m_afterCommit = std::move(action);
    }

    // Spoiled replies of commits the store had applied.
    int spoiledApplied() const { return m_spoiledApplied; }
    int spoiled() const { return m_spoiled; }

    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        const bool commit = request.url.contains(QLatin1String(":commit"));
        if (commit) {
            std::function<void()> action;
            {
                std::lock_guard lock(m_mutex);
                action = std::exchange(m_beforeCommit, {});
            }
            if (action)
                action();
        }
        cloud::HttpResponse response = m_inner->send(request);
        if (!commit)
            return response;
        {
            std::function<void()> after;
            {
                std::lock_guard lock(m_mutex);
                after = std::exchange(m_afterCommit, {});
            }
            if (after)
                after();
        }
        std::optional<ReplyFault> fault;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending > 0) {
                --m_pending;
                fault = m_fault;
            } else if (m_probability > 0 && m_rng.generateDouble() < m_probability) {
                fault = ReplyFault(m_rng.bounded(5));
            }
        }
        if (!fault)
            return response;
        ++m_spoiled;
        if (response.status == 200)
            ++m_spoiledApplied;
        return spoil(response, *fault);
    }

    static cloud::HttpResponse spoil(const cloud::HttpResponse &real, ReplyFault fault)
    {
        cloud::HttpResponse out;
        switch (fault) {
        case ReplyFault::NoReply:
            out.error = QStringLiteral("relay: connection reset by peer");
            return out;
        case ReplyFault::Truncated:
            out.status = 200;
            out.body = real.body.left(real.body.size() / 2);
            return out;
        case ReplyFault::NotJson:
            out.status = 200;
            out.body = "<html><body>Conectando...</body></html>";
            return out;
        case ReplyFault::ServerError:
            out.status = 502;
            out.body = "<html><body>502 Bad Gateway</body></html>";
            return out;
        case ReplyFault::ErrorInSuccess:
            out.status = 200;
            out.body = R"({"error":{"code":409,"message":"entity already exists","status":"ALREADY_EXISTS"}})";
            return out;
        }
        return out;
    }

private:
    std::shared_ptr<cloud::HttpTransport> m_inner;
    std::mutex m_mutex;
    ReplyFault m_fault = ReplyFault::NoReply;
    int m_pending = 0;
    std::function<void()> m_beforeCommit;
    std::function<void()> m_afterCommit;
    double m_probability = 0;
    QRandomGenerator m_rng;
    std::atomic<int> m_spoiled{0}, m_spoiledApplied{0};
};

} // namespace vorna::testing

Q_DECLARE_METATYPE(vorna::testing::ReplyFault)
