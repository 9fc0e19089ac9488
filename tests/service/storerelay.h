#pragma once
// A relay between the booking service and the Firestore emulator: it passes every request on,
// and while it holds, each request waits in it until the test releases them. The service is
// pointed at it through FIRESTORE_EMULATOR_HOST.

#include <httplib.h>

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vorna::servicetest {

class HoldingStoreRelay {
public:
    // `target` is the emulator's "host:port".
    explicit HoldingStoreRelay(const QString &target)
        : m_host(target.section(u':', 0, 0).toStdString())
        , m_port(target.section(u':', 1).toInt())
    {
        // Every held request keeps a thread of the relay.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        const auto forward = [this](const httplib::Request &req, httplib::Response &res) {
            {
                std::unique_lock lock(m_mutex);
                ++m_waiting;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_holding; });
                --m_waiting;
            }
            httplib::Client store(m_host, m_port);
            store.set_read_timeout(30, 0);
            httplib::Request out;
            out.method = req.method;
            out.path = req.target;
            out.body = req.body;
            for (const auto &[name, value] : req.headers) {
                if (name == "Authorization" || name == "Content-Type")
                    out.headers.emplace(name, value);
            }
            const httplib::Result answer = store.send(out);
            if (!answer) {
                res.status = 502;
                return;
            }
            res.status = answer->status;
            res.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
        };
        m_server.Get(".*", forward);
        m_server.Post(".*", forward);
        m_server.Patch(".*", forward);
        m_server.Delete(".*", forward);
        m_port0 = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }

    ~HoldingStoreRelay()
    {
        release();
        m_server.stop();
        m_thread.join();
    }

    // "127.0.0.1:port", for FIRESTORE_EMULATOR_HOST.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port0); }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_holding = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_holding = false;
        }
        m_changed.notify_all();
    }
    // Requests waiting in the relay now.
    int waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

private:
    std::string m_host;
    int m_port;
    int m_port0 = -1;
    httplib::Server m_server;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace vorna::servicetest
