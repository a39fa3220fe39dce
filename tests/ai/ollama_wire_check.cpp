// The wire check: the npm Ollama client against our fake Ollama server, and
// the same requests from the provider, compared.  Exit 77 (skipped) where
// node or the client is not installed.
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "ai/local/ollama_provider.h"
#include "core/config_manager.h"
#include "fakes/fake_ollama_server.h"
#include "fakes/private_home.h"

using orvane::json;
using orvane::test::FakeOllamaServer;

namespace {

int fail(const std::string& what) {
    std::fprintf(stderr, "ollama wire check: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("ollama-wire");
    if (!home.valid()) return 2;
    QCoreApplication app(argc, argv);
    const QString peers = QStringLiteral(ORVANE_PEERS_DIR);
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty() || !QFileInfo::exists(peers + "/node_modules/ollama/package.json")) {
        std::puts("ollama wire check skipped: node or the client is not installed (scripts/setup installs it)");
        return 77;
    }
    FakeOllamaServer fake;
    fake.allow_any_agent();
    QProcess p;
    p.setWorkingDirectory(peers);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(node, {peers + "/ollama_wire_check.mjs", QString::fromStdString(fake.base_url())});
    if (!p.waitForStarted(10000)) return fail("node did not start");
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return fail("node did not finish in time");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return fail("the client script failed");

    const auto theirs = fake.requests();
    if (theirs.size() != 2) return fail("expected 2 requests from the client, got " + std::to_string(theirs.size()));
    const json client_chat = theirs[1].json_body();
    if (theirs[1].path != "/api/chat" || client_chat["messages"][1]["images"] != json::array({"aGVsbG8="}))
        return fail("the client's chat did not carry its picture as sent");

    // Our provider's chat has the shape of the client's.
    fake.clear();
    QTemporaryDir dir;
    orvane::ConfigManager config(dir.filePath("config.json").toStdString());
    config.set({"settings", "local_ai_enabled"}, true);
    config.set({"settings", "local_ai_backend"}, "ollama");
    config.set({"settings", "local_ai_endpoint"}, fake.base_url());
    config.set({"settings", "local_model_name"}, "llama3.2:3b");
    config.set({"settings", "vision_chat"}, false);
    orvane::ai::OllamaProvider provider(config);
    const json history = json::array({json{
        {"role", "user"},
        {"content",
         json::array({json{{"type", "text"}, {"text", "What is on screen?"}},
                      json{{"type", "image"},
                           {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", "aGVsbG8="}}}}})}}});
    if (!provider.chat(history, json::object())) return fail("the provider's chat got no answer");
    const auto ours = fake.requests();
    const json our_chat = ours.back().json_body();
    const json& theirs_user = client_chat["messages"][1];
    const json& ours_user = our_chat["messages"][1];
    for (const char* key : {"role", "content", "images"})
        if (ours_user.contains(key) != theirs_user.contains(key) || ours_user[key].type() != theirs_user[key].type())
            return fail(std::string("the provider's message differs from the client's in ") + key);
    if (ours_user != theirs_user) return fail("the provider's user message differs: " + ours_user.dump());
    for (const char* key : {"model", "messages", "stream", "options"})
        if (our_chat[key].type() != client_chat[key].type()) return fail(std::string("the request differs in ") + key);
    std::puts("ollama wire check passed: list and chat with a picture");
    return 0;
}
