#include "store/cloud/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace vorna::cloud {

namespace {

// curl_global_init is not thread-safe, so it runs exactly once, before the first handle exists.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One easy handle per thread: a handle keeps its connection cache between transfers, so every
// request after the first on a thread reuses the open keep-alive connection. Handles must not be
// used by two threads at once, which a thread-local one never is.
struct ThreadHandle {
    CURL *curl = nullptr;
    ~ThreadHandle()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

CURL *threadHandle()
{
    thread_local ThreadHandle handle;
    if (!handle.curl)
        handle.curl = curl_easy_init();
    else
        curl_easy_reset(handle.curl); // options only; live connections stay
    return handle.curl;
}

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
    CurlTransport() { initCurlOnce(); }

    HttpResponse send(const HttpRequest &request) override
    {
        HttpResponse response;
        CURL *curl = threadHandle();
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
        // The handle is reused by the next request of this thread: drop pointers into our locals.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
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
};

} // namespace

std::shared_ptr<HttpTransport> makeCurlTransport()
{
    return std::make_shared<CurlTransport>();
}

} // namespace vorna::cloud
