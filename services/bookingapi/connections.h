#pragma once
// How the booking service meets its clients: one thread accepts connections (from a listening
// queue as long as the system allows) and reads each request until it is whole, within a
// deadline for headers and body together; only whole requests reach the workers, which answer
// them through the HTTP library's routing. A client that sends slowly therefore holds no worker,
// and one that does not finish in time is answered 408 and closed.
//
// Stopping stops accepting, takes the connections already waiting in the listening queue, and
// answers every request already received before run() returns; a connection that has sent
// nothing gets a short grace, one in the middle of a request the rest of its deadline.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vorna::bookingapi {

struct ConnectionLimits {
    int workers = 16;
    int requestDeadlineMs = 10000;     // the whole request, headers and body
    int stopGraceMs = 2000;            // for a connection that has sent nothing when the stop comes
    int writeTimeoutMs = 5000;         // without progress while writing an answer
    size_t maxHeaderBytes = 32 * 1024; // past this without the end of the headers, the request
                                       // goes to the library as it is, which refuses it
    int maxConnections = 640;          // open at once; the rest wait in the listening queue
};

class ConnectionServer : public httplib::Server {
public:
    explicit ConnectionServer(ConnectionLimits limits = {});
    ~ConnectionServer() override;

    // Binds host:port (0: a free port) with the largest listening queue the system allows. The
    // port bound, or -1.
    int bindAndListen(const std::string &host, int port);
    // Serves until stop(), then answers what was received and returns; false when it could not
    // serve at all.
    bool serve();
    // Safe from any thread, the signal-waiting one included.
    void stop();

    // A request that does not arrive whole in time is answered 408 with `body` (JSON) and its
    // connection closed; `closed` is then called on the accepting thread with the milliseconds
    // the request had.
    void onRequestTimeout(std::string body, std::function<void(int ms)> closed)
    {
        m_timeoutBody = std::move(body);
        m_onTimeout = std::move(closed);
    }

    // How the listening socket was set up, for the log and the tests.
    int listenBacklog() const { return m_backlog; }

private:
    struct Connection;
    class BufferedStream;

    void accept(bool ignoreLimit);
    void readFrom(Connection &c);
    void dispatch(Connection &c);
    void close(Connection &c, bool timedOut);
    void work();
    void answer(std::unique_ptr<Connection> c);
    void wake();
    void stopAccepting();
    bool belowLimit();

    ConnectionLimits m_limits;
    int m_listen = -1;
    int m_epoll = -1;
    std::atomic<int> m_wakeup{-1}; // stop() reads it on any thread
    int m_backlog = 0;
    bool m_listening = false;      // the listening socket is in the epoll set
    std::atomic<bool> m_stopping{false};
    bool m_stopHandled = false;
    std::unordered_map<int, std::unique_ptr<Connection>> m_open;   // in the accepting thread's care

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::unique_ptr<Connection>> m_jobs;          // whole requests for the workers
    std::vector<std::unique_ptr<Connection>> m_returned;     // kept alive, back for the next request
    int m_busy = 0;                                          // queued or being answered
    bool m_workersDone = false;
    std::vector<std::thread> m_workers;

    std::string m_timeoutBody = R"({"error":"timeout"})";
    std::function<void(int ms)> m_onTimeout;
};

// What the bytes received on a connection hold of the request they begin.
struct RequestFrame {
    bool whole = false;           // headers and body are all there
    bool refusedAsIs = false;     // headers past the limit, a body declared over it, or a framing
                                  // the library must refuse: whole as it is, and the connection
                                  // closes after the answer
    bool expectsContinue = false; // the client waits for "100 Continue" before its body
};
RequestFrame frameRequest(const std::string &bytes, size_t maxHeaderBytes, size_t maxBodyBytes);

} // namespace vorna::bookingapi
