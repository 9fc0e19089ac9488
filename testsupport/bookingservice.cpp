/*
 * Starts the booking service executable as a child process for a test, learns its address from
 * what it prints, and stops it while reporting how it ended. The constructor opens the log file,
 * builds the environment and arguments, then reads standard output until the "listening on" line
 * gives the base URL, throwing if the process never starts or never announces. The destructor
 * calls stop(), and log() rereads the file that standard error was sent to.
 */
#include "testsupport/bookingservice.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cstdio>
#include <stdexcept>

namespace vorna::testsupport {

QString bookingServiceExecutable()
{
    // A non-empty VORNA_BOOKING_EXE overrides the path built in at compile time.
    const QString fromEnv = qEnvironmentVariable("VORNA_BOOKING_EXE");
    return fromEnv.isEmpty() ? QStringLiteral(VORNA_BOOKING_EXE_DEFAULT) : fromEnv;
}

BookingService::BookingService(const QMap<QString, QString> &extraEnv)
    : m_process(std::make_unique<QProcess>())
{
    // The log goes to a file: a pipe nobody reads would fill up and stall the service.
    if (!m_log.open())
        throw std::runtime_error("cannot create the booking service's log file");
    // The test's own environment is kept, and extraEnv replaces any variable of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    m_process->setProcessEnvironment(env);
    m_process->setStandardErrorFile(m_log.fileName());
    // Port 0 lets the system pick a free port, so the real address must be read from the service's
    // output.
    m_process->start(bookingServiceExecutable(),
                     {QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_process->waitForStarted(60000))
        throw std::runtime_error("the booking service did not start: " + bookingServiceExecutable().toStdString());

    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray out;
    // The listening line decides; the bound only ends a start that hangs on a busy machine.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 120000) {
        if (m_process->state() != QProcess::Running)
            break;
        m_process->waitForReadyRead(200);
        // Output is accumulated, so a line split across two reads still matches.
        out += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            m_baseUrl = QUrl(match.captured(1));
            return;
        }
    }
    // The child is killed before throwing so a failed start does not leave it running.
    m_process->kill();
    m_process->waitForFinished(5000);
    throw std::runtime_error("the booking service did not announce its address; log: " + log().toStdString());
}

BookingService::~BookingService()
{
    stop();
}

qint64 BookingService::pid() const
{
    return m_process->processId();
}

QByteArray BookingService::log() const
{
    QFile file(m_log.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool BookingService::stop(int timeoutMs)
{
    bool hung = false;
    if (m_process->state() != QProcess::NotRunning) {
        // A polite terminate first; kill only once timeoutMs passes without an exit.
        m_process->terminate();
        if (!m_process->waitForFinished(timeoutMs)) {
            hung = true;
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Clean needs no hang, a normal exit and status 0.
    const bool clean = !hung && m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    if (!clean) {
        // Whoever sees the failure needs to know how it ended and what it logged last.
        const QByteArray logged = log();
        std::fprintf(stderr, "booking service %s (%s %d); the end of its log:\n%s\n",
                     hung ? "did not stop within the bound" : "did not end cleanly",
                     m_process->exitStatus() == QProcess::CrashExit ? "signal" : "status", m_process->exitCode(),
                     logged.right(6000).constData());
    }
    return clean;
}

} // namespace vorna::testsupport
