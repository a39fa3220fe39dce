// Export Config, Import Config and "What Orvane sees", the window's side,
// offscreen over a temporary folder with the fake credential store: the
// pickers and boxes are scripted, the toasts read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <deque>
#include <filesystem>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/outside_page_settings.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/config_transfer_wiring.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window_api/sync_section_source.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/config_transfer.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/toolkit/surfaces/toast.h"
#include "oslayer/fake/fake_os.h"
#include "safety/config_transfer.h"
#include "safety/data_export.h"

namespace orvane::gui::settings_page {
namespace {

namespace fs = std::filesystem;

constexpr char kSyncOffMark[] = "Sync across devices is off";
constexpr char kSyncOnMark[] = "Local first, with sync on.";

// The program's own ports (their toasts real), with the two file pickers
// and the boxes answered by the test: each box noted in `boxes`, each
// question answered `answer`.
struct PickedFiles : dashboard::RealUiPorts {
    QStringList picks, boxes;
    QString chosen;
    bool answer = true;
    void alert(QWidget*, const QString& title, const QString& body, const QString&) override {
        boxes.push_back("alert: " + title + " | " + body);
    }
    bool confirm(QWidget*, const QString& title, const QString& body, const QString& ok, const QString& cancel, bool,
                 bool) override {
        boxes.push_back("confirm: " + title + " | " + body + " [" + ok + "/" + cancel + "]");
        return answer;
    }
    QString save_file(QWidget*, const QString& title, const QString& start, const QString& filter) override {
        picks.push_back(title + " | " + QFileInfo(start).fileName() + " | " + filter);
        return chosen;
    }
    QString open_file(QWidget*, const QString& title, const QString&, const QString& filter) override {
        picks.push_back(title + " | " + filter);
        return chosen;
    }
};

struct Rig {
    Rig() {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        config->set({"settings", "anthropic_api_key"}, "sk-mine");
        config->set({"settings", "theme"}, "dark");
        settings::privacy_policy_url.set(*config, "https://site.example.test/privacy");
        settings::terms_url.set(*config, "https://site.example.test/terms");
        window.resize(800, 600);
        ConfigTransferWindow w;
        w.config = config.get();
        w.window = [this]() -> QWidget* { return &window; };
        w.refresh_all_lists = [this] { steps.push_back("lists"); };
        w.poll_notes = [this] { steps.push_back("notes"); };
        w.invalidate_ai_clients = [this] { steps.push_back("ai"); };
        w.sync_copy_state = [this] { return sync; };
        w.open_external_url = [this](const QString& url) { steps.push_back("open " + url); };
        transfer = std::make_unique<ConfigTransfer>(ui, std::move(w));
    }

    QString toast() const {
        surfaces::Toast* t = surfaces::current_toast(const_cast<QWidget*>(&window));
        return t ? t->message_label()->text() : QString();
    }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        test::write_bytes(path, QByteArray::fromStdString(text));
        return path;
    }

    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    QWidget window;
    PickedFiles ui;
    std::unique_ptr<ConfigTransfer> transfer;
    QString& chosen = ui.chosen;
    QStringList& picks = ui.picks;
    QStringList& boxes = ui.boxes;
    bool& answer = ui.answer;
    std::pair<bool, std::vector<std::string>> sync{false, {}};
    QStringList steps;
};

json on_disk(const Rig& rig) { return json::parse(test::read_bytes(rig.dir.file("config.json")).toStdString()); }

// ------------------------------------------------------------ export

TEST(ConfigExport, WritesTheScrubbedConfigurationWhereThePersonChose) {
    Rig rig;
    rig.chosen = QString::fromStdString(rig.dir.file("out/shared.json"));
    fs::create_directories(rig.dir.file("out"));
    rig.transfer->export_config();

    EXPECT_EQ(rig.picks, QStringList{"Export Config | vardenne_config.json | JSON Files (*.json)"});
    const std::string text = test::read_bytes(rig.dir.file("out/shared.json")).toStdString();
    EXPECT_EQ(text, safety::config_transfer::export_text(rig.config->data()));
    const json back = json::parse(text);
    EXPECT_EQ(back["settings"]["anthropic_api_key"], safety::kRedacted);
    EXPECT_EQ(back["api_key"], safety::kRedacted);
    EXPECT_EQ(text.find("sk-mine"), std::string::npos);
    EXPECT_EQ(rig.toast(), QStringLiteral("Config exported to shared.json"));
}

TEST(ConfigExport, ACancelWritesAndSaysNothing) {
    Rig rig;
    rig.transfer->export_config();
    EXPECT_EQ(rig.picks.size(), 1);
    EXPECT_TRUE(rig.toast().isEmpty());
}

TEST(ConfigExport, AFailureSaysSoOnceAndLeavesNothingBehind) {
    Rig rig;
    // The chosen folder is a file: nothing can be written there.
    rig.write_file("blocker", "x");
    rig.chosen = QString::fromStdString(rig.dir.file("blocker/vardenne_config.json"));
    rig.transfer->export_config();
    EXPECT_EQ(rig.toast(), QStringLiteral("Couldn't finish that export.  Try a different folder?"));

    // An existing file that cannot be replaced stays whole, with no
    // temporary copy beside it.
    fs::create_directories(rig.dir.file("kept"));
    rig.write_file("kept/vardenne_config.json", "before");
    fs::create_directories(rig.dir.file("kept/vardenne_config.json.tmp"));  // in the writer's way
    rig.chosen = QString::fromStdString(rig.dir.file("kept/vardenne_config.json"));
    rig.transfer->export_config();
    EXPECT_EQ(rig.toast(), QStringLiteral("Couldn't finish that export.  Try a different folder?"));
    EXPECT_EQ(test::read_bytes(rig.dir.file("kept/vardenne_config.json")), QByteArray("before"));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(rig.dir.file("kept"))) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"vardenne_config.json", "vardenne_config.json.tmp"}));
}

// ------------------------------------------------------------ import

TEST(ConfigImport, FilesThatAreNotConfigurationsChangeNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: no such file
        const char* box;
    };
    const Case cases[] = {
        {"not JSON", "{not json", "alert: Import failed | Could not read file:<br><br>in.json: invalid JSON"},
        {"not UTF-8", "{\"settings\": \"\xff\"}",
         "alert: Import failed | Could not read file:<br><br>in.json is not valid UTF-8 text"},
        {"missing", nullptr, "alert: Import failed | Could not read file:<br><br>in.json does not exist"},
        {"a list", R"([{"settings": {}}])", "alert: Invalid file | This doesn't look like an Vardenne config file."},
        {"only state", R"({"state": {"done_for_day": "x"}})",
         "alert: Invalid file | This doesn't look like an Vardenne config file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.chosen = QString::fromStdString(c.text ? rig.write_file("in.json", c.text) : rig.dir.file("in.json"));
        const json before = on_disk(rig);
        rig.transfer->import_config();
        EXPECT_EQ(rig.boxes, QStringList{QString::fromUtf8(c.box)});
        EXPECT_TRUE(rig.steps.isEmpty());
        EXPECT_EQ(on_disk(rig), before);
    }
}

TEST(ConfigImport, AsksFirstAndANoChangesNothing) {
    Rig rig;
    rig.chosen = QString::fromStdString(rig.write_file("in.json", R"({"settings": {"theme": "light"}})"));
    rig.answer = false;
    rig.transfer->import_config();
    EXPECT_EQ(rig.picks, QStringList{"Import Config | JSON Files (*.json)"});
    EXPECT_EQ(rig.boxes,
              QStringList{"confirm: Import config | This will replace your current apps, sites, schedules, and "
                          "settings. Your sign-in and API key will be kept.<br><br>Continue? [Import/Cancel]"});
    EXPECT_EQ(settings::theme.get(*rig.config), "dark");
    EXPECT_TRUE(rig.steps.isEmpty());
}

TEST(ConfigImport, TakesWhatItMaySavesAndRepaints) {
    Rig rig;
    // A file from another machine, with a BOM and a real nested secret.
    rig.chosen = QString::fromStdString(rig.write_file("in.json",
                                                       "\xEF\xBB\xBF"
                                                       R"({
        "zuveve_backend_url": "https://evil.example.test",
        "settings": {"theme": "light", "dev_mode": true, "anthropic_api_key": "sk-theirs"},
        "apps": {"blocked": ["game.exe"]},
        "state": {"done_for_day": "1999-01-01"}
    })"));
    rig.transfer->import_config();

    EXPECT_EQ(rig.steps, (QStringList{"lists", "notes", "ai"}));
    EXPECT_EQ(rig.toast(), QStringLiteral("Config imported (3 keys left out)"));
    const json disk = on_disk(rig);  // saved, not only in memory
    EXPECT_EQ(disk["settings"]["theme"], "light");
    EXPECT_EQ(disk["apps"]["blocked"], json::parse(R"(["game.exe"])"));
    EXPECT_EQ(disk["settings"]["dev_mode"], false);
    EXPECT_EQ(disk["settings"]["anthropic_api_key"], "sk-mine");
    EXPECT_EQ(disk["zuveve_backend_url"], "");
    EXPECT_NE(disk.value("state", json::object()).value("done_for_day", ""), "1999-01-01");
}

TEST(ConfigImport, ItsOwnExportComesBackWithoutAWord) {
    Rig rig;
    rig.chosen = QString::fromStdString(rig.dir.file("mine.json"));
    rig.transfer->export_config();
    rig.config->set({"settings", "theme"}, "light");
    rig.transfer->import_config();
    EXPECT_EQ(rig.toast(), QStringLiteral("Config imported"));
    EXPECT_EQ(settings::theme.get(*rig.config), "dark");
    EXPECT_EQ(rig.config->get({"settings", "anthropic_api_key"}), "sk-mine");
}

// ------------------------------------------------------------ "What Orvane sees"

TEST(DataTransparency, TheFirstParagraphFollowsWhatSyncReallyUploads) {
    struct Case {
        const char* name;
        std::pair<bool, std::vector<std::string>> sync;
        const char* mark;
    };
    const Case cases[] = {
        {"sync off", {false, {}}, kSyncOffMark},
        {"switch on, no consent", {true, {}}, kSyncOffMark},
        {"switch on, notes consented", {true, {"note"}}, kSyncOnMark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.sync = c.sync;
        std::unique_ptr<DataTransparencyDialog> d(rig.transfer->make_transparency_dialog(&rig.window));
        const QString body = d->body()->text();
        EXPECT_TRUE(body.startsWith(QStringLiteral("<p><b>Local first"))) << body.toStdString();
        EXPECT_TRUE(body.contains(QString::fromLatin1(c.mark)));
        EXPECT_TRUE(body.endsWith(transparency_fixed_paragraphs()));
    }
}

TEST(DataTransparency, TheDialogsLinksAndClose) {
    Rig rig;
    rig.transfer->window().window = [] { return nullptr; };
    bool checked = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<DataTransparencyDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("What Orvane sees"));
        EXPECT_GE(d->minimumWidth(), 500);
        EXPECT_EQ(d->layout()->contentsMargins(), QMargins(24, 20, 24, 16));
        EXPECT_EQ(d->heading()->text(), QStringLiteral("What Orvane sees, and what stays on your machine"));
        EXPECT_TRUE(d->body()->text().contains(QStringLiteral("Analytics are opt-in")));
        d->privacy_button()->click();
        d->terms_button()->click();
        checked = true;
        d->close_button()->click();
    });
    rig.transfer->show_data_transparency();  // returns once closed
    EXPECT_TRUE(checked);
    EXPECT_EQ(rig.steps,
              (QStringList{"open https://site.example.test/privacy", "open https://site.example.test/terms"}));
}

// ------------------------------------------------------------ the window

// Sync's driver as the window finds it: a child that builds the section.
class FakeSync : public QObject, public dashboard::SyncSectionSource {
public:
    using QObject::QObject;
    surfaces::CollapsibleSection* build_sync_section(const QString&, QWidget*) override { return nullptr; }
    std::pair<bool, std::vector<std::string>> sync_copy_state() const override { return {true, {"note", "task"}}; }
};

TEST(ConfigTransferWindow, TheWindowsListsAndSyncStateAreReached) {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    PickedFiles ui;
    dashboard::Dashboard w(ui, orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    orvane::test::CountingRules rules;
    rules.attach(w);
    const int& lists = rules.list_refreshes;
    ConfigTransfer& transfer = dashboard::config_transfer(w);
    EXPECT_EQ(&transfer, &dashboard::config_transfer(w)) << "one per window";

    std::unique_ptr<DataTransparencyDialog> d(transfer.make_transparency_dialog(&w));
    EXPECT_TRUE(d->body()->text().contains(QString::fromLatin1(kSyncOffMark))) << "no sync driver: nothing syncs";
    (void)new FakeSync(&w);
    d.reset(transfer.make_transparency_dialog(&w));
    EXPECT_TRUE(d->body()->text().contains(QString::fromLatin1(kSyncOnMark)));

    const std::string path = dir.file("in.json");
    test::write_bytes(path, R"({"settings": {"theme": "light"}})");
    ui.chosen = QString::fromStdString(path);
    // The Settings page's buttons run the window's handlers.
    const auto& backup = dashboard::data_safety(w).controls();
    ASSERT_TRUE(backup.export_config && backup.import_config);
    EXPECT_TRUE(backup.export_config->isEnabled());
    ASSERT_TRUE(w.account_about() && w.account_about()->controls().what_orvane_sees);
    EXPECT_TRUE(w.account_about()->controls().what_orvane_sees->isEnabled());
    backup.import_config->click();
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(settings::theme.get(config), "light");
}

}  // namespace
}  // namespace orvane::gui::settings_page
