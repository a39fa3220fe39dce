// The bridge's pairing mode in-process, against the scripted stand-in of
// the server's doors: the knock it sends, the poll, the key kept in an
// owner-only file with the install id, the key used afterwards, and a kept
// key the server refuses being forgotten and asked for again.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "bridge.h"
#include "fakes/fake_mcp_endpoint.h"
#include "pairing.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace mb = orvane::mcp_bridge;
using mb::json;
using orvane::test::FakeMcpEndpoint;

struct Folder {
    std::string path;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "orvane-pairing-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~Folder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

json body_of(const FakeMcpEndpoint::Recorded& r) { return json::parse(r.body, nullptr, false); }

json tools_list(int id) { return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/list"}}; }

TEST(BridgePairing, KnocksPollsKeepsTheKeyOwnerOnlyAndRelaysWithIt) {
    Folder home;
    ASSERT_FALSE(home.path.empty());
    const std::string file = mb::key_file_path(home.path);
    EXPECT_EQ(file, (fs::path(home.path) / "Orvane" / "claude-extension-key.json").string());
    FakeMcpEndpoint fake;
    fake.push(FakeMcpEndpoint::json_reply(
        200, {{"state", "pending"}, {"request_id", "pr_abc"}, {"poll_after", 0.1}, {"expires_in", 180}}));
    fake.push(FakeMcpEndpoint::json_reply(
        200, {{"state", "pending"}, {"request_id", "pr_abc"}, {"poll_after", 0.1}, {"expires_in", 179}}));
    fake.push(FakeMcpEndpoint::json_reply(
        200, {{"state", "allowed"}, {"client", "cl_1"}, {"scopes", {"*", "planning"}}, {"token", "tok-granted"}}));

    std::ostringstream bridge_err, pairing_err;
    mb::Bridge bridge("", fake.port(), 5000ms, bridge_err);
    mb::Pairing pairing(fake.port(), file, pairing_err);
    bridge.use_pairing(&pairing);
    pairing.start();
    // The request waits for the person's answer, then goes out with the key.
    const auto answer = bridge.forward(tools_list(7));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["id"], 7);
    EXPECT_FALSE(answer->contains("error")) << answer->dump();

    const auto got = fake.requests();
    ASSERT_EQ(got.size(), 4u);
    const json knock = body_of(got[0]);
    EXPECT_EQ(got[0].path, "/pair/app");
    EXPECT_EQ(knock["app"], "claude");
    EXPECT_EQ(knock["client"], "claude-ai");
    const std::string install_id = knock.value("install_id", "");
    EXPECT_GE(install_id.size(), 8u);
    for (int i : {0, 1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].headers.count("origin"), 0u) << "the application door takes no Origin";
        EXPECT_EQ(got[i].headers.count("authorization"), 0u);
    }
    for (int i : {1, 2}) {
        EXPECT_EQ(got[i].path, "/pair/status");
        EXPECT_EQ(body_of(got[i]), (json{{"request_id", "pr_abc"}, {"install_id", install_id}}));
    }
    EXPECT_EQ(got[3].path, "/mcp");
    EXPECT_EQ(got[3].headers.at("authorization"), "Bearer tok-granted");

    const mb::KeptKey kept = mb::read_kept(file);
    EXPECT_EQ(kept.install_id, install_id);
    EXPECT_EQ(kept.token, "tok-granted");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The notes never carry the key or the install id.
    for (const std::string& notes : {bridge_err.str(), pairing_err.str()}) {
        EXPECT_EQ(notes.find("tok-granted"), std::string::npos) << notes;
        EXPECT_EQ(notes.find(install_id), std::string::npos) << notes;
    }
}

TEST(BridgePairing, AKeptKeyIsUsedAndARefusedOneIsForgottenAndAskedForAgain) {
    Folder home;
    const std::string file = mb::key_file_path(home.path);
    ASSERT_TRUE(mb::write_kept(file, {"claude-0123456789abcdef01234567", "tok-old"}));
    FakeMcpEndpoint fake;
    fake.push(FakeMcpEndpoint::json_reply(200, {{"jsonrpc", "2.0"}, {"id", 1}, {"result", json::object()}}));
    fake.push(FakeMcpEndpoint::json_reply(401, {{"error", "unauthorized"}}));
    fake.push(FakeMcpEndpoint::json_reply(
        200, {{"state", "allowed"}, {"client", "cl_1"}, {"scopes", {"*", "planning"}}, {"token", "tok-new"}}));

    std::ostringstream bridge_err, pairing_err;
    mb::Bridge bridge("", fake.port(), 5000ms, bridge_err);
    mb::Pairing pairing(fake.port(), file, pairing_err);
    bridge.use_pairing(&pairing);
    pairing.start();
    EXPECT_EQ(pairing.key(), "tok-old");
    ASSERT_TRUE(bridge.forward(tools_list(1)));
    const auto refused = bridge.forward(tools_list(2));
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["error"]["message"], mb::BAD_KEY);
    // The next message waits for the new key.
    const auto again = bridge.forward(tools_list(3));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->contains("error")) << again->dump();

    const auto got = fake.requests();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].headers.at("authorization"), "Bearer tok-old");
    EXPECT_EQ(got[1].headers.at("authorization"), "Bearer tok-old");
    EXPECT_EQ(got[2].path, "/pair/app");
    EXPECT_EQ(body_of(got[2])["install_id"], "claude-0123456789abcdef01234567") << "the install id is kept";
    EXPECT_EQ(got[3].headers.at("authorization"), "Bearer tok-new");
    EXPECT_EQ(mb::read_kept(file).token, "tok-new");
}

TEST(BridgePairing, WhileOrvaneSaysNoOrIsNotThereMessagesAreAnsweredAtOnce) {
    // Orvane's refusals of the knock; a message then has no key to wait for.
    const struct {
        const char* name;
        json answer;
    } refusals[] = {
        {"the door is shut", {{"state", "off"}}},
        {"refused for hours", {{"state", "denied"}, {"retry_after", 21601}}},
        {"another asker waits", {{"state", "busy"}, {"retry_after", 170}}},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        Folder home;
        FakeMcpEndpoint fake;
        fake.push(FakeMcpEndpoint::json_reply(200, c.answer));
        std::ostringstream bridge_err, pairing_err;
        mb::Bridge bridge("", fake.port(), 5000ms, bridge_err);
        mb::Pairing pairing(fake.port(), mb::key_file_path(home.path), pairing_err);
        bridge.use_pairing(&pairing);
        pairing.start();
        // Once the knock was answered, nothing is left to wait for.
        for (int i = 0; i < 200 && fake.requests().empty(); ++i) std::this_thread::sleep_for(10ms);
        const auto started = std::chrono::steady_clock::now();
        const auto answer = bridge.forward(tools_list(1));
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["error"]["message"], mb::NOT_PAIRED);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 60s) << "answered without the long wait";
        ASSERT_EQ(fake.requests().size(), 1u) << "no message went to /mcp without a key";
    }
    // Nobody listening: the sentence says Orvane is not running.
    Folder home;
    const int port = FakeMcpEndpoint::closed_port();
    std::ostringstream bridge_err, pairing_err;
    mb::Bridge bridge("", port, 2000ms, bridge_err);
    mb::Pairing pairing(port, mb::key_file_path(home.path), pairing_err);
    bridge.use_pairing(&pairing);
    pairing.start();
    const auto answer = bridge.forward(tools_list(1));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"]["message"], mb::NOT_RUNNING);
}

TEST(BridgePairing, BeforeAnyAnswerNotificationsAreDroppedAndTheInstallIdIsKept) {
    Folder home;
    const std::string file = mb::key_file_path(home.path);
    // Nobody listens: the pairing never gets a key.
    const int port = FakeMcpEndpoint::closed_port();
    std::ostringstream bridge_err, pairing_err;
    mb::Bridge bridge("", port, 2000ms, bridge_err);
    mb::Pairing pairing(port, file, pairing_err);
    bridge.use_pairing(&pairing);
    pairing.start();
    EXPECT_FALSE(bridge.forward(json{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}}));
    EXPECT_EQ(pairing.wait_for_key(300ms), "");
    // The install id is kept from the first start on, before any key.
    EXPECT_FALSE(mb::read_kept(file).install_id.empty());
    EXPECT_EQ(mb::read_kept(file).token, "");
}

}  // namespace
