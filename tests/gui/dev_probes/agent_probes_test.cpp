// The agent-access and bridge buttons against the program's own server on a
// free port: the five checks of the bridge and how each way of failing
// reads, fake browsing time through the real tool, the readout of what the
// browser reported and its forgetting, and the throwaway client whose
// printed command lines curl runs as a peer of its own.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <atomic>
#include <thread>
#include <vector>

#include "agent/browser_clients.h"
#include "agent_server_rig.h"
#include "dev_outlets_rig.h"
#include "gui/developer/dev_probes/agent_probes.h"
#include "gui/toolkit/controls/modals.h"

namespace orvane::test {
namespace {

using gui::dev_probes::AgentProbes;
using gui::dev_probes::AgentSources;
using gui::dev_probes::DetailBox;

struct AgentProbesTest : ::testing::Test, AgentServerRig {
    OutletRecorder rec;
    std::vector<DetailBox> boxes;
    std::vector<bool> press;  // the answers to the next boxes (action pressed or not)
    int refreshed_clients = 0;
    int refreshed_browsing = 0;
    int bridge_calls = 0;
    std::unique_ptr<AgentProbes> probes;

    AgentProbesTest() { probes = make(); }

    std::unique_ptr<AgentProbes> make(gui::dev_probes::BridgeCaller around = {}) {
        AgentSources s;
        s.registry = [this] { return registry(); };
        s.port = [this] { return agent::configured_port(*config); };
        s.declared_activity = [this] { return declared.get(); };
        s.refresh_client_settings = [this] { ++refreshed_clients; };
        s.refresh_browsing_report = [this] { ++refreshed_browsing; };
        s.bridge = [this, around](const std::string& url, const std::string& token, const std::string& origin,
                                  const std::string& tool, const std::string& method, const json& args) {
            ++bridge_calls;  // read on the GUI thread only after the worker ended
            return around ? around(url, token, origin, tool, method, args)
                          : gui::dev_probes::dev_bridge_call(url, token, origin, tool, method, args);
        };
        return std::make_unique<AgentProbes>(std::move(s), rec.outlets(), [this](const DetailBox& b) {
            boxes.push_back(b);
            if (press.empty()) return false;
            const bool p = press.front();
            press.erase(press.begin());
            return p;
        });
    }
    std::string extension_token(bool full = false) {
        auto reg = registry();
        auto [client, token] = reg->connect_extension();
        if (full) reg->set_full_access(client.id, true);
        return token;
    }
    const DetailBox& last() const { return boxes.back(); }
};

TEST_F(AgentProbesTest, TheBridgeProvesFiveOfFiveWithANarrowExtensionClient) {
    switch_on();
    extension_token();
    probes->prove_extension_bridge();
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(last().title, "Browser extension bridge");
    EXPECT_EQ(last().text, "5 of 5 checks passed.") << last().details.toStdString();
    EXPECT_FALSE(last().warning);
    EXPECT_TRUE(last().informative.startsWith("All green"));
    EXPECT_TRUE(
        last().details.contains("PASS  add_task is refused by scope, not run\n        HTTP 200, JSON-RPC "
                                "error code -32003"));
    EXPECT_TRUE(last().details.contains("HTTP 204, Allow-Origin chrome-extension://") ||
                last().details.contains("HTTP 200, Allow-Origin chrome-extension://"));
    EXPECT_EQ(last().copy_text, last().details);
}

TEST_F(AgentProbesTest, FullAccessCountsFourAndSaysWhyTheScopeCheckIsSkipped) {
    switch_on();
    extension_token(true);
    probes->prove_extension_bridge();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_EQ(last().text, "4 of 4 checks passed.") << last().details.toStdString();
    EXPECT_TRUE(last().details.contains(
        "SKIP  out of scope call: this client has been given Full access, so nothing is out of scope"));
    EXPECT_EQ(bridge_calls, 4);
}

TEST_F(AgentProbesTest, AgentAccessOffFailsTheFirstCheckAndCallsNoMore) {
    extension_token();
    probes->prove_extension_bridge();
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(last().title, "Browser extension");
    EXPECT_TRUE(last().warning);
    const QString url = QString::fromStdString(gui::dev_probes::bridge_url(port));
    EXPECT_EQ(last().text, "FAIL  get_status from the pinned origin\n        nothing is listening on " + url +
                               ". Switch agent access on and try again.");
    EXPECT_EQ(bridge_calls, 1);
}

TEST_F(AgentProbesTest, NoExtensionClientIsSaidBeforeAnyCall) {
    switch_on();
    probes->prove_extension_bridge();
    probes->declare_fake_activity();
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The extension is not registered yet. Press Connect the browser extension first.");
    EXPECT_EQ(boxes[1].title, "Browsing time");
    EXPECT_EQ(bridge_calls, 0);
}

TEST_F(AgentProbesTest, APreflightWithoutAllowOriginFailsCheckFive) {
    // A stub bridge that answers everything right except the preflight.
    StubServer stub([](const std::string& req) {
        if (req.rfind("OPTIONS", 0) == 0) return StubServer::reply(204);
        if (req.find("Authorization:") == std::string::npos) return StubServer::reply(401);
        if (req.find("Origin: chrome-extension://aaaa") != std::string::npos) return StubServer::reply(403);
        if (req.find("add_task") != std::string::npos)
            return StubServer::reply(200, "Content-Type: application/json\r\n",
                                     R"({"jsonrpc":"2.0","id":1,"error":{"code":-32003,"message":"no"}})");
        return StubServer::reply(200, "Content-Type: application/json\r\n",
                                 R"({"jsonrpc":"2.0","id":1,"result":{"content":[{"type":"text","text":"{}"}]}})");
    });
    settings::mcp_port.set(*config, stub.port);
    extension_token();
    probes->prove_extension_bridge();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_EQ(last().text, "4 of 5 checks passed.") << last().details.toStdString();
    EXPECT_TRUE(last().warning);
    EXPECT_EQ(last().informative, "Something on the Orvane side is not behaving.");
    EXPECT_TRUE(last().details.endsWith(
        "FAIL  the CORS preflight allows the pinned origin\n        HTTP 204, Allow-Origin (none)"));
}

TEST(DevBridgeCall, WhatComesBackForEachKindOfAnswer) {
    StubServer stub([](const std::string& req) {
        if (req.find("\"name\":\"blank\"") != std::string::npos) return StubServer::reply(200, {}, "  ");
        if (req.find("\"name\":\"garbage\"") != std::string::npos) return StubServer::reply(200, {}, "{not json");
        if (req.find("\"name\":\"teapot\"") != std::string::npos) return StubServer::reply(418, {}, R"({"a":1})");
        return StubServer::reply(200, "X-Seen: yes\r\n", R"({"ok":true})");
    });
    const std::string url = gui::dev_probes::bridge_url(stub.port);
    using gui::dev_probes::dev_bridge_call;
    const auto fine = dev_bridge_call(url, "t", "o", "fine");
    EXPECT_EQ(fine.status, 200);
    EXPECT_EQ(fine.payload, json({{"ok", true}}));
    EXPECT_EQ(fine.header("x-seen"), "yes");
    const auto blank = dev_bridge_call(url, "t", "o", "blank");
    EXPECT_EQ(blank.status, 200);
    EXPECT_EQ(blank.payload, json::object());
    const auto teapot = dev_bridge_call(url, "t", "o", "teapot");
    EXPECT_EQ(teapot.status, 418);
    EXPECT_EQ(teapot.payload, json::object());
    const auto garbage = dev_bridge_call(url, "t", "o", "garbage");
    EXPECT_EQ(garbage.status, 0);
    EXPECT_TRUE(garbage.payload.contains("_reason"));
    EXPECT_TRUE(garbage.headers.empty());
    const auto nobody = dev_bridge_call(gui::dev_probes::bridge_url(AgentServerRig::free_port()), "t", "o", "x");
    EXPECT_EQ(nobody.status, 0);
    EXPECT_EQ(nobody.payload.value("_reason", ""), "Connect");
}

TEST_F(AgentProbesTest, FakeBrowsingTimeKeepsThreeRefusesTheAddressAndIsForgottenOnRequest) {
    switch_on();
    extension_token();
    probes->declare_fake_activity();
    ASSERT_TRUE(probes->wait_for_workers());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(last().title, "Browsing time");
    EXPECT_FALSE(last().warning) << last().details.toStdString();
    EXPECT_EQ(last().text, "Reported three fake sites and one URL.");
    EXPECT_TRUE(last().details.startsWith("HTTP 200\n\n"));
    const json summary = json::parse(last().copy_text.toStdString(), nullptr, false);
    EXPECT_EQ(summary.value("accepted", -1), 3) << last().copy_text.toStdString();
    EXPECT_EQ(summary.value("refused", -1), 1);
    EXPECT_EQ(refreshed_browsing, 1);
    // The address was never stored, under any name.
    for (const auto& row : declared->top({}, {}, {}, 50)) EXPECT_EQ(row.label.find('/'), std::string::npos);
    EXPECT_EQ(declared->count(), 3u);

    probes->show_declared_activity();
    const DetailBox shown = last();
    EXPECT_EQ(shown.title, "What the browser reported");
    EXPECT_EQ(shown.text, "1 day(s) on file, 3 site(s) today.");
    EXPECT_EQ(shown.action, "Forget all of it");
    EXPECT_TRUE(shown.details.contains("    [chrome/site] example.com  5 min  (1 report(s))"))
        << shown.details.toStdString();
    EXPECT_TRUE(shown.details.contains("right now, per chrome: example.com"));
    EXPECT_FALSE(shown.details.contains("shop.example"));
    EXPECT_EQ(declared->count(), 3u);  // Close forgets nothing

    press = {true};
    probes->show_declared_activity();
    EXPECT_EQ(last().text, "Forgotten. 3 row(s) gone.");
    EXPECT_EQ(declared->count(), 0u);
    EXPECT_EQ(refreshed_browsing, 2);
    probes->show_declared_activity();
    EXPECT_EQ(last().details, "Nothing has been reported.");
}

TEST_F(AgentProbesTest, FakeBrowsingTimeWithAgentAccessOffSaysNothingListens) {
    extension_token();
    probes->declare_fake_activity();
    ASSERT_TRUE(probes->wait_for_workers());
    EXPECT_TRUE(last().warning);
    EXPECT_EQ(last().text, "Nothing is listening on " + QString::fromStdString(gui::dev_probes::bridge_url(port)) +
                               ". Switch agent access on and try again.");
}

TEST_F(AgentProbesTest, NoDeclaredStoreIsSaid) {
    declared.reset();
    probes->show_declared_activity();
    EXPECT_EQ(last().text, "This Orvane session has no declared activity store. It is attached by main at startup.");
}

// The command lines of the details with the token in clear.
std::vector<std::string> curl_lines(const QString& details) {
    std::vector<std::string> out;
    for (const QString& l : details.split('\n'))
        if (l.startsWith("  curl -s ")) out.push_back(l.trimmed().toStdString());
    return out;
}

TEST_F(AgentProbesTest, TheThrowawayClientTwiceIsTwoClientsRevokedTogetherAndCurlProvesItsGate) {
    switch_on();
    probes->register_test_client();
    probes->register_test_client();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Throwaway test client registered");
    EXPECT_EQ(boxes[0].text, "A read-only client is now in the registry.");
    EXPECT_EQ(refreshed_clients, 2);
    const QRegularExpression id_line("^id: (cl_[0-9a-f]{8})$", QRegularExpression::MultilineOption);
    const QString first = id_line.match(boxes[0].details).captured(1);
    const QString second = id_line.match(boxes[1].details).captured(1);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);

    // The token shows masked until revealed; the copy is the secret form.
    auto reg = registry();
    const std::string token = reg->token_for(first.toStdString());
    ASSERT_FALSE(token.empty());
    EXPECT_FALSE(boxes[0].details.contains(QString::fromStdString(token)));
    EXPECT_TRUE(boxes[0].revealed_details.contains("token: " + QString::fromStdString(token)));
    EXPECT_TRUE(boxes[0].copy_secret);
    EXPECT_EQ(boxes[0].copy_text, boxes[0].revealed_details);
    EXPECT_TRUE(boxes[0].details.contains("pinned origin: chrome-extension://devdevdevdevdevdevdevdevdevdevde"));
    // Never counted as a browser.
    EXPECT_TRUE(reg->browser_clients().empty());

    // curl runs the printed lines: in scope 200, out of scope refused inside a
    // 200, another origin 403, no token 401.
    const auto lines = curl_lines(boxes[0].revealed_details);
    ASSERT_EQ(lines.size(), 4u);
    const int want[] = {200, 200, 403, 401};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QProcess curl;
        curl.start("sh", {"-c", QString::fromStdString(lines[i]) + " -o /dev/null -w '%{http_code}'"});
        ASSERT_TRUE(curl.waitForStarted());
        // The server hands get_status to this thread: keep the loop turning.
        ASSERT_TRUE(spin_until([&] { return curl.state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(curl.readAllStandardOutput().toInt(), want[i]) << lines[i];
    }

    probes->list_local_clients();
    const DetailBox list = last();
    EXPECT_EQ(list.title, "Local clients");
    // Switching agent access on also registered its own agent client.
    const std::size_t all = reg->list_clients().size();
    ASSERT_GE(all, 2u);
    EXPECT_EQ(list.text, QString("%1 registered client(s).").arg(all));
    EXPECT_EQ(list.action, "Revoke 2 throwaway client(s)");
    EXPECT_TRUE(list.details.contains(first +
                                      "  Dev test client (throwaway)\n    kind=extension enabled=True "
                                      "origin=chrome-extension://devdevdevdevdevdevdevdevdevdevde\n    can do: "));
    EXPECT_TRUE(list.details.contains("    last used: "));
    EXPECT_FALSE(list.details.contains(QString::fromStdString(token)));

    press = {true};
    probes->list_local_clients();
    EXPECT_EQ(reg->list_clients().size(), all - 2);
    EXPECT_FALSE(reg->get(first.toStdString()) || reg->get(second.toStdString()));
    for (const auto& c : reg->list_clients()) reg->revoke(c.id);
    probes->list_local_clients();
    EXPECT_EQ(last().text, "The registry is empty.");
    EXPECT_TRUE(last().action.isEmpty());
}

// The names of the tools a tools/list answer hands out, in order.
std::vector<std::string> tool_names(const json& answer) {
    std::vector<std::string> out;
    if (answer.contains("result") && answer["result"].contains("tools"))
        for (const auto& t : answer["result"]["tools"]) out.push_back(t.value("name", std::string()));
    return out;
}

TEST_F(AgentProbesTest, ThePinnedSdkClientListsTheThrowawayClientsTools) {
    const QString peers = QStringLiteral(ORVANE_PEERS_DIR);
    if (QStandardPaths::findExecutable("node").isEmpty()) GTEST_SKIP() << "node is not installed";
    if (!QFileInfo::exists(peers + "/node_modules/@modelcontextprotocol/sdk/package.json"))
        GTEST_SKIP() << "the MCP SDK is not installed in tests/peers";
    switch_on();
    probes->register_test_client();
    const auto lines = curl_lines(last().revealed_details);
    ASSERT_FALSE(lines.empty());
    const std::string token =
        registry()->token_for(QRegularExpression("^id: (cl_[0-9a-f]{8})$", QRegularExpression::MultilineOption)
                                  .match(last().details)
                                  .captured(1)
                                  .toStdString());
    ASSERT_FALSE(token.empty());
    const std::string url = gui::dev_probes::bridge_url(port);

    // The same list straight from the server, from a worker thread.
    std::vector<std::string> direct;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        const auto r = gui::dev_probes::loopback_request("POST", url,
                                                         {{"Content-Type", "application/json"},
                                                          {"Authorization", "Bearer " + token},
                                                          {"Origin", gui::dev_probes::DEV_TEST_CLIENT_ORIGIN}},
                                                         R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})");
        EXPECT_EQ(r.status, 200);
        direct = tool_names(r.payload);
        done = true;
    });
    // Some answers hop to this thread: the loop turns until the worker is back.
    const bool back = spin_until([&] { return done.load(); }, 10000);
    worker.join();
    ASSERT_TRUE(back);
    ASSERT_FALSE(direct.empty());
    EXPECT_NE(std::find(direct.begin(), direct.end(), "get_status"), direct.end());
    EXPECT_EQ(std::find(direct.begin(), direct.end(), "add_task"), direct.end());

    QProcess node;
    node.setWorkingDirectory(peers);
    node.start("node", {peers + "/dev_client_tools.mjs", QString::fromStdString(url), QString::fromStdString(token),
                        gui::dev_probes::DEV_TEST_CLIENT_ORIGIN});
    ASSERT_TRUE(node.waitForStarted());
    ASSERT_TRUE(spin_until([&] { return node.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const json listed = json::parse(node.readAllStandardOutput().trimmed().toStdString(), nullptr, false);
    ASSERT_TRUE(listed.is_array());
    EXPECT_EQ(listed.get<std::vector<std::string>>(), direct);
}

// The box the probes answer in, run through the ports: the button pressed
// is the answer, "Copy the details" copies through the ports, and a copied
// secret comes off the clipboard after a minute unless something else was
// copied since.
TEST(DetailBoxRun, TheButtonPressedAnswersAndACopiedSecretIsClearedAfterAMinute) {
    using gui::dev_probes::run_detail_box;
    using gui::dev_probes::SECRET_CLIPBOARD_MS;
    FakeUiPorts ui;
    QString press;
    QStringList offered;
    ui.dialog_with = [&](QDialog& d) { return FakeUiPorts::press(d, press, &offered); };
    DetailBox plain{QStringLiteral("Agent access"), QStringLiteral("Nothing to revoke.")};
    EXPECT_FALSE(run_detail_box(ui, nullptr, plain));  // closed
    EXPECT_EQ(ui.dialogs, (std::vector<QString>{"Agent access"}));
    EXPECT_EQ(offered, QStringList{"Close"});

    DetailBox b{QStringLiteral("Throwaway test client registered"), QStringLiteral("Registered.")};
    b.action = QStringLiteral("Revoke 1 throwaway client(s)");
    b.copy_text = QStringLiteral("curl -H 'Authorization: Bearer tok'");
    b.copy_secret = true;
    press = b.action;
    EXPECT_TRUE(run_detail_box(ui, nullptr, b));
    EXPECT_EQ(offered, (QStringList{b.action, "Copy the details", "Close"}));
    EXPECT_TRUE(ui.copied.empty());

    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    press = QStringLiteral("Copy the details");
    for (bool copied_since : {false, true}) {
        SCOPED_TRACE(copied_since);
        ui.copied.clear();
        EXPECT_FALSE(run_detail_box(ui, nullptr, b));
        ASSERT_EQ(ui.copied.size(), 1u);
        EXPECT_EQ(ui.copied[0], std::make_pair(b.copy_text, true));
        // The fake ports put nothing on the clipboard: the copy is made here.
        clipboard->setText(copied_since ? QStringLiteral("something else") : b.copy_text);
        ui.advance(SECRET_CLIPBOARD_MS - 1);
        EXPECT_EQ(clipboard->text(), copied_since ? QStringLiteral("something else") : b.copy_text);
        ui.advance(1);
        EXPECT_EQ(clipboard->text(), copied_since ? QStringLiteral("something else") : QString());
    }

    // Details that are no secret stay where they were put.
    b.copy_secret = false;
    ui.copied.clear();
    EXPECT_FALSE(run_detail_box(ui, nullptr, b));
    ASSERT_EQ(ui.copied.size(), 1u);
    EXPECT_FALSE(ui.copied[0].second);
    EXPECT_TRUE(ui.timer_delays().empty());
}

}  // namespace
}  // namespace orvane::test
