// The Claude Desktop card offscreen inside the agent access section, over a
// real registry and pairing desk on a temporary configuration, the fake
// credential store and the fake Claude app shell.  Claude Desktop's
// settings file lives in a temporary folder; the write confirmation, the
// browser and the clipboard are answered or recorded by the test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <sstream>
#include <stdexcept>

#include "agent/claude_desktop.h"
#include "fakes/pretend_system.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "agent/claude_extension.h"
#include "agent/client_registry.h"
#include "agent/pairing_desk.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/log_capture.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/agent_settings/agent_ports.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/preferences/agent_settings/claude_card.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "oslayer/fake/fake_claude_app.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
namespace as = orvane::gui::agent_settings;
namespace ce = orvane::agent::claude_extension;
namespace fs = std::filesystem;
namespace gs = orvane::gui::settings_page;

// Its own namespace: the test sources are compiled as one unit.
namespace claude_card_test {
namespace {

// An outcome's sentence as the card shows it on this system.
QString as_shown(const std::string& sentence) { return gui::in_system_words(QString::fromStdString(sentence)); }

constexpr double kStart = 1'765'000'000.0;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The Connect Claude press, waited for: the hand-over runs on a thread of
// its own and the card answers on the GUI thread.
ce::Outcome press_connect(as::ClaudeCard& card) {
    ce::Outcome out;
    bool answered = false;
    card.connect_claude([&](const ce::Outcome& o) {
        out = o;
        answered = true;
    });
    EXPECT_TRUE(card.connecting() || answered);
    EXPECT_TRUE(test::run_events_until([&] { return answered; }, 10000)) << "Connect Claude never answered";
    EXPECT_FALSE(card.connecting());
    return out;
}

unsigned mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

struct Rig {
    os::fake::ScopedFakePlatform platform;
    os::fake::ScopedFakeClaudeAppShell shell;
    ManualClock clock{kStart};
    ScopedClock scoped{clock};
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<gs::SettingsPage> page;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::shared_ptr<agent::LocalClientRegistry> registry;
    std::shared_ptr<agent::PairingDesk> desk;
    std::unique_ptr<as::AgentAccessSettings> section;
    std::unique_ptr<as::ClaudeCard> card;
    orvane::test::AgentPorts ui;
    as::AgentAccessWindow w;
    as::ClaudeCard::Hooks hooks;

    std::vector<std::pair<as::Toast, QString>>& toasts = ui.toasts;
    QString& copied = ui.copied_text;
    bool& copied_secret = ui.copied_secret;
    bool registry_fails = false;
    int calendar_refreshes = 0;
    int toggles = 0;
    std::function<bool(const as::ConsentSheet&)> consent;
    // The write confirmation: what it said, and how it is answered.
    QStringList intros;
    QStringList previews;
    std::function<void(QDialog&)> answer = [](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("claudeDesktopWriteIt"))->click();
    };

    Rig() {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        gs::SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        page = std::make_unique<gs::SettingsPage>(std::move(s));
        registry = agent::get_registry(*config);
        desk = std::make_shared<agent::PairingDesk>(*config, registry);
        w.config = config.get();
        w.window = window.get();
        w.apply_toggle = [this] {
            ++toggles;
            return true;
        };
        w.registry = [this]() -> std::optional<std::shared_ptr<agent::LocalClientRegistry>> {
            if (registry_fails) throw std::runtime_error("locked");
            return registry;
        };
        w.desk = [this]() -> std::optional<std::shared_ptr<agent::PairingDesk>> { return desk; };
        w.claude_desktop_card = [this](QWidget* parent) { return card->build(parent); };
        w.refresh_claude_card = [this] { card->refresh(); };
        hooks.section = [this] { return section.get(); };
        hooks.refresh_calendar_button = [this] { ++calendar_refreshes; };
        hooks.env = agent::EnvMap{{"XDG_CONFIG_HOME", dir.file("xdg")}, {"HOME", dir.file("home")}};
        hooks.steps = agent::claude_extension::machine_steps();
        ui.dialog_with = [this](QDialog& d) {
            // The consent card, answered by `consent` (none: declined).
            if (const auto sheet = orvane::test::consent_sheet_of(d))
                return orvane::test::press_consent(d, consent ? consent(*sheet) : false);
            if (auto* l = d.findChild<QLabel*>(QStringLiteral("claudeDesktopWriteIntro"))) intros << l->text();
            if (auto* p = d.findChild<QPlainTextEdit*>(QStringLiteral("claudeDesktopPreview")))
                previews << p->toPlainText();
            d.show();
            answer(d);
            return d.result();
        };
        settings::mcp_server_enabled.set(*config, true);
    }
    ~Rig() {
        section.reset();
        card.reset();
    }

    void build() {
        card = std::make_unique<as::ClaudeCard>(ui, hooks);
        section = std::make_unique<as::AgentAccessSettings>(ui, w);
        auto* s = section->make_agent_access_section(*page, window.get());
        s->set_duration_ms(0);
        s->setExpanded(true);
        window->resize(760, 1200);
    }
    const as::ClaudeCard::Controls& c() const { return card->controls(); }
    QString last_toast() const { return toasts.empty() ? QString() : toasts.back().second; }
    // A bundle where the installed build keeps it.
    std::string bundle() {
        const std::string folder = dir.file("program-data");
        const std::string path = folder + "/claude-extension/Orvane.mcpb";
        write_file(path, "bundle");
        shell.fake.set_data_folder(folder);
        return path;
    }
    std::string settings_file() const { return agent::config_path(hooks.env); }
};

bool shown(QWidget* w) { return w && !w->isHidden(); }

}  // namespace

// ------------------------------------------------------------ the status line

TEST(ClaudeCard, RefusesHooksWithoutEveryStepOfTheHandOver) {
    namespace ce = agent::claude_extension;
    const std::vector<std::pair<const char*, std::function<void(ce::HandOverSteps&)>>> cases = {
        {"find_claude", [](ce::HandOverSteps& s) { s.find_claude = nullptr; }},
        {"open_by_association", [](ce::HandOverSteps& s) { s.open_by_association = nullptr; }},
        {"start", [](ce::HandOverSteps& s) { s.start = nullptr; }},
        {"start_as_user", [](ce::HandOverSteps& s) { s.start_as_user = nullptr; }},
        {"is_elevated", [](ce::HandOverSteps& s) { s.is_elevated = nullptr; }},
    };
    orvane::test::FakeUiPorts ui;
    for (const auto& [step, clear] : cases) {
        SCOPED_TRACE(step);
        as::ClaudeCard::Hooks hooks;
        hooks.steps = ce::machine_steps();
        clear(hooks.steps);
        EXPECT_THROW(as::ClaudeCard(ui, hooks), std::invalid_argument);
    }
}

TEST(ClaudeCard, TheStatusSaysWhetherClaudeIsConnectedSwitchedOffUnusedOrWhenLastUsed) {
    Rig r;
    r.build();
    ASSERT_TRUE(r.c().card);
    EXPECT_EQ(r.c().card->objectName(), QStringLiteral("claudeDesktopCard"));
    EXPECT_EQ(r.c().status->text(), QString::fromLatin1(as::kClaudeNotConnected));

    const agent::DesktopConnection claude = agent::connect(*r.registry);
    const struct {
        const char* name;
        std::function<void()> change;
        QString sentence;
    } cases[] = {
        {"never used", [] {}, QString::fromLatin1(as::kClaudeNeverUsed)},
        {"last used",
         [&] {
             r.registry->touch(claude.client.id);
             r.clock.advance(3 * 3600 + 60);
         },
         QStringLiteral("Claude is connected, last used 3 hours ago. Its switches and Revoke are on its entry under "
                        "Connected software.")},
        {"switched off", [&] { r.registry->set_enabled(claude.client.id, false); },
         QString::fromLatin1(as::kClaudeSwitchedOff)},
        {"registry unreadable", [&] { r.registry_fails = true; }, QString::fromLatin1(as::kClaudeNotConnected)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const int before = r.calendar_refreshes;
        r.card->refresh();
        EXPECT_EQ(r.c().status->text(), c.sentence);
        EXPECT_EQ(r.calendar_refreshes, before + 1);
    }
}

// ------------------------------------------------------------ Connect Claude

TEST(ClaudeCard, ConnectClaudeSwitchesAccessOnForgetsTheRefusalAndOpensTheDoorBeforeTheHandOver) {
    Rig r;
    settings::mcp_server_enabled.set(*r.config, false);
    const std::string bundle = r.bundle();
    r.shell.fake.set_handler("/usr/share/applications/claude.desktop");
    // The Claude app was refused earlier: its install is remembered.
    r.desk->open_app_door();
    test::LogCapture logs;
    const json first = r.desk->request("install-claude-0123456789", "claude-ai", agent::APP_CLAUDE);
    ASSERT_EQ(first.value("state", std::string()), "pending") << first.dump();
    r.desk->deny(first.value("request_id", std::string()));
    r.clock.advance(agent::APP_DOOR_OPEN + 1);  // and its door has shut again
    ASSERT_EQ(r.desk->request("install-claude-0123456789", "claude-ai", agent::APP_CLAUDE).value("state", ""), "off");

    // The knock the Claude app makes once it has the file: at the moment of
    // the hand-over it must find the door open and no refusal held.
    json knock;
    r.hooks.steps.open_by_association = [&](const std::string& path) {
        EXPECT_EQ(path, bundle);
        knock = r.desk->request("install-claude-0123456789", "claude-ai", agent::APP_CLAUDE);
    };
    r.build();
    r.window->show();
    EXPECT_FALSE(shown(r.c().result));
    QTest::mouseClick(r.c().connect, Qt::LeftButton);
    ASSERT_TRUE(test::run_events_until([&] { return !r.card->connecting(); }, 10000));

    EXPECT_EQ(knock.value("state", std::string()), "pending") << knock.dump();
    EXPECT_EQ(logs.infos(agent::APP_DOOR_OPEN_LOG), 1);
    EXPECT_TRUE(settings::mcp_server_enabled.get(*r.config));
    EXPECT_EQ(r.toggles, 1);
    EXPECT_EQ(r.card->last_outcome().how, ce::VIA_ASSOCIATION);
    EXPECT_EQ(r.c().result->text(),
              QString::fromLatin1(as::kSwitchedOnForClaude) + QString::fromLatin1(ce::HANDED_OVER_TEXT));
    EXPECT_TRUE(shown(r.c().result));
    EXPECT_TRUE(shown(r.c().reveal));
    EXPECT_FALSE(shown(r.c().download));
    ASSERT_FALSE(r.toasts.empty());
    EXPECT_EQ(r.toasts.back().first, as::Toast::Success);
    EXPECT_EQ(r.last_toast(), QString::fromLatin1(as::kOpeningClaudeToast));
    // The steps stay up while Claude is not connected yet.
    r.card->refresh();
    EXPECT_TRUE(shown(r.c().result));
    EXPECT_EQ(r.c().status->text(), QString::fromLatin1(as::kClaudeNotConnected));

    // Show the file reveals the handed-over bundle.
    QTest::mouseClick(r.c().reveal, Qt::LeftButton);
    const auto calls = r.shell.fake.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, "reveal");
    EXPECT_EQ(calls.back().argument, bundle);

    // The person allows Claude on the consent card: the card's next refresh
    // takes the steps away and says Claude has its own key.
    r.section->start_pairing_watch(r.desk);
    r.consent = [](const as::ConsentSheet& sheet) {
        EXPECT_EQ(sheet.title, QStringLiteral("Claude wants to connect"));
        return true;
    };
    const int before = r.calendar_refreshes;
    r.section->check_for_pairing_request();
    EXPECT_GT(r.calendar_refreshes, before);  // the Calendar's button follows the answer
    EXPECT_FALSE(shown(r.c().result));
    EXPECT_FALSE(shown(r.c().reveal));
    EXPECT_FALSE(shown(r.c().download));
    EXPECT_EQ(r.c().status->text(), QString::fromLatin1(as::kClaudeNeverUsed));
    r.section->stop_pairing_watch();
}

TEST(ClaudeCard, TheWindowNeverWaitsWhileTheDesktopIsAskedWhichAppOpensTheFile) {
    // Asking the desktop which app opens the file runs a program of its
    // own, which may take its time: the press comes back at once, the
    // button waits, and the card answers when the hand-over does.
    Rig r;
    r.bundle();
    std::mutex mu;
    std::condition_variable cv;
    bool asked = false, release = false;
    r.hooks.steps.find_claude = [&] {
        std::unique_lock lock(mu);
        asked = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        return ce::ClaudeApp{};
    };
    r.build();
    bool answered = false;
    ce::Outcome out;
    r.card->connect_claude([&](const ce::Outcome& o) {
        out = o;
        answered = true;
    });
    {
        std::unique_lock lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return asked; }));
    }
    test::run_events_for(50);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(r.card->connecting());
    EXPECT_FALSE(r.c().connect->isEnabled());
    r.card->connect_claude();  // a second press while one runs is left alone
    {
        std::lock_guard lock(mu);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(test::run_events_until([&] { return answered; }, 10000));
    EXPECT_EQ(out.how, ce::NO_CLAUDE);
    EXPECT_TRUE(r.c().connect->isEnabled());
    EXPECT_EQ(r.c().result->text(), as_shown(ce::outcome_text(ce::NO_CLAUDE)));
}

// The card speaks of this computer and its file manager off Windows, and of
// this PC and File Explorer on Windows.
TEST(ClaudeCard, TheResultAndShowTheFileSpeakOfThisSystem) {
    struct Case {
        bool windows;
        const char* computer;
        const char* not_said;
        const char* manager;
    };
    for (const Case& c : {Case{false, "not found on this computer.", "this PC", "in your file manager."},
                          Case{true, "not found on this PC.", "this computer", "in File Explorer."}}) {
        SCOPED_TRACE(c.windows ? "Windows" : "Linux");
        test::PretendWindows system(c.windows);
        Rig r;
        r.bundle();
        r.build();
        EXPECT_EQ(press_connect(*r.card).how, ce::NO_CLAUDE);
        EXPECT_TRUE(r.c().result->text().contains(QString::fromLatin1(c.computer))) << r.c().result->text().toStdString();
        EXPECT_FALSE(r.c().result->text().contains(QString::fromLatin1(c.not_said)));
        EXPECT_EQ(r.last_toast(), r.c().result->text());
        EXPECT_TRUE(r.c().reveal->toolTip().contains(QString::fromLatin1(c.manager)));
    }
}

TEST(ClaudeCard, WithoutTheClaudeAppOrWithoutTheBundleTheResultSaysSoInAnErrorToast) {
    // A press that handed nothing over leaves the application door shut and
    // never logs it open; one that did logs it once.
    test::LogCapture logs;
    {
        SCOPED_TRACE("no Claude app");
        Rig r;
        const std::string bundle = r.bundle();
        r.build();
        const ce::Outcome out = press_connect(*r.card);
        EXPECT_EQ(out.how, ce::NO_CLAUDE);
        EXPECT_EQ(out.path, bundle);
        // Agent access was already on: no word about switching it.
        EXPECT_EQ(r.c().result->text(), as_shown(ce::outcome_text(ce::NO_CLAUDE)));
        EXPECT_TRUE(shown(r.c().result));
        EXPECT_TRUE(shown(r.c().reveal));
        EXPECT_TRUE(shown(r.c().download));
        EXPECT_EQ(r.toasts.back().first, as::Toast::Error);
        EXPECT_EQ(r.last_toast(), r.c().result->text());
        EXPECT_EQ(r.toggles, 0);

        QTest::mouseClick(r.c().download, Qt::LeftButton);
        EXPECT_EQ(r.ui.opened_links, std::vector<std::string>{ce::DOWNLOAD_URL});
        // Nothing was started: only the reveal of the file may follow.
        for (const auto& call : r.shell.fake.calls()) EXPECT_EQ(call.kind, "reveal");
    }
    {
        SCOPED_TRACE("no bundle");
        Rig r;
        r.shell.fake.set_handler("/usr/share/applications/claude.desktop");
        r.build();
        const ce::Outcome out = press_connect(*r.card);
        EXPECT_EQ(out.how, ce::NO_BUNDLE);
        EXPECT_EQ(r.c().result->text(), as_shown(ce::outcome_text(ce::NO_BUNDLE)));
        EXPECT_FALSE(shown(r.c().reveal));
        EXPECT_FALSE(shown(r.c().download));
        EXPECT_EQ(r.toasts.back().first, as::Toast::Error);
        EXPECT_TRUE(r.shell.fake.calls().empty());
        EXPECT_EQ(r.desk->request("install-claude-0123456789", "claude-ai", agent::APP_CLAUDE).value("state", ""),
                  "off");
    }
    EXPECT_FALSE(logs.mentions("application door is open"));
}

// ------------------------------------------------------------ the manual way

TEST(ClaudeDesktopManual, SetUpShowsTheLinesInABoxThatFitsThemAndSwitchesAccessOn) {
    Rig r;
    settings::mcp_server_enabled.set(*r.config, false);
    settings::mcp_port.set(*r.config, 8391);
    r.build();
    r.window->show();
    EXPECT_FALSE(shown(r.c().manual));
    QTest::mouseClick(r.c().manual_toggle, Qt::LeftButton);
    EXPECT_TRUE(shown(r.c().manual));
    EXPECT_FALSE(shown(r.c().setup_result));

    QTest::mouseClick(r.c().setup, Qt::LeftButton);
    const auto client = agent::desktop_client(*r.registry);
    ASSERT_TRUE(client);
    const std::string key = r.registry->token_for(client->id);
    ASSERT_FALSE(key.empty());
    const json lines = json::parse(r.c().config->toPlainText().toStdString());
    EXPECT_EQ(lines["mcpServers"]["orvane"]["env"]["ORVANE_MCP_TOKEN"], key);
    EXPECT_EQ(lines["mcpServers"]["orvane"]["env"]["ORVANE_MCP_PORT"], "8391");
    EXPECT_TRUE(shown(r.c().setup_result));
    EXPECT_TRUE(settings::mcp_server_enabled.get(*r.config));
    EXPECT_EQ(r.toasts.back().first, as::Toast::Success);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Claude Desktop has its own key now. I switched agent access on for it."));
    EXPECT_EQ(r.c().status->text(), QString::fromLatin1(as::kClaudeNeverUsed));

    // The box shows every line without scrolling, also at a narrow width.
    for (int width : {760, 420}) {
        SCOPED_TRACE(width);
        r.window->resize(width, 1400);
        QApplication::processEvents();
        QPlainTextEdit* box = r.c().config;
        const int expected = static_cast<int>(box->document()->size().height() * box->fontMetrics().lineSpacing()) +
                             2 * box->frameWidth() + static_cast<int>(2 * box->document()->documentMargin()) + 14;
        EXPECT_EQ(box->height(), expected);
        EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    }

    // A second set-up keeps Claude Desktop's key, and the toast says nothing
    // more about the switch.
    r.card->setup();
    EXPECT_EQ(r.registry->token_for(client->id), key);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Claude Desktop has its own key now."));
    QTest::mouseClick(r.c().manual_toggle, Qt::LeftButton);
    EXPECT_FALSE(shown(r.c().manual));
}

TEST(ClaudeDesktopManual, CopyRunsTheSetUpFirstAndCopiesNothingWhenThatFails) {
    {
        SCOPED_TRACE("set-up works");
        Rig r;
        r.build();
        ASSERT_TRUE(r.c().config->toPlainText().isEmpty());
        r.card->copy();
        ASSERT_FALSE(r.copied.isEmpty());
        EXPECT_EQ(r.copied, r.c().config->toPlainText());
        EXPECT_TRUE(r.copied_secret);
        EXPECT_TRUE(
            r.copied.contains(QString::fromStdString(r.registry->token_for(agent::desktop_client(*r.registry)->id))));
        EXPECT_EQ(r.last_toast(), QStringLiteral("Copied. Put it in Claude Desktop's settings, then quit Claude "
                                                 "Desktop and open it again."));
    }
    {
        SCOPED_TRACE("set-up fails");
        Rig r;
        r.build();
        r.registry_fails = true;
        r.card->copy();
        EXPECT_TRUE(r.copied.isEmpty());
        ASSERT_EQ(r.toasts.size(), 1u);
        EXPECT_EQ(r.toasts.back().first, as::Toast::Error);
        EXPECT_EQ(r.last_toast(), QStringLiteral("Couldn't make a key for Claude Desktop on this computer."));
        EXPECT_FALSE(shown(r.c().setup_result));
    }
}

TEST(ClaudeDesktopManual, AddItForMeShowsWhatItWritesAndWritesOnlyOnWriteIt) {
    Rig r;
    r.build();
    const std::string path = r.settings_file();
    const std::string backup = path + agent::CLAUDE_BACKUP_SUFFIX;

    // No file yet, Cancel: nothing is written.
    r.answer = [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("claudeDesktopWriteCancel"))->click(); };
    EXPECT_FALSE(r.card->write());
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(r.intros.size(), 1);
    EXPECT_TRUE(r.intros[0].contains(QString::fromLatin1(as::kNoFileYet)));
    EXPECT_TRUE(r.intros[0].startsWith(QStringLiteral("This gets written into ") + QString::fromStdString(path) +
                                       QStringLiteral(". ")));
    // Closing the dialog and Enter count as Cancel too.
    for (const auto& answer : std::vector<std::function<void(QDialog&)>>{
             [](QDialog& d) { d.close(); }, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }}) {
        r.answer = answer;
        EXPECT_FALSE(r.card->write());
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(r.intros.size(), 3);

    // Write it: a new file, no backup, the owner's alone.
    r.answer = [](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("claudeDesktopWriteIt"))->click(); };
    ASSERT_TRUE(r.card->write());
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(backup));
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(read_file(path), r.previews.back().toStdString());
    const std::string key = r.registry->token_for(agent::desktop_client(*r.registry)->id);
    EXPECT_EQ(json::parse(read_file(path))["mcpServers"]["orvane"]["env"]["ORVANE_MCP_TOKEN"], key);
    EXPECT_EQ(r.last_toast(), QStringLiteral("Added. Quit Claude Desktop completely and open it again, and Orvane "
                                             "shows up among its connectors."));
}

TEST(ClaudeDesktopManual, AddItForMeMergesIntoTheFileAndKeepsTheFirstBackup) {
    Rig r;
    r.build();
    const std::string path = r.settings_file();
    const std::string backup = path + agent::CLAUDE_BACKUP_SUFFIX;
    const std::string original =
        R"({"theme": "dark", "mcpServers": {"notes": {"command": "/opt/notes/server", "args": ["--stdio"]}}})";
    write_file(path, original);
    ::chmod(path.c_str(), 0644);

    ASSERT_TRUE(r.card->write());
    ASSERT_EQ(r.intros.size(), 1);
    EXPECT_TRUE(
        r.intros[0].contains(QStringLiteral("The file as it is now is kept beside it, as "
                                            "claude_desktop_config.json.before-orvane, so nothing is lost. ")))
        << r.intros[0].toStdString();
    EXPECT_FALSE(r.intros[0].contains(QString::fromLatin1(as::kNoFileYet)));
    EXPECT_TRUE(
        r.intros[0].endsWith(QStringLiteral("Everything already in it stays as it is; only the orvane part is new.")));
    const json written = json::parse(read_file(path));
    EXPECT_EQ(written["theme"], "dark");
    EXPECT_EQ(written["mcpServers"]["notes"]["command"], "/opt/notes/server");
    EXPECT_TRUE(written["mcpServers"].contains("orvane"));
    EXPECT_EQ(read_file(backup), original);
    EXPECT_EQ(mode_of(path), 0600u);

    // A second write keeps the backup of the file as it first was.
    ASSERT_TRUE(r.card->write());
    EXPECT_EQ(read_file(backup), original);
    EXPECT_EQ(mode_of(path), 0600u);
}

TEST(ClaudeDesktopManual, AFileThatIsNotJsonIsLeftAloneWithTheMergesReasonAndNoDialog) {
    Rig r;
    r.build();
    const std::string path = r.settings_file();
    const std::string broken = "{ \"mcpServers\": { // a comment Claude Desktop never wrote\n";
    write_file(path, broken);
    EXPECT_FALSE(r.card->write());
    EXPECT_TRUE(r.intros.isEmpty());
    EXPECT_EQ(r.toasts.back().first, as::Toast::Error);
    EXPECT_EQ(r.last_toast(), QString::fromLatin1(agent::MERGE_NOT_JSON));
    EXPECT_EQ(read_file(path), broken);
    EXPECT_FALSE(fs::exists(path + agent::CLAUDE_BACKUP_SUFFIX));
}

// ------------------------------------------------------------ developer checks

TEST(ClaudeCardDevChecks, TheyWorkOnTheCardsOwnStateAndReachNoDesk) {
    Rig r;
    const std::string bundle = r.bundle();
    r.build();
    // The hand-over check remembers its outcome for Show the file.
    as::DevResult handed;
    bool answered = false;
    r.card->dev_open_bundle([&](const as::DevResult& d) {
        handed = d;
        answered = true;
    });
    ASSERT_TRUE(test::run_events_until([&] { return answered; }, 10000));
    EXPECT_TRUE(handed.error);
    EXPECT_TRUE(handed.message.contains(QStringLiteral("Result: no_claude")));
    EXPECT_EQ(r.card->last_outcome().path, bundle);
    std::optional<bool> shown_file;
    r.card->reveal([&](bool shown) { shown_file = shown; });
    ASSERT_TRUE(test::run_events_until([&] { return shown_file.has_value(); }, 10000));
    EXPECT_TRUE(*shown_file);
    EXPECT_EQ(r.shell.fake.calls().back().argument, bundle);

    // The lines come from the card's own set-up and name its settings file.
    const as::DevResult lines = r.card->dev_lines();
    EXPECT_FALSE(lines.error);
    EXPECT_TRUE(lines.message.contains(QString::fromStdString(r.settings_file()) + QStringLiteral(":\n\n{")));
    EXPECT_TRUE(lines.message.endsWith(r.c().config->toPlainText()));

    // The pretend card goes through the section's consent presenter, with or
    // without a desk attached, and no request reaches the desk.
    for (bool with_desk : {true, false}) {
        SCOPED_TRACE(with_desk);
        if (!with_desk) {
            r.w.desk = nullptr;
            r.build();
        }
        QString title;
        r.consent = [&](const as::ConsentSheet& sheet) {
            title = sheet.title;
            return true;
        };
        const as::DevResult pretend = r.card->dev_pair_card();
        EXPECT_FALSE(pretend.error) << pretend.message.toStdString();
        EXPECT_EQ(title, QStringLiteral("Claude wants to connect"));
        EXPECT_TRUE(pretend.message.startsWith(QStringLiteral("You pressed Allow Claude.")));
        EXPECT_FALSE(r.desk->pending().has_value());
        EXPECT_EQ(r.desk->summary().value("asks_this_hour", -1), 0);
    }
}

// ------------------------------------------------------------ in the window

TEST(ClaudeCardInWindow, TheSectionCarriesTheCardAndTheCalendarsPressReachesIt) {
    os::fake::ScopedFakePlatform platform;
    os::fake::ScopedFakeClaudeAppShell shell;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    gui::dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    ASSERT_TRUE(w.settings_page());
    auto* card = w.findChild<QWidget*>(QStringLiteral("claudeDesktopCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card, w.claude_card()->controls().card.data());
    EXPECT_EQ(w.claude_card()->controls().status->text(), QString::fromLatin1(as::kClaudeNotConnected));

    test::CountingCalendar calendar;
    calendar.attach(w);
    int& button_refreshes = calendar.button_refreshes;
    w.connect_claude();
    EXPECT_TRUE(test::run_events_until([&] { return !w.claude_card()->connecting(); }, 10000));
    EXPECT_FALSE(w.claude_card()->last_outcome().how.empty());
    EXPECT_TRUE(shown(w.claude_card()->controls().result));
    EXPECT_GE(button_refreshes, 1);
    // A pairing answer refreshes the card, and with it the Calendar's button.
    const int before = button_refreshes;
    w.agent_access_settings()->window().refresh_claude_card();
    EXPECT_EQ(button_refreshes, before + 1);
}

}  // namespace claude_card_test
