// The PRIVACY section offscreen on a Settings page over a temporary
// configuration and real stores (missions, profile, chat, dictation
// history, plan proposals) and a monitor that is never started; the fake
// OS layer answers capture protection and the credential store.  Every
// box, question, toast and neighbour is a recorder.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_events.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/onboarding_questions.h"
#include "core/handover.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "data/dictation_history.h"
#include "data/mission_store.h"
#include "data/plan_proposals.h"
#include "fakes/later_parts.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/pretend_system.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "monitor/monitor_thread.h"
#include "monitor/privacy.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::settings_page;

namespace {

namespace fs = std::filesystem;
namespace st = orvane::settings;

class PrivacyInertEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string&) override { return {}; }
    std::optional<bool> is_managed_machine() override { return false; }
};

struct PrivacyTold {
    QString title, body;
};

struct PrivacyRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<ai::ProfileStore> profiles;
    std::unique_ptr<ai::ConversationStore> conversation;
    std::unique_ptr<DictationHistory> history;
    std::unique_ptr<PlanProposalStore> plans;
    std::unique_ptr<MonitorThread> monitor;
    PrivacySettings* section = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;
    std::vector<QWidget*> capture_targets;

    std::vector<bool> answers;  // in turn; none left answers no
    QStringList asked;
    std::vector<PrivacyTold> told;
    QStringList toasts;  // "kind: text"
    std::optional<bool> include_dictation = true;
    QString save_path;
    // The section's boxes, questions, save picker, export question and
    // toasts, answered from the rig's script.
    struct PrivacyPorts : orvane::test::FakeUiPorts {
        PrivacyRig* rig = nullptr;
        void toast(QWidget*, const QString& kind, const QString& text) override {
            rig->toasts << kind + QStringLiteral(": ") + text;
        }
        bool confirm(QWidget*, const QString& title, const QString&, const QString&, const QString&, bool,
                     bool cancel_default) override {
            EXPECT_TRUE(cancel_default) << "Enter answers no";
            rig->asked << title;
            if (rig->answers.empty()) return false;
            const bool a = rig->answers.front();
            rig->answers.erase(rig->answers.begin());
            return a;
        }
        void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
            rig->told.push_back({title, body});
        }
        QString save_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) override {
            FakeUiPorts::save_file(parent, title, start, filter);
            return rig->save_path;
        }
        int run_dialog(QDialog& dialog) override {
            dialogs.push_back(dialog.windowTitle());
            auto* question = qobject_cast<ExportOptionsDialog*>(&dialog);
            if (!question || !rig->include_dictation) return QDialog::Rejected;
            question->set_include_dictation(*rig->include_dictation);
            return QDialog::Accepted;
        }
    } ui;
    QStringList tracked;
    int invalidations = 0, polls = 0, pushes = 0, today = 0, overview = 0;
    std::vector<bool> chat_excluded;
    bool signed_in = false;
    bool crypto = true;
    // A stand-in for the window's shared pause (the window's own is
    // exercised in PrivacyWindowWiring): its rule over the configuration and
    // the monitor, the button it was handed and labels, and each press.
    QPointer<QAbstractButton> pause_button;
    int pause_registrations = 0, pause_toggles = 0;
    bool quiet = false;
    bool shared_paused() const { return st::monitoring_paused.get(*config) || monitor->paused(); }
    bool toggle_shared_pause() {
        ++pause_toggles;
        const bool now = !shared_paused();
        st::monitoring_paused.set(*config, now);
        if (!now) st::pause_until.set(*config, 0.0);
        now ? monitor->pause() : monitor->resume();
        label_shared_pause();
        return now;
    }
    void label_shared_pause() {
        if (pause_button)
            pause_button->setText(shared_paused() ? QStringLiteral("Resume Monitoring")
                                                  : QStringLiteral("Pause Monitoring"));
    }

    explicit PrivacyRig(std::function<void(PrivacyWindow&)> adjust = {}, std::function<void(PrivacyRig&)> before = {}) {
        if (before) before(*this);
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        configure(config.get());
        fs::create_directories(dir.file("data"));
        missions = std::make_unique<MissionStore>(dir.file("data/missions.json"));
        profiles = std::make_unique<ai::ProfileStore>(dir.file("data/profile.json"));
        conversation = std::make_unique<ai::ConversationStore>(dir.file("conversation.json"));
        history = std::make_unique<DictationHistory>(dir.file("data/dictation_history.json"));
        plans = std::make_unique<PlanProposalStore>();
        MonitorThread::Options options;
        options.stats_path = dir.file("stats.json");
        options.enforcer = std::make_shared<PrivacyInertEnforcer>();
        monitor = std::make_unique<MonitorThread>(*config, options);

        PrivacyWindow w;
        w.config = config.get();
        w.pause.toggle = [this] { return toggle_shared_pause(); };
        w.pause.live_paused = [this] { return monitor->paused(); };
        w.pause.everything_quiet = [this] { return quiet; };
        w.pause.register_button = [this](QAbstractButton* button) {
            ++pause_registrations;
            pause_button = button;
            label_shared_pause();
        };
        w.invalidate_ai_clients = [this] { ++invalidations; };
        w.refresh_today = [this] { ++today; };
        w.refresh_overview = [this] { ++overview; };
        w.monitor = [this] { return monitor.get(); };
        w.missions = missions.get();
        w.profiles = profiles.get();
        w.conversation = conversation.get();
        w.window_history = [this] { return history.get(); };
        w.planning.plan_proposals = [this]() -> std::optional<std::vector<json>> { return plans->all(); };
        w.account.track = [this](const QString& e) { tracked << e; };
        w.account.push_now = [this] { ++pushes; };
        w.account.os_string = [] { return QStringLiteral("Linux 6.1"); };
        w.account.signed_in = [this] { return signed_in; };
        w.capture_windows = [this] { return capture_targets; };
        w.chat_capture_excluded = [this](bool on) { chat_excluded.push_back(on); };
        ui.rig = this;
        w.machine = privacy_machine();
        w.machine.crypto_available = [this] { return crypto; };
        w.run_on_main = [](std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); };
        if (adjust) adjust(w);
        section = new PrivacySettings(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.hooks.poll_notes = [this] { ++polls; };
        section->install(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        section->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1100, 900);
        root->show();
        for (const auto& sec : page->settings_cat_sections[QStringLiteral("data")]) sec->setExpanded(true);
        QTest::qWait(10);
    }
    ~PrivacyRig() {
        section->wait_for_workers();
        QCoreApplication::processEvents();
        page.reset();
        monitor.reset();
        configure(nullptr);
    }

    const PrivacySettings::Controls& c() const { return section->controls(); }
    QCheckBox* sw(const char* key) const { return c().switches.at(QString::fromLatin1(key)).data(); }
    QString card_line(QLabel* l) const {
        QTextDocument d;
        d.setHtml(l->text());
        return d.toPlainText().replace(QChar(0xA0), QLatin1Char(' '));
    }
    json setting(const char* key) const { return config->get({"settings", key}); }
};

// ---------------------------------------------------------------- switches

TEST(PrivacySwitches, EachWritesItsKeyInvalidatesOnceRefreshesAndPolls) {
    PrivacyRig rig;
    const char* keys[] = {"active_app_tracking_enabled",
                          "window_title_tracking_enabled",
                          "idle_tracking_enabled",
                          "screenshot_analysis_enabled",
                          "cloud_screenshot_analysis_enabled",
                          "ask_before_cloud_screenshots",
                          "store_activity_summaries",
                          "store_screenshots"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        QCheckBox* box = rig.sw(key);
        ASSERT_TRUE(box);
        const bool was = box->isChecked();
        const int inv = rig.invalidations, polls = rig.polls;
        rig.answers = {true};  // the stored-screenshots question
        box->click();
        EXPECT_EQ(rig.setting(key), json(!was));
        if (std::string(key) == "screenshot_analysis_enabled") {
            EXPECT_EQ(rig.setting("screenshot_analysis"), json(!was));
        }
        EXPECT_EQ(rig.invalidations, inv + 1);
        EXPECT_GE(rig.polls, polls + 1);
    }
    // The card follows at once.
    EXPECT_EQ(rig.card_line(rig.c().status_summaries), QStringLiteral("Activity summaries stored:   No"));
    EXPECT_EQ(rig.card_line(rig.c().status_stored), QStringLiteral("Screenshots stored on disk:   Yes"));
    EXPECT_EQ(rig.card_line(rig.c().status_cloud), QStringLiteral("Screenshots sent to cloud:   No"));
}

TEST(PrivacySwitches, StoringScreenshotsAnsweredNoStaysOff) {
    PrivacyRig rig;
    rig.sw("store_screenshots")->click();
    EXPECT_EQ(rig.asked, QStringList({"Store screenshots on disk?"}));
    EXPECT_FALSE(rig.sw("store_screenshots")->isChecked());
    EXPECT_EQ(rig.setting("store_screenshots"), json(false));
}

// --------------------------------------------------------------- the card

TEST(PrivacyStatusCard, ReadsModeCloudPauseAndQuiet) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    struct Case {
        const char* mode;
        bool cloud, paused_cfg, live, quiet;
        const char *ai, *sent, *monitoring;
    };
    const Case cases[] = {
        {"balanced", true, false, false, false, "Balanced", "Yes", "Active"},
        {"maximum_quality", true, false, false, false, "Maximum quality", "Yes", "Active"},
        {"fully_local", true, false, false, false, "Fully local", "No", "Active"},
        {"my_own_mode", false, false, false, false, "my_own_mode", "No", "Active"},
        {"balanced", true, true, false, true, "Balanced", "Yes", "Paused"},
        {"balanced", true, false, true, false, "Balanced", "Yes", "Paused"},
        {"balanced", true, false, false, true, "Balanced", "Yes", kQuietNoAi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.paused_cfg ? " paused" : "") + (c.live ? " live" : ""));
        st::privacy_mode.set(config, c.mode);
        st::cloud_screenshot_analysis_enabled.set(config, c.cloud);
        st::monitoring_paused.set(config, c.paused_cfg);
        const PrivacyStatus s = privacy_status(config, c.live, c.quiet);
        EXPECT_EQ(s.ai_mode, QString::fromLatin1(c.ai));
        EXPECT_EQ(s.cloud, QString::fromLatin1(c.sent));
        EXPECT_EQ(s.monitoring, QString::fromLatin1(c.monitoring));
    }
}

// Whether screenshots go to a cloud model is said one way everywhere: the
// setup's question, the status card, the note under the master switch, AI
// mode, About and the README agree with each other and with the gate that
// decides, by default (a new profile starts with it on) and for the settings in force.
TEST(PrivacyTexts, EveryTextSaysTheSameAboutScreenshotsToTheCloud) {
    // The README and the setup say the default the same way.
    const QString source = qEnvironmentVariable("ORVANE_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    const QString readme = QString::fromUtf8(test::read_bytes((source + QStringLiteral("/README.md")).toStdString()))
                               .simplified();
    EXPECT_TRUE(readme.contains(QString::fromUtf8(privacy::SHOTS_BY_DEFAULT))) << privacy::SHOTS_BY_DEFAULT;
    const std::string setup = onboarding::QUESTIONS.at("screen_awareness").subtext;
    EXPECT_NE(setup.find("This is ON by default"), std::string::npos) << setup;

    PrivacyRig rig;
    ConfigManager& config = *rig.config;
    // A new profile sends them, as the default's sentence says.
    {
        test::TempDir fresh;
        ConfigManager first(fresh.file("config.json"));
        EXPECT_TRUE(privacy::cloud_screenshots_now(first).when_looking);
        EXPECT_EQ(privacy_status(first, false, false).cloud, QStringLiteral("Yes"));
    }
    // AI mode's descriptions promise nothing the default breaks.
    for (const auto& mode : MODE_OPTIONS)
        EXPECT_EQ(std::string(mode.description).find("Screenshots are not sent"), std::string::npos) << mode.value;
    struct Case {
        const char* name;
        const char* mode;
        bool master, capture, ask_first, vision_chat;
        const char* now;
    };
    const Case cases[] = {
        {"all on", "balanced", true, true, false, true, privacy::SHOTS_NOW_LOOKING_AND_CHAT},
        {"fully local", "fully_local", true, true, false, true, privacy::SHOTS_NOW_LOCAL},
        {"master off", "maximum_quality", false, true, false, true, privacy::SHOTS_NOW_OFF},
        {"capture off", "balanced", true, false, false, true, privacy::SHOTS_NOW_CHAT},
        {"ask first", "balanced", true, true, true, true, privacy::SHOTS_NOW_CHAT_APPROVED},
        {"chat off", "balanced", true, true, false, false, privacy::SHOTS_NOW_LOOKING},
        {"nothing", "balanced", true, false, false, false, privacy::SHOTS_NOW_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st::privacy_mode.set(config, c.mode);
        st::cloud_screenshot_analysis_enabled.set(config, c.master);
        st::screenshot_analysis_enabled.set(config, c.capture);
        st::ask_before_cloud_screenshots.set(config, c.ask_first);
        st::vision_chat.set(config, c.vision_chat);
        const privacy::CloudScreenshots now = privacy::cloud_screenshots_now(config);
        EXPECT_EQ(now.now, c.now);
        // The gate that decides agrees.
        EXPECT_EQ(now.when_looking, privacy::screenshot_gate(json::object(), config, "classify").allowed);
        EXPECT_EQ(now.with_chat, privacy::screenshot_gate(json::object(), config, "chat").allowed);
        const bool none = std::string(c.now).find("no screenshot is sent") != std::string::npos;
        EXPECT_EQ(now.any(), !none);
        EXPECT_EQ(privacy_status(config, false, false).cloud, none ? QStringLiteral("No") : QStringLiteral("Yes"));
        EXPECT_TRUE(about_description(&config).endsWith(QString::fromUtf8(c.now)))
            << about_description(&config).toStdString();
        rig.section->_refresh_privacy_status();
        ASSERT_TRUE(rig.c().screenshots_now);
        EXPECT_EQ(rig.c().screenshots_now->text().trimmed(), QString::fromUtf8(c.now));
    }
}

// --------------------------------------------------------- sensitive lists

TEST(PrivacySensitiveLists, AddLowerCasesIgnoresDuplicatesAndRemovesTheSelection) {
    PrivacyRig rig;
    rig.c().app_input->setText(QStringLiteral("  MyBank.EXE "));
    rig.c().add_app->click();
    EXPECT_EQ(rig.setting("sensitive_app_exclusions"), json::array({"mybank.exe"}));
    EXPECT_EQ(rig.c().user_apps->count(), 1);
    EXPECT_TRUE(rig.c().app_input->text().isEmpty());

    rig.c().app_input->setText(QStringLiteral("mybank.exe"));
    rig.c().add_app->click();
    EXPECT_EQ(rig.setting("sensitive_app_exclusions"), json::array({"mybank.exe"}));
    EXPECT_TRUE(rig.c().app_input->text().isEmpty());

    rig.c().keyword_input->setText(QStringLiteral("Divorce"));
    rig.c().add_keyword->click();
    rig.c().keyword_input->setText(QStringLiteral("dossier"));
    rig.c().add_keyword->click();
    EXPECT_EQ(rig.setting("sensitive_title_keywords"), json::array({"divorce", "dossier"}));

    // Nothing selected: nothing goes.
    rig.c().user_keywords->clearSelection();
    rig.c().user_keywords->setCurrentRow(-1);
    rig.c().remove_keyword->click();
    EXPECT_EQ(rig.setting("sensitive_title_keywords"), json::array({"divorce", "dossier"}));
    rig.c().user_keywords->setCurrentRow(0);
    rig.c().remove_keyword->click();
    EXPECT_EQ(rig.setting("sensitive_title_keywords"), json::array({"dossier"}));
    EXPECT_EQ(rig.c().user_keywords->count(), 1);
    // The lists write without the pill and never touch the AI clients.
    EXPECT_EQ(rig.invalidations, 0);
}

TEST(PrivacySensitiveLists, DefaultListsShowSortedWithTheirCounts) {
    PrivacyRig rig;
    rig.c().view_apps->click();
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Default protected apps"));
    std::vector<std::string> apps = privacy::default_sensitive_apps();
    std::sort(apps.begin(), apps.end());
    const QString body = rig.told[0].body;
    EXPECT_LT(body.indexOf(QString::fromStdString(apps.front())), body.indexOf(QString::fromStdString(apps.back())));
    EXPECT_TRUE(body.contains(QStringLiteral("\u2022")));
}

// ------------------------------------------------------- capture protection

// Where the desktop has no capture protection (X11) the switch is greyed
// with a sentence under it saying so; nothing on the page names Windows,
// its keys or its versions, which stay for Windows itself.
TEST(PrivacyCapture, UnsupportedSystemGreysTheSwitchAndSaysWhyInThisSystemsWords) {
    const QString no_protection = QStringLiteral(
        "This desktop has no way to keep a window out of screen captures, so screen shares and recordings can see "
        "Orvane.");
    {
        PrivacyRig rig({}, [](PrivacyRig& r) { r.platform.fake.capture_protection.supported = false; });
        EXPECT_FALSE(rig.c().stealth->isEnabled());
        EXPECT_EQ(rig.c().stealth->text(), QStringLiteral("Hide Orvane from screen capture (Discord, Zoom, Meet, OBS)"));
        EXPECT_EQ(rig.c().stealth->toolTip(), no_protection);
        ASSERT_TRUE(rig.c().stealth_note);
        EXPECT_EQ(rig.c().stealth_note->text().trimmed(), no_protection);
        EXPECT_EQ(rig.c().share_os->text(), QStringLiteral("Share which operating system version you are on"));
        for (const QLabel* l : rig.root->findChildren<QLabel*>()) {
            EXPECT_FALSE(l->text().contains(QStringLiteral("Windows"))) << l->text().toStdString();
            EXPECT_FALSE(l->text().contains(QStringLiteral("Win+"))) << l->text().toStdString();
        }
        for (const QCheckBox* b : rig.root->findChildren<QCheckBox*>())
            EXPECT_FALSE(b->text().contains(QStringLiteral("Win"))) << b->text().toStdString();
    }
    {
        test::PretendWindows windows(true);
        PrivacyRig rig({}, [](PrivacyRig& r) { r.platform.fake.capture_protection.supported = false; });
        EXPECT_EQ(rig.c().stealth->text(),
                  QStringLiteral("Hide Orvane from screen capture (Discord, Zoom, Meet, OBS, Win+Shift+S)"));
        EXPECT_EQ(rig.c().stealth->toolTip(), QStringLiteral("Requires Windows 10 build 2004 (May 2020) or newer."));
        EXPECT_FALSE(rig.c().stealth_note);
        EXPECT_EQ(rig.c().share_os->text(), QStringLiteral("Share which version of Windows you are on"));
        bool tested_on = false;
        for (const QLabel* l : rig.root->findChildren<QLabel*>())
            tested_on = tested_on || l->text().contains(QStringLiteral("built and tested on Windows 11"));
        EXPECT_TRUE(tested_on);
    }
}

TEST(PrivacyCapture, AppliedToEveryWindowThroughTheOsLayer) {
    PrivacyRig rig;
    QWidget main_window, chat, bubble;
    rig.capture_targets = {&main_window, &chat, &bubble};
    ASSERT_TRUE(rig.c().stealth->isEnabled());
    rig.c().stealth->click();
    EXPECT_EQ(rig.setting("hide_from_screen_capture"), json(true));
    const auto& calls = rig.platform.fake.capture_protection.calls;
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], std::make_pair(static_cast<std::uint64_t>(main_window.winId()), true));
    EXPECT_EQ(calls[2], std::make_pair(static_cast<std::uint64_t>(bubble.winId()), true));
    EXPECT_EQ(rig.chat_excluded, std::vector<bool>{true});
    rig.c().stealth->click();
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_FALSE(calls.back().second);
    EXPECT_EQ(rig.chat_excluded, (std::vector<bool>{true, false}));
}

// ------------------------------------------------------------------ opt-ins

TEST(PrivacyOptIns, AnalyticsOnTracksOnceAndOffSendsNothing) {
    PrivacyRig rig;
    rig.c().analytics->click();
    EXPECT_EQ(rig.setting("usage_analytics_opt_in"), json(true));
    EXPECT_EQ(rig.tracked, QStringList({"analytics_opt_in"}));
    EXPECT_EQ(rig.toasts, QStringList({"info: Thanks - only anonymous usage counts are sent."}));
    rig.c().analytics->click();
    EXPECT_EQ(rig.setting("usage_analytics_opt_in"), json(false));
    EXPECT_EQ(rig.tracked.size(), 1);
    EXPECT_EQ(rig.toasts.size(), 1);
}

TEST(PrivacyOptIns, OsShareSendsAtOnceAndSaysWhatHappens) {
    PrivacyRig rig;
    rig.c().share_os->click();
    EXPECT_EQ(rig.setting("share_os_opt_in"), json(true));
    EXPECT_EQ(rig.pushes, 1);
    EXPECT_EQ(rig.toasts.back(), QStringLiteral("info: Thank you. \"Linux 6.1\" is sent and nothing else."));
    rig.signed_in = true;
    rig.c().share_os->click();
    EXPECT_EQ(rig.pushes, 2);
    EXPECT_EQ(rig.toasts.back(),
              QStringLiteral("info: Off. It is no longer sent, and Orvane asked for the kept copy to be deleted."));
    rig.signed_in = false;
    rig.c().share_os->click();
    rig.c().share_os->click();
    EXPECT_EQ(
        rig.toasts.back(),
        QStringLiteral("info: Off. It is no longer sent, and the kept copy is deleted the next time you sign in."));
}

// ------------------------------------------------------------------- pause

TEST(PrivacyPause, ThePressIsTheSharedPausesAndTheCardFollowsIt) {
    PrivacyRig rig;
    // The button is handed over once, at build, and labelled by the pause.
    EXPECT_EQ(rig.pause_registrations, 1);
    EXPECT_EQ(rig.pause_button.data(), rig.c().pause.data());
    EXPECT_EQ(rig.pause_toggles, 0);

    st::monitoring_paused.set(*rig.config, true);
    st::pause_until.set(*rig.config, 4102444800.0);
    rig.monitor->pause();
    rig.section->_refresh_privacy_status();
    EXPECT_EQ(rig.card_line(rig.c().status_monitoring), QStringLiteral("Monitoring:   Paused"));
    rig.c().pause->click();
    EXPECT_EQ(rig.pause_toggles, 1);
    EXPECT_FALSE(rig.monitor->paused());
    EXPECT_EQ(rig.c().pause->text(), QStringLiteral("Pause Monitoring"));
    EXPECT_EQ(rig.card_line(rig.c().status_monitoring), QStringLiteral("Monitoring:   Active"));
    EXPECT_EQ(rig.overview, 1);

    // The card reads the live monitor from the shared pause.
    rig.monitor->pause();
    rig.section->_refresh_privacy_status();
    EXPECT_EQ(rig.card_line(rig.c().status_monitoring), QStringLiteral("Monitoring:   Paused"));
}

TEST(PrivacyPause, EverythingQuietReadsOnTheCard) {
    PrivacyRig rig([](PrivacyWindow&) {}, [](PrivacyRig& r) { r.quiet = true; });
    EXPECT_EQ(rig.card_line(rig.c().status_monitoring), QStringLiteral("Monitoring:   ") + kQuietNoAi);
}

// ------------------------------------------------------------------ export

TEST(PrivacyExport, OneFileHoldsEveryMemberInOrderScrubbedAndInItsOwnWords) {
    PrivacyRig rig;
    rig.config->set({"api_key"}, "sk-secret");
    st::pause_reason.set(*rig.config, "caf\xc3\xa9");
    DailyMission day;
    day.date = "2026-12-10";
    day.main_goal = "Write the caf\xc3\xa9 review";
    rig.missions->set_mission(day);
    rig.missions->log_event(ActivityEvent{});
    rig.conversation->add("user", "hello");
    rig.history->add("dictated words");
    rig.plans->add("client-1", "Planner", json::array({json{{"op", "add_task"}}}));
    rig.save_path = QString::fromStdString(rig.dir.file("out/export.json"));
    fs::create_directories(rig.dir.file("out"));

    rig.section->_export_all_data();
    QTRY_COMPARE_WITH_TIMEOUT(rig.told.size(), std::size_t(1), 20000);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Exported"));
    // The question first, then the save picker on the proposed name.
    EXPECT_EQ(rig.ui.dialogs, std::vector<QString>({QString::fromLatin1(kExportOptionsTitle)}));
    ASSERT_EQ(rig.ui.steps.size(), 1u);
    EXPECT_EQ(rig.ui.steps[0].rfind("save: Export as one JSON file in ", 0), 0u) << rig.ui.steps[0];
    EXPECT_NE(rig.ui.steps[0].find("/zuveve_export.json JSON Files (*.json)"), std::string::npos) << rig.ui.steps[0];
    const std::string text = test::read_bytes(rig.dir.file("out/export.json")).toStdString();
    EXPECT_NE(text.find("caf\xc3\xa9"), std::string::npos);  // as written, not escaped
    const json out = json::parse(text);
    std::vector<std::string> members;
    for (auto it = out.begin(); it != out.end(); ++it) members.push_back(it.key());
    const std::vector<std::string> want = {"config", "dictation_history", "profile",        "missions",
                                           "stats",  "activity",          "plan_proposals", "conversation"};
    EXPECT_EQ(members, want);
    EXPECT_EQ(out["config"]["api_key"], "[REDACTED]");
    EXPECT_EQ(out["dictation_history"]["entries"][0]["text"], "dictated words");
    EXPECT_EQ(out["missions"]["2026-12-10"]["main_goal"], "Write the caf\xc3\xa9 review");
    EXPECT_EQ(out["plan_proposals"].size(), 1u);
    EXPECT_EQ(out["conversation"]["messages"].back()["content"], "hello");
    EXPECT_EQ(fs::status(rig.dir.file("out/export.json")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PrivacyExport, DeclinedTranscriptsCancelsAndFailingPlansLeaveMembersOut) {
    PrivacyRig rig([](PrivacyWindow& w) {
        w.planning.plan_proposals = []() -> std::optional<std::vector<json>> { throw std::runtime_error("gone"); };
    });
    rig.history->add("dictated words");
    const std::string path = rig.dir.file("export.json");
    rig.save_path = QString::fromStdString(path);

    rig.include_dictation = std::nullopt;  // the question cancelled
    rig.section->_export_all_data();
    rig.section->wait_for_workers();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(rig.ui.steps.empty()) << "no save picker after a cancelled question";

    rig.include_dictation = true;
    rig.save_path.clear();  // no path chosen
    rig.section->_export_all_data();
    rig.section->wait_for_workers();
    EXPECT_FALSE(fs::exists(path));

    rig.include_dictation = false;
    rig.save_path = QString::fromStdString(path);
    rig.section->_export_all_data();
    QTRY_COMPARE_WITH_TIMEOUT(rig.told.size(), std::size_t(1), 20000);
    const json out = json::parse(test::read_bytes(path).toStdString());
    EXPECT_FALSE(out.contains("dictation_history"));
    EXPECT_FALSE(out.contains("plan_proposals"));
    EXPECT_TRUE(out.contains("conversation"));
}

TEST(PrivacyExport, AFailedWriteSaysSoAndLeavesNothing) {
    PrivacyRig rig;
    fs::create_directories(rig.dir.file("blocker"));
    rig.save_path = QString::fromStdString(rig.dir.file("blocker"));  // a folder: cannot be replaced by a file
    rig.section->_export_all_data();
    QTRY_COMPARE_WITH_TIMEOUT(rig.told.size(), std::size_t(1), 20000);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Export didn't finish"));
    EXPECT_TRUE(fs::is_directory(rig.dir.file("blocker")));
}

// ------------------------------------------------------- delete activity

TEST(PrivacyDelete, EmptiesMissionsStatsEventsAndTheMonitorsStatistics) {
    PrivacyRig rig;
    DailyMission day;
    day.date = "2026-12-10";
    day.main_goal = "Ship it";
    rig.missions->set_mission(day);
    rig.missions->log_event(ActivityEvent{});
    rig.monitor->update_state([](MonitorAppState& s) { s.app_timers["code.exe"] = 120; });

    rig.c().delete_activity->click();  // Keep my data
    EXPECT_EQ(rig.asked, QStringList({"Delete all activity data"}));
    EXPECT_FALSE(rig.missions->all_missions().empty());
    EXPECT_TRUE(rig.toasts.isEmpty());

    rig.answers = {true};
    rig.c().delete_activity->click();
    EXPECT_TRUE(rig.missions->all_missions().empty());
    EXPECT_TRUE(rig.missions->all_events().empty());
    EXPECT_TRUE(rig.monitor->get_stats().empty());
    EXPECT_EQ(rig.today, 1);
    EXPECT_EQ(rig.toasts, QStringList({"success: All activity data deleted"}));
}

// -------------------------------------------------------------------- reset

TEST(PrivacyReset, WritesInOrderAndRunsEachMovedSwitchsHandlerOnce) {
    PrivacyRig rig;
    ConfigManager& cfg = *rig.config;
    st::privacy_mode.set(cfg, "maximum_quality");
    rig.sw("screenshot_analysis_enabled")->click();  // off
    rig.sw("active_app_tracking_enabled")->click();  // off
    rig.sw("store_activity_summaries")->click();     // off
    st::cloud_screenshot_analysis_enabled.set(cfg, true);
    st::window_title_tracking_enabled.set(cfg, false);  // written elsewhere, not on the control
    st::sensitive_app_exclusions.set(cfg, json::array({"a.exe"}));
    st::sensitive_title_keywords.set(cfg, json::array({"x"}));
    rig.c().analytics->click();
    rig.c().share_os->click();
    rig.c().pause->click();  // paused through the shared pause
    ASSERT_TRUE(rig.monitor->paused());
    st::ask_before_cloud_screenshots.set(cfg, true);
    st::hide_from_screen_capture.set(cfg, true);

    std::vector<std::string> order;
    json last = cfg.data()["settings"];
    const int listener = add_save_listener(cfg, [&](SaveOutcome) {
        const json now = cfg.data()["settings"];
        for (auto it = now.begin(); it != now.end(); ++it)
            if (!last.contains(it.key()) || last[it.key()] != it.value()) order.push_back(it.key());
        last = now;
    });
    const int inv = rig.invalidations, tracked = rig.tracked.size(), pushes = rig.pushes;
    rig.answers = {true};
    rig.c().reset->click();
    remove_save_listener(listener);

    const std::vector<std::string> want = {"privacy_mode",
                                           "screenshot_analysis_enabled",
                                           "cloud_screenshot_analysis_enabled",
                                           "active_app_tracking_enabled",
                                           "window_title_tracking_enabled",
                                           "monitoring_paused",
                                           "sensitive_app_exclusions",
                                           "sensitive_title_keywords",
                                           "usage_analytics_opt_in",
                                           "share_os_opt_in"};
    std::vector<std::string> seen;
    for (const std::string& k : order)
        if (std::find(want.begin(), want.end(), k) != want.end() &&
            std::find(seen.begin(), seen.end(), k) == seen.end())
            seen.push_back(k);
    // store_activity_summaries moves too, between the two tracking groups.
    EXPECT_EQ(seen, want);
    EXPECT_LT(std::find(order.begin(), order.end(), "store_activity_summaries") - order.begin(),
              std::find(order.begin(), order.end(), "active_app_tracking_enabled") - order.begin());
    // Untouched by the reset.
    EXPECT_EQ(rig.setting("ask_before_cloud_screenshots"), json(true));
    EXPECT_EQ(rig.setting("hide_from_screen_capture"), json(true));
    // Moved controls ran their handlers once: cloud off, analysis on, app
    // tracking on, summaries on (four invalidations); analytics off sends
    // nothing; the OS share pushes the clearing value once.
    EXPECT_EQ(rig.invalidations, inv + 4);
    EXPECT_EQ(rig.tracked.size(), tracked);
    EXPECT_EQ(rig.pushes, pushes + 1);
    EXPECT_FALSE(rig.c().share_os->isChecked());
    EXPECT_FALSE(rig.monitor->paused());
    EXPECT_EQ(rig.c().pause->text(), QStringLiteral("Pause Monitoring"));
    EXPECT_EQ(rig.card_line(rig.c().status_ai_mode), QStringLiteral("AI mode:   Balanced"));
    EXPECT_EQ(rig.card_line(rig.c().status_cloud), QStringLiteral("Screenshots sent to cloud:   No"));
    EXPECT_EQ(rig.c().user_apps->count(), 0);
    EXPECT_EQ(rig.told.back().title, QStringLiteral("Reset done"));
}

// --------------------------------------------------------------- encryption

struct EncryptionFiles {
    std::vector<std::string> paths;
    explicit EncryptionFiles(const test::TempDir& dir) {
        paths = encrypted_store_files(dir.path());
        for (const std::string& p : paths) write_file_atomic(p, "{\"k\": \"caf\xc3\xa9\"}");
    }
    bool all_encrypted() const {
        for (const std::string& p : paths)
            if (test::read_bytes(p).toStdString().rfind(std::string(MAGIC), 0) != 0) return false;
        return true;
    }
    bool all_plain() const {
        for (const std::string& p : paths)
            if (test::read_bytes(p).toStdString() != "{\"k\": \"caf\xc3\xa9\"}") return false;
        return true;
    }
};

TEST(PrivacyLogFolder, OpensTheFolderOrSaysWhyNot) {
    struct Case {
        const char* name;
        QString dir;
        bool opens;
        const char* told;  // the box's title, or "" for none
    };
    const Case cases[] = {
        {"no folder configured", QString(), true, "Logs"},
        {"the file manager refuses", QStringLiteral("/tmp/logs"), false, "Couldn't open the folder"},
        {"opened", QStringLiteral("/tmp/logs"), true, ""},
    };
    for (const Case& k : cases) {
        PrivacyRig rig([&](PrivacyWindow& w) { w.machine.log_dir = [&] { return k.dir; }; });
        rig.ui.folder_opens = k.opens;
        rig.section->_open_log_folder();
        EXPECT_EQ(rig.ui.opened_folders, k.dir.isEmpty() ? std::vector<QString>() : std::vector<QString>({k.dir}))
            << k.name;
        if (*k.told) {
            ASSERT_EQ(rig.told.size(), 1u) << k.name;
            EXPECT_EQ(rig.told[0].title, QString::fromLatin1(k.told)) << k.name;
        } else {
            EXPECT_TRUE(rig.told.empty()) << k.name;
        }
    }
}

TEST(PrivacyMachine, ASectionWithoutItsConfigurationMachineOrPauseIsRefused) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    const auto given = [&] {
        PrivacyWindow w;
        w.config = &config;
        w.machine = privacy_machine();
        w.pause.toggle = [] { return false; };
        w.pause.live_paused = [] { return false; };
        w.pause.everything_quiet = [] { return false; };
        w.pause.register_button = [](QAbstractButton*) {};
        return w;
    };
    using Clear = void (*)(PrivacyWindow&);
    const std::pair<const char*, Clear> cases[] = {
        {"config", [](PrivacyWindow& w) { w.config = nullptr; }},
        {"log_dir", [](PrivacyWindow& w) { w.machine.log_dir = nullptr; }},
        {"crypto_available", [](PrivacyWindow& w) { w.machine.crypto_available = nullptr; }},
        {"toggle", [](PrivacyWindow& w) { w.pause.toggle = nullptr; }},
        {"live_paused", [](PrivacyWindow& w) { w.pause.live_paused = nullptr; }},
        {"everything_quiet", [](PrivacyWindow& w) { w.pause.everything_quiet = nullptr; }},
        {"register_button", [](PrivacyWindow& w) { w.pause.register_button = nullptr; }},
    };
    orvane::test::FakeUiPorts ui;
    for (const auto& [slot, clear] : cases) {
        PrivacyWindow w = given();
        clear(w);
        EXPECT_THROW(PrivacySettings(ui, std::move(w)), std::invalid_argument) << slot;
    }
    EXPECT_NO_THROW(PrivacySettings(ui, given()));
}

TEST(PrivacyEncryption, UnavailableOrCancelledChangesNothing) {
    PrivacyRig rig;
    rig.section->wait_for_workers();
    // The stores of the rig have settled; the files are ours from here.
    EncryptionFiles files(rig.dir);
    rig.crypto = false;
    rig.c().encrypt->click();
    // It says why and what to do: its key would live in the keyring.
    ASSERT_EQ(rig.toasts.size(), 1);
    EXPECT_TRUE(rig.toasts[0].startsWith("warning: Encryption isn't available on this system.  ")) << rig.toasts[0].toStdString();
    EXPECT_TRUE(rig.toasts[0].contains("unlock it, then turn this on again")) << rig.toasts[0].toStdString();
    rig.toasts.clear();
    rig.platform.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::Absent);
    rig.c().encrypt->click();
    ASSERT_EQ(rig.toasts.size(), 1);
    EXPECT_TRUE(rig.toasts[0].contains("this computer has none running: set up a login keyring"))
        << rig.toasts[0].toStdString();
    rig.platform.fake.credentials.set_mode(os::fake::FakeCredentialStore::Mode::Working);
    EXPECT_FALSE(rig.c().encrypt->isChecked());
    EXPECT_FALSE(st::encrypt_local_data.is_stored(*rig.config));
    EXPECT_TRUE(rig.asked.isEmpty());

    rig.crypto = true;
    rig.c().encrypt->click();  // Cancel
    EXPECT_EQ(rig.asked, QStringList({"Encrypt your data on this computer?"}));
    EXPECT_FALSE(rig.c().encrypt->isChecked());
    EXPECT_FALSE(st::encrypt_local_data.is_stored(*rig.config));
    rig.section->wait_for_workers();
    EXPECT_TRUE(files.all_plain());
}

TEST(PrivacyEncryption, YesEncryptsTheEightFilesAndOffMakesThemPlainAgain) {
    PrivacyRig rig;
    EncryptionFiles files(rig.dir);
    rig.answers = {true};
    rig.c().encrypt->click();
    EXPECT_FALSE(rig.c().encrypt->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(rig.c().encrypt->isEnabled(), 20000);
    EXPECT_EQ(rig.setting("encrypt_local_data"), json(true));
    EXPECT_TRUE(files.all_encrypted());
    EXPECT_EQ(rig.toasts.back(), QStringLiteral("success: Your local data is now encrypted."));

    rig.c().encrypt->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.c().encrypt->isEnabled() && !rig.section->migration_running(), 20000);
    EXPECT_TRUE(files.all_plain());
    EXPECT_EQ(rig.toasts.back(), QStringLiteral("success: Local encryption turned off."));
}

TEST(PrivacyEncryption, FilesThatCannotBeEncryptedAreCounted) {
    PrivacyRig rig;
    EncryptionFiles files(rig.dir);
    // Two files are not text at all: they stay as they are.
    test::write_bytes(files.paths[1], QByteArray("\xff\xfe", 2));
    test::write_bytes(files.paths[2], QByteArray("\xff\xfe", 2));
    rig.answers = {true};
    rig.c().encrypt->click();
    QTRY_VERIFY_WITH_TIMEOUT(rig.c().encrypt->isEnabled() && !rig.section->migration_running(), 20000);
    EXPECT_EQ(
        rig.toasts.back(),
        QStringLiteral("success: Your local data is now encrypted, except 2 file(s) that follow at their next save."));
}

}  // namespace

// ------------------------------------------------------------- the window

namespace {

TEST(PrivacyWindowWiring, TheWindowFilesTheSectionAndReachesItsNeighbours) {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    orvane::test::AnsweredBoxes ports;  // every question answered yes
    gui::dashboard::Dashboard w(ports, orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    orvane::test::PlanningSet planning;
    planning.plans = {json{{"id", "p1"}}};
    w.attach_planning(planning, planning);
    auto* page = w.settings_page();
    ASSERT_TRUE(page);
    QStringList titles;
    for (const auto& s : page->settings_cat_sections[QStringLiteral("data")]) titles << s->header()->text();
    EXPECT_TRUE(titles.join(QLatin1Char('|')).contains(QStringLiteral("PRIVACY")));
    PrivacySettings* privacy = w.privacy_settings();
    const auto& c = privacy->controls();
    ASSERT_TRUE(c.status_ai_mode);

    // Every caller of the window's privacy refresh repaints the card.
    st::privacy_mode.set(config, "fully_local");
    w.refresh_privacy_status();
    EXPECT_TRUE(c.status_ai_mode->text().contains(QStringLiteral("Fully local")));
    EXPECT_TRUE(c.status_cloud->text().contains(QStringLiteral(">No<")));

    // The pause button is the shared pause's.
    c.pause->click();
    EXPECT_TRUE(w.pause()._dnd_is_active());
    EXPECT_EQ(c.pause->text(), QStringLiteral("Resume Monitoring"));
    EXPECT_TRUE(c.status_monitoring->text().contains(QStringLiteral("Paused")));
    c.pause->click();
    EXPECT_FALSE(w.pause()._dnd_is_active());
    EXPECT_EQ(c.pause->text(), QStringLiteral("Pause Monitoring"));

    // The plans come from the planning side.
    EXPECT_EQ(privacy->window().planning.plan_proposals()->size(), 1u);

    // The reset moves the AI MODE radios back to Balanced, whose handler
    // writes the mode and repaints the card.
    auto& radios = w.ai_mode_buttons();
    ASSERT_TRUE(radios.count(QStringLiteral("maximum_quality")) && radios[QStringLiteral("maximum_quality")]);
    radios[QStringLiteral("maximum_quality")]->click();
    EXPECT_EQ(st::privacy_mode.get(config), "maximum_quality");
    EXPECT_TRUE(c.status_ai_mode->text().contains(QStringLiteral("Maximum quality")));
    // The section asks and tells through the window's ports.
    privacy->_reset_privacy_settings();
    EXPECT_TRUE(radios[QStringLiteral("balanced")]->isChecked());
    EXPECT_EQ(st::privacy_mode.get(config), "balanced");
    EXPECT_TRUE(c.status_ai_mode->text().contains(QStringLiteral("Balanced")));
    EXPECT_EQ(ports.asked, QStringList({"Reset privacy settings", "Reset done"}));

    // Capture protection reaches the main window through the OS layer, also
    // when the companion changed it (its change ends in the live apply).
    st::hide_from_screen_capture.set(config, true);
    w.live_apply_setting(QStringLiteral("hide_from_screen_capture"));
    const auto& calls = platform.fake.capture_protection.calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(static_cast<std::uint64_t>(w.winId()), true));
    st::hide_from_screen_capture.set(config, false);
    w.live_apply_setting(QStringLiteral("hide_from_screen_capture"));
    EXPECT_EQ(calls.back(), std::make_pair(static_cast<std::uint64_t>(w.winId()), false));
}

}  // namespace
