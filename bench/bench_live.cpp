// The live agenda against the Firestore emulator: an agenda of tomorrow open in a shown window
// (offscreen), following the store's live changes while another client of the same owner writes.
// Prints, each on its own line:
//   - the time from another client's commit (sent) to the new appointment's card painted, median
//     and 95th percentile over 40 bookings (goal: 1 s median, 2 s p95);
//   - the memory of the process after 50 and after 500 changes made elsewhere (goal: within 10 %);
//   - the documents read (REST answers and the stream, as the store bills them) by the agenda
//     left open and idle for 10 minutes (goal: 0);
//   - the time the agenda takes to show a change made right after the emulator was restarted
//     under it (goal: 10 s), on an emulator of its own (VORNA_FIRESTORE_JAR, set by
//     scripts/bench.sh).
// Never fails on speed. VORNA_BENCH_IDLE_MINUTES shortens the idle part when run by hand.

#include "benchopening.h"

#include "domain/businesstime.h"
#include "domain/lifecycle.h"
#include "store/appointmentops.h"
#include "store/businessops.h"
#include "store/cloud/listen.h"
#include "testsupport/emulator.h"
#include "ui/elements/clock.h"
#include "ui/elements/loadview.h"
#include "ui/elements/theme.h"
#include "ui/workspace/agenda/agendascreen.h"
#include "ui/workspace/agenda/daygrid.h"
#include "ui/workspace/gate/panelcontext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace vorna;
using namespace vorna::testing;

namespace {

// Counts what the store bills as reads on REST: every document in an answer to anything but a
// commit (each document carries exactly one updateTime).
class ReadCounter : public cloud::HttpTransport {
public:
    cloud::HttpResponse send(const cloud::HttpRequest &request) override
    {
        cloud::HttpResponse response = m_inner->send(request);
        ++m_requests;
        if (!request.url.contains(QLatin1String(":commit")))
            m_documents += response.body.count("\"updateTime\"");
        return response;
    }
    qint64 requests() const { return m_requests; }
    qint64 documents() const { return m_documents; }

private:
    std::shared_ptr<cloud::HttpTransport> m_inner = cloud::makeCurlTransport();
    std::atomic<qint64> m_requests{0}, m_documents{0};
};

// Runs the event loop until `done` holds or `limitMs` passed; returns whether it holds.
bool spinUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Notes the first paint of the day by barber's grid once it holds a given appointment's block.
class PaintWatch : public QObject {
public:
    void expect(DayGrid *grid, const QString &appointmentId)
    {
        m_grid = grid;
        m_id = appointmentId;
        m_painted = false;
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_grid && watched == m_grid->viewport() && !m_id.isEmpty()
            && m_grid->model().blockOf(m_id) >= 0)
            m_painted = true;
        return false;
    }

private:
    QPointer<DayGrid> m_grid;
    QString m_id;
    bool m_painted = false;
};

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// One owner's business with its agenda open on tomorrow, on the emulator at `host`.
struct OpenAgenda {
    QString uid = testsupport::newUid();
    std::shared_ptr<ReadCounter> reads = std::make_shared<ReadCounter>();
    std::shared_ptr<cloud::Firestore> db;
    std::shared_ptr<cloud::Firestore> other;
    std::shared_ptr<cloud::ListenStream> live;
    Resource station;
    std::unique_ptr<PanelContext> context;
    std::unique_ptr<AgendaScreen> screen;
    DayGrid *dayGrid = nullptr;

    explicit OpenAgenda(const QString &host)
    {
        cloud::FirestoreOptions options = testsupport::firestoreOptions(testsupport::forgedIdToken(uid));
        options.baseUrl = QStringLiteral("http://") + host;
        db = std::make_shared<cloud::Firestore>(reads, options);
        other = std::make_shared<cloud::Firestore>(cloud::makeCurlTransport(), options);
        live = std::make_shared<cloud::ListenStream>(testsupport::listenOptions(testsupport::forgedIdToken(uid), host));
    }

    void seed()
    {
        createBusiness(*other, uid, QStringLiteral("Barbería En Vivo"), systemNow());
        station = ensureAgendaResource(*other, uid, systemNow());
    }

    void open()
    {
        const Business business{QStringLiteral("Barbería En Vivo"), std::nullopt, std::nullopt, std::nullopt};
        context = std::make_unique<PanelContext>(uid, db, live, business, systemNow, PanelContext::ReloadBusiness());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("dia"), addDays(todayKey(systemNow()), 1));
        screen = std::make_unique<AgendaScreen>(*context, query);
        screen->resize(1280, 820);
        screen->show();
        dayGrid = screen->findChild<DayGrid *>();
    }

    // What the stream has done, for a change that never arrived.
    QString streamState() const
    {
        return QStringLiteral("stream %1, %2 connections, %3 documents received, grid of %4 with %5 blocks")
            .arg(live->isConnected() ? QStringLiteral("connected") : QStringLiteral("not connected"))
            .arg(live->connectionsMade())
            .arg(live->documentsReceived())
            .arg(grid() ? grid()->model().day : QStringLiteral("no day"))
            .arg(grid() ? grid()->model().blocks.size() : 0);
    }

    // At 1280 wide the agenda opens on the day by barber; the screen keeps its one grid.
    DayGrid *grid() const { return dayGrid; }

    bool shows(const QString &id) const { return grid() && grid()->model().blockOf(id) >= 0; }

    // Where the grid shows the appointment `id` to start, if it shows it.
    std::optional<Instant> shownStart(const QString &id) const
    {
        const int b = grid() ? grid()->model().blockOf(id) : -1;
        return b < 0 ? std::nullopt : std::optional<Instant>(grid()->model().blocks[b].appointment.startsAt);
    }

    // Another client books a quarter hour of tomorrow for customer number `who`; returns the
    // new id.
    QString book(int quarter, const QString &name, int who)
    {
        const Customer customer{QStringLiteral("8-%1-%2").arg(100 + who).arg(1000 + who), name,
                                QStringLiteral("+5076%1").arg(1000000 + who, 7, 10, QLatin1Char('0')), std::nullopt};
        const Instant start = localTime(addDays(todayKey(systemNow()), 1), QStringLiteral("07:00")).plusMinutes(15 * quarter);
        const CreateAppointmentResult result =
            createAppointment(*other, uid, customer, station, start, 15, QStringLiteral("Corte"), std::nullopt, systemNow());
        return result.ok ? result.id : QString();
    }
};

int idleMinutes()
{
    bool ok = false;
    const int minutes = qEnvironmentVariableIntValue("VORNA_BENCH_IDLE_MINUTES", &ok);
    return ok && minutes > 0 ? minutes : 10;
}

void changePainted(OpenAgenda &agenda, PaintWatch &watch)
{
    // Every booking takes the first quarter hour of the day, at the top of the screen, and is
    // cancelled again once measured, so each new card is painted where the owner looks.
    QList<double> samples;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer t;
        t.start();
        const QString id = agenda.book(0, QStringLiteral("Cliente %1").arg(i), i);
        if (id.isEmpty()) {
            std::printf("booking %d was refused\n", i);
            continue;
        }
        watch.expect(agenda.grid(), id);
        if (!spinUntil([&] { return watch.painted(); }, 10000)) {
            std::printf("booking %d never reached the agenda (%s)\n", i, qPrintable(agenda.streamState()));
            return;
        }
        samples.append(double(t.nsecsElapsed()) / 1e6);
        applyAppointmentEvent(*agenda.other, agenda.uid, id, AppointmentEvent::Cancel, systemNow());
        spinUntil([&] { return !agenda.shows(id); }, 10000);
    }
    std::printf("live: change painted median %.0f ms, p95 %.0f ms\n", testsupport::median(samples),
                testsupport::percentile(samples, 0.95));
}

void memoryOverChanges(OpenAgenda &agenda)
{
    // One appointment moved back and forth by another client: each move redraws the day.
    const QString id = agenda.book(60, QStringLiteral("Cliente que se mueve"), 60);
    const QString day = addDays(todayKey(systemNow()), 1);
    double after50 = 0;
    for (int i = 1; i <= 500; ++i) {
        const Instant to = localTime(day, i % 2 ? QStringLiteral("19:00") : QStringLiteral("19:30"));
        moveAppointment(*agenda.other, agenda.uid, id, agenda.station, to);
        if (!spinUntil([&] { return agenda.shownStart(id) == to; }, 10000)) {
            std::printf("move %d never reached the agenda (%s)\n", i, qPrintable(agenda.streamState()));
            return;
        }
        if (i == 50) {
            spinFor(200);
            after50 = residentMb();
        }
    }
    spinFor(200);
    const double after500 = residentMb();
    std::printf("live: memory after 50 changes %.1f MB, after 500 %.1f MB (%+.1f %%)\n", after50, after500,
                after50 > 0 ? (after500 - after50) * 100.0 / after50 : 0.0);
}

void idle(OpenAgenda &agenda)
{
    const int minutes = idleMinutes();
    spinFor(2000);   // the last change's reload settles
    const qint64 restBefore = agenda.reads->documents();
    const qint64 streamBefore = agenda.live->documentsReceived();
    spinFor(minutes * 60 * 1000);
    const qint64 read = agenda.reads->documents() - restBefore + agenda.live->documentsReceived() - streamBefore;
    std::printf("live: idle agenda %d min: %lld documents read\n", minutes, static_cast<long long>(read));
}

quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A Firestore emulator of this benchmark's own, with the access rules uploaded.
class OwnEmulator {
public:
    OwnEmulator(QString jar, quint16 port) : m_jar(std::move(jar)), m_port(port) {}
    ~OwnEmulator() { stop(); }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

    bool start()
    {
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("java"),
                        {QStringLiteral("-Xmx512m"), QStringLiteral("-cp"), m_jar,
                         QStringLiteral("com.google.cloud.datastore.emulator.firestore.CloudFirestore"),
                         QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                         QString::number(m_port), QStringLiteral("--project_id"), QString::fromUtf8(qgetenv("VORNA_PROJECT_ID")),
                         QStringLiteral("--single_project_mode"), QStringLiteral("true")});
        if (!m_process.waitForStarted(30000))
            return false;
        auto http = cloud::makeCurlTransport();
        const bool up = spinUntil(
            [&] {
                cloud::HttpRequest ping;
                ping.method = "GET";
                ping.url = QStringLiteral("http://%1/").arg(host());
                ping.timeoutMs = 500;
                return http->send(ping).status == 200;
            },
            60000);
        if (!up)
            return false;
        QFile rules(QStringLiteral(VORNA_RULES_FILE));
        if (!rules.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject file{{QStringLiteral("name"), QStringLiteral("firestore.rules")},
                               {QStringLiteral("content"), QString::fromUtf8(rules.readAll())}};
        cloud::HttpRequest upload;
        upload.method = "PUT";
        upload.url = QStringLiteral("http://%1/emulator/v1/projects/%2:securityRules")
                         .arg(host(), QString::fromUtf8(qgetenv("VORNA_PROJECT_ID")));
        upload.headers = {{"Content-Type", "application/json"}};
        upload.body = QJsonDocument(QJsonObject{{QStringLiteral("rules"),
                                                 QJsonObject{{QStringLiteral("files"), QJsonArray{file}}}}})
                          .toJson(QJsonDocument::Compact);
        return http->send(upload).status == 200;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(30000);
    }

private:
    QString m_jar;
    quint16 m_port;
    QProcess m_process;
};

void reconnect(PaintWatch &watch)
{
    const QString jar = QString::fromLocal8Bit(qgetenv("VORNA_FIRESTORE_JAR"));
    if (jar.isEmpty()) {
        std::printf("live: reconnect after emulator restart: not measured (VORNA_FIRESTORE_JAR is not set)\n");
        return;
    }
    OwnEmulator emulator(jar, freePort());
    if (!emulator.start()) {
        std::printf("live: reconnect after emulator restart: not measured (the emulator did not start)\n");
        return;
    }
    OpenAgenda agenda(emulator.host());
    agenda.seed();
    agenda.open();
    const QString before = agenda.book(0, QStringLiteral("Antes del corte"), 0);
    if (!spinUntil([&] { return agenda.shows(before); }, 20000)) {
        std::printf("live: reconnect after emulator restart: not measured (the agenda never followed)\n");
        return;
    }
    // Down and up again on the same port: every document is gone with the old process.
    emulator.stop();
    spinFor(1000);
    if (!emulator.start()) {
        std::printf("live: reconnect after emulator restart: not measured (the emulator did not come back)\n");
        return;
    }
    QElapsedTimer t;
    t.start();
    agenda.seed();
    const QString after = agenda.book(1, QStringLiteral("Después del corte"), 1);
    watch.expect(agenda.grid(), after);
    if (!spinUntil([&] { return watch.painted(); }, 60000)) {
        std::printf("live: reconnect after emulator restart: more than 60 s\n");
        return;
    }
    std::printf("live: reconnect after emulator restart: %.1f s\n", double(t.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    theme::install(app);
    const std::optional<BenchOpening> opening = openBenchmark("Live agenda");
    if (!opening)
        return 1;
    PaintWatch watch;
    app.installEventFilter(&watch);

    {
        OpenAgenda agenda{testsupport::firestoreHost()};
        agenda.seed();
        agenda.open();
        if (!spinUntil([&] { return agenda.screen->findChild<LoadView *>()->page() == LoadView::Page::Ready; }, 20000)) {
            std::printf("the agenda did not load\n");
            return 1;
        }
        changePainted(agenda, watch);
        memoryOverChanges(agenda);
        idle(agenda);
    }
    reconnect(watch);
    return 0;
}
