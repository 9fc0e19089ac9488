#pragma once
// A scripted Listen server on a free local port, for what the emulator never does: refuse a
// token as unauthenticated, resume from a token with only the changes since, report a deletion
// as such, or count the matches to reveal a missed one. Each call runs the script with its
// number (1, 2, ...), the bearer token it came with and the stream; the script's status ends it.

#include "store/cloud/listen.grpc.pb.h"

#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <grpcpp/server_context.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace vorna::testing {

namespace pb = google::firestore::v1;
using ListenServerStream = grpc::ServerReaderWriter<pb::ListenResponse, pb::ListenRequest>;

class FakeListenServer : public pb::Firestore::Service {
public:
    using Script = std::function<grpc::Status(int call, const QString &token, ListenServerStream &stream)>;

    explicit FakeListenServer(Script script)
        : m_script(std::move(script))
    {
        grpc::ServerBuilder builder;
        builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &m_port);
        builder.RegisterService(this);
        m_server = builder.BuildAndStart();
    }

    // Calls still running are cancelled at once.
    ~FakeListenServer() override { m_server->Shutdown(std::chrono::system_clock::now()); }

    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    int calls() const { return m_calls.load(); }

    grpc::Status Listen(grpc::ServerContext *context, ListenServerStream *stream) override
    {
        QString token;
        const auto &metadata = context->client_metadata();
        if (const auto it = metadata.find("authorization"); it != metadata.end())
            token = QString::fromStdString(std::string(it->second.data(), it->second.size())).mid(7);
        return m_script(++m_calls, token, *stream);
    }

    // Responses, built as the store sends them.
    static pb::ListenResponse targetChange(pb::TargetChange::TargetChangeType type, std::initializer_list<int> ids,
                                           const std::string &token = {}, qint64 readSeconds = 0)
    {
        pb::ListenResponse response;
        pb::TargetChange *change = response.mutable_target_change();
        change->set_target_change_type(type);
        for (int id : ids)
            change->add_target_ids(id);
        if (!token.empty())
            change->set_resume_token(token);
        if (readSeconds)
            change->mutable_read_time()->set_seconds(readSeconds);
        return response;
    }

    static pb::ListenResponse documentChange(const std::string &name, qint64 updateSeconds, int targetId)
    {
        pb::ListenResponse response;
        pb::DocumentChange *change = response.mutable_document_change();
        change->mutable_document()->set_name(name);
        change->mutable_document()->mutable_update_time()->set_seconds(updateSeconds);
        (*change->mutable_document()->mutable_fields())["n"].set_integer_value(updateSeconds);
        change->add_target_ids(targetId);
        return response;
    }

    static pb::ListenResponse documentDelete(const std::string &name, int targetId)
    {
        pb::ListenResponse response;
        response.mutable_document_delete()->set_document(name);
        response.mutable_document_delete()->add_removed_target_ids(targetId);
        return response;
    }

    static pb::ListenResponse existenceFilter(int targetId, int count)
    {
        pb::ListenResponse response;
        response.mutable_filter()->set_target_id(targetId);
        response.mutable_filter()->set_count(count);
        return response;
    }

    // Reads what the client sends, answering nothing, until the client ends the call.
    static grpc::Status untilClientEnds(ListenServerStream &stream)
    {
        pb::ListenRequest request;
        while (stream.Read(&request)) {
        }
        return grpc::Status::OK;
    }

    // Takes the client's first target, reports it current as of resume token "t1" and a
    // consistent point ("t2", read time 100 s), then serves until the client ends the call.
    static grpc::Status answerFirstTarget(ListenServerStream &stream)
    {
        pb::ListenRequest request;
        stream.Read(&request);
        const int id = request.add_target().target_id();
        stream.Write(targetChange(pb::TargetChange::CURRENT, {id}, "t1"));
        stream.Write(targetChange(pb::TargetChange::NO_CHANGE, {}, "t2", 100));
        return untilClientEnds(stream);
    }

private:
    Script m_script;
    int m_port = 0;
    std::atomic<int> m_calls{0};
    std::unique_ptr<grpc::Server> m_server;
};

} // namespace vorna::testing
