#pragma once
// The real booking service executable, started for a test or benchmark on a free port with the
// current emulator environment, and stopped the way a process manager stops it (SIGTERM).

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryFile>
#include <QUrl>

#include <memory>

namespace vorna::testsupport {

// The executable: $VORNA_BOOKING_EXE, else the one in this build tree.
QString bookingServiceExecutable();

class BookingService {
public:
    // Starts the service with the process environment plus `extraEnv`, and waits for its
    // listening line. Throws std::runtime_error when it ends or hangs (two minutes) before that.
    explicit BookingService(const QMap<QString, QString> &extraEnv = {});
    ~BookingService();

    BookingService(const BookingService &) = delete;
    BookingService &operator=(const BookingService &) = delete;

    QUrl baseUrl() const { return m_baseUrl; }
    int port() const { return m_baseUrl.port(); }
    qint64 pid() const;

    // Everything the service wrote to its error output (its log lines) so far.
    QByteArray log() const;

    // Sends SIGTERM and waits for the exit; true when it ended by itself with status 0.
    bool stop(int timeoutMs = 60000);

private:
    std::unique_ptr<QProcess> m_process;
    QTemporaryFile m_log;
    QUrl m_baseUrl;
};

} // namespace vorna::testsupport
