#pragma once
// A transport that counts the requests a piece of work sends and the waves they go out in, for
// the benchmarks that print how many round trips a screen or an action costs, and the one way
// they print a measured step. Qt Core only.

#include "store/cloud/http.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <atomic>
#include <memory>

namespace vorna::testsupport {

// Counts requests and waves: a request started while another is in flight joins its wave. The
// local emulator answers so fast that two reads started together may not overlap at all; an
// added delay per request (a network's round trip) makes the overlap of parallel reads certain,
// so the count shows the order of the requests rather than the speed of the machine.
class WaveCounter : public cloud::HttpTransport {
public:
    void setAddedLatency(int ms) { m_latencyMs = ms; }
    // Requests whose body contains `marker` get no reply, as when the network drops.
    void failWhenBodyContains(QByteArray marker) { m_failing = std::move(marker); }

    cloud::HttpResponse send(const cloud::HttpRequest &request) override;
    void reset();
    int requests() const { return m_requests; }
    int waves() const { return m_waves; }
    int inFlight() const { return m_inFlight; }
    int mostInFlight() const { return m_mostInFlight; }
    // Time spent waiting for replies since the last reset, summed over requests, in ms.
    double waitedMs() const { return double(m_waitedNs) / 1e6; }
    // TCP connections the transport underneath has opened so far (libcurl's count).
    qint64 connections() const { return cloud::connectionsOpened(*m_inner); }

private:
    std::shared_ptr<cloud::HttpTransport> m_inner = cloud::makeCurlTransport();
    QByteArray m_failing;
    std::atomic<int> m_requests{0}, m_waves{0}, m_inFlight{0}, m_mostInFlight{0};
    std::atomic<int> m_latencyMs{0};
    std::atomic<qint64> m_waitedNs{0};
};

// The sample at fraction p (0.5 the median, 0.95 the 95th percentile) of the sorted samples;
// 0 when there are none.
double percentile(QList<double> samples, double p);
inline double median(QList<double> samples) { return percentile(std::move(samples), 0.5); }

// One printed line for a step run `repeats` times: the range of its waves and requests, and the
// median and 95th percentile of its time.
void printFigures(const char *name, const QList<int> &waves, const QList<int> &requests, const QList<double> &ms);

// Runs fn(0) .. fn(repeats - 1), each counted on its own, and prints their figures.
template <class F>
void measure(const char *name, WaveCounter &counter, int repeats, F fn)
{
    QList<int> waves, requests;
    QList<double> ms;
    for (int i = 0; i < repeats; ++i) {
        counter.reset();
        QElapsedTimer timer;
        timer.start();
        fn(i);
        ms.append(double(timer.nsecsElapsed()) / 1e6);
        waves.append(counter.waves());
        requests.append(counter.requests());
    }
    printFigures(name, waves, requests, ms);
}

} // namespace vorna::testsupport
