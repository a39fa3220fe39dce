// AI MODE, the offline speech model's handler and DIAGNOSTICS, offscreen on
// a temporary config.json with the fake platform: the mode radios and what
// a pick sets off; the download question for a model not in a temporary
// model cache; the health probes over fixture folders, the fake disk and
// the fake microphones; the prompt-cache test through a real engine against
// the fake Messages server; the usage panel over a ledger month written by
// the ledger itself, and the sparkline painted into an image; the two
// readings; then the sections reached from the main window.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "ai/ai_engine.h"
#include "ai/net_state.h"
#include "ai/usage_ledger.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/handover.h"
#include "core/settings.h"
#include "core/store_files.h"
#include "dictation/local_model.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/fake_messages_server.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/palettes.h"
#include "monitor/privacy.h"
#include "oslayer/audio_input.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace fs = std::filesystem;

namespace {

// Queued to the GUI thread, as the window's run-on-main does.
void post_to_gui(std::function<void()> fn) { orvane::queue_on(qApp, std::move(fn)); }

// AI MODE and DIAGNOSTICS on a page over config.json written from the
// defaults with `privacy_mode` (null: the key left out).
struct ModeRig {
    os::fake::ScopedFakePlatform fake;
    test::TempDir dir;
    std::string path = dir.file("config.json");
    std::unique_ptr<ConfigManager> config;
    int notes = 0, invalidations = 0, refreshes = 0, ensures = 0;
    QStringList slot_anchors;
    std::map<QString, QWidget*> targets;
    std::map<QString, QPointer<QAbstractButton>> buttons;
    test::FakeUiPorts ui;
    AiModeDiagnostics* ai = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    explicit ModeRig(json privacy_mode = "balanced", std::function<void(AiModeWindow&)> adjust = {}) {
        json tree = default_config();
        if (privacy_mode.is_null()) tree["settings"].erase("privacy_mode");
        else tree["settings"]["privacy_mode"] = privacy_mode;
        test::write_bytes(path, QByteArray::fromStdString(tree.dump(2)));
        config = std::make_unique<ConfigManager>(path, default_config());

        AiModeWindow w = ai_mode_services(config.get());
        w.config = config.get();
        w.invalidate_ai_clients = [this] { ++invalidations; };
        w.refresh_privacy_status = [this] { ++refreshes; };
        w.ensure_local_model_for_fully_local_mode = [this] { ++ensures; };
        w.ai_mode_buttons = &buttons;
        w.run_on_main = post_to_gui;
        if (adjust) adjust(w);
        ai = new AiModeDiagnostics(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.shell.switch_to_tab = [](const QString&) { return true; };
        s.hooks.poll_notes = [this] { ++notes; };
        s.hooks.setting_conflict_slot = [this](const QStringList& anchors) -> QWidget* {
            slot_anchors << anchors.join(QLatin1Char('+'));
            auto* holder = new QWidget;
            holder->hide();
            return holder;
        };
        s.hooks.register_setting_target = [this](const QString& anchor, QWidget* control) { targets[anchor] = control; };
        ai->install(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        ai->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1280, 900);
    }
    ~ModeRig() { delete root; }

    std::string mode_in_file() const {
        const json f = json::parse(test::read_bytes(path).toStdString());
        return f["settings"].value("privacy_mode", std::string("<missing>"));
    }
    bool pill_showing() const { return page->settings_toast && !page->settings_toast->isHidden(); }
    QAbstractButton* radio(const char* value) const { return ai->controls().modes.at(QString::fromLatin1(value)); }
};

// --------------------------------------------------------------- AI MODE

TEST(AiModeSection, TheRadiosShowTheSavedModeInOrderWithTheCaveatAndTheNoteAnchor) {
    struct Case {
        json stored;
        const char* checked;  // nullptr: none
    };
    for (const Case& c : {Case{"balanced", "balanced"}, Case{"maximum_quality", "maximum_quality"},
                          Case{"fully_local", "fully_local"}, Case{nullptr, "balanced"},
                          Case{"turbo", nullptr}}) {
        SCOPED_TRACE(c.stored.dump());
        ModeRig rig(c.stored);
        const auto& modes = rig.ai->controls().modes;
        ASSERT_EQ(modes.size(), 3u);
        for (const auto& m : MODE_OPTIONS) {
            auto* r = rig.radio(m.value);
            EXPECT_EQ(r->text(), QString::fromUtf8(m.label));
            EXPECT_EQ(r->property("mode_value").toString(), m.value);
            EXPECT_EQ(r->isChecked(), c.checked && std::string(c.checked) == m.value);
            EXPECT_EQ(rig.buttons.at(m.value).data(), r);
        }
        EXPECT_TRUE(rig.ai->controls().mode_group->exclusive());
        EXPECT_EQ(rig.ai->controls().caveat->objectName(), "fullyLocalCaveat");
        EXPECT_EQ(rig.ai->controls().caveat->text(), QStringLiteral("    ") + QString::fromUtf8(FULLY_LOCAL_CAVEAT));
        EXPECT_TRUE(rig.slot_anchors.contains("settings.ai_mode"));
        EXPECT_EQ(rig.targets.at("settings.ai_mode"), rig.radio("fully_local"));
        // Building wrote nothing and set nothing off.
        EXPECT_EQ(rig.invalidations + rig.refreshes + rig.ensures, 0);
    }
    // The section sits first in the Companion category.
    ModeRig rig;
    EXPECT_EQ(rig.page->settings_cat_sections.at("companion").front()->header()->text().trimmed(), "AI MODE");
    EXPECT_EQ(rig.page->settings_cat_sections.at("advanced").front()->header()->text().trimmed(), "DIAGNOSTICS");
}

TEST(AiModeSection, APickWritesTheModeQuietlyAndOnlyFullyLocalAsksForALocalModel) {
    ModeRig rig("balanced");
    const int notes_before = rig.notes;
    rig.radio("maximum_quality")->click();
    EXPECT_EQ(rig.mode_in_file(), "maximum_quality");
    EXPECT_FALSE(rig.pill_showing());
    // The un-check of Balanced did nothing: one of each.
    EXPECT_EQ(rig.invalidations, 1);
    EXPECT_EQ(rig.refreshes, 1);
    EXPECT_EQ(rig.ensures, 0);
    EXPECT_EQ(rig.notes - notes_before, 1);

    rig.radio("fully_local")->click();
    EXPECT_EQ(rig.mode_in_file(), "fully_local");
    EXPECT_EQ(rig.invalidations, 2);
    EXPECT_EQ(rig.refreshes, 2);
    EXPECT_EQ(rig.ensures, 1);
    EXPECT_FALSE(rig.radio("maximum_quality")->isChecked());

    // Clicking the checked radio again changes nothing.
    rig.radio("fully_local")->click();
    EXPECT_EQ(rig.ensures, 1);
    EXPECT_EQ(rig.invalidations, 2);
}

// Under the modes, whether screenshots go to a cloud model now, in the words
// the privacy page and About use; a mode picked changes it at once.
TEST(AiModeSection, TheScreenshotsLineSaysWhatThePrivacyTextsSay) {
    ModeRig rig("balanced");
    ASSERT_TRUE(rig.ai->controls().screenshots_now);
    EXPECT_EQ(rig.ai->controls().screenshots_now->text().toStdString(), privacy::cloud_screenshots_now(*rig.config).now);
    rig.radio("fully_local")->click();
    EXPECT_EQ(rig.ai->controls().screenshots_now->text(), QString::fromUtf8(privacy::SHOTS_NOW_LOCAL));
}

TEST(AiModeSection, AFailingFollowUpStillLeavesTheModeWritten) {
    ModeRig rig("balanced", [](AiModeWindow& w) {
        w.invalidate_ai_clients = [] { throw std::runtime_error("engine gone"); };
    });
    rig.radio("fully_local")->click();
    EXPECT_EQ(rig.mode_in_file(), "fully_local");
    EXPECT_EQ(rig.refreshes, 1);
    EXPECT_EQ(rig.ensures, 1);
}

// ------------------------------------------------------ offline speech model

// The offline model list of VOICE INPUT with its handler, over a model cache
// in a temporary folder.
struct ModelRig {
    test::TempDir dir;
    test::ScopedEnv hub{"HF_HUB_CACHE", dir.file("hub")};
    std::string path = dir.file("config.json");
    std::unique_ptr<ConfigManager> config;
    struct Asked {
        QString title, body, yes, no;
    };
    std::vector<Asked> asked;
    std::vector<Asked> told;
    bool offers_download = true;
    bool answer = false;
    bool answer_throws = false;
    // The one fake of the ports, its two boxes kept as Asked and the
    // question answered from `answer` (or not shown at all).
    struct Ports : test::FakeUiPorts {
        ModelRig* rig = nullptr;
        void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
            rig->told.push_back({title, body, {}, {}});
        }
        bool confirm(QWidget*, const QString& title, const QString& body, const QString& yes, const QString& no, bool,
                     bool) override {
            rig->asked.push_back({title, body, yes, no});
            if (rig->answer_throws) throw std::runtime_error("no screen");
            return rig->answer;
        }
    } ui;
    std::mutex mu;
    std::vector<std::thread::id> prewarm_threads;
    std::vector<std::string> prewarmed_names;
    std::unique_ptr<AiModeDiagnostics> ai;
    QComboBox list;
    int changes = 0;

    explicit ModelRig(json saved = "small.en") {
        json tree = default_config();
        if (saved.is_null()) tree["settings"].erase("voice_whisper_model");
        else tree["settings"]["voice_whisper_model"] = saved;
        test::write_bytes(path, QByteArray::fromStdString(tree.dump(2)));
        config = std::make_unique<ConfigManager>(path, default_config());
        ui.rig = this;
        AiModeWindow w = ai_mode_services(config.get());
        w.config = config.get();
        w.offers_model_download = [this] { return offers_download; };
        w.prewarm_whisper = [this](const ConfigManager* c) {
            std::lock_guard lock(mu);
            prewarm_threads.push_back(std::this_thread::get_id());
            prewarmed_names.push_back(dictation::resolve_whisper_model_name(c));
        };
        ai = std::make_unique<AiModeDiagnostics>(ui, std::move(w));
        for (const auto& info : dictation::WHISPER_MODELS)
            list.addItem(whisper_model_item(info.name, info.label), QString::fromUtf8(info.name));
        const int at = list.findData(saved.is_string() ? QString::fromStdString(saved.get<std::string>()) : QString());
        list.setCurrentIndex(at < 0 ? 0 : at);
        QObject::connect(&list, &QComboBox::currentIndexChanged, [this] {
            ++changes;
            ai->_on_whisper_model_changed(&list);
        });
    }
    // A model as the model hub leaves it in the cache.
    void download(const std::string& name) {
        const fs::path snap = fs::path(dir.file("hub")) / ("models--Systran--faster-whisper-" + name) / "snapshots" / "abc";
        fs::create_directories(snap);
        test::write_bytes((snap / "model.bin").string(), "weights");
    }
    void pick(const char* name) { list.setCurrentIndex(list.findData(QString::fromLatin1(name))); }
    QByteArray file() const { return test::read_bytes(path); }
    std::string saved() const {
        return json::parse(file().toStdString())["settings"].value("voice_whisper_model", std::string("<missing>"));
    }
    std::size_t prewarms() {
        std::lock_guard lock(mu);
        return prewarm_threads.size();
    }
};

TEST(OfflineModel, AModelNotHereAsksAndNeverMindPutsTheListBackWritingNothing) {
    ModelRig rig("small.en");
    const QByteArray before = rig.file();
    rig.pick("medium.en");
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].title, "Download this model?");
    EXPECT_EQ(rig.asked[0].body,
              "medium.en is not on this computer yet, so it has to be fetched once. That is about 1460 MB, and it "
              "happens in the background. Everything keeps working on the one already here until it lands.");
    EXPECT_EQ(rig.asked[0].yes, "Download it");
    EXPECT_EQ(rig.asked[0].no, "Never mind");
    EXPECT_EQ(rig.list.currentData().toString(), "small.en");
    EXPECT_EQ(rig.changes, 1);  // the list went back without a second change
    EXPECT_EQ(rig.file(), before);
    QTest::qWait(50);
    EXPECT_EQ(rig.prewarms(), 0u);

    // A question that cannot be shown counts as No.
    rig.answer_throws = true;
    rig.pick("tiny.en");
    EXPECT_EQ(rig.asked.size(), 2u);
    EXPECT_EQ(rig.list.currentData().toString(), "small.en");
    EXPECT_EQ(rig.file(), before);
}

TEST(OfflineModel, YesWritesAndPrewarmsOffTheGuiThreadAndAModelHereOrTheSameOneAsksNothing) {
    ModelRig rig("small.en");
    rig.answer = true;
    rig.pick("medium.en");
    EXPECT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.saved(), "medium.en");
    QTRY_VERIFY_WITH_TIMEOUT(rig.prewarms() == 1, 10000);
    EXPECT_NE(rig.prewarm_threads[0], std::this_thread::get_id());
    EXPECT_EQ(rig.prewarmed_names[0], "medium.en");

    // Re-choosing the saved model writes it again and prewarms, unasked.
    rig.ai->_on_whisper_model_changed(&rig.list);
    EXPECT_EQ(rig.asked.size(), 1u);
    QTRY_VERIFY_WITH_TIMEOUT(rig.prewarms() == 2, 10000);

    // A model already in the cache needs no question.
    rig.download("base.en");
    rig.pick("base.en");
    EXPECT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.saved(), "base.en");
    QTRY_VERIFY_WITH_TIMEOUT(rig.prewarms() == 3, 10000);
}

// Where this build fetches no speech model, a model not here is not offered
// as a download: the pick goes back and the person reads why.
TEST(OfflineModel, WithoutADownloadAModelNotHereIsTurnedBackAndSaidWhy) {
    ModelRig rig("small.en");
    rig.offers_download = false;
    const QByteArray before = rig.file();
    rig.pick("medium.en");
    EXPECT_TRUE(rig.asked.empty()) << "no question promising a download";
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, "Not on this computer");
    EXPECT_EQ(rig.told[0].body, gui::controls::plain_html(model_not_here_body("medium.en", "small.en")));
    EXPECT_TRUE(rig.told[0].body.contains("does not download"));
    EXPECT_EQ(rig.list.currentData().toString(), "small.en");
    EXPECT_EQ(rig.file(), before);
    QTest::qWait(50);
    EXPECT_EQ(rig.prewarms(), 0u);
    // A model that is here is taken as before.
    rig.download("base.en");
    rig.pick("base.en");
    EXPECT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.saved(), "base.en");
    QTRY_VERIFY_WITH_TIMEOUT(rig.prewarms() == 1, 10000);  // its thread ends before the rig goes
}

TEST(OfflineModel, TheSizeComesFromTheModelTable) {
    EXPECT_EQ(model_download_size("tiny.en"), "about 74 MB");
    EXPECT_EQ(model_download_size("small.en"), "about 464 MB");
    EXPECT_EQ(model_download_size("large-v3"), "a few hundred MB");
    // Missing or empty saved name: the previous model is small.en.
    ModelRig rig(nullptr);
    rig.download("small.en");
    rig.ai->_on_whisper_model_changed(&rig.list);  // the list shows tiny.en (first)
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_TRUE(rig.asked[0].body.startsWith("tiny.en is not"));
    EXPECT_EQ(rig.list.currentData().toString(), "small.en");
}

// -------------------------------------------------------------- health rows

TEST(HealthRows, AdministratorAndDiskSpace) {
    EXPECT_EQ(admin_health_row(true, true),
              (HealthRow{"\u2713", "Administrator", "Elevated, so website blocking can apply.", kHealthGood}));
    // With system changes switched off nothing can block a site, elevated or not.
    for (const bool admin : {true, false})
        EXPECT_EQ(admin_health_row(admin, false),
                  (HealthRow{"!", "Administrator", kHealthNoSystemChanges, kHealthWarning}));
    EXPECT_EQ(admin_health_row(false, true),
              (HealthRow{"!", "Administrator",
                         "Not elevated, so website blocking is paused (app blocking and time limits still work).",
                         kHealthWarning}));

    os::fake::ScopedFakePlatform fake;
    struct Case {
        double gb;
        HealthRow row;
    };
    const double g = 1073741824.0;
    for (const Case& c : {Case{0.3, {"\u2717", "Disk space", "0.3 GB free.  Very low, saves may start failing.", kHealthBad}},
                          Case{0.5, {"!", "Disk space", "0.5 GB free, getting low.", kHealthWarning}},
                          Case{1.5, {"!", "Disk space", "1.5 GB free, getting low.", kHealthWarning}},
                          Case{2.0, {"\u2713", "Disk space", "2 GB free.", kHealthGood}},
                          Case{7.6, {"\u2713", "Disk space", "8 GB free.", kHealthGood}}}) {
        fake.fake.system.free_bytes = static_cast<std::uint64_t>(c.gb * g);
        EXPECT_EQ(disk_health_row("/anywhere"), c.row) << c.gb;
    }
    fake.fake.system.free_bytes = std::nullopt;
    const HealthRow failed = disk_health_row("/anywhere");
    EXPECT_EQ(failed.icon, "!");
    EXPECT_EQ(failed.colour, kHealthWarning);
    EXPECT_TRUE(failed.detail.startsWith("Couldn't check: ")) << failed.detail.toStdString();
}

TEST(HealthRows, DataFilesInTheFolder) {
    os::fake::ScopedFakePlatform fake;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // name, content
        HealthRow row;
    };
    const std::vector<Case> cases = {
        {"bad json and a .bad",
         {{"missions.json", "{}"}, {"goals.json", "{\"a\": 1"}, {"notes.json.bad", "x"}, {"readme.txt", "?"}},
         {"\u2717", "Data files", "1 OK, 1 unreadable: goals.json.", kHealthBad}},
        {".bad only",
         {{"missions.json", "{}"}, {"notes.json", "[]"}, {"notes.json.bad", "x"}},
         {"!", "Data files", "2 OK, 1 auto-recovered after past corruption (.bad backup kept).", kHealthWarning}},
        {"all good", {{"missions.json", "{}"}, {"caf\xc3\xa9.json", "{\"t\": \"\xc3\xa9\"}"}},
         {"\u2713", "Data files", "All 2 readable.", kHealthGood}},
        {"none", {{"readme.txt", "?"}}, {"\u2713", "Data files", "No data files yet (fresh install).", kHealthMuted}},
        {"two unreadable", {{"a.json", ""}, {"b.json", "\xff\xfe"}},
         {"\u2717", "Data files", "0 OK, 2 unreadable: a.json, b.json.", kHealthBad}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        for (const auto& [name, content] : c.files) test::write_bytes(dir.file(name), content);
        fs::create_directory(dir.file("sub.json"));  // a folder is not a data file
        EXPECT_EQ(data_files_health_row(dir.path()), c.row) << c.name;
    }
    // A missing folder reads as a fresh install.
    EXPECT_EQ(data_files_health_row("/nonexistent/orvane").colour, kHealthMuted);
}

TEST(HealthRows, AnEncryptedFileThatDecryptsIsReadable) {
    os::fake::ScopedFakePlatform fake;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    configure(&config);
    config.set({"settings", "encrypt_local_data"}, true);
    fs::create_directory(dir.file("data"));
    write_text_atomic(dir.file("data/conversation.json"), "{\"messages\": []}");
    const bool encrypted = test::read_bytes(dir.file("data/conversation.json")).startsWith(QByteArray(MAGIC.data(), 12));
    const HealthRow row = data_files_health_row(dir.file("data"));
    configure(nullptr);
    ASSERT_TRUE(encrypted);
    EXPECT_EQ(row, (HealthRow{"\u2713", "Data files", "All 1 readable.", kHealthGood}));
}

TEST(HealthRows, MicrophonesFromTheDictationListing) {
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped(&audio);
    using os::AudioDevice;
    const int alsa = os::host_api::kAlsa;
    audio.set_devices({AudioDevice{0, "Speakers", alsa, 0, 48000}, AudioDevice{2, "USB Headset", alsa, 1, 16000},
                       AudioDevice{5, "Laptop Mic", alsa, 2, 48000}},
                      5);
    EXPECT_EQ(microphone_health_row(),
              (HealthRow{"\u2713", "Microphone", "2 input device(s), default: Laptop Mic.", kHealthGood}));
    audio.set_devices({AudioDevice{2, "USB Headset", alsa, 1, 16000}}, std::nullopt);
    EXPECT_EQ(microphone_health_row().detail, "1 input device(s), default: default.");
    audio.set_devices({AudioDevice{0, "Speakers", alsa, 0, 48000}}, std::nullopt);
    EXPECT_EQ(microphone_health_row(),
              (HealthRow{"!", "Microphone", "No input device found, so voice capture won't work.", kHealthWarning}));
    audio.set_missing(true);
    EXPECT_EQ(microphone_health_row(),
              (HealthRow{"\u25CB", "Microphone",
                         "Voice library unavailable, so voice capture is disabled (everything else works).",
                         kHealthMuted}));
}

TEST(HealthRows, FormattingEscapesOutsideText) {
    const QString html = format_health_rows({{"\u2717", "Data files", "0 OK, 1 unreadable: <b>x</b>.json.", kHealthBad},
                                             {"\u2713", "Administrator", "Elevated.", kHealthGood}});
    EXPECT_TRUE(html.contains("&lt;b&gt;x&lt;/b&gt;.json")) << html.toStdString();
    EXPECT_EQ(html.count("<div style=\"margin-top:3px; margin-bottom:3px;\">"), 2);
    EXPECT_TRUE(html.contains("<span style=\"color:#E5484D; font-weight:bold;\">\u2717</span>&nbsp;"
                              "<b style=\"color:#F5F7FA;\">Data files</b> <span style=\"color:#A7ADB8;\">\u00b7 0 OK"));
    EXPECT_FALSE(html.contains("</div><br>"));
}

TEST(HealthRows, TheButtonRunsTheProbesOffTheGuiThreadOnceAtATime) {
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped(&audio);
    test::TempDir data;
    test::write_bytes(data.file("missions.json"), "{}");
    std::atomic<int> runs{0};
    std::thread::id worker;
    ModeRig rig("balanced", [&](AiModeWindow& w) {
        w.admin = [] { return true; };
        w.data_folder = [&] { return data.path(); };
        w.run_detached = [&](std::function<void()> fn) {
            ++runs;
            std::thread([&worker, fn] {
                worker = std::this_thread::get_id();
                fn();
            }).detach();
        };
    });
    rig.fake.fake.system.free_bytes = std::uint64_t{8} << 30;
    const auto& c = rig.ai->controls();
    EXPECT_EQ(c.health_result->text(), "Press \u201cRun health checks\u201d to scan.");
    c.health_button->click();
    EXPECT_EQ(c.health_result->text(), "Running checks\u2026");
    EXPECT_FALSE(c.health_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(c.health_button->isEnabled(), 10000);
    EXPECT_EQ(runs.load(), 1);
    EXPECT_NE(worker, std::this_thread::get_id());
    const QString text = c.health_result->text();
    EXPECT_EQ(text, format_health_rows({admin_health_row(true, os::system_changes_allowed()), disk_health_row(data.path()),
                                        data_files_health_row(data.path()), microphone_health_row()}));
    EXPECT_TRUE(text.contains("8 GB free.")) << text.toStdString();
    EXPECT_TRUE(text.contains("All 1 readable.")) << text.toStdString();
    // A test run may change nothing on the system: the check says so rather
    // than promising website blocking.
    ASSERT_FALSE(os::system_changes_allowed());
    EXPECT_TRUE(text.contains(QString::fromLatin1(kHealthNoSystemChanges))) << text.toStdString();
    EXPECT_FALSE(text.contains("website blocking can apply")) << text.toStdString();
}

// ------------------------------------------------------------ prompt cache

std::shared_ptr<ai::AIEngine> engine_for(ConfigManager& config, const test::FakeMessagesServer& fake) {
    ai::EngineOptions o;
    o.vendor_base_url = fake.base_url();
    o.http.connect_timeout_ms = 400;
    o.http.total_timeout_ms = 5000;
    o.http.retry_delay_s = 0.05;
    o.http.max_retries = 0;
    o.hosted_token = [] { return std::string(); };
    return std::make_shared<ai::AIEngine>(config, o);
}

TEST(PromptCache, EachOutcomeShowsInItsColourWithTheCallLines) {
    test::FakeMessagesServer fake;
    ai::net_state::mark_online();
    std::shared_ptr<ai::AIEngine> engine;
    ModeRig rig("balanced", [&](AiModeWindow& w) { w.engine = [&] { return engine; }; });
    rig.config->set({"auth_mode"}, "byok");
    rig.config->set_api_key("sk-test-key");
    engine = engine_for(*rig.config, fake);
    const auto& c = rig.ai->controls();

    const auto reply = [](json usage) {
        test::FakeMessagesServer::Reply r;
        r.body = test::FakeMessagesServer::message("ok", usage);
        return r;
    };
    const json plain{{"input_tokens", 40}, {"output_tokens", 2}};
    const json wrote{{"input_tokens", 40}, {"output_tokens", 2}, {"cache_creation_input_tokens", 3000}};
    const json read{{"input_tokens", 40}, {"output_tokens", 2}, {"cache_read_input_tokens", 3000}};
    struct Case {
        const char* name;
        std::vector<test::FakeMessagesServer::Reply> replies;
        const char* colour;
        const char* starts;
        bool call_lines;
    };
    test::FakeMessagesServer::Reply broken;
    broken.status = 500;
    broken.body = test::FakeMessagesServer::error_body("api_error", "boom");
    const std::vector<Case> cases = {
        {"read", {reply(wrote), reply(read)}, "#3ddc97", "Cache hit confirmed: 3000 tokens", true},
        {"written, not read", {reply(wrote), reply(wrote)}, "#F2C230", "Cache was written (3000 tokens)", true},
        {"no activity", {reply(plain), reply(plain)}, "#F2C230", "No cache activity detected.", true},
        {"HTTP error", {broken}, "#F2C230", "API call failed: ", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        for (const auto& r : k.replies) fake.push(r);
        const std::size_t before = fake.count();
        c.cache_button->click();
        EXPECT_FALSE(c.cache_button->isEnabled());
        EXPECT_EQ(c.cache_button->text(), "Testing\u2026 (\u22485-10s)");
        EXPECT_TRUE(c.cache_result->text().contains("Running two real Claude calls\u2026"));
        QTRY_VERIFY_WITH_TIMEOUT(c.cache_button->isEnabled(), 15000);
        EXPECT_EQ(c.cache_button->text(), "Test prompt cache");
        EXPECT_EQ(rig.ai->cache_worker(), nullptr);
        const QString text = c.cache_result->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("<span style=\"color:%1;\">%2").arg(k.colour, k.starts)))
            << text.toStdString();
        EXPECT_EQ(text.contains("&nbsp;&nbsp;Call 1:&nbsp;input=40 output=2"), k.call_lines) << text.toStdString();
        EXPECT_EQ(text.contains("&nbsp;&nbsp;Call 2:"), k.call_lines);
        EXPECT_EQ(fake.count() - before, k.replies.size());
    }

    // No key: grey, and no call goes out.
    rig.config->set_api_key("");
    engine->invalidate_client();
    const std::size_t before = fake.count();
    c.cache_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(c.cache_button->isEnabled(), 15000);
    EXPECT_TRUE(c.cache_result->text().startsWith("<span style=\"color:#A7ADB8;\">No API key configured."))
        << c.cache_result->text().toStdString();
    EXPECT_EQ(fake.count(), before);
}

TEST(PromptCache, FullyLocalShowsTheNoticeAndStartsNoWorker) {
    int engines_asked = 0;
    ModeRig rig("fully_local", [&](AiModeWindow& w) {
        w.engine = [&]() -> std::shared_ptr<ai::AIEngine> {
            ++engines_asked;
            return nullptr;
        };
    });
    const auto& c = rig.ai->controls();
    c.cache_button->click();
    EXPECT_EQ(rig.ai->cache_worker(), nullptr);
    EXPECT_EQ(engines_asked, 0);
    EXPECT_TRUE(c.cache_button->isEnabled());
    EXPECT_EQ(c.cache_result->text(),
              QStringLiteral("<span style=\"color:#A7ADB8;\">%1</span>").arg(QString::fromLatin1(privacy::FULLY_LOCAL_NOTICE)));
}

TEST(PromptCache, AWorkerWithoutAnEnginePacksTheErrorIntoItsResult) {
    const json r = CacheDiagnosticWorker::run(nullptr);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(get_str(r, "summary"), "Diagnostic worker error: no AI engine");
    EXPECT_EQ(r["first"], nullptr);
    EXPECT_EQ(cache_result_colour(r), "#F2C230");
    EXPECT_EQ(cache_result_html(json::object()), "<span style=\"color:#F2C230;\">(no summary)</span>");
    // A present record with missing counts reads them as 0.
    const QString one = cache_result_html(json{{"ok", true}, {"summary", "fine"}, {"first", {{"input", 5}}}});
    EXPECT_TRUE(one.contains("Call 1:&nbsp;input=5 output=0 cache_creation=0 cache_read=0"));
    EXPECT_FALSE(one.contains("Call 2"));
}

// ------------------------------------------------------------- usage panel

TEST(UsagePanel, AFixtureMonthOfTheLedgerFillsBothLabelsAndTheSparkline) {
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    ModeRig rig;
    const std::string ledger = rig.dir.file("usage_stats.json");
    ai::usage_stats::record_usage(ledger, "claude-sonnet-5-5", json{{"input_tokens", 1234567}, {"output_tokens", 2000},
                                                            {"cache_read_input_tokens", 3000},
                                                            {"cache_creation_input_tokens", 1500}});
    ai::usage_stats::record_usage(ledger, "claude-sonnet-5-5", json{{"input_tokens", 10}, {"output_tokens", 5}});
    clock.set_local(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    ai::usage_stats::record_usage(ledger, "claude-haiku-5-5", json{{"input_tokens", 100}, {"output_tokens", 50}});
    const auto summary = ai::usage_stats::current_month_summary(ledger);

    const auto& c = rig.ai->controls();
    rig.ai->_refresh_usage_panel();
    EXPECT_EQ(c.usage_total->text(), QStringLiteral("2026-12: <span style=\"color:#18C8C8;\">$%1</span> estimated")
                                         .arg(summary.total_cost_usd, 0, 'f', 2));
    const QStringList lines = c.usage_models->text().split("<br>");
    ASSERT_EQ(lines.size(), 2);
    // Sorted by model name: haiku before sonnet.
    EXPECT_TRUE(lines[0].startsWith("&nbsp;&nbsp;<b>claude-haiku-5-5</b> - 1 calls \u00b7 100 in / 50 out"));
    EXPECT_EQ(lines[1], QStringLiteral("&nbsp;&nbsp;<b>claude-sonnet-5-5</b> - 2 calls \u00b7 1,234,577 in / 2,005 out "
                                       "\u00b7 cache: 3,000 read, 1,500 created \u00b7 <span style=\"color:#3ddc97;\">"
                                       "$%1</span>")
                            .arg(summary.by_model.at("claude-sonnet-5-5").cost_usd, 0, 'f', 2));
    const auto& values = c.sparkline->values();
    ASSERT_EQ(values.size(), 30u);
    EXPECT_GT(values[29], 0.0);  // the 16th
    EXPECT_GT(values[27], 0.0);  // the 14th
    EXPECT_EQ(values[28], 0.0);

    // A new month with nothing in it.
    clock.set_local(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    c.usage_refresh->click();
    EXPECT_EQ(c.usage_models->text(), "<i>No API activity recorded yet this month.</i>");
    EXPECT_TRUE(c.usage_total->text().startsWith("2027-01: "));
    // Opening the section reads it again.
    clock.set_local(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    c.diagnostics->setExpanded(true);
    EXPECT_TRUE(c.usage_total->text().startsWith("2026-12: "));
}

TEST(UsagePanel, ThousandsSeparators) {
    struct Case {
        long long n;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{-12345, "-12,345"}})
        EXPECT_EQ(with_thousands(c.n), c.text);
}

// ---------------------------------------------------------------- sparkline

QImage paint(Sparkline& s, const std::vector<double>& values) {
    s.resize(108, 44);  // drawing area 100 x 36 inside the 4 px padding
    s.set_values(values);
    QImage image(s.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    s.render(&image);
    return image;
}

bool is_background(QRgb c) { return qRed(c) == 0x13 && qGreen(c) == 0x16 && qBlue(c) == 0x1B; }

TEST(SparklineWidget, PointsFollowTheFormulaAndDegenerateSeriesDrawWhatTheySay) {
    gui::theme::palettes::current_accent();
    Sparkline s(36);
    EXPECT_EQ(s.minimumHeight(), 36);
    EXPECT_EQ(s.maximumHeight(), 44);

    // Two values 0 and 1: a rising line from (4, 40) to (104, 4).
    QImage img = paint(s, {0.0, 1.0});
    EXPECT_FALSE(is_background(img.pixel(54, 22)));  // on the line's middle
    EXPECT_FALSE(is_background(img.pixel(94, 30)));  // under the line: the fill
    EXPECT_TRUE(is_background(img.pixel(14, 8)));    // above the line
    EXPECT_TRUE(is_background(img.pixel(1, 1)));     // the padding

    // One value draws no line: the strip folds away rather than stand
    // empty under the totals, and comes back with a second day.
    s.set_values({5.0});
    EXPECT_EQ(s.maximumHeight(), 0);
    s.set_values({});
    EXPECT_EQ(s.maximumHeight(), 0);
    s.set_values({5.0, 6.0});
    EXPECT_EQ(s.minimumHeight(), 36);
    EXPECT_EQ(s.maximumHeight(), 44);

    // All zeros: a flat line on the bottom edge of the drawing area.
    img = paint(s, {0.0, 0.0, 0.0});
    EXPECT_FALSE(is_background(img.pixel(54, 40)));
    EXPECT_TRUE(is_background(img.pixel(54, 30)));
    EXPECT_TRUE(is_background(img.pixel(54, 20)));

    // Negative values count as 0.
    s.set_values({-3.0, 2.0});
    EXPECT_EQ(s.values(), (std::vector<double>{0.0, 2.0}));

}

// ------------------------------------------------------------------ readings

TEST(Readings, WhyAReflectionCameBackEmpty) {
    const auto yes = [] { return true; };
    const auto no = [] { return false; };
    const auto throws = []() -> bool { throw std::runtime_error("token store locked"); };
    struct Case {
        ReflectionSkipInputs in;
        std::string want;
    };
    const std::vector<Case> cases = {
        {{false, "Ship it", true, 5, yes, "balanced"}, kReflectionNoEngine},
        {{true, "   ", false, 0, yes, "balanced"}, kReflectionNoSignal},
        {{true, "", false, 0, no, "fully_local"}, kReflectionNoSignal},
        {{true, "Ship it", false, 0, no, "balanced"}, kReflectionNoClient},
        {{true, "", true, 0, throws, "balanced"}, "Client check failed: token store locked"},
        {{true, "", false, 3, yes, "fully_local"}, kReflectionFullyLocal},
        {{true, "", false, 3, {}, "balanced"}, kReflectionNoClient},
        {{true, "Ship it", true, 12, yes, "balanced"}, kReflectionEmpty},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(diagnose_reflection_skip(cases[i].in), cases[i].want) << i;
    EXPECT_EQ(std::string(kReflectionEmpty),
              "Provider returned empty - most likely a transient API issue.  Check app.log for "
              "`ClaudeProvider.generate_reflection_message error`.");
}

TEST(Readings, SelfCareBreaksToday) {
    ManualClock clock;
    ScopedClock scoped(clock);
    clock.set_local(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    struct Case {
        json tally;
        long long want;
    };
    for (const Case& c : {Case{json{{"date", "2026-12-17"}, {"count", 3}}, 3},
                          Case{json{{"date", "2026-12-16"}, {"count", 3}}, 0},
                          Case{json{{"date", "2026-12-17"}}, 0}, Case{json::object(), 0}, Case{json("three"), 0},
                          Case{nullptr, 0}}) {
        st::self_care_breaks.set(config, c.tally);
        EXPECT_EQ(self_care_breaks_today(&config), c.want) << c.tally.dump();
    }
    EXPECT_EQ(self_care_breaks_today(nullptr), 0);
}

// ------------------------------------------------------------ in the window

TEST(AiModeWindow, TheSectionsAndTheModelListAreReachedFromTheWindow) {
    os::fake::ScopedFakePlatform fake;
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped_audio(&audio);
    test::TempDir dir;
    test::ScopedEnv hub("HF_HUB_CACHE", dir.file("hub"));
    ConfigManager config{dir.file("config.json"), default_config()};
    orvane::test::AnsweredBoxes ports;
    ports.yes = false;  // every question answered no
    gui::dashboard::Dashboard w(ports, orvane::test::bare_frame(), &config, true, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    w.resize(1400, 820);
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.switch_to_tab(QStringLiteral("Settings")));
    auto* ai = w.ai_mode();
    ASSERT_TRUE(ai && w.settings_page());

    // AI MODE: the window's radio map is filled; a pick writes and refreshes
    // the privacy card through the window.
    ASSERT_TRUE(w.ai_mode_buttons().count("maximum_quality"));
    QLabel* card_mode = w.privacy_settings()->controls().status_ai_mode;
    ASSERT_TRUE(card_mode);
    EXPECT_FALSE(card_mode->text().contains(QStringLiteral("Maximum quality")));
    w.ai_mode_buttons()["maximum_quality"]->click();
    EXPECT_EQ(st::privacy_mode.get(config), "maximum_quality");
    EXPECT_TRUE(card_mode->text().contains(QStringLiteral("Maximum quality")));

    // The offline model list of VOICE INPUT: on this system no download
    // exists, so a model not here is turned back with a notice.
    const QStringList& asked = ports.asked;
    auto* list = w.focus_settings()->controls().offline_model.data();
    ASSERT_TRUE(list);
    list->setCurrentIndex(list->findData(QStringLiteral("medium.en")));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], gui::windows_system() ? "Download this model?" : "Not on this computer");
    EXPECT_EQ(list->currentData().toString(), "small.en");
    EXPECT_EQ(st::voice_whisper_model.get(config), "small.en");

    // Fully local with the dictation clean-up on (the default): the note
    // beside the radios shows, and the Local AI section is asked once for a
    // model (its provider has none, so it offers the installer).
    struct NoModel : LocalProvider {
        bool is_available() override { return false; }
        json status() override { return json::object(); }
        std::vector<std::string> list_models() override { return {}; }
        std::pair<bool, std::string> quick_test() override { return {false, ""}; }
    };
    const qsizetype asked_before = asked.size();
    LocalAiSeams seams;
    seams.make_provider = [](ConfigManager*, const std::string&) { return std::make_unique<NoModel>(); };
    ASSERT_TRUE(w.local_ai());
    w.local_ai()->set_seams(seams);
    auto* notes = w.setting_notes();
    auto* slot = notes->slot_for({QStringLiteral("settings.ai_mode")});
    ASSERT_TRUE(slot);
    EXPECT_FALSE(gui::settings_page::SettingConflictNotes::slot_is_showing(slot));
    w.ai_mode_buttons()["fully_local"]->click();
    EXPECT_EQ(st::privacy_mode.get(config), "fully_local");
    EXPECT_TRUE(card_mode->text().contains(QStringLiteral("Fully local")));
    QTRY_VERIFY_WITH_TIMEOUT(asked.size() > asked_before, 10000);
    EXPECT_EQ(asked.mid(asked_before), QStringList{QStringLiteral("Install a local model?")});
    EXPECT_TRUE(gui::settings_page::SettingConflictNotes::slot_is_showing(slot));

    // DIAGNOSTICS under Advanced: the window's admin flag reaches the probe.
    ASSERT_TRUE(w.settings_page()->open_settings_category(QStringLiteral("advanced")));
    const auto& c = ai->controls();
    c.diagnostics->setExpanded(true);
    // A run that may change the system (over the fake platform, which
    // changes nothing) says what the admin flag allows.
    os::set_system_changes_allowed(true);
    c.health_button->click();
    os::set_system_changes_allowed(false);
    QTRY_VERIFY_WITH_TIMEOUT(c.health_button->isEnabled(), 10000);
    EXPECT_TRUE(c.health_result->text().contains("Elevated, so website blocking can apply."));
    EXPECT_EQ(w.self_care_breaks_today(), 0);
    EXPECT_EQ(w.diagnose_reflection_skip(), kReflectionNoEngine);
    w.hide();
}

}  // namespace
