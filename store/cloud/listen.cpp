#include "store/cloud/listen.h"

#include "store/cloud/listen.grpc.pb.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QThread>

#include <google/protobuf/util/json_util.h>
#include <grpcpp/alarm.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace pb = google::firestore::v1;

namespace vorna::cloud {

namespace {

using Clock = std::chrono::steady_clock;

// What a completion on the queue stands for. One connection exists at a time, and a new one is
// made only after every operation of the previous one has come back, so the kind is enough.
enum class Op : intptr_t { Wake = 1, Start, Read, Write, Finish };

void *tagFor(Op op)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(op));
}

ErrorCode errorCodeForGrpc(grpc::StatusCode code)
{
    switch (code) {
    case grpc::StatusCode::OK: return ErrorCode::Unknown;
    case grpc::StatusCode::CANCELLED: return ErrorCode::Cancelled;
    case grpc::StatusCode::UNKNOWN: return ErrorCode::Unknown;
    case grpc::StatusCode::INVALID_ARGUMENT: return ErrorCode::InvalidArgument;
    case grpc::StatusCode::DEADLINE_EXCEEDED: return ErrorCode::DeadlineExceeded;
    case grpc::StatusCode::NOT_FOUND: return ErrorCode::NotFound;
    case grpc::StatusCode::ALREADY_EXISTS: return ErrorCode::AlreadyExists;
    case grpc::StatusCode::PERMISSION_DENIED: return ErrorCode::PermissionDenied;
    case grpc::StatusCode::RESOURCE_EXHAUSTED: return ErrorCode::ResourceExhausted;
    case grpc::StatusCode::FAILED_PRECONDITION: return ErrorCode::FailedPrecondition;
    case grpc::StatusCode::ABORTED: return ErrorCode::Aborted;
    case grpc::StatusCode::OUT_OF_RANGE: return ErrorCode::OutOfRange;
    case grpc::StatusCode::UNIMPLEMENTED: return ErrorCode::Unimplemented;
    case grpc::StatusCode::INTERNAL: return ErrorCode::Internal;
    case grpc::StatusCode::UNAVAILABLE: return ErrorCode::Unavailable;
    case grpc::StatusCode::DATA_LOSS: return ErrorCode::DataLoss;
    case grpc::StatusCode::UNAUTHENTICATED: return ErrorCode::Unauthenticated;
    case grpc::StatusCode::DO_NOT_USE: return ErrorCode::Unknown;
    }
    return ErrorCode::Unknown;
}

QString timestampText(const google::protobuf::Timestamp &time)
{
    return formatTimestampMicros(time.seconds() * 1000000 + time.nanos() / 1000);
}

// The store's messages and the REST client's JSON share their field names, so a message goes
// through its JSON form into the value model the REST client reads, and back.
std::optional<Document> documentFromMessage(const pb::Document &message, const QString &documentsRoot)
{
    std::string json;
    if (!google::protobuf::util::MessageToJsonString(message, &json).ok())
        return std::nullopt;
    try {
        return documentFromJson(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object(), documentsRoot);
    } catch (const StoreError &) {
        // A document of another database, or a value the model does not hold: none of ours.
        return std::nullopt;
    }
}

} // namespace

// --- the worker: one thread, one completion queue, at most one connection ------------------------

class ListenStream::Worker {
public:
    Worker(ListenStream *owner, const ListenOptions &options);
    ~Worker();

    // Any thread.
    void addTarget(int subscriptionId, const QJsonObject &target);
    void removeTarget(int subscriptionId);
    void endAll();

private:
    struct Command {
        enum Kind { Add, Remove, EndAll, Stop } kind;
        int subscriptionId = 0;
        QJsonObject target;
    };

    // One subscription as the store knows it. Wire ids are the store's target ids; a target
    // that has to be fetched afresh gets a new one, so late answers about the old one are
    // recognised and dropped.
    struct Target {
        int subscriptionId = 0;
        pb::Target spec;                // what to follow, without id or resume point
        std::string resumeToken;        // of the last snapshot handed over
        std::string newestToken;        // sent since, taken over at the next consistent point
        QHash<QString, QString> known;  // path -> update time, as last handed over
        QHash<QString, std::optional<Document>> pending; // since then; nullopt: removed
        bool current = false;           // the store has sent everything up to now
        bool reset = false;             // the store is sending the whole set again
        bool delivered = false;         // the initial snapshot was handed over
    };

    struct Connection {
        grpc::ClientContext context;
        std::unique_ptr<grpc::ClientAsyncReaderWriter<pb::ListenRequest, pb::ListenResponse>> call;
        pb::ListenResponse response;
        pb::ListenRequest writing;
        std::deque<pb::ListenRequest> outbox;
        grpc::Status status;
        QString token;
        int operations = 0;     // started and not yet come back
        bool started = false;
        bool isWriting = false;
        bool finishing = false;
        bool finished = false;
        bool closing = false;   // closed on purpose: no pause before the next one
        bool heard = false;     // the store has answered on it
        bool givenUp = false;   // silent for too long: cancelled, to be tried again
        Clock::time_point answerBy;
        Clock::time_point tokenCheckAt;
    };

    void post(Command command);
    void run();
    void handle(Op op, bool ok);
    void takeCommands();
    void apply(Command &command);

    void connect();
    void close();
    bool awaitingFirstAnswer() const;
    void giveUp();
    void fail();
    void pumpWrites();
    void send(pb::ListenRequest request);
    pb::ListenRequest addRequest(int wireId, const Target &target) const;
    void connectionEnded();
    void retryAfterPause();
    std::optional<Clock::time_point> idleCloseAt() const;
    void checkToken();

    void onResponse(const pb::ListenResponse &response);
    void onTargetChange(const pb::TargetChange &change);
    void onExistenceFilter(const pb::ExistenceFilter &filter);
    void consistentPoint(const QString &readTime);
    void refetch(int wireId);
    QList<int> wireIdsOf(const google::protobuf::RepeatedField<int32_t> &ids) const;
    std::optional<int> wireIdOf(int subscriptionId) const;

    void deliver(int subscriptionId, ListenSnapshot snapshot);
    void deliverEnd(int subscriptionId, const QString &code);
    void setConnected(bool connected);

    ListenStream *const m_owner;
    const ListenOptions m_options;
    const QString m_databaseName;   // projects/P/databases/(default)
    const QString m_documentsRoot;

    grpc::CompletionQueue m_queue;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<pb::Firestore::Stub> m_stub;

    // Shared with the posting threads.
    std::mutex m_mutex;
    std::deque<Command> m_commands;
    std::unique_ptr<grpc::Alarm> m_wake;
    bool m_wakePending = false;
    bool m_closed = false;          // the queue is shutting down: nothing more is posted

    // The worker thread's own.
    std::map<int, Target> m_targets; // by wire id
    int m_nextWireId = 1;
    std::unique_ptr<Connection> m_connection;
    std::optional<Clock::time_point> m_retryAt;
    std::optional<Clock::time_point> m_idleSince;
    int m_failures = 0;             // in a row, for the pause
    QString m_refusedToken;         // the store refused it: renew before the next connection
    bool m_renewed = false;         // the current token is a renewal
    bool m_stopping = false;

    std::thread m_thread;           // last: starts once everything above exists
};

ListenStream::Worker::Worker(ListenStream *owner, const ListenOptions &options)
    : m_owner(owner)
    , m_options(options)
    , m_databaseName(QStringLiteral("projects/%1/databases/(default)").arg(options.projectId))
    , m_documentsRoot(m_databaseName + QStringLiteral("/documents/"))
{
    // The channel's own reconnection follows the same pauses, so a call waiting for the store
    // to come back goes out as soon as it is reachable again.
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, m_options.firstRetryMs);
    arguments.SetInt(GRPC_ARG_MIN_RECONNECT_BACKOFF_MS, m_options.firstRetryMs);
    arguments.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, m_options.lastRetryMs);
    // A channel of its own: a restarted store is not hidden behind another channel's pause.
    arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    const auto credentials = m_options.tls ? grpc::SslCredentials(grpc::SslCredentialsOptions())
                                           : grpc::InsecureChannelCredentials();
    m_channel = grpc::CreateCustomChannel(m_options.host.toStdString(), credentials, arguments);
    m_stub = pb::Firestore::NewStub(m_channel);
    m_thread = std::thread([this] { run(); });
}

ListenStream::Worker::~Worker()
{
    post({Command::Stop, 0, {}});
    m_thread.join();
}

void ListenStream::Worker::addTarget(int subscriptionId, const QJsonObject &target)
{
    post({Command::Add, subscriptionId, target});
}

void ListenStream::Worker::removeTarget(int subscriptionId)
{
    post({Command::Remove, subscriptionId, {}});
}

void ListenStream::Worker::endAll()
{
    post({Command::EndAll, 0, {}});
}

void ListenStream::Worker::post(Command command)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_commands.push_back(std::move(command));
    if (!m_wakePending) {
        // An alarm due now is the one way to wake a thread waiting on a completion queue.
        m_wakePending = true;
        m_wake = std::make_unique<grpc::Alarm>();
        m_wake->Set(&m_queue, gpr_now(GPR_CLOCK_MONOTONIC), tagFor(Op::Wake));
    }
}

void ListenStream::Worker::run()
{
    for (;;) {
        if (!m_connection && !m_stopping && !m_targets.empty() && (!m_retryAt || Clock::now() >= *m_retryAt))
            connect();
        if (m_stopping && !m_connection)
            break;

        std::optional<Clock::time_point> due;
        if (!m_connection && !m_targets.empty() && m_retryAt)
            due = m_retryAt;
        const auto idleEnd = idleCloseAt();
        if (idleEnd)
            due = idleEnd;
        if (m_connection && !m_connection->closing && m_connection->heard && !idleEnd)
            due = m_connection->tokenCheckAt;
        if (awaitingFirstAnswer())
            due = due ? std::min(*due, m_connection->answerBy) : m_connection->answerBy;
        gpr_timespec deadline = gpr_inf_future(GPR_CLOCK_MONOTONIC);
        if (due) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count();
            deadline = gpr_time_add(gpr_now(GPR_CLOCK_MONOTONIC), gpr_time_from_millis(std::max<qint64>(ms, 0), GPR_TIMESPAN));
        }

        void *tag = nullptr;
        bool ok = false;
        switch (m_queue.AsyncNext(&tag, &ok, deadline)) {
        case grpc::CompletionQueue::SHUTDOWN:
            return;
        case grpc::CompletionQueue::TIMEOUT:
            if (const auto idleEnd = idleCloseAt(); idleEnd && Clock::now() >= *idleEnd)
                close();
            else if (awaitingFirstAnswer() && Clock::now() >= m_connection->answerBy)
                giveUp();
            else if (m_connection && !m_connection->closing && m_connection->heard
                     && Clock::now() >= m_connection->tokenCheckAt)
                checkToken();
            break;
        case grpc::CompletionQueue::GOT_EVENT:
            handle(static_cast<Op>(reinterpret_cast<intptr_t>(tag)), ok);
            break;
        }
    }

    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        if (m_wake)
            m_wake->Cancel();
    }
    m_queue.Shutdown();
    void *tag = nullptr;
    bool ok = false;
    while (m_queue.Next(&tag, &ok)) {
    }
    std::lock_guard lock(m_mutex);
    m_wake.reset();
}

void ListenStream::Worker::handle(Op op, bool ok)
{
    if (op == Op::Wake) {
        takeCommands();
        return;
    }
    Connection &c = *m_connection;
    --c.operations;
    switch (op) {
    case Op::Wake:
        break;
    case Op::Start:
        if (!ok) {
            fail();
            break;
        }
        c.started = true;
        c.call->Read(&c.response, tagFor(Op::Read));
        ++c.operations;
        pumpWrites();
        break;
    case Op::Read:
        if (!ok) {
            fail();
            break;
        }
        onResponse(c.response);
        // The response may have ended every target; the connection then stays until closed.
        if (m_connection && !m_connection->finishing) {
            m_connection->call->Read(&m_connection->response, tagFor(Op::Read));
            ++m_connection->operations;
        }
        break;
    case Op::Write:
        c.isWriting = false;
        if (!ok) {
            fail();
            break;
        }
        pumpWrites();
        break;
    case Op::Finish:
        c.finished = true;
        break;
    }
    if (m_connection && m_connection->finished && m_connection->operations == 0)
        connectionEnded();
}

void ListenStream::Worker::takeCommands()
{
    std::deque<Command> commands;
    {
        std::lock_guard lock(m_mutex);
        m_wakePending = false;
        commands.swap(m_commands);
    }
    for (Command &command : commands)
        apply(command);
}

void ListenStream::Worker::apply(Command &command)
{
    switch (command.kind) {
    case Command::Add: {
        Target target;
        target.subscriptionId = command.subscriptionId;
        const QByteArray json = QJsonDocument(command.target).toJson(QJsonDocument::Compact);
        if (!google::protobuf::util::JsonStringToMessage(json.toStdString(), &target.spec).ok()) {
            deliverEnd(command.subscriptionId, errorCodeText(ErrorCode::InvalidArgument));
            return;
        }
        const int wireId = m_nextWireId++;
        if (m_connection && !m_connection->closing)
            send(addRequest(wireId, target));
        m_targets.emplace(wireId, std::move(target));
        m_idleSince.reset();
        return;
    }
    case Command::Remove: {
        const auto wireId = wireIdOf(command.subscriptionId);
        if (!wireId)
            return;
        m_targets.erase(*wireId);
        if (m_connection && !m_connection->closing) {
            pb::ListenRequest request;
            request.set_database(m_databaseName.toStdString());
            request.set_remove_target(*wireId);
            send(std::move(request));
        }
        if (m_targets.empty())
            m_idleSince = Clock::now();
        return;
    }
    case Command::EndAll:
        for (const auto &[wireId, target] : m_targets)
            deliverEnd(target.subscriptionId, errorCodeText(ErrorCode::Cancelled));
        m_targets.clear();
        m_retryAt.reset();
        m_failures = 0;
        close();
        return;
    case Command::Stop:
        m_stopping = true;
        m_targets.clear();
        close();
        return;
    }
}

void ListenStream::Worker::connect()
{
    m_retryAt.reset();
    QString token;
    try {
        if (!m_refusedToken.isEmpty() && m_options.renewBearerToken) {
            token = m_options.renewBearerToken(m_refusedToken);
            m_renewed = true;
        } else if (m_options.bearerToken) {
            token = m_options.bearerToken();
            m_renewed = false;
        }
        m_refusedToken.clear();
    } catch (const std::exception &) {
        // No token now (no connection, a refresh refused): try again after a pause. A refusal
        // that ends the sign-in also ends every subscription through endAll().
        retryAfterPause();
        return;
    }

    auto c = std::make_unique<Connection>();
    c->token = token;
    // Waits while the store cannot be reached instead of failing: the channel keeps trying, and
    // the call goes out as soon as it can.
    c->context.set_wait_for_ready(true);
    if (!token.isEmpty())
        c->context.AddMetadata("authorization", "Bearer " + token.toStdString());
    c->context.AddMetadata("google-cloud-resource-prefix", m_databaseName.toStdString());
    c->context.AddMetadata("x-goog-request-params", "project_id=" + m_options.projectId.toStdString());
    if (!m_options.apiKey.isEmpty())
        c->context.AddMetadata("x-goog-api-key", m_options.apiKey.toStdString());
    c->answerBy = Clock::now() + std::chrono::milliseconds(m_options.answerMs);
    c->call = m_stub->PrepareAsyncListen(&c->context, &m_queue);
    c->call->StartCall(tagFor(Op::Start));
    c->operations = 1;
    m_connection = std::move(c);

    // Every target again, each from its last consistent point.
    for (const auto &[wireId, target] : m_targets)
        send(addRequest(wireId, target));
}

pb::ListenRequest ListenStream::Worker::addRequest(int wireId, const Target &target) const
{
    pb::ListenRequest request;
    request.set_database(m_databaseName.toStdString());
    pb::Target *added = request.mutable_add_target();
    *added = target.spec;
    added->set_target_id(wireId);
    if (!target.resumeToken.empty())
        added->set_resume_token(target.resumeToken);
    return request;
}

void ListenStream::Worker::send(pb::ListenRequest request)
{
    m_connection->outbox.push_back(std::move(request));
    pumpWrites();
}

void ListenStream::Worker::pumpWrites()
{
    Connection &c = *m_connection;
    if (!c.started || c.isWriting || c.finishing || c.outbox.empty())
        return;
    c.writing = std::move(c.outbox.front());
    c.outbox.pop_front();
    c.isWriting = true;
    c.call->Write(c.writing, tagFor(Op::Write));
    ++c.operations;
}

void ListenStream::Worker::close()
{
    if (!m_connection || m_connection->closing)
        return;
    m_connection->closing = true;
    m_connection->context.TryCancel();
}

// An open connection the store has not answered yet, still within its time to answer.
bool ListenStream::Worker::awaitingFirstAnswer() const
{
    return m_connection && !m_connection->closing && !m_connection->heard && !m_connection->givenUp;
}

// The connection ends as after a failure (a pause, then every target again from its resume
// point), not as a close on purpose.
void ListenStream::Worker::giveUp()
{
    m_connection->givenUp = true;
    m_connection->context.TryCancel();
}

void ListenStream::Worker::fail()
{
    Connection &c = *m_connection;
    if (c.finishing)
        return;
    c.finishing = true;
    c.call->Finish(&c.status, tagFor(Op::Finish));
    ++c.operations;
}

void ListenStream::Worker::connectionEnded()
{
    const std::unique_ptr<Connection> ended = std::move(m_connection);
    if (ended->heard)
        setConnected(false);
    // What was not handed over comes again from the resume points.
    for (auto &[wireId, target] : m_targets) {
        target.pending.clear();
        target.newestToken.clear();
        target.current = false;
        target.reset = false;
    }
    if (ended->closing || m_stopping) {
        m_failures = 0;
        return;
    }
    if (ended->heard)
        m_failures = 0;
    // A token the store no longer takes (expired early, revoked) is renewed once, at once.
    if (ended->status.error_code() == grpc::StatusCode::UNAUTHENTICATED && !ended->token.isEmpty() && !m_renewed) {
        m_refusedToken = ended->token;
        return;
    }
    retryAfterPause();
}

void ListenStream::Worker::retryAfterPause()
{
    double ms = m_options.firstRetryMs;
    for (int i = 0; i < m_failures && ms < m_options.lastRetryMs; ++i)
        ms *= 1.5;
    ms = std::min<double>(ms, m_options.lastRetryMs);
    ms *= 0.8 + 0.4 * QRandomGenerator::global()->generateDouble();
    ++m_failures;
    m_retryAt = Clock::now() + std::chrono::milliseconds(qint64(ms));
}

std::optional<Clock::time_point> ListenStream::Worker::idleCloseAt() const
{
    if (!m_connection || m_connection->closing || !m_targets.empty() || !m_idleSince)
        return std::nullopt;
    return *m_idleSince + std::chrono::milliseconds(m_options.idleCloseMs);
}

// The store checks the ID token when a connection opens, and an hour later the token has
// expired. So an open connection asks for the token as requests do (which refreshes it ahead of
// its expiry); a different one reopens the connection with it, every target resuming where it
// was, so nothing is read again.
void ListenStream::Worker::checkToken()
{
    Connection &c = *m_connection;
    c.tokenCheckAt = Clock::now() + std::chrono::milliseconds(m_options.tokenCheckMs);
    if (!m_options.bearerToken)
        return;
    QString token;
    try {
        token = m_options.bearerToken();
    } catch (const std::exception &) {
        // No fresh token now: the open connection goes on with the one it has.
        return;
    }
    if (!token.isEmpty() && token != c.token)
        close();
}

void ListenStream::Worker::onResponse(const pb::ListenResponse &response)
{
    if (!m_connection->heard) {
        m_connection->heard = true;
        m_connection->tokenCheckAt = Clock::now() + std::chrono::milliseconds(m_options.tokenCheckMs);
        setConnected(true);
    }
    switch (response.response_type_case()) {
    case pb::ListenResponse::kTargetChange:
        onTargetChange(response.target_change());
        break;
    case pb::ListenResponse::kDocumentChange: {
        m_owner->m_documentsReceived.fetch_add(1);
        const pb::DocumentChange &change = response.document_change();
        const auto document = documentFromMessage(change.document(), m_documentsRoot);
        if (!document)
            break;
        for (int wireId : wireIdsOf(change.target_ids()))
            m_targets[wireId].pending.insert(document->path, *document);
        for (int wireId : wireIdsOf(change.removed_target_ids()))
            m_targets[wireId].pending.insert(document->path, std::nullopt);
        break;
    }
    case pb::ListenResponse::kDocumentDelete:
    case pb::ListenResponse::kDocumentRemove: {
        const bool deleted = response.response_type_case() == pb::ListenResponse::kDocumentDelete;
        const QString name = QString::fromStdString(deleted ? response.document_delete().document()
                                                            : response.document_remove().document());
        if (!name.startsWith(m_documentsRoot))
            break;
        const QString path = name.mid(m_documentsRoot.size());
        for (int wireId : wireIdsOf(deleted ? response.document_delete().removed_target_ids()
                                            : response.document_remove().removed_target_ids()))
            m_targets[wireId].pending.insert(path, std::nullopt);
        break;
    }
    case pb::ListenResponse::kFilter:
        onExistenceFilter(response.filter());
        break;
    case pb::ListenResponse::RESPONSE_TYPE_NOT_SET:
        break;
    }
}

void ListenStream::Worker::onTargetChange(const pb::TargetChange &change)
{
    // No ids: the change concerns every target.
    QList<int> wireIds;
    if (change.target_ids().empty()) {
        for (const auto &[wireId, target] : m_targets)
            wireIds.append(wireId);
    } else {
        wireIds = wireIdsOf(change.target_ids());
    }
    for (int wireId : wireIds) {
        Target &target = m_targets[wireId];
        switch (change.target_change_type()) {
        case pb::TargetChange::NO_CHANGE:
        case pb::TargetChange::ADD:
            break;
        case pb::TargetChange::CURRENT:
            target.current = true;
            break;
        case pb::TargetChange::RESET:
            target.pending.clear();
            target.reset = true;
            target.current = false;
            break;
        case pb::TargetChange::REMOVE:
            // A removal this side asked for is already forgotten; any other is a refusal.
            deliverEnd(target.subscriptionId,
                       errorCodeText(change.has_cause() ? errorCodeForGrpc(grpc::StatusCode(change.cause().code()))
                                                        : ErrorCode::Cancelled));
            m_targets.erase(wireId);
            continue;
        case pb::TargetChange_TargetChangeType_TargetChange_TargetChangeType_INT_MIN_SENTINEL_DO_NOT_USE_:
        case pb::TargetChange_TargetChangeType_TargetChange_TargetChangeType_INT_MAX_SENTINEL_DO_NOT_USE_:
            break;
        }
        if (!change.resume_token().empty())
            target.newestToken = change.resume_token();
    }
    // A change of every target that carries a time marks a point where the store's answers are
    // consistent: what the targets have received until now is handed over.
    if (change.target_change_type() == pb::TargetChange::NO_CHANGE && change.target_ids().empty()
        && change.has_read_time())
        consistentPoint(timestampText(change.read_time()));
}

void ListenStream::Worker::consistentPoint(const QString &readTime)
{
    for (auto &[wireId, target] : m_targets) {
        if (!target.current)
            continue;
        if (target.delivered && !target.reset && target.pending.isEmpty()) {
            if (!target.newestToken.empty())
                target.resumeToken = target.newestToken;
            continue;
        }
        // After a reset the store sent the whole set again: what it left out is gone.
        QHash<QString, QString> now = target.reset ? QHash<QString, QString>() : target.known;
        ListenSnapshot snapshot;
        snapshot.readTime = readTime;
        snapshot.initial = !target.delivered;
        for (auto it = target.pending.cbegin(); it != target.pending.cend(); ++it) {
            if (!it.value()) {
                now.remove(it.key());
                continue;
            }
            now.insert(it.key(), it.value()->updateTime);
            if (target.known.value(it.key()) != it.value()->updateTime || !target.known.contains(it.key()))
                snapshot.changed.append(*it.value());
        }
        for (auto it = target.known.cbegin(); it != target.known.cend(); ++it) {
            if (!now.contains(it.key()))
                snapshot.removed.append(it.key());
        }
        target.known = std::move(now);
        target.pending.clear();
        target.reset = false;
        if (!target.newestToken.empty())
            target.resumeToken = target.newestToken;
        if (snapshot.initial || !snapshot.changed.isEmpty() || !snapshot.removed.isEmpty()) {
            target.delivered = true;
            deliver(target.subscriptionId, std::move(snapshot));
        }
    }
}

void ListenStream::Worker::onExistenceFilter(const pb::ExistenceFilter &filter)
{
    const auto it = m_targets.find(filter.target_id());
    if (it == m_targets.end())
        return;
    const Target &target = it->second;
    QHash<QString, QString> now = target.reset ? QHash<QString, QString>() : target.known;
    for (auto p = target.pending.cbegin(); p != target.pending.cend(); ++p) {
        if (p.value())
            now.insert(p.key(), QString());
        else
            now.remove(p.key());
    }
    // The store counts more or fewer matches than this side holds: something was missed, so
    // the whole set is fetched again.
    if (now.size() != filter.count())
        refetch(it->first);
}

void ListenStream::Worker::refetch(int wireId)
{
    Target target = std::move(m_targets[wireId]);
    m_targets.erase(wireId);
    pb::ListenRequest removal;
    removal.set_database(m_databaseName.toStdString());
    removal.set_remove_target(wireId);
    send(std::move(removal));
    target.resumeToken.clear();
    target.newestToken.clear();
    target.pending.clear();
    target.current = false;
    target.reset = true;
    const int fresh = m_nextWireId++;
    send(addRequest(fresh, target));
    m_targets.emplace(fresh, std::move(target));
}

QList<int> ListenStream::Worker::wireIdsOf(const google::protobuf::RepeatedField<int32_t> &ids) const
{
    QList<int> known;
    for (int id : ids) {
        if (m_targets.count(id))
            known.append(id);
    }
    return known;
}

std::optional<int> ListenStream::Worker::wireIdOf(int subscriptionId) const
{
    for (const auto &[wireId, target] : m_targets) {
        if (target.subscriptionId == subscriptionId)
            return wireId;
    }
    return std::nullopt;
}

void ListenStream::Worker::deliver(int subscriptionId, ListenSnapshot snapshot)
{
    ListenStream *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, subscriptionId, snapshot = std::move(snapshot)] { owner->deliver(subscriptionId, snapshot); },
        Qt::QueuedConnection);
}

void ListenStream::Worker::deliverEnd(int subscriptionId, const QString &code)
{
    ListenStream *owner = m_owner;
    QMetaObject::invokeMethod(
        owner, [owner, subscriptionId, code] { owner->deliverEnd(subscriptionId, code); }, Qt::QueuedConnection);
}

void ListenStream::Worker::setConnected(bool connected)
{
    if (connected)
        m_owner->m_connectionsMade.fetch_add(1);
    m_owner->m_connected.store(connected);
    ListenStream *owner = m_owner;
    QMetaObject::invokeMethod(
        owner,
        [owner, connected] {
            if (!owner->m_stopped.load())
                emit owner->connectedChanged(connected);
        },
        Qt::QueuedConnection);
}

// --- the stream and its subscriptions ----------------------------------------------------------

ListenSubscription::ListenSubscription(ListenStream *stream, int targetId, QObject *owner)
    : QObject(owner)
    , m_stream(stream)
    , m_targetId(targetId)
{
}

ListenSubscription::~ListenSubscription()
{
    if (m_stream && m_active)
        m_stream->remove(m_targetId);
}

ListenStream::ListenStream(ListenOptions options)
    : m_options(std::move(options))
{
    qRegisterMetaType<ListenSnapshot>();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (thread() != app->thread())
            moveToThread(app->thread());
        // Ends the thread and the connection while the application is still whole.
        QObject::connect(app, &QCoreApplication::aboutToQuit, this, &ListenStream::stop, Qt::DirectConnection);
        QObject::connect(app, &QObject::destroyed, this, &ListenStream::stop, Qt::DirectConnection);
    }
}

bool ListenTargets::operator==(const ListenTargets &other) const
{
    if (documents != other.documents || queries.size() != other.queries.size())
        return false;
    for (qsizetype i = 0; i < queries.size(); ++i) {
        if (queries[i].parentPath != other.queries[i].parentPath
            || structuredQueryJson(queries[i]) != structuredQueryJson(other.queries[i]))
            return false;
    }
    return true;
}

ListenStream::~ListenStream()
{
    stop();
    for (ListenSubscription *subscription : std::as_const(m_subscriptions))
        subscription->m_active = false;
}

ListenSubscription *ListenStream::subscribe(const Query &query, QObject *owner)
{
    QString parent = QStringLiteral("projects/%1/databases/(default)/documents").arg(m_options.projectId);
    if (!trimmedDocumentPath(query.parentPath).isEmpty())
        parent += u'/' + trimmedDocumentPath(query.parentPath);
    return add(QJsonObject{{QStringLiteral("query"),
                            QJsonObject{{QStringLiteral("parent"), parent},
                                        {QStringLiteral("structuredQuery"), structuredQueryJson(query)}}}},
               owner);
}

ListenSubscription *ListenStream::subscribe(const QStringList &documentPaths, QObject *owner)
{
    QJsonArray names;
    for (const QString &path : documentPaths) {
        names.append(QStringLiteral("projects/%1/databases/(default)/documents/").arg(m_options.projectId)
                     + trimmedDocumentPath(path));
    }
    return add(QJsonObject{{QStringLiteral("documents"), QJsonObject{{QStringLiteral("documents"), names}}}}, owner);
}

ListenSubscription *ListenStream::add(const QJsonObject &target, QObject *owner)
{
    Q_ASSERT(QThread::currentThread() == thread());
    const int id = m_nextTargetId++;
    auto *subscription = new ListenSubscription(this, id, owner);
    std::lock_guard lock(m_workerMutex);
    if (m_stopped.load()) {
        subscription->m_active = false;
        return subscription;
    }
    m_subscriptions.insert(id, subscription);
    if (!m_worker)
        m_worker = std::make_unique<Worker>(this, m_options);
    m_worker->addTarget(id, target);
    return subscription;
}

void ListenStream::remove(int targetId)
{
    m_subscriptions.remove(targetId);
    std::lock_guard lock(m_workerMutex);
    if (m_worker)
        m_worker->removeTarget(targetId);
}

void ListenStream::endAll()
{
    std::lock_guard lock(m_workerMutex);
    if (m_worker)
        m_worker->endAll();
}

void ListenStream::stop()
{
    std::unique_ptr<Worker> worker;
    {
        std::lock_guard lock(m_workerMutex);
        m_stopped.store(true);
        worker = std::move(m_worker);
    }
    worker.reset();   // joins the thread
    m_connected.store(false);
}

void ListenStream::deliver(int targetId, const ListenSnapshot &snapshot)
{
    // Handed over by the worker before a stop, and arriving after it: dropped.
    if (m_stopped.load())
        return;
    if (ListenSubscription *subscription = m_subscriptions.value(targetId))
        emit subscription->changed(snapshot);
}

void ListenStream::deliverEnd(int targetId, const QString &code)
{
    if (m_stopped.load())
        return;
    ListenSubscription *subscription = m_subscriptions.take(targetId);
    if (!subscription)
        return;
    subscription->m_active = false;
    emit subscription->ended(code);
}

} // namespace vorna::cloud
