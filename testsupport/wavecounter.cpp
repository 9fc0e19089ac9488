/*
 * WaveCounter wraps a curl transport. Its send() counts each request and its wave, can add a delay
 * or a simulated failure, and then forwards to the real transport. reset() clears the totals
 * between measured runs. percentile and printFigures turn the per-run figures into one printed
 * line.
 */
#include "wavecounter.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace vorna::testsupport {

cloud::HttpResponse WaveCounter::send(const cloud::HttpRequest &request)
{
    ++m_requests;
    const int inFlight = ++m_inFlight;
    // A new wave starts whenever the in-flight count rises from 0 to 1.
    if (inFlight == 1)
        ++m_waves;
    int most = m_mostInFlight;
    // The retry loop raises the recorded peak only while inFlight exceeds it; a failed exchange
    // reloads most.
    while (inFlight > most && !m_mostInFlight.compare_exchange_weak(most, inFlight)) {
    }
    QElapsedTimer waited;
    waited.start();
    if (m_latencyMs > 0)
        QThread::msleep(ulong(m_latencyMs.load()));
    cloud::HttpResponse response;
    // A failing request never reaches the inner transport, but it is still counted and delayed.
    if (!m_failing.isEmpty() && request.body.contains(m_failing))
        response.error = QStringLiteral("connection refused");
    else
        response = m_inner->send(request);
    m_waitedNs += waited.nsecsElapsed();
    --m_inFlight;
    return response;
}

void WaveCounter::reset()
{
    m_requests = 0;
    m_waves = 0;
    // The in-flight count is left alone, because requests may still be running.
    m_mostInFlight = 0;
    m_waitedNs = 0;
}

double percentile(QList<double> samples, double p)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // This is nearest rank with rounding. With 5 samples and p = 0.95, the index is 0.95 * 4 + 0.5
    // = 4.3, giving 4. For the median of 4 samples, 1.5 + 0.5 = 2 picks the upper middle sample.
    const qsizetype at = std::min<qsizetype>(samples.size() - 1, qsizetype(p * double(samples.size() - 1) + 0.5));
    return samples[at];
}

void printFigures(const char *name, const QList<int> &waves, const QList<int> &requests, const QList<double> &ms)
{
    const auto range = [](const QList<int> &counts) {
        if (counts.isEmpty())
            return QStringLiteral("0");
        const auto [fewest, most] = std::minmax_element(counts.begin(), counts.end());
        return *fewest == *most ? QString::number(*fewest) : QStringLiteral("%1-%2").arg(*fewest).arg(*most);
    };
    std::printf("%-44s waves %5s  requests %5s  median %7.2f ms  p95 %7.2f ms  (n=%d)\n", name,
                qPrintable(range(waves)), qPrintable(range(requests)), percentile(ms, 0.5), percentile(ms, 0.95),
                int(ms.size()));
}

} // namespace vorna::testsupport
