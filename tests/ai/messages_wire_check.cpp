// The wire check: the official Messages SDK (node) against our fake Messages
// server.  Exit 77 (skipped) where node or the SDK is not installed.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <cstdio>

#include "ai/messages_client.h"
#include "fakes/fake_messages_server.h"

using orvane::json;
using orvane::test::FakeMessagesServer;

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "wire check: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString peers = QStringLiteral(ORVANE_PEERS_DIR);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(peers + "/node_modules/@anthropic-ai/sdk/package.json")) {
        std::puts("wire check skipped: node or the SDK is not installed (scripts/setup installs it where npm exists)");
        return 77;
    }

    const std::string key = "sk-wire-check";
    FakeMessagesServer fake;
    fake.accept_keys({key});
    FakeMessagesServer::Reply plain;  // 1. create
    plain.body = FakeMessagesServer::message("ok", json{{"input_tokens", 10}, {"output_tokens", 2}});
    fake.push(plain);
    FakeMessagesServer::Reply streamed;  // 2. stream with cache usage
    streamed.body = FakeMessagesServer::message("Streamed for the SDK.",
                                                json{{"input_tokens", 1000},
                                                     {"output_tokens", 500},
                                                     {"cache_read_input_tokens", 2000},
                                                     {"cache_creation_input_tokens", 100}},
                                                "claude-sonnet-5-5");
    fake.push(streamed);
    FakeMessagesServer::Reply refused;  // 3. a 400
    refused.status = 400;
    refused.body = FakeMessagesServer::error_body("invalid_request_error", "max_tokens: must be positive");
    fake.push(refused);
    FakeMessagesServer::Reply busy;  // 4. a 529, then the default answer
    busy.status = 529;
    busy.headers = {{"retry-after-ms", "20"}};
    busy.body = FakeMessagesServer::error_body("overloaded_error", "Overloaded");
    fake.push(busy);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"ANTHROPIC_API_KEY", "ANTHROPIC_AUTH_TOKEN", "ANTHROPIC_BASE_URL"}) env.remove(v);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(peers);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(node, {peers + "/messages_wire_check.mjs", QString::fromStdString(fake.base_url()),
                   QString::fromStdString(key)});
    if (!p.waitForStarted(10000)) return fail("node did not start");
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return fail("node did not finish in time");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return fail("the SDK script failed");

    const auto got = fake.requests();
    if (got.size() != 5) return fail("expected 5 requests (the 529 retried once), got " + std::to_string(got.size()));
    for (const auto& r : got) {
        if (r.method != "POST" || r.path != "/v1/messages") return fail("unexpected route " + r.path);
        if (r.key() != key) return fail("the key did not arrive");
        // Our client names the same API version as the SDK.
        if (r.header("anthropic-version") != orvane::ai::ANTHROPIC_VERSION)
            return fail("the SDK names API version " + r.header("anthropic-version") + ", our client " +
                        orvane::ai::ANTHROPIC_VERSION);
        const json body = r.json_body();
        if (!body.is_object() || !body.contains("messages") || !body.contains("max_tokens"))
            return fail("request body without messages or max_tokens");
    }
    if (got[1].json_body().value("stream", false) != true) return fail("the streamed request did not ask for a stream");
    std::puts("wire check passed: create, stream with cache usage, 400, 529 retried");
    return 0;
}
