/*
 * Implements ConnectionServer as one accepting thread plus a pool of workers. serve() runs an
 * epoll loop over the listening socket, an eventfd used for wakeups, and every connection that is
 * still gathering a request. readFrom appends bytes and asks frameRequest whether the request is
 * whole; only then does dispatch move the Connection onto m_jobs for a worker. A worker's answer()
 * feeds the bytes to the library through BufferedStream. It then either closes the socket or
 * pushes the connection onto m_returned and writes the eventfd so the loop registers it again.
 * m_open is touched only by the accepting thread; m_jobs, m_returned and m_busy are shared under
 * m_mutex.
 */
#include "connections.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorna::bookingapi {

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock so deadlines do not jump when the wall clock is set; only differences
// between its values mean anything.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Compares byte by byte, ignoring case, so "Content-Length" matches "content-length".
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Strips spaces and tabs at both ends plus a trailing carriage return, so "  5\r" becomes "5".
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Where the chunked body starting at `from` ends, or npos while more is to come; `malformed`
// when it cannot be a chunked body.
size_t chunkedEnd(const std::string &bytes, size_t from, bool &malformed)
{
    // Trace of "5\r\nhello\r\n0\r\n\r\n": size 5, skip "hello" and its CRLF, size 0, then the
    // empty trailer line, and the index just past it is returned.
    size_t at = from;
    for (;;) {
        const size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string::npos)
            return std::string::npos;
        std::string_view line = trimmed(std::string_view(bytes).substr(at, lineEnd - at));
        // Chunk extensions after ';' are ignored.
        line = line.substr(0, line.find(';'));
        // At most 15 hex digits keeps the size below 2^60, so stoul and the sums below cannot
        // overflow a 64-bit value.
        if (line.empty() || line.size() > 15 || !std::all_of(line.begin(), line.end(), ::isxdigit)) {
            malformed = true;
            return std::string::npos;
        }
        const size_t size = std::stoul(std::string(line), nullptr, 16);
        at = lineEnd + 1;
        if (size == 0) {
            // Trailer lines up to an empty one.
            for (;;) {
                const size_t end = bytes.find('\n', at);
                if (end == std::string::npos)
                    return std::string::npos;
                const bool empty = trimmed(std::string_view(bytes).substr(at, end - at)).empty();
                at = end + 1;
                if (empty)
                    return at;
            }
        }
        // The data must be there plus at least one byte of its line break before that byte is
        // examined.
        if (bytes.size() < at + size + 1)
            return std::string::npos;
        at += size;
        // The data's closing line break.
        if (bytes[at] == '\r')
            ++at;
        // After a '\r', the '\n' may not have arrived yet.
        if (at >= bytes.size())
            return std::string::npos;
        if (bytes[at] != '\n') {
            malformed = true;
            return std::string::npos;
        }
        ++at;
    }
}

// The largest listening queue the kernel takes; it caps any larger request to it anyway.
int largestBacklog()
{
    // Falls back to SOMAXCONN when the file cannot be read or holds no positive number.
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    bool ok = false;
    const int value = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt(&ok) : 0;
    return ok && value > 0 ? value : SOMAXCONN;
}

} // namespace

RequestFrame frameRequest(const std::string &bytes, size_t maxHeaderBytes, size_t maxBodyBytes)
{
    RequestFrame frame;
    // The headers end at the first blank line, written either with CRLF or with bare LF.
    const size_t crlf = bytes.find("\r\n\r\n");
    const size_t lf = bytes.find("\n\n");
    size_t headersEnd = std::string::npos;
    // Takes whichever blank line comes first; an "\n\n" found at or after crlf+2 lies past the
    // CRLF blank line and loses.
    if (crlf != std::string::npos && (lf == std::string::npos || crlf + 2 <= lf))
        headersEnd = crlf + 4;
    else if (lf != std::string::npos)
        headersEnd = lf + 2;
    // Without the end of the headers inside the limit, the frame waits for more bytes; once more
    // than the limit has arrived, it goes to the library as it is, to be refused.
    if (headersEnd == std::string::npos || headersEnd > maxHeaderBytes) {
        if (bytes.size() > maxHeaderBytes)
            frame.whole = frame.refusedAsIs = true;
        return frame;
    }

    std::optional<size_t> length;
    bool chunked = false;
    std::string_view headers = std::string_view(bytes).substr(0, headersEnd);
    // A found headersEnd guarantees a line break here, so only the request line is dropped.
    headers.remove_prefix(std::min(headers.size(), headers.find('\n') + 1));   // the request line
    while (!headers.empty()) {
        const size_t end = headers.find('\n');
        const std::string_view line = headers.substr(0, end);
        headers.remove_prefix(end == std::string_view::npos ? headers.size() : end + 1);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameName(name, "content-length")) {
            // Accepts digits only, at most 18 of them, so stoull fits; a later Content-Length
            // header replaces an earlier one's value.
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), ::isdigit)) {
                frame.whole = frame.refusedAsIs = true;
                return frame;
            }
            length = std::stoull(std::string(value));
        } else if (sameName(name, "transfer-encoding")) {
            // Lower-cases the value while searching, so "Chunked" and "gzip, chunked" both count.
            chunked = std::search(value.begin(), value.end(), std::string_view("chunked").begin(),
                                  std::string_view("chunked").end(),
                                  [](char x, char y) { return std::tolower(x) == y; })
                      != value.end();
        } else if (sameName(name, "expect")) {
            frame.expectsContinue = sameName(value, "100-continue");
        }
    }
    if (chunked) {
        bool malformed = false;
        const size_t end = chunkedEnd(bytes, headersEnd, malformed);
        // An unfinished chunked body is refused once more than maxBodyBytes + maxHeaderBytes bytes
        // follow the headers.
        if (malformed || (end == std::string::npos && bytes.size() - headersEnd > maxBodyBytes + maxHeaderBytes)) {
            frame.whole = frame.refusedAsIs = true;
            return frame;
        }
        frame.whole = end != std::string::npos;
        return frame;
    }
    // Without Content-Length the body is empty, so the request is whole as soon as its headers
    // are.
    const size_t body = length.value_or(0);
    if (body > maxBodyBytes) {
        frame.whole = frame.refusedAsIs = true;
        return frame;
    }
    // Bytes beyond the declared body belong to the next request; BufferedStream::unread hands them
    // back.
    frame.whole = bytes.size() >= headersEnd + body;
    return frame;
}

struct ConnectionServer::Connection {
    int fd = -1;
    std::string received;           // bytes read and not yet answered
    qint64 deadlineMs = 0;          // the request begun must be whole by then; idle: closed then
    bool midRequest = false;        // bytes of a request arrived (a new connection counts as one)
    // Copied from the frame at dispatch; answer() then closes the connection after replying.
    bool refusedAsIs = false;
    // Lets "100 Continue" go out at most once per request; reset after each answer.
    bool continueSent = false;
    int answered = 0;               // requests answered on this connection
    std::string remoteIp;
    int remotePort = -1;
};

// The stream the library reads a request from and writes its answer to: the bytes already
// received first, then the socket, never past the request's deadline.
class ConnectionServer::BufferedStream : public httplib::Stream {
public:
    BufferedStream(Connection &c, int writeTimeoutMs) : m_c(c), m_writeTimeoutMs(writeTimeoutMs) {}

    // Buffered bytes count as readable; otherwise it waits on the socket for the rest of the
    // request's deadline.
    bool is_readable() const override { return m_at < m_c.received.size() || waitFor(POLLIN, remainingMs()); }
    bool is_writable() const override { return waitFor(POLLOUT, m_writeTimeoutMs); }

    // Serves the gathered bytes first, then the socket; -1 once the deadline passes, and 0 passes
    // through when the peer has closed.
    ssize_t read(char *ptr, size_t size) override
    {
        if (m_at < m_c.received.size()) {
            const size_t n = std::min(size, m_c.received.size() - m_at);
            std::memcpy(ptr, m_c.received.data() + m_at, n);
            m_at += n;
            return ssize_t(n);
        }
        if (!waitFor(POLLIN, remainingMs()))
            return -1;
        const ssize_t n = ::recv(m_c.fd, ptr, size, 0);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? -1 : n;
    }

    // The write timeout applies to each stall, not to the whole answer; MSG_NOSIGNAL makes a
    // closed peer give an error instead of SIGPIPE.
    ssize_t write(const char *ptr, size_t size) override
    {
        size_t sent = 0;
        while (sent < size) {
            const ssize_t n = ::send(m_c.fd, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(POLLOUT, m_writeTimeoutMs))
                continue;
            if (n < 0 && errno == EINTR)
                continue;
            return -1;
        }
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_c.remoteIp;
        port = m_c.remotePort;
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        ip.clear();
        port = -1;
        if (::getsockname(m_c.fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        char host[NI_MAXHOST];
        char service[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host, service, sizeof service,
                          NI_NUMERICHOST | NI_NUMERICSERV)
            == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }

    socket_t socket() const override { return m_c.fd; }

    // The bytes received past what the library read: the next request on the connection.
    std::string unread() const { return m_c.received.substr(std::min(m_at, m_c.received.size())); }

private:
    // Clamped at 0 once the deadline has passed, so poll returns at once.
    int remainingMs() const { return int(std::clamp<qint64>(m_c.deadlineMs - nowMs(), 0, INT_MAX)); }

    // POLLHUP counts as ready, so the following recv or send sees the close instead of waiting out
    // the timeout; EINTR retries with the full timeout.
    bool waitFor(short events, int timeoutMs) const
    {
        pollfd p{m_c.fd, events, 0};
        for (;;) {
            const int ready = ::poll(&p, 1, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && (p.revents & (events | POLLHUP)) != 0;
        }
    }

    Connection &m_c;
    int m_writeTimeoutMs;
    // How far into `received` the library has read.
    size_t m_at = 0;
};

ConnectionServer::ConnectionServer(ConnectionLimits limits)
    : m_limits(limits)
{
}

// stop() first, then every descriptor still held is closed.
ConnectionServer::~ConnectionServer()
{
    stop();
    for (auto &[fd, c] : m_open)
        ::close(fd);
    for (int fd : {m_listen, m_epoll, m_wakeup.load()})
        if (fd >= 0)
            ::close(fd);
}

// Tries each address getaddrinfo returns until one binds and listens; SO_REUSEADDR lets a restart
// bind while old connections linger.
int ConnectionServer::bindAndListen(const std::string &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return -1;
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    m_backlog = largestBacklog();
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, m_backlog) == 0) {
            m_listen = fd;
            break;
        }
        ::close(fd);
    }
    if (m_listen < 0)
        return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&bound), &length);
    // Reads back the bound port, which differs from `port` only when 0 was asked for.
    return bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
}

void ConnectionServer::stop()
{
    // The exchange lets only the first call write the eventfd; before serve() creates it, wake()
    // does nothing and serve() checks m_stopping itself.
    if (!m_stopping.exchange(true))
        wake();
}

void ConnectionServer::wake()
{
    // Each write adds 1 to the eventfd counter, so several wakes before the loop reads collapse
    // into one read.
    if (const int wakeup = m_wakeup; wakeup >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeup, &one, sizeof one);
    }
}

bool ConnectionServer::serve()
{
    if (m_listen < 0)
        return false;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeup = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wakeup < 0)
        return false;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wakeup;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeup, &event);
    event.data.fd = m_listen;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &event);
    m_listening = true;
    // A stop asked for before the wakeup existed.
    if (m_stopping)
        wake();

    // Workers start only after the epoll set exists, since answer() ends with wake().
    for (int i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { work(); });

    // At most 256 events per wait; the rest are reported on the next pass.
    std::vector<epoll_event> events(256);
    for (;;) {
        // stopAccepting runs once, on this thread, on the first pass after stop().
        if (m_stopping && !m_stopHandled)
            stopAccepting();
        // The next deadline bounds the wait.
        const qint64 now = nowMs();
        qint64 next = -1;
        for (auto it = m_open.begin(); it != m_open.end();) {
            Connection &c = *it->second;
            // The iterator is advanced first because close() erases the connection from m_open.
            ++it;
            // A 408 goes only to a connection with bytes of a request; an idle kept connection or
            // a new one that sent nothing is closed silently.
            if (c.deadlineMs <= now)
                close(c, c.midRequest && !c.received.empty());
            else if (next < 0 || c.deadlineMs < next)
                next = c.deadlineMs;
        }
        // Leaves only when nothing is open, queued, being answered or waiting to come back.
        if (m_stopHandled) {
            std::lock_guard lock(m_mutex);
            if (m_open.empty() && m_busy == 0 && m_returned.empty())
                break;
        }
        // Puts the listening socket back once accept() has taken it out at the limit and a slot is
        // free again.
        if (!m_listening && !m_stopHandled && belowLimit()) {
            epoll_event listen{};
            listen.events = EPOLLIN;
            listen.data.fd = m_listen;
            ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_listen, &listen);
            m_listening = true;
        }
        // With no deadlines it waits without end; wakeups and arriving bytes still end the wait.
        const int timeout = next < 0 ? -1 : int(std::clamp<qint64>(next - nowMs(), 0, INT_MAX));
        const int ready = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
        // Any epoll error other than an interruption ends the loop, and the workers are then
        // joined.
        if (ready < 0 && errno != EINTR)
            break;
        for (int i = 0; i < std::max(ready, 0); ++i) {
            const int fd = events[size_t(i)].data.fd;
            if (fd == m_wakeup) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(m_wakeup, &count, sizeof count);
                std::vector<std::unique_ptr<Connection>> back;
                {
                    std::lock_guard lock(m_mutex);
                    back.swap(m_returned);
                }
                for (auto &c : back) {
                    if (m_stopHandled && c->received.empty()) {
                        // Answered just as the stop came: nothing more was asked.
                        ::close(c->fd);
                        continue;
                    }
                    Connection &kept = *c;
                    // Registered before readFrom because readFrom may dispatch or close, and both
                    // look the connection up by fd.
                    m_open.emplace(kept.fd, std::move(c));
                    epoll_event in{};
                    in.events = EPOLLIN;
                    in.data.fd = kept.fd;
                    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, kept.fd, &in);
                    // Bytes of the next request may have come with the last one.
                    if (!kept.received.empty())
                        readFrom(kept);
                }
            } else if (fd == m_listen) {
                accept(false);
            } else if (const auto it = m_open.find(fd); it != m_open.end()) {
                // Events for a connection already dispatched or closed in this batch find nothing
                // and are dropped.
                readFrom(*it->second);
            }
        }
    }

    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so a waiting worker cannot miss it; workers still drain m_jobs before
        // returning.
        m_workersDone = true;
    }
    m_work.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
    return true;
}

void ConnectionServer::accept(bool ignoreLimit)
{
    // Takes connections until accept4 reports none waiting; ignoreLimit is true only while
    // stopping.
    for (;;) {
        if (!ignoreLimit && !belowLimit()) {
            // The rest wait in the listening queue until a connection closes.
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_listen, nullptr);
            m_listening = false;
            return;
        }
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;   // nothing more waiting (or out of descriptors: the queue keeps them)
        }
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        // Under a stop, a new connection gets only the grace to send its request.
        c->deadlineMs = nowMs() + (m_stopHandled ? m_limits.stopGraceMs : m_limits.requestDeadlineMs);
        // Counts as mid-request so its first byte does not restart the deadline set above.
        c->midRequest = true;
        char host[NI_MAXHOST];
        char service[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr *>(&address), length, host, sizeof host, service, sizeof service,
                          NI_NUMERICHOST | NI_NUMERICSERV)
            == 0) {
            c->remoteIp = host;
            c->remotePort = std::atoi(service);
        }
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        epoll_event in{};
        in.events = EPOLLIN;
        in.data.fd = fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &in);
        Connection &added = *c;
        m_open.emplace(fd, std::move(c));
        // Under a stop the request may already be there.
        if (m_stopHandled)
            readFrom(added);
    }
}

bool ConnectionServer::belowLimit()
{
    std::lock_guard lock(m_mutex);
    // Counts connections this thread holds plus those queued or being answered.
    return int(m_open.size()) + m_busy < m_limits.maxConnections;
}

void ConnectionServer::stopAccepting()
{
    m_stopHandled = true;
    // Connections the system completed before the stop are taken and answered too.
    accept(true);
    if (m_listening)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, m_listen, nullptr);
    m_listening = false;
    ::close(m_listen);
    m_listen = -1;
    const qint64 graceEnd = nowMs() + m_limits.stopGraceMs;
    // Pointers are copied out first because readFrom can erase entries from m_open.
    std::vector<Connection *> open;
    for (auto &[fd, c] : m_open)
        open.push_back(c.get());
    for (Connection *c : open) {
        const int fd = c->fd;
        readFrom(*c);
        // Looked up by fd before touching `c`, since readFrom may have closed and destroyed it.
        const auto it = m_open.find(fd);
        if (it == m_open.end())
            continue;   // answered or gone
        if (c->received.empty() && c->answered > 0)
            close(*c, false);   // idle between requests: nothing was asked
        else if (c->received.empty())
            c->deadlineMs = std::min(c->deadlineMs, graceEnd);
    }
}

void ConnectionServer::readFrom(Connection &c)
{
    char chunk[16 * 1024];
    bool peerClosed = false;
    // Reads until the socket has nothing more, because each event reports only that bytes are
    // waiting.
    for (;;) {
        const ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            // A kept connection waiting idle has midRequest false; its first new byte starts a
            // fresh request deadline.
            if (!c.midRequest) {
                // The first byte of the next request on a kept connection starts its deadline.
                c.midRequest = true;
                c.deadlineMs = nowMs() + m_limits.requestDeadlineMs;
            }
            c.received.append(chunk, size_t(n));
            // Reading stops past the header limit plus the body limit plus 4096, leaving the rest
            // in the socket; frameRequest can decide with what is held.
            if (c.received.size() > m_limits.maxHeaderBytes + payload_max_length_ + 4096)
                break;
            continue;
        }
        // 0 is an orderly close; any error other than EINTR or EAGAIN is treated as a close too.
        if (n == 0)
            peerClosed = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            peerClosed = true;
        break;
    }
    if (!c.received.empty()) {
        const RequestFrame frame = frameRequest(c.received, m_limits.maxHeaderBytes, payload_max_length_);
        // A whole request is dispatched even when the peer has closed, so it is still answered.
        if (frame.whole) {
            c.refusedAsIs = frame.refusedAsIs;
            dispatch(c);
            return;
        }
        // Sent only while the body is still incomplete, and only once per request.
        if (frame.expectsContinue && !c.continueSent && !peerClosed) {
            static const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
            c.continueSent = ::send(c.fd, continueLine, sizeof continueLine - 1, MSG_NOSIGNAL) > 0;
        }
    }
    // A peer that closes before its request is whole is closed without a reply.
    if (peerClosed)
        close(c, false);
}

void ConnectionServer::dispatch(Connection &c)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    auto it = m_open.find(c.fd);
    std::unique_ptr<Connection> owned = std::move(it->second);
    m_open.erase(it);
    {
        std::lock_guard lock(m_mutex);
        // Counted in the same lock as the push, so the exit check in serve() never sees the job as
        // missing.
        ++m_busy;
        m_jobs.push_back(std::move(owned));
    }
    m_work.notify_one();
}

void ConnectionServer::close(Connection &c, bool timedOut)
{
    if (timedOut) {
        // One try, without waiting: the client has been slow enough already.
        const std::string reply = "HTTP/1.1 408 Request Timeout\r\nContent-Type: application/json; charset=utf-8\r\n"
                                  "Content-Length: "
                                  + std::to_string(m_timeoutBody.size()) + "\r\nConnection: close\r\n\r\n" + m_timeoutBody;
        [[maybe_unused]] const ssize_t n = ::send(c.fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        if (m_onTimeout)
            m_onTimeout(m_limits.requestDeadlineMs);
    }
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    // Erasing destroys the Connection, so callers must not touch `c` afterwards.
    m_open.erase(c.fd);
}

void ConnectionServer::work()
{
    for (;;) {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock lock(m_mutex);
            // Returns only when the queue is empty and the workers are told to finish, so queued
            // requests are still answered.
            m_work.wait(lock, [this] { return !m_jobs.empty() || m_workersDone; });
            if (m_jobs.empty())
                return;
            c = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        answer(std::move(c));
    }
}

void ConnectionServer::answer(std::unique_ptr<Connection> c)
{
    BufferedStream stream(*c, m_limits.writeTimeoutMs);
    // Once stopping, an answer closes its connection; so does one to a request taken as it was.
    const bool closing = m_stopping || c->refusedAsIs || c->answered + 1 >= int(keep_alive_max_count_);
    bool closedByClient = false;
    const bool written = process_request(stream, closing, closedByClient, nullptr);
    ++c->answered;
    const bool keep = written && !closing && !closedByClient && !m_stopping;
    if (keep) {
        // Bytes past this request become the next one's start; they get a request deadline, while
        // an empty buffer gets the keep-alive idle time instead.
        c->received = stream.unread();
        c->midRequest = !c->received.empty();
        c->continueSent = false;
        c->deadlineMs = nowMs() + (c->midRequest ? m_limits.requestDeadlineMs : qint64(keep_alive_timeout_sec_) * 1000);
    } else {
        ::close(c->fd);
    }
    {
        std::lock_guard lock(m_mutex);
        // The busy count drops and the connection is returned in one lock, so serve() never sees
        // it counted in neither place.
        --m_busy;
        if (keep)
            m_returned.push_back(std::move(c));
    }
    // Wakes even after a close, so the loop rechecks its exit condition and the connection limit.
    wake();
}

} // namespace vorna::bookingapi
