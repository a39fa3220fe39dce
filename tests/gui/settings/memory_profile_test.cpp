// What Orvane remembers, the onboarding and profile section, the clears and
// Quit, offscreen, over a real ProfileStore and ConversationStore in a
// temporary folder and a monitor that is never started; every box and
// question answered by a recorder.  Then Download my data from the window's
// side: the question, the toasts, the one export at a time, and the window
// that reaches both.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>

#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/store_flush.h"
#include "core/run_marker.h"
#include "core/store_files.h"
#include "core/store_writer.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/ui_ports.h"
#include "fakes/log_watch.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/data_download.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/toolkit/surfaces/error_messages.h"
#include "monitor/monitor_thread.h"
#include "oslayer/fake/fake_os.h"
#include "safety/data_export.h"

using namespace orvane;
using namespace orvane::gui::settings_page;

namespace {

namespace fs = std::filesystem;

class InertEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string&) override { return {}; }
    std::optional<bool> is_managed_machine() override { return false; }
};

struct Told {
    QString title, body;
};

// The two sections on a Settings page over a temporary data folder.
struct MemoryRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::unique_ptr<ConfigManager> config;
    std::unique_ptr<ai::ProfileStore> profiles;
    std::unique_ptr<ai::ConversationStore> conversation;
    std::unique_ptr<MonitorThread> monitor;
    MemoryProfileSettings* section = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;
    // Answers, in turn; an empty list answers no.
    std::vector<bool> answers;
    QStringList asked;
    std::vector<Told> told;
    QStringList calls;
    // The save picker's answer; each use is "title|proposed name|filter".
    QString chosen;
    std::vector<QString> saves;
    // The section's questions, boxes, save picker and way out, answered and
    // recorded from the rig's script.
    struct MemoryPorts : orvane::test::FakeUiPorts {
        MemoryRig* rig = nullptr;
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
        QString save_file(QWidget*, const QString& title, const QString& start, const QString& filter) override {
            rig->saves.push_back(title + QLatin1Char('|') + QFileInfo(start).fileName() + QLatin1Char('|') + filter);
            return rig->chosen;
        }
        void record_exit(const char* reason) override { rig->calls << QStringLiteral("exit: ") + QString::fromUtf8(reason); }
        void quit() override { rig->calls << QStringLiteral("quit"); }
    } ui;

    explicit MemoryRig(std::function<void(MemoryProfileWindow&)> adjust = {}) {
        config = std::make_unique<ConfigManager>(dir.file("config.json"), default_config());
        profiles = std::make_unique<ai::ProfileStore>(dir.file("profile.json"));
        conversation = std::make_unique<ai::ConversationStore>(dir.file("conversation.json"));
        MonitorThread::Options options;
        options.stats_path = dir.file("stats.json");
        options.enforcer = std::make_shared<InertEnforcer>();
        options.profile_store = profiles.get();
        monitor = std::make_unique<MonitorThread>(*config, options);

        MemoryProfileWindow w;
        w.profiles = profiles.get();
        w.conversation = conversation.get();
        w.monitor = [this] { return monitor.get(); };
        w.refresh_today = [this] { calls << QStringLiteral("today"); };
        w.refresh_overview = [this] { calls << QStringLiteral("overview"); };
        w.refresh_history = [this] { calls << QStringLiteral("history"); };
        ui.rig = this;
        if (adjust) adjust(w);
        section = new MemoryProfileSettings(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        section->install(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        section->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1100, 900);
        root->show();
        for (const auto& cat : {QStringLiteral("data"), QStringLiteral("advanced")})
            for (const auto& sec : page->settings_cat_sections[cat]) sec->setExpanded(true);
        QTest::qWait(10);
    }
    ~MemoryRig() {
        page.reset();
        monitor.reset();
    }

    const MemoryProfileSettings::Controls& c() const { return section->controls(); }
    // Lets the queued refill run.
    static void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    QStringList column(QTableWidget* t, int col) const {
        QStringList out;
        for (int r = 0; r < t->rowCount(); ++r) out << t->item(r, col)->text();
        return out;
    }
    QPushButton* button_at(QTableWidget* t, int row, int col) const {
        QWidget* cell = t->cellWidget(row, col);
        return cell ? cell->findChild<QPushButton*>() : nullptr;
    }
    const ai::MemoryItem* find(const std::vector<ai::MemoryItem>& items, const std::string& content) const {
        for (const auto& m : items)
            if (m.content == content) return &m;
        return nullptr;
    }
};

// ------------------------------------------------------------ the tables

TEST(MemoryTables, SplitByConfidenceAndApproveRejectDeleteMoveRows) {
    MemoryRig rig;
    EXPECT_TRUE(rig.c().pending_table->isHidden()) << "no suggestion yet";
    rig.profiles->add_memory("goal", "Ship the beta");
    rig.profiles->suggest_memory("preference", "Likes mornings");
    rig.profiles->suggest_memory("distraction", "Checks the news");
    rig.profiles->add_memory("coaching_style", "Be direct");
    rig.settle();

    auto* pending = rig.c().pending_table.data();
    auto* confirmed = rig.c().memory_table.data();
    EXPECT_FALSE(pending->isHidden());
    EXPECT_FALSE(rig.c().pending_label->isHidden());
    EXPECT_EQ(rig.column(pending, 1), QStringList({"Likes mornings", "Checks the news"}));
    EXPECT_EQ(rig.column(pending, 0), QStringList({"Preference", "Distraction"}));
    EXPECT_EQ(rig.column(confirmed, 1), QStringList({"Ship the beta", "Be direct"}));
    EXPECT_EQ(rig.column(confirmed, 0), QStringList({"Goal", "Coaching Style"}));
    ASSERT_EQ(rig.section->memory_row_ids().size(), 2u);
    EXPECT_EQ(rig.section->memory_row_ids()[0], rig.find(rig.profiles->memory_items(), "Ship the beta")->id);
    EXPECT_FALSE(confirmed->item(0, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(confirmed->item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(confirmed->rowHeight(0), 40);

    // Approve moves a row; the pending caption stays while one is left.
    ASSERT_EQ(rig.button_at(pending, 0, 2)->text(), QStringLiteral("Approve"));
    rig.button_at(pending, 0, 2)->click();
    rig.settle();
    EXPECT_EQ(rig.column(pending, 1), QStringList({"Checks the news"}));
    EXPECT_EQ(rig.column(confirmed, 1), QStringList({"Ship the beta", "Likes mornings", "Be direct"}));
    EXPECT_FALSE(rig.c().pending_label->isHidden());

    // Reject keeps the record, rejected, so the same one is not offered again;
    // the caption and the table hide with the last suggestion.
    ASSERT_EQ(rig.button_at(pending, 0, 3)->text(), QStringLiteral("Reject"));
    rig.button_at(pending, 0, 3)->click();
    rig.settle();
    EXPECT_TRUE(pending->isHidden());
    EXPECT_TRUE(rig.c().pending_label->isHidden());
    const auto all = rig.profiles->memory_items(std::nullopt);
    const auto* rejected = rig.find(all, "Checks the news");
    ASSERT_TRUE(rejected);
    EXPECT_EQ(rejected->status, "rejected");
    EXPECT_EQ(rejected->confidence, "rejected");
    EXPECT_EQ(rig.column(confirmed, 1).size(), 3);

    rig.button_at(confirmed, 0, 2)->click();  // Delete
    rig.settle();
    EXPECT_EQ(rig.column(confirmed, 1), QStringList({"Likes mornings", "Be direct"}));
    EXPECT_FALSE(rig.find(rig.profiles->memory_items(std::nullopt), "Ship the beta"));
}

TEST(MemoryTables, EditsGoThroughTheStoreAndARefusalPutsTheTextBack) {
    MemoryRig rig;
    rig.profiles->add_memory("goal", "Ship the beta");
    rig.profiles->add_memory("preference", "Quiet mornings");
    rig.settle();
    auto* table = rig.c().memory_table.data();
    QSignalSpy changed(rig.profiles.get(), &ai::ProfileStore::memory_changed);

    // Saved unchanged (the editor closed on the same words): the handler
    // writes the same text again.
    rig.profiles->flush();
    const auto writes = rig.profiles->writer().writes();
    rig.section->on_memory_cell_edited(table->item(0, 1));
    rig.profiles->flush();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_GT(rig.profiles->writer().writes(), writes);
    EXPECT_EQ(rig.profiles->memory_items()[0].content, "Ship the beta");

    // A new text, trimmed.
    rig.settle();
    table->item(1, 1)->setText(QStringLiteral("  Quiet afternoons  "));
    rig.settle();
    EXPECT_EQ(rig.profiles->memory_items()[1].content, "Quiet afternoons");
    EXPECT_EQ(rig.column(table, 1), QStringList({"Ship the beta", "Quiet afternoons"}));

    // Emptied or sensitive: the store's own sentence in the sensitive box,
    // the stored text back in the cell, nothing stored.
    struct Case {
        const char* typed;
        const char* sentence;
    } cases[] = {{"   ", ai::EMPTY_MEMORY}, {"my password is hunter2", "Edit blocked"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        rig.told.clear();
        table->item(0, 1)->setText(QString::fromUtf8(k.typed));
        rig.settle();
        ASSERT_EQ(rig.told.size(), 1u);
        EXPECT_EQ(rig.told[0].title, QStringLiteral("That one's a bit sensitive"));
        EXPECT_TRUE(rig.told[0].body.contains(QString::fromUtf8(k.sentence))) << rig.told[0].body.toStdString();
        EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Ship the beta"));
        EXPECT_EQ(rig.profiles->memory_items()[0].content, "Ship the beta");
    }

    // The type column and a row past the recorded ids are not edits.
    const auto before = changed.count();
    table->item(0, 0)->setText(QStringLiteral("Anything"));
    rig.settle();
    EXPECT_EQ(changed.count(), before);
}

TEST(MemoryTables, AddTakesEachTypeAndWipeAllTakesEverything) {
    MemoryRig rig;
    auto* combo = rig.c().type_combo.data();
    ASSERT_EQ(combo->count(), 6);
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("preference")) << "the default";
    const struct {
        const char* type;
        const char* label;
    } types[] = {{"preference", "Preference"},
                 {"goal", "Goal"},
                 {"distraction", "Distraction"},
                 {"productive_context", "Productive Context"},
                 {"coaching_style", "Coaching Style"},
                 {"user_instruction", "User Instruction"}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(types[i].type);
        EXPECT_EQ(combo->itemText(i), QString::fromUtf8(types[i].label));
        combo->setCurrentIndex(i);
        rig.c().input->setText(QStringLiteral("  fact %1  ").arg(i));
        rig.c().add->click();
        EXPECT_TRUE(rig.c().input->text().isEmpty());
        const auto items = rig.profiles->memory_items();
        ASSERT_EQ(items.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(items.back().type, types[i].type);
        EXPECT_EQ(items.back().content, QStringLiteral("fact %1").arg(i).toStdString());
        EXPECT_EQ(items.back().source, "user_input");
        EXPECT_EQ(items.back().confidence, "user_confirmed");
    }
    rig.settle();
    EXPECT_EQ(rig.c().memory_table->rowCount(), 6);

    // Empty adds nothing; a refusal keeps the text and says why.
    rig.c().input->setText(QStringLiteral("   "));
    rig.c().add->click();
    EXPECT_TRUE(rig.told.empty());
    rig.c().input->setText(QStringLiteral("My card is 4111 1111 1111 1111"));
    rig.c().add->click();
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("That one's a bit sensitive"));
    EXPECT_TRUE(rig.told[0].body.startsWith(QStringLiteral("Memory blocked")));
    EXPECT_EQ(rig.c().input->text(), QStringLiteral("My card is 4111 1111 1111 1111"));
    EXPECT_EQ(rig.profiles->memory_items().size(), 6u);

    // Wipe All: No keeps everything; Yes takes pending and rejected items too.
    rig.profiles->suggest_memory("goal", "A suggestion");
    const auto id = rig.profiles->suggest_memory("goal", "Turned down")->id;
    rig.profiles->reject_memory(id);
    rig.c().wipe_all->click();
    EXPECT_EQ(rig.asked, QStringList({"Wipe memory"}));
    EXPECT_EQ(rig.profiles->memory_items(std::nullopt).size(), 8u);
    rig.answers = {true};
    rig.c().wipe_all->click();
    EXPECT_TRUE(rig.profiles->memory_items(std::nullopt).empty());
    rig.settle();
    EXPECT_EQ(rig.c().memory_table->rowCount(), 0);
    EXPECT_TRUE(rig.c().pending_table->isHidden());
    EXPECT_GE(rig.c().memory_table->height(), 3 * 20) << "held at least three rows high";
}

// ------------------------------------------------------ onboarding, profile

TEST(Onboarding, ARerunResetsTheProfileKeepsMemoriesAndReleasesTheMonitor) {
    MemoryRig* self = nullptr;
    std::vector<bool> suppressed_during;
    test::LogWatch log;
    MemoryRig rig([&](MemoryProfileWindow& w) {
        // A wizard the person cancels: it only looks at the monitor.
        w.run_onboarding_wizard = [&] { suppressed_during.push_back(self->monitor->suppressed()); };
        w.draft_goals_from_onboarding = [] { throw std::runtime_error("model busy"); };
        w.apply_fully_local_choice = [] { throw std::logic_error("no local model"); };
    });
    self = &rig;
    rig.profiles->update_profile({{"display_name", "Ada"}, {"onboarding_completed", true}});
    rig.profiles->add_memory("goal", "Ship the beta");
    const auto before = rig.profiles->profile_record();

    rig.c().rerun->click();  // No: nothing happens
    EXPECT_EQ(rig.asked, QStringList({"Re-run onboarding"}));
    EXPECT_TRUE(rig.profiles->is_onboarded());
    EXPECT_TRUE(suppressed_during.empty());

    rig.answers = {true};
    rig.c().rerun->click();
    EXPECT_EQ(suppressed_during, std::vector<bool>({true}));
    EXPECT_FALSE(rig.monitor->suppressed()) << "released after the wizard";
    const auto after = rig.profiles->profile_record();
    EXPECT_FALSE(after.onboarding_completed);
    EXPECT_TRUE(after.display_name.empty());
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.created_at, before.created_at);
    EXPECT_EQ(rig.profiles->memory_items().size(), 1u) << "memories are kept";
    EXPECT_EQ(rig.calls, QStringList({"today"}));
    EXPECT_TRUE(rig.told.empty());
    // Both failures are logged by their kind and do not stop the other.
    EXPECT_FALSE(log.line_with("my goals draft not started (std::runtime_error)").empty());
    EXPECT_FALSE(log.line_with("fully local choice not finished (std::logic_error)").empty());
    EXPECT_TRUE(log.line_with("model busy").empty());
}

TEST(Onboarding, WithoutAWizardTheProfileIsResetAndARestartIsAskedFor) {
    const struct {
        const char* name;
        std::function<void()> wizard;
        const char* logged;
    } cases[] = {
        {"none in this build", nullptr, "In-app onboarding re-run failed (no onboarding wizard in this build); asking for restart"},
        {"cannot be made", [] { throw std::runtime_error("no display"); },
         "In-app onboarding re-run failed (std::runtime_error); asking for restart"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        test::LogWatch log;
        int drafts = 0;
        MemoryRig rig([&](MemoryProfileWindow& w) {
            w.run_onboarding_wizard = k.wizard;
            w.draft_goals_from_onboarding = [&] { ++drafts; };
        });
        rig.profiles->update_profile({{"onboarding_completed", true}});
        rig.profiles->add_memory("goal", "Ship the beta");
        rig.answers = {true};
        rig.section->reset_onboarding();
        EXPECT_FALSE(rig.profiles->is_onboarded());
        EXPECT_EQ(rig.profiles->memory_items().size(), 1u);
        EXPECT_FALSE(rig.monitor->suppressed());
        ASSERT_EQ(rig.told.size(), 1u);
        EXPECT_EQ(rig.told[0].title, QStringLiteral("Onboarding reset"));
        EXPECT_EQ(rig.told[0].body, QStringLiteral("Done. Restart Orvane to re-run the welcome interview."));
        EXPECT_FALSE(log.line_with(k.logged).empty());
        EXPECT_EQ(drafts, 0) << "no new answers to draft from";
    }
}

TEST(Onboarding, ProfileExportWritesProfileAndEveryMemoryAsWritten) {
    MemoryRig rig;
    std::vector<QString>& dialogs = rig.saves;
    QString& chosen = rig.chosen;
    rig.profiles->update_profile({{"display_name", "Ren\u00e9e"}});
    rig.profiles->add_memory("preference", "Caf\u00e9 at nine");
    const auto id = rig.profiles->suggest_memory("goal", "Turned down")->id;
    rig.profiles->reject_memory(id);

    rig.c().export_profile->click();  // cancelled: nothing written, nothing said
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], QStringLiteral("Export profile + memory|zuveve_profile.json|JSON Files (*.json)"));
    EXPECT_TRUE(rig.told.empty());

    chosen = QString::fromStdString(rig.dir.file("out/mine.json"));
    QDir().mkpath(QString::fromStdString(rig.dir.file("out")));
    rig.c().export_profile->click();
    const QByteArray bytes = test::read_bytes(chosen.toStdString());
    const json doc = json::parse(bytes.toStdString());
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, std::vector<std::string>({"profile", "memory"}));
    EXPECT_EQ(doc["profile"]["display_name"], "Ren\u00e9e");
    EXPECT_EQ(doc["memory"].size(), 2u) << "rejected items too";
    EXPECT_TRUE(bytes.contains("Caf\xc3\xa9 at nine")) << "non-ASCII as it is";
    EXPECT_TRUE(bytes.startsWith("{\n  \"profile\": {\n    \"")) << "indent 2";
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Exported"));
    EXPECT_TRUE(rig.told[0].body.startsWith(QStringLiteral("Profile exported to:<br>")));

    // A folder where the file should be: the critical box, in calm words.
    rig.told.clear();
    chosen = QString::fromStdString(rig.dir.file("out"));
    rig.c().export_profile->click();
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Export didn't finish"));
}

// ------------------------------------------------------------------ clears

TEST(Clears, ClearConversationEmptiesTheStoreAndEveryChatView) {
    MemoryRig rig;
    rig.conversation->add("user", "hello");
    rig.conversation->add("assistant", "hi");
    // Two views of the chat: the Companion tab and the floating window.
    QSignalSpy tab(rig.conversation.get(), &ai::ConversationStore::cleared);
    QSignalSpy floating(rig.conversation.get(), &ai::ConversationStore::cleared);

    rig.section->clear_conversation();  // No
    EXPECT_EQ(rig.asked, QStringList({"Clear conversation"}));
    EXPECT_EQ(rig.conversation->size(), 2u);
    EXPECT_EQ(tab.count(), 0);

    rig.answers = {true};
    rig.section->clear_conversation();
    EXPECT_EQ(rig.conversation->size(), 0u);
    EXPECT_EQ(tab.count(), 1);
    EXPECT_EQ(floating.count(), 1);
    rig.conversation->flush();
    EXPECT_EQ(json::parse(test::read_bytes(rig.dir.file("conversation.json")).toStdString())["messages"], json::array());

    // Without a chat store nothing is asked.
    MemoryRig bare([](MemoryProfileWindow& w) { w.conversation = nullptr; });
    bare.section->clear_conversation();
    EXPECT_TRUE(bare.asked.isEmpty());
}

TEST(Clears, ClearUsageStatsGoesThroughTheMonitor) {
    MemoryRig rig;
    test::write_bytes(rig.dir.file("stats.json"), R"({"2026-12-16": {"code.exe": 600.0}})");
    rig.monitor.reset();
    MonitorThread::Options options;
    options.stats_path = rig.dir.file("stats.json");
    options.enforcer = std::make_shared<InertEnforcer>();
    rig.monitor = std::make_unique<MonitorThread>(*rig.config, options);
    ASSERT_FALSE(rig.monitor->stats().get_date("2026-12-16").empty());
    rig.monitor->update_state([](MonitorAppState& st) {
        st.app_timers["code.exe"] = 120;
        st.warned_apps = {"code.exe"};
    });

    rig.section->clear_stats();  // No
    EXPECT_EQ(rig.asked, QStringList({"Clear all usage stats"}));
    EXPECT_FALSE(rig.monitor->get_stats().empty());
    EXPECT_TRUE(rig.calls.isEmpty());

    rig.answers = {true};
    rig.section->clear_stats();
    EXPECT_TRUE(rig.monitor->get_stats().empty());
    EXPECT_TRUE(rig.monitor->state().warned_apps.empty());
    EXPECT_TRUE(rig.monitor->stats().get_date("2026-12-16").empty());
    EXPECT_EQ(test::read_bytes(rig.dir.file("stats.json")).toStdString(), "{}");
    EXPECT_EQ(rig.calls, QStringList({"overview", "history"}));
    ASSERT_EQ(rig.told.size(), 1u);
    EXPECT_EQ(rig.told[0].title, QStringLiteral("Cleared"));
    EXPECT_EQ(rig.told[0].body, QStringLiteral("Usage stats cleared."));
}

TEST(Clears, QuitAsksFirstAndNamesItsReason) {
    MemoryRig rig;
    rig.c().quit->click();  // Cancel
    EXPECT_EQ(rig.asked, QStringList({"Quit Orvane"}));
    EXPECT_TRUE(rig.calls.isEmpty()) << "nothing recorded, nothing quit";
    rig.answers = {true};
    rig.c().quit->click();
    EXPECT_EQ(rig.calls, QStringList({"exit: Quit button in the window", "quit"}));
    EXPECT_STREQ(exit_reason::WINDOW_QUIT, "Quit button in the window");
}

// -------------------------------------------------------- Download my data

struct DownloadRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir data, out;
    std::unique_ptr<ConfigManager> config;
    QWidget window;
    QStringList infos, successes, warnings;
    QString action_label;
    std::function<void()> action;
    // The question about the transcripts: each run over the window it shows
    // over, answered by `include` (nothing: cancelled).
    std::vector<QWidget*> asked_over;
    std::optional<bool> include;
    // The toasts, sorted by kind; each is said at the top of the window.
    struct DownloadPorts : orvane::test::FakeUiPorts {
        DownloadRig* rig = nullptr;
        void toast_with(QWidget* over, const QString& kind, const QString& text,
                        const gui::surfaces::ToastOptions& options) override {
            FakeUiPorts::toast_with(over, kind, text, options);
            EXPECT_EQ(over, &rig->window);
            EXPECT_EQ(options.position, QStringLiteral("top")) << text.toStdString();
            if (kind == QLatin1String("info")) {
                rig->infos << text;
            } else if (kind == QLatin1String("success")) {
                rig->successes << text;
                rig->action_label = options.action_label;
                rig->action = options.action_callback;
            } else {
                EXPECT_EQ(kind, QStringLiteral("warning"));
                rig->warnings << text;
            }
        }
    } ui;
    std::unique_ptr<DataDownload> download;

    explicit DownloadRig(std::function<void(DataDownloadWindow&)> adjust = {}) {
        config = std::make_unique<ConfigManager>(data.file("config.json"), default_config());
        config->set({"api_key"}, "sk-secret");
        DataDownloadWindow d;
        d.config = config.get();
        d.window = [this] { return &window; };
        d.out_dir = QString::fromStdString(out.path());
        d.flush_stores = [] { flush_all_store_writers(); };
        ui.rig = this;
        if (adjust) adjust(d);
        ui.dialog_with = [this](QDialog& dialog) {
            asked_over.push_back(dialog.parentWidget());
            auto* question = qobject_cast<ExportOptionsDialog*>(&dialog);
            if (!question || !include) return int(QDialog::Rejected);
            question->set_include_dictation(*include);
            return int(QDialog::Accepted);
        };
        download = std::make_unique<DataDownload>(ui, std::move(d));
    }
    QStringList archives() const {
        return QDir(QString::fromStdString(out.path())).entryList(QDir::Files | QDir::Hidden);
    }
    void finish() {
        if (download->exporter()) download->exporter()->wait();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

TEST(DownloadMyData, CancelWritesNothingAndSuccessOffersTheFolder) {
    DownloadRig rig;
    rig.include = std::nullopt;
    rig.download->export_data_now();
    rig.finish();
    EXPECT_EQ(rig.asked_over, std::vector<QWidget*>({&rig.window}));
    EXPECT_TRUE(rig.archives().isEmpty());
    EXPECT_TRUE(rig.infos.isEmpty() && rig.successes.isEmpty() && rig.warnings.isEmpty());
    EXPECT_FALSE(rig.download->exporter()) << "nothing was started";

    rig.include = false;
    rig.download->export_data_now();
    EXPECT_EQ(rig.infos, QStringList({QString::fromUtf8(kExportBuilding)}));
    rig.finish();
    const QStringList files = rig.archives();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("zuveve-export-")) && files[0].endsWith(QStringLiteral(".zip")));
    const QString folder_name = QDir(QString::fromStdString(rig.out.path())).dirName();
    EXPECT_EQ(rig.successes, QStringList({QStringLiteral("Saved %1 to %2").arg(files[0], folder_name)}));
    EXPECT_EQ(rig.action_label, QStringLiteral("Open folder"));
    ASSERT_TRUE(rig.action);
    EXPECT_TRUE(rig.ui.opened_folders.empty()) << "the folder opens only on the toast's button";
    rig.action();
    ASSERT_EQ(rig.ui.opened_folders.size(), 1u);
    EXPECT_EQ(QDir(rig.ui.opened_folders[0]).canonicalPath(),
              QDir(QString::fromStdString(rig.out.path())).canonicalPath());
    EXPECT_TRUE(rig.warnings.isEmpty());
}

TEST(DownloadMyData, OneExportAtATimeAndAFailureSaysSoCalmly) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    DownloadRig rig([&](DataDownloadWindow& d) {
        // Holds the export at its first step until the test lets it go.
        d.flush_stores = [&entered, released] {
            entered.set_value();
            released.wait();
        };
    });
    rig.include = true;
    rig.download->export_data_now();
    entered.get_future().wait();
    rig.download->export_data_now();
    EXPECT_EQ(rig.asked_over.size(), 1u) << "the second press asks nothing";
    EXPECT_EQ(rig.infos, QStringList({QString::fromUtf8(kExportBuilding), QString::fromUtf8(kExportStillBuilding)}));
    release.set_value();
    rig.finish();
    EXPECT_EQ(rig.archives().size(), 1);
    EXPECT_EQ(rig.successes.size(), 1);

    // The folder cannot be made (a file stands in its way).
    DownloadRig broken([&](DataDownloadWindow& d) {
        test::write_bytes(d.out_dir.toStdString() + "/blocker", "x");
        d.out_dir += QStringLiteral("/blocker/inside");
    });
    broken.include = true;
    broken.download->export_data_now();
    broken.finish();
    ASSERT_EQ(broken.warnings.size(), 1);
    EXPECT_TRUE(broken.warnings[0].startsWith(QStringLiteral("That export didn't finish.")))
        << broken.warnings[0].toStdString();
    EXPECT_TRUE(broken.successes.isEmpty());
    EXPECT_EQ(broken.archives(), QStringList({"blocker"}));
}

// A change a store's writer still holds (bookkeeping waits up to a minute)
// is in the archive: every live writer is flushed before a file is read.
TEST(DownloadMyData, TheArchiveHoldsWhatWasJustDone) {
    DownloadRig rig;
    std::string text = R"([{"text":"old"}])";
    StoreWriter::Options o;
    o.background_delay = 3600;
    o.write = [](const std::string& path, std::string_view t) { write_file_atomic(path, t); };
    StoreWriter writer(rig.data.file("data/notes.json"), [&text] { return text; }, o);
    writer.changed(SaveUrgency::Soon);
    writer.flush();
    text = R"([{"text":"just written"}])";
    writer.changed(SaveUrgency::Background);

    rig.include = true;
    rig.download->export_data_now();
    rig.finish();
    const QStringList files = rig.archives();
    ASSERT_EQ(files.size(), 1);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('data/notes.json').decode())"),
                  QString::fromStdString(rig.out.path()) + QLatin1Char('/') + files[0]});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.readAllStandardOutput().toStdString(), text);
}

TEST(DownloadMyData, AWindowWithoutItsStoreFlushIsRefused) {
    orvane::test::FakeUiPorts ui;
    EXPECT_THROW(DataDownload(ui, DataDownloadWindow{}), std::invalid_argument);
}

TEST(DownloadMyData, TheQuestionStartsTickedEveryTime) {
    ExportOptionsDialog dialog;
    EXPECT_EQ(dialog.title_label()->text(), QStringLiteral("Export your data"));
    EXPECT_TRUE(dialog.body_label()->text().contains(QStringLiteral("Building this sends nothing anywhere.")));
    EXPECT_EQ(dialog.ok_button()->text(), QStringLiteral("Export"));
    EXPECT_EQ(dialog.cancel_button()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(dialog.dictation_box() && dialog.hint_label());
    EXPECT_EQ(dialog.dictation_box()->text(), QStringLiteral("Include the text of what I dictated"));
    EXPECT_TRUE(dialog.include_dictation());
    EXPECT_EQ(dialog.dictation_box()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(dialog.hint_label()->wordWrap());
    dialog.set_include_dictation(false);
    EXPECT_FALSE(dialog.include_dictation());

    // The question as it is run: unticked and accepted, then cancelled,
    // then a fresh one that is ticked again.
    orvane::test::FakeUiPorts ui;
    const auto answer_with = [&ui](std::function<void(ExportOptionsDialog*)> act) {
        ui.dialog_with = [act](QDialog& dialog) {
            auto* d = qobject_cast<ExportOptionsDialog*>(&dialog);
            if (!d) return int(QDialog::Rejected);
            act(d);
            return d->result();
        };
        return ask_include_dictation(ui, nullptr);
    };
    bool ticked_at_start = false;
    EXPECT_EQ(answer_with([&](ExportOptionsDialog* d) {
                  ticked_at_start = d->include_dictation();
                  d->set_include_dictation(false);
                  d->ok_button()->click();
              }),
              std::optional<bool>(false));
    EXPECT_TRUE(ticked_at_start);
    EXPECT_EQ(answer_with([](ExportOptionsDialog* d) { d->reject(); }), std::nullopt);
    EXPECT_EQ(answer_with([](ExportOptionsDialog* d) { d->ok_button()->click(); }), std::optional<bool>(true));
}

// ------------------------------------------------------------- the window

TEST(DataSettingsWindow, TheWindowFilesBothSectionsAndRunsDownloadMyData) {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    ai::ProfileStore profiles(dir.file("profile.json"));
    profiles.add_memory("goal", "Ship the beta");
    gui::dashboard::WindowStores stores;
    stores.profile_store = &profiles;
    orvane::test::AnsweredDialogs ports;
    gui::dashboard::Dashboard w(ports, orvane::test::bare_frame(), &config, false, stores, orvane::test::placeholder_pages());
    auto* page = w.settings_page();
    ASSERT_TRUE(page);
    const auto titles = [&](const char* cat) {
        QStringList out;
        for (const auto& s : page->settings_cat_sections[QString::fromLatin1(cat)]) out << s->header()->text();
        return out;
    };
    EXPECT_TRUE(titles("data").join(QLatin1Char('|')).contains(QStringLiteral("WHAT ORVANE REMEMBERS")));
    EXPECT_TRUE(titles("advanced").join(QLatin1Char('|')).contains(QStringLiteral("RE-RUN ONBOARDING")));
    ASSERT_TRUE(w.memory_profile()->controls().memory_table);
    EXPECT_EQ(w.memory_profile()->controls().memory_table->rowCount(), 1);

    // The question runs through the window's ports, over the window.
    std::vector<QWidget*> asked_over;
    ports.answer = [&](QDialog& dialog) {
        EXPECT_TRUE(qobject_cast<ExportOptionsDialog*>(&dialog));
        asked_over.push_back(dialog.parentWidget());
        return int(QDialog::Rejected);
    };
    w.export_data_now();  // Ctrl+E
    EXPECT_EQ(asked_over, std::vector<QWidget*>({&w}));
}

}  // namespace
