#include "testsupport/bookingservice.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <stdexcept>

namespace vorna::testsupport {

QString bookingServiceExecutable()
{
    const QString fromEnv = qEnvironmentVariable("VORNA_BOOKING_EXE");
    return fromEnv.isEmpty() ? QStringLiteral(VORNA_BOOKING_EXE_DEFAULT) : fromEnv;
}

BookingService::BookingService(const QMap<QString, QString> &extraEnv)
    : m_process(std::make_unique<QProcess>())
{
    // The log goes to a file: a pipe nobody reads would fill up and stall the service.
    if (!m_log.open())
        throw std::runtime_error("cannot create the booking service's log file");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
        env.insert(it.key(), it.value());
    m_process->setProcessEnvironment(env);
    m_process->setStandardErrorFile(m_log.fileName());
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
        out += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(out));
        if (match.hasMatch()) {
            m_baseUrl = QUrl(match.captured(1));
            return;
        }
    }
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
    if (m_process->state() == QProcess::NotRunning)
        return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
    m_process->terminate();
    if (!m_process->waitForFinished(timeoutMs)) {
        m_process->kill();
        m_process->waitForFinished(5000);
        return false;
    }
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

} // namespace vorna::testsupport
