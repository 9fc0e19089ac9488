#include "store/cloud/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vorna::cloud {

namespace {

// curl_global_init is not thread-safe, so it runs exactly once, before the first handle exists.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// DNS answers and TLS sessions live in one libcurl share handle per transport. Connections do
// not: libcurl does not support one connection cache used by concurrent threads, so each easy
// handle keeps its own connections, and the transport keeps idle handles for the next request
// of any thread (see HandlePool).
class Share {
public:
    Share()
    {
        m_share = curl_share_init();
        if (!m_share)
            return;
        curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Share::lock);
        curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Share::unlock);
        curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    ~Share()
    {
        if (m_share)
            curl_share_cleanup(m_share);
    }
    Share(const Share &) = delete;
    Share &operator=(const Share &) = delete;

    CURLSH *handle() const { return m_share; }

private:
    // libcurl asks for one lock per kind of shared data; the kinds are independent.
    static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self)
    {
        static_cast<Share *>(self)->mutexFor(data).lock();
    }
    static void unlock(CURL *, curl_lock_data data, void *self)
    {
        static_cast<Share *>(self)->mutexFor(data).unlock();
    }
    std::mutex &mutexFor(curl_lock_data data)
    {
        const auto index = size_t(data);
        return m_mutexes[index < m_mutexes.size() ? index : 0];
    }

    CURLSH *m_share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_mutexes;
};

// Easy handles between requests, each with the keep-alive connections it opened. A request takes
// the handle returned last (its connection is the most likely to be open still) and gives it
// back when it is done, so a handle is only ever used by one thread at a time, and a pool
// thread that sits idle or ends holds none. Beyond what concurrent requests have needed at
// once, handles are not kept.
class HandlePool {
public:
    HandlePool() = default;
    HandlePool(const HandlePool &) = delete;
    HandlePool &operator=(const HandlePool &) = delete;
    ~HandlePool()
    {
        for (CURL *curl : m_idle)
            curl_easy_cleanup(curl);
    }

    CURL *take()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                CURL *curl = m_idle.back();
                m_idle.pop_back();
                return curl;
            }
        }
        return curl_easy_init();
    }

    // Its options are cleared (they point into the finished request); its connections stay.
    void giveBack(CURL *curl)
    {
        curl_easy_reset(curl);
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < kMaxIdle) {
            m_idle.push_back(curl);
            return;
        }
        curl_easy_cleanup(curl);
    }

private:
    static constexpr size_t kMaxIdle = 64;
    std::mutex m_mutex;
    std::vector<CURL *> m_idle;
};

// A handle of the pool for the length of one request (null when libcurl could not make one).
struct PooledHandle {
    explicit PooledHandle(HandlePool &from) : pool(from), curl(from.take()) {}
    ~PooledHandle()
    {
        if (curl)
            pool.giveBack(curl);
    }
    PooledHandle(const PooledHandle &) = delete;
    PooledHandle &operator=(const PooledHandle &) = delete;

    HandlePool &pool;
    CURL *const curl;
};

size_t appendBody(char *data, size_t size, size_t count, void *userData)
{
    static_cast<QByteArray *>(userData)->append(data, qsizetype(size * count));
    return size * count;
}

struct HeaderList {
    curl_slist *list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

class CurlTransport final : public HttpTransport {
public:
    CurlTransport() { initCurlOnce(); m_share = std::make_unique<Share>(); }

    qint64 connectionsOpened() const { return m_connectionsOpened.load(); }

    HttpResponse send(const HttpRequest &request) override
    {
        HttpResponse response;
        PooledHandle handle(m_handles);
        CURL *curl = handle.curl;
        if (!curl) {
            response.error = QStringLiteral("could not create a libcurl handle");
            return response;
        }

        const QByteArray url = request.url.toUtf8();
        HeaderList headers;
        for (const auto &[name, value] : request.headers)
            headers.add(name + ": " + value);
        // Without this curl waits for a "100 Continue" before sending larger bodies.
        headers.add("Expect:");

        char errorText[CURL_ERROR_SIZE] = {};
        const long timeoutMs = std::max(1, request.timeoutMs);
        if (m_share->handle())
            curl_easy_setopt(curl, CURLOPT_SHARE, m_share->handle());
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        // Signals cannot be used for timeouts in a multi-threaded program.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, ""); // every encoding curl can decode
        curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

        const QByteArray method = request.method.toUpper();
        if (method == "GET") {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        } else {
            if (method != "POST")
                curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
            else
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        }

        const CURLcode result = curl_easy_perform(curl);
        long opened = 0;
        if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK)
            m_connectionsOpened += opened;
        if (result != CURLE_OK) {
            // A partial answer (timeout mid-body, connection closed early) is no answer.
            response.body.clear();
            response.error = QString::fromUtf8(curl_easy_strerror(result));
            if (errorText[0])
                response.error += QStringLiteral(": ") + QString::fromUtf8(errorText);
            return response;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = int(status);
        return response;
    }

private:
    // Destroyed after the handles, which may still refer to it.
    std::unique_ptr<Share> m_share;
    HandlePool m_handles;
    std::atomic<qint64> m_connectionsOpened{0};
};

} // namespace

std::shared_ptr<HttpTransport> makeCurlTransport()
{
    return std::make_shared<CurlTransport>();
}

qint64 connectionsOpened(const HttpTransport &transport)
{
    const auto *curl = dynamic_cast<const CurlTransport *>(&transport);
    return curl ? curl->connectionsOpened() : -1;
}

} // namespace vorna::cloud
