// The Claude developer checks offscreen: the lines, the pretend pairing card
// through the real consent dialog (reaching no desk), the bundle hand-over
// over the fake Claude app shell, and the real bridge program against a
// running agent-access server, with agent access off, without a pretend
// app, and when it cannot start or does not finish.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "agent/claude_desktop.h"
#include "agent/claude_extension.h"
#include "agent/client_registry.h"
#include "agent/mcp_server.h"
#include "agent/pairing_desk.h"
#include "agent/status_record.h"
#include "core/config_manager.h"
#include "core/worker_threads.h"
#include "fakes/event_wait.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/preferences/agent_settings/claude_dev_checks.h"
#include "gui/preferences/consent_dialog/consent_dialog.h"
#include "oslayer/fake/fake_claude_app.h"
#include "oslayer/fake/fake_os.h"
#include "orvane_version.h"

namespace orvane::gui::agent_settings {
namespace {

namespace ce = agent::claude_extension;
namespace fs = std::filesystem;

struct Rig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), json::object()};
    std::shared_ptr<agent::LocalClientRegistry> registry = std::make_shared<agent::LocalClientRegistry>(config);
    std::shared_ptr<agent::PairingDesk> desk = std::make_shared<agent::PairingDesk>(config, registry);
};

// Presses a button of the real consent dialog once it is up.
void answer_consent_dialog(std::function<void(QDialog*)> how) {
    auto* finder = new QTimer;
    finder->setInterval(50);
    QObject::connect(finder, &QTimer::timeout, [finder, how] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(top);
            if (!d || !d->isVisible() || d->objectName() != QString::fromLatin1(consent_dialog::kDialogName)) continue;
            finder->stop();
            finder->deleteLater();
            how(d);
            return;
        }
    });
    finder->start();
}

TEST(ClaudeDevChecks, LinesShowWhereTheyGoOrThatNoKeyCouldBeMade) {
    const DevResult none = dev_claude_desktop_lines([] { return QString(); }, QStringLiteral("/x/claude.json"));
    EXPECT_EQ(none.title, QStringLiteral("Claude Desktop"));
    EXPECT_EQ(none.message, QStringLiteral("No key could be made."));
    EXPECT_TRUE(none.error);
    const DevResult lines =
        dev_claude_desktop_lines([] { return QStringLiteral("{\"mcpServers\": {}}"); }, QStringLiteral("/x/claude.json"));
    EXPECT_EQ(lines.title, QStringLiteral("Claude Desktop setup"));
    EXPECT_EQ(lines.message, QStringLiteral("Settings, About and advanced, Agent access, Connect Claude, Set up by hand "
                                            "instead shows these same lines. They go into /x/claude.json:\n\n"
                                            "{\"mcpServers\": {}}"));
    EXPECT_FALSE(lines.error);
}

TEST(ClaudeDevChecks, ThePretendPairingCardUsesTheConsentDialogAndReachesNoDesk) {
    Rig r;
    const agent::DesktopConnection claude = agent::connect(*r.registry);
    QWidget window;
    window.show();
    // The card runs modally, as in the program; the case answers it.
    orvane::test::FakeUiPorts ui;
    ui.dialog_with = [](QDialog& d) { return d.exec(); };
    const struct {
        const char* name;
        std::function<void(QDialog*)> how;
        const char* pressed;
    } cases[] = {
        {"Allow", [](QDialog* d) {
             QTest::mouseClick(d->findChild<QPushButton*>(QString::fromLatin1(consent_dialog::kAcceptName)),
                               Qt::LeftButton);
         },
         "Allow Claude"},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, "Don't allow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer_consent_dialog(c.how);
        const DevResult res =
            dev_claude_pair_card(*r.desk, 8399, [&window, &ui](const consent_dialog::ConsentAsk& ask) {
                return consent_dialog::show_consent_dialog(ui, &window, ask);
            });
        EXPECT_EQ(res.title, QStringLiteral("Claude asks to pair (pretend)"));
        EXPECT_FALSE(res.error);
        EXPECT_TRUE(res.message.startsWith(QStringLiteral("You pressed ") + QString::fromUtf8(c.pressed) +
                                           QStringLiteral(". This was a pretend request, so nothing was connected "
                                                          "and no key was made.\n\nFor real: press Connect Claude")))
            << res.message.toStdString();
        EXPECT_TRUE(res.message.contains(
            QStringLiteral("Allow there would say:\n\nClaude is connected. Its entry is under Connected software, "
                           "with its planning switches and Revoke.\n\nand Don't allow:\n\nClaude was not connected")))
            << res.message.toStdString();
        // Nothing reached the desk, and the connected Claude keeps its key.
        EXPECT_FALSE(r.desk->pending().has_value());
        EXPECT_EQ(r.desk->summary().value("asks_this_hour", -1), 0);
        EXPECT_EQ(r.registry->token_for(claude.client.id), claude.key);
    }
    // The card's words for this port and this request.
    consent_dialog::ConsentAsk seen;
    dev_claude_pair_card(*r.desk, 8399, [&](const consent_dialog::ConsentAsk& ask) {
        seen = ask;
        return false;
    });
    EXPECT_EQ(seen.title, QStringLiteral("Claude wants to connect"));
    EXPECT_TRUE(seen.detail.contains(QStringLiteral("It says it is: claude-ai\n")));
    EXPECT_TRUE(seen.detail.contains(QStringLiteral("http://127.0.0.1:8399/pair/app")));
    const DevResult failed = dev_claude_pair_card(*r.desk, 8399, [](const consent_dialog::ConsentAsk&) -> bool {
        throw std::runtime_error("no screen");
    });
    EXPECT_EQ(failed.title, QStringLiteral("Claude asks to pair"));
    EXPECT_EQ(failed.message, QStringLiteral("The card failed: no screen"));
    EXPECT_TRUE(failed.error);
    const DevResult unseen = dev_claude_pair_card(*r.desk, 8399, {});
    EXPECT_EQ(unseen.message, QStringLiteral("The card failed: no consent sheet"));
    EXPECT_TRUE(unseen.error);
}

TEST(ClaudeDevChecks, TheBundleCheckListsItsSixLinesAndTheSentence) {
    test::TempDir dir;
    os::fake::ScopedFakeClaudeAppShell shell;
    shell.fake.set_data_folder(dir.path());
    const agent::EnvMap env{{"LOCALAPPDATA", "/home/someone/AppData/Local"}};
    const std::string alias =
        (fs::path("/home/someone/AppData/Local") / "Microsoft" / "WindowsApps" / ce::STORE_ALIAS).string();
    ce::HandOverSteps steps = ce::machine_steps();
    steps.find_claude = [&] { return ce::find_claude(env); };

    ce::Outcome outcome{"untouched", "untouched"};
    const DevResult missing = dev_claude_open_bundle(&outcome, steps);
    EXPECT_EQ(missing.title, QStringLiteral("Claude: open the bundled extension"));
    EXPECT_EQ(missing.message, QStringLiteral("Extension file: missing\nHow the Claude app was found: not found\n"
                                              "Program: none\nOrvane is running as administrator: no\n"
                                              "Result: no_bundle\n\n") +
                                   QString::fromStdString(ce::outcome_text(ce::NO_BUNDLE)));
    EXPECT_TRUE(missing.error);
    EXPECT_EQ(outcome.how, ce::NO_BUNDLE);

    fs::create_directories(fs::path(dir.path()) / ce::BUNDLE_DIR);
    const std::string bundle = (fs::path(dir.path()) / ce::BUNDLE_DIR / ce::BUNDLE_NAME).string();
    std::ofstream(bundle) << "PK";
    shell.fake.add_path(alias);
    shell.fake.set_elevated(true);
    const DevResult handed = dev_claude_open_bundle(&outcome, steps);
    EXPECT_EQ(handed.message, QString::fromStdString("Extension file: " + bundle +
                                                     "\nHow the Claude app was found: alias\nProgram: " + alias +
                                                     "\nOrvane is running as administrator: yes\nResult: alias\n\n" +
                                                     ce::outcome_text(ce::VIA_ALIAS)));
    EXPECT_FALSE(handed.error);
    EXPECT_EQ(outcome.how, ce::VIA_ALIAS);
    EXPECT_EQ(outcome.path, bundle);
}

// The bridge check asked as the Developer section asks it: it answers later,
// on this (the GUI) thread.
std::optional<DevResult> start_check(const BridgeCheck& check, QObject& context, std::optional<DevResult>& into) {
    dev_check_bridge(check, &context, [&into](DevResult r) { into = std::move(r); });
    return into;
}

DevResult check_and_wait(const BridgeCheck& check) {
    QObject context;
    std::optional<DevResult> result;
    start_check(check, context, result);
    test::run_events_until([&] { return result.has_value(); }, 60000);
    return result.value_or(DevResult{QStringLiteral("none"), QStringLiteral("no answer"), true});
}

// The real bridge program against a running server, as Claude Desktop runs it.
struct BridgeRig : Rig {
    agent::OrvaneMCP server;
    int port = 0;
    std::string pretend_key;
    BridgeRig()
        : server(std::string(), [this] {
              agent::PlainProviderInputs in;
              in.config = &config;
              return agent::plain_providers(in, {});
          }(), registry, desk) {
        port = server.start(0);
        pretend_key = registry->register_client("Pretend planner", "native", {}, {"planning"}).second;
    }
    BridgeCheck check() const {
        BridgeCheck c;
        const std::string key = pretend_key;
        c.pretend_key = [key] { return key; };
        c.command = {ORVANE_MCP_PROGRAM, {}};
        c.port = port;
        return c;
    }
};

TEST(ClaudeDevChecks, TheBridgeCheckReportsTheServerAndThePretendAppsFourTools) {
    BridgeRig r;
    ASSERT_GT(r.port, 0);
    const DevResult res = check_and_wait(r.check());
    EXPECT_EQ(res.title, QStringLiteral("Claude Desktop bridge"));
    EXPECT_FALSE(res.error) << res.message.toStdString();
    const QStringList lines = res.message.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4) << res.message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Started: ") + QString::fromLatin1(ORVANE_MCP_PROGRAM));
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], QStringLiteral("Orvane answered: orvane ") + QString::fromLatin1(ORVANE_VERSION));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("The pretend app's key sees 4 tools: "))) << lines[3].toStdString();
    for (const char* tool : {"get_planning_brief", "get_days", "propose_plan"})
        EXPECT_TRUE(lines[3].contains(QString::fromLatin1(tool))) << tool;
}

TEST(ClaudeDevChecks, TheBridgeCheckWearsTheErrorLookWhenNothingAnswers) {
    BridgeRig r;
    BridgeCheck off = r.check();
    r.server.stop();  // agent access switched off
    const DevResult res = check_and_wait(off);
    EXPECT_TRUE(res.error);
    EXPECT_TRUE(res.message.endsWith(QString::fromLatin1(NO_ANSWER_CAME_BACK))) << res.message.toStdString();
    EXPECT_FALSE(res.message.contains(QStringLiteral("Orvane answered")));

    BridgeCheck no_app = r.check();
    no_app.pretend_key = []() -> std::string { throw std::runtime_error("the registry cannot be read"); };
    const DevResult no_key = check_and_wait(no_app);
    EXPECT_EQ(no_key.title, QStringLiteral("Bridge"));
    EXPECT_EQ(no_key.message, QStringLiteral("No pretend app: the registry cannot be read"));
    EXPECT_TRUE(no_key.error);

    BridgeCheck missing = r.check();
    missing.command = {(fs::path(r.dir.path()) / "no-such-bridge").string(), {}};
    const DevResult not_started = check_and_wait(missing);
    EXPECT_EQ(not_started.title, QStringLiteral("Bridge"));
    EXPECT_TRUE(not_started.message.startsWith(QStringLiteral("The bridge did not start: ")));
    EXPECT_TRUE(not_started.error);

    // A bridge that never finishes is ended at the timeout on its own
    // thread: the call returns at once, and the answer comes later.
    BridgeCheck stuck = r.check();
    stuck.command = {"/bin/sleep", {"30"}};
    stuck.timeout = std::chrono::seconds(1);
    QObject context;
    std::optional<DevResult> late;
    EXPECT_FALSE(start_check(stuck, context, late)) << "the GUI thread waited for the bridge";
    ASSERT_TRUE(test::run_events_until([&] { return late.has_value(); }, 30000));
    EXPECT_EQ(late->message, QStringLiteral("The bridge did not start: it did not finish within 1 seconds"));
    EXPECT_TRUE(late->error);

    // A check whose asker went before the answer: the answer is dropped.
    std::optional<DevResult> dropped;
    {
        QObject gone;
        start_check(stuck, gone, dropped);
    }
    ASSERT_TRUE(test::run_events_until([] { return orvane::workers::running() == 0; }, 30000));
    test::run_events_for(50);
    EXPECT_FALSE(dropped);
}

}  // namespace
}  // namespace orvane::gui::agent_settings
