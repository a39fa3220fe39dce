// The last four categories of the Settings page, offscreen: every row of
// the builder table in its place with stub owners for the sections other
// areas build, developer mode decided once, the guarded rows' log lines;
// the personal key field over the fake credential store; BACKUP & RESTORE
// in its order with each button on its handler; DIAGNOSTICS refreshing on
// every header click; ABOUT; the search by these sections' words; and the
// same categories as the main window fills them.
#include <QAbstractButton>
#include <QApplication>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <ostream>

#include "ai/profile_store.h"
#include "ai/usage_ledger.h"
#include "core/config_manager.h"
#include "core/credentials.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/settings/safety_window.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "orvane_version.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace surf = orvane::gui::surfaces;
namespace fs = std::filesystem;

// Lists read as text in a failure.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(" | ").toStdString() << '}'; }
QT_END_NAMESPACE

namespace {

QString title_of(const surf::CollapsibleSection* s) {
    return s ? s->header()->text().trimmed().replace(QStringLiteral("&&"), QStringLiteral("&")) : QString();
}

// A page whose every row is a stub named by its title, except those a test
// gives a real builder; `failing` rows throw.
struct RowsRig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    QStringList failing;
    std::function<void(SettingsServices&)> adjust;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    void build() {
        SettingsServices s = orvane::test::settings_services(config);
        s.shell.switch_to_tab = [](const QString&) { return true; };
        // Developer mode as the program decides it: the variable or the setting.
        for (const auto& row : section_rows()) {
            const QString title = row.title;
            s.sections[title] = [this, title](SettingsPage&, QWidget* p) -> surf::CollapsibleSection* {
                if (failing.contains(title)) throw std::runtime_error("no " + title.toStdString() + " here");
                auto* sec = new surf::CollapsibleSection(
                    title, p,
                    surf::CollapsibleOptions{.expanded = title == QLatin1String("HISTORY"), .duration_ms = 0});
                sec->addWidget(new QLabel(title.toLower() + QStringLiteral(" words")));
                return sec;
            };
        }
        if (adjust) adjust(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        root = page->make_settings_tab();
        root->resize(1280, 800);
        root->show();
        QTest::qWait(10);
    }
    ~RowsRig() { delete root; }

    QStringList category(const QString& cat) const {
        QStringList out;
        for (const auto& s : page->settings_cat_sections.at(cat)) out << title_of(s);
        return out;
    }
    QStringList shown() const {
        QStringList out;
        for (const auto& e : page->settings_sections)
            if (e.section && !e.section->isHidden()) out << title_of(e.section);
        return out;
    }
};

const QStringList kAdvanced = {"DIAGNOSTICS", "RE-RUN ONBOARDING & PROFILE", "ABOUT", "SYNC ACROSS DEVICES",
                               "AGENT ACCESS (MCP)"};
const QStringList kAdvancedDev = {"DIAGNOSTICS", "RE-RUN ONBOARDING & PROFILE", "ABOUT", "SYNC ACROSS DEVICES",
                                  "DEVELOPER",   "AGENT ACCESS (MCP)"};

}  // namespace

// ------------------------------------------------------------ the table

TEST(SettingsRows, EveryRowInItsCategoryInTheTablesOrder) {
    test::ScopedEnv no_dev("ZUVEVE_DEV", std::nullopt);
    RowsRig rig;
    rig.build();
    EXPECT_EQ(rig.category("account"), QStringList({"ANTHROPIC API KEY", "LOCAL AI (EXPERIMENTAL)", "ACCOUNT"}));
    EXPECT_EQ(rig.category("data"), QStringList({"PRIVACY", "WHAT ORVANE REMEMBERS", "BACKUP & RESTORE"}));
    EXPECT_EQ(rig.category("history"), QStringList({"HISTORY"}));
    EXPECT_EQ(rig.category("advanced"), kAdvanced);
    EXPECT_EQ(rig.category("companion"),
              QStringList({"AI MODE", "NUDGES & BLOCKING", "AI BEHAVIOR", "COMPANION", "CUSTOM RULES", "SOUNDS"}));
    EXPECT_EQ(rig.category("focus"),
              QStringList({"SELF-CARE", "QUICK CAPTURE", "VOICE INPUT", "DAILY & WEEKLY SUMMARIES"}));
    EXPECT_EQ(rig.category("appearance"),
              QStringList({"APPEARANCE & COMPANION", "KEYBOARD SHORTCUTS", "ACCESSIBILITY"}));
    // 26 rows less the developer's.
    EXPECT_EQ(rig.page->settings_sections.size(), 25u);

    // History opens with its one section already open; it is the only one
    // built open.
    ASSERT_TRUE(rig.page->open_settings_category("history"));
    EXPECT_EQ(rig.shown(), QStringList({"HISTORY"}));
    for (const auto& e : rig.page->settings_sections)
        EXPECT_EQ(e.expanded_by_default, title_of(e.section) == "HISTORY") << title_of(e.section).toStdString();
    EXPECT_TRUE(rig.page->settings_cat_sections["history"][0]->is_expanded());
    rig.page->open_settings_category("advanced");
    EXPECT_EQ(rig.shown(), kAdvanced);
}

TEST(SettingsRows, DeveloperModeIsAskedOnceWhenTheTabIsBuilt) {
    struct Case {
        const char* name;
        std::optional<std::string> variable;
        bool setting;
        bool dev;
    };
    const Case cases[] = {
        {"neither", std::nullopt, false, false},  {"variable 1", "1", false, true},
        {"variable yes", " Yes ", false, true},   {"variable 0", "0", false, false},
        {"setting on", std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScopedEnv env("ZUVEVE_DEV", c.variable);
        RowsRig rig;
        st::dev_mode.set(rig.config, c.setting);
        rig.build();
        EXPECT_EQ(rig.category("advanced"), c.dev ? kAdvancedDev : kAdvanced);
    }

    // Turned on after the build: nothing changes until the next build.
    test::ScopedEnv env("ZUVEVE_DEV", std::nullopt);
    RowsRig rig;
    rig.build();
    st::dev_mode.set(rig.config, true);
    rig.page->open_settings_category("advanced");
    EXPECT_EQ(rig.shown(), kAdvanced);
    EXPECT_EQ(rig.category("advanced"), kAdvanced);
    SettingsPage next(rig.page->services());
    std::unique_ptr<QWidget> again(next.make_settings_tab());
    QStringList titles;
    for (const auto& s : next.settings_cat_sections["advanced"]) titles << title_of(s);
    EXPECT_EQ(titles, kAdvancedDev);
}

TEST(SettingsRows, AGuardedRowThatFailsLogsItsLineAndTheRestStands) {
    struct Case {
        const char* title;
        const char* line;
        const char* cat;
    };
    const Case cases[] = {
        {"SYNC ACROSS DEVICES", "sync settings section skipped: no SYNC ACROSS DEVICES here", "advanced"},
        {"DEVELOPER", "dev section render skipped: no DEVELOPER here", "advanced"},
        {"AGENT ACCESS (MCP)", "agent access section render skipped: no AGENT ACCESS (MCP) here", "advanced"},
        {"HISTORY", "history section render skipped: no HISTORY here", "history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        test::ScopedEnv env("ZUVEVE_DEV", "1");
        test::LogWatch log;
        RowsRig rig;
        rig.failing << c.title;
        rig.build();
        EXPECT_FALSE(log.line_with(c.line).empty());
        QStringList want = std::string(c.cat) == "history" ? QStringList() : kAdvancedDev;
        want.removeAll(c.title);
        EXPECT_EQ(rig.category(c.cat), want);
        EXPECT_EQ(rig.page->settings_sections.size(), 25u);
        // A category left empty keeps its rail item and shows an empty page.
        EXPECT_EQ(rig.page->settings_group_headers.count("history"), std::string(c.cat) == "history" ? 0u : 1u);
        EXPECT_EQ(rig.page->settings_rail->count(), 7);
    }
    // A row that is not guarded has no line of its own: an owner not built
    // yet is simply no section.
    test::ScopedEnv no_dev("ZUVEVE_DEV", std::nullopt);
    test::LogWatch log;
    RowsRig rig;
    rig.adjust = [](SettingsServices& s) { s.sections.erase(QStringLiteral("ACCOUNT")); };
    rig.build();
    EXPECT_EQ(rig.category("account"), QStringList({"ANTHROPIC API KEY", "LOCAL AI (EXPERIMENTAL)"}));
    EXPECT_TRUE(log.line_with("skipped").empty());
}

// --------------------------------------------------- ANTHROPIC API KEY

namespace {

struct KeyRig {
    os::fake::ScopedFakePlatform platform;
    RowsRig rows;
    std::unique_ptr<AccountAboutSettings> about;
    QStringList opened;
    int saves = 0;
    QStringList feedback, updates, logs, transparency;

    explicit KeyRig(bool all_handlers = true) {
        platform.fake.credentials.seed("Vardenne", std::string(kApiKeyUser), "sk-ant-secret-4242");
        AccountAboutWindow w;
        w.config = &rows.config;
        w.autosave_api_key = [this](SettingsPage& page, QLineEdit* field) {
            ++saves;
            rows.config.set_api_key(field->text().toStdString());
            page.show_saved_toast();
        };
        w.open_external_url = [this](const QString& url) { opened << url; };
        if (all_handlers) {
            w.open_feedback_dialog = [this] { feedback << "feedback"; };
            w.check_for_updates = [this](QAbstractButton* b) {
                updates << (b == about->controls().check_updates ? "updates from its button" : "updates");
            };
            w.open_logs_folder = [this] { logs << "logs"; };
            w.show_data_transparency = [this] { transparency << "transparency"; };
        }
        about = std::make_unique<AccountAboutSettings>(std::move(w));
        rows.adjust = [this](SettingsServices& s) { about->install(s); };
        rows.build();
    }
    const AccountAboutSettings::Controls& c() const { return about->controls(); }
};

}  // namespace

TEST(ApiKeySection, ShowsTheStoredKeyHiddenAndShowWritesNothing) {
    KeyRig rig;
    QLineEdit* field = rig.c().api_key_input;
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "sk-ant-secret-4242");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->placeholderText(), "sk-ant-...");
    const int puts = rig.platform.fake.credentials.put_calls();
    const auto file_before = test::read_bytes(rig.rows.dir.file("config.json"));

    rig.about->toggle_key_shown();
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(rig.c().show_key->isChecked());
    QTest::mouseClick(rig.c().show_key, Qt::LeftButton);
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(rig.c().show_key->isChecked());
    EXPECT_EQ(rig.saves, 0);
    EXPECT_EQ(rig.platform.fake.credentials.put_calls(), puts);
    EXPECT_EQ(test::read_bytes(rig.rows.dir.file("config.json")), file_before);

    // A finished edit goes to the key handler, which stores it.
    rig.rows.page->open_settings_category("account");
    rig.rows.page->settings_cat_sections["account"][0]->setExpanded(true);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, "sk-ant-new-1");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rig.saves, 1);
    EXPECT_EQ(rig.platform.fake.credentials.peek("Vardenne", std::string(kApiKeyUser)), "sk-ant-new-1");
}

TEST(ApiKeySection, TheNoteLinksToTheConsoleThroughTheOpenerAndTheKeyIsNeverSearchable) {
    KeyRig rig;
    QLabel* note = rig.c().key_note;
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->text().contains("<b>Optional, for advanced users.</b>"));
    EXPECT_TRUE(note->text().contains("color: #18C8C8"));
#ifndef _WIN32
    EXPECT_TRUE(note->text().contains("your login keyring"));
    EXPECT_FALSE(note->text().contains("Credential Manager"));
#endif
    EXPECT_FALSE(note->openExternalLinks());
    emit note->linkActivated(QStringLiteral("https://elsewhere.example"));
    EXPECT_EQ(rig.opened, QStringList({"https://console.anthropic.com/settings/keys"}));
    // The address is a setting; blank reads as the built-in one.
    rig.rows.config.set({"settings", "api_key_console_url"}, " https://keys.example/console ");
    emit note->linkActivated(QString());
    rig.rows.config.set({"settings", "api_key_console_url"}, "  ");
    emit note->linkActivated(QString());
    EXPECT_EQ(rig.opened, QStringList({"https://console.anthropic.com/settings/keys", "https://keys.example/console",
                                       "https://console.anthropic.com/settings/keys"}));

    for (const auto& e : rig.rows.page->settings_sections) EXPECT_FALSE(e.text.contains("secret-4242"));
    rig.rows.page->settings_search->setText("secret-4242");
    EXPECT_TRUE(rig.rows.shown().isEmpty());
    rig.rows.page->settings_search->setText("api key");
    EXPECT_EQ(rig.rows.shown(), QStringList({"ANTHROPIC API KEY"}));
}

// -------------------------------------------------------------- ABOUT

TEST(AboutSection, VersionTextsAndEachButtonOnItsHandler) {
    KeyRig rig;
    const auto& c = rig.c();
    EXPECT_EQ(c.version->text(), QStringLiteral("<b>Orvane</b>&nbsp;<span style=\"color: #A7ADB8;\">v%1</span>")
                                     .arg(QStringLiteral(ORVANE_VERSION)));
    EXPECT_EQ(c.feedback_ask->objectName(), "aboutFeedbackAsk");
    EXPECT_TRUE(c.feedback_ask->text().startsWith("<b>Feedback is not a formality here.</b>"));
    EXPECT_TRUE(c.feedback_ask->wordWrap());
    EXPECT_EQ(c.send_feedback->toolTip(), "Anything at all, including the small stuff.  It goes straight to Quennet.");
    EXPECT_EQ(c.what_orvane_sees->toolTip(), "What stays on your machine vs. what goes to the cloud");

    // The version line, the description, the feedback paragraph, then two
    // rows of buttons, in this order.
    auto* column = c.version->parentWidget()->layout();
    ASSERT_TRUE(column);
    QStringList items;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* it = column->itemAt(i);
        if (it->widget() == c.version) items << "version";
        else if (it->widget() == c.description) items << "description";
        else if (it->widget() == c.feedback_ask) items << "feedback";
        else if (QLayout* row = it->layout()) {
            QStringList texts;
            for (int j = 0; j < row->count(); ++j)
                if (auto* b = qobject_cast<QPushButton*>(row->itemAt(j)->widget())) texts << b->text();
            items << texts.join(", ");
        }
    }
    EXPECT_EQ(items,
              QStringList({"version", "description", "feedback", "Send feedback, Check for updates, Open logs folder",
                           "What Orvane sees, Privacy Policy, Terms"}));
    EXPECT_TRUE(c.check_updates->property("secondary").toBool());
    EXPECT_FALSE(c.send_feedback->property("secondary").toBool());

    for (QPushButton* b : {c.send_feedback.data(), c.check_updates.data(), c.open_logs.data(),
                           c.what_orvane_sees.data(), c.privacy_policy.data(), c.terms.data()}) {
        ASSERT_TRUE(b->isEnabled()) << b->text().toStdString();
        b->click();
    }
    EXPECT_EQ(rig.feedback.size(), 1);
    EXPECT_EQ(rig.updates, QStringList({"updates from its button"}));
    EXPECT_EQ(rig.logs.size(), 1);
    EXPECT_EQ(rig.transparency.size(), 1);
    EXPECT_EQ(rig.opened, QStringList({"https://orvane.app/privacy", "https://orvane.app/terms"}));

    rig.rows.page->settings_search->setText("onboarding");
    EXPECT_EQ(rig.rows.shown(), QStringList({"RE-RUN ONBOARDING & PROFILE"}));
    rig.rows.page->settings_search->setText("send feedback");
    EXPECT_EQ(rig.rows.shown(), QStringList({"ABOUT"}));
}

// The description names the way the AI is reached now, read each time the
// section opens: never "your own Anthropic key" to someone signed in.
TEST(AboutSection, TheDescriptionFollowsHowTheAiIsReached) {
    KeyRig rig;
    struct Case {
        const char* privacy;
        const char* auth;
        const char* says;
        const char* never;
    };
    const std::vector<Case> cases = {
        {"cloud_screenshots", "hosted", "comes with your Orvane account", "your own Anthropic key"},
        {"cloud_screenshots", "byok", "through your own Anthropic key", "Orvane account"},
        {"fully_local", "byok", "runs on this computer too", "your own Anthropic key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.privacy) + "/" + c.auth);
        settings::privacy_mode.set(rig.rows.config, c.privacy);
        settings::auth_mode.set(rig.rows.config, c.auth);
        EXPECT_TRUE(about_description(&rig.rows.config).contains(QString::fromLatin1(c.says)));
        EXPECT_FALSE(about_description(&rig.rows.config).contains(QString::fromLatin1(c.never)));
        // What is on screen follows at the next showing.
        QLabel* shown = rig.c().description;
        ASSERT_TRUE(shown);
        QShowEvent showing;
        QApplication::sendEvent(shown, &showing);
        EXPECT_EQ(shown->text(), about_description(&rig.rows.config));
    }
}

TEST(AboutSection, AButtonWithoutItsHandlerIsDisabled) {
    KeyRig rig(false);
    const auto& c = rig.c();
    for (QPushButton* b :
         {c.send_feedback.data(), c.check_updates.data(), c.open_logs.data(), c.what_orvane_sees.data()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(c.privacy_policy->isEnabled());
}

// ---------------------------------------------------- BACKUP & RESTORE

TEST(BackupRestoreSection, ElevenItemsInOrderEachButtonOnItsHandler) {
    os::fake::ScopedFakePlatform platform;
    RowsRig rows;
    // Each button's work, and the wipe's first question (answered No).
    test::FakeUiPorts ui;
    test::SafetyWindow window(ui.steps);
    DataSafety safety(rows.config, window, ui, DataSafetyPlaces{rows.dir.path(), rows.dir.file("models")});
    rows.adjust = [&](SettingsServices& s) { safety.install(s); };
    rows.build();
    surf::CollapsibleSection* section = nullptr;
    for (const auto& s : rows.page->settings_cat_sections["data"])
        if (title_of(s) == "BACKUP & RESTORE") section = s;
    ASSERT_TRUE(section);

    // The items of the section's column, top to bottom.
    QWidget* body = safety.controls().wipe->parentWidget();
    auto* column = qobject_cast<QVBoxLayout*>(body->layout());
    ASSERT_TRUE(column);
    QStringList items;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* it = column->itemAt(i);
        if (auto* l = qobject_cast<QLabel*>(it->widget())) items << "text: " + l->text();
        else if (auto* b = qobject_cast<QPushButton*>(it->widget())) items << "button: " + b->text();
        else if (it->widget()) items << "block";
        else if (auto* row = it->layout()) {
            QStringList texts;
            for (int j = 0; j < row->count(); ++j)
                if (auto* b = qobject_cast<QPushButton*>(row->itemAt(j)->widget())) texts << b->text();
            items << "row: " + texts.join(", ");
        } else if (it->spacerItem()) items << QStringLiteral("space %1").arg(it->spacerItem()->sizeHint().height());
    }
    const QStringList want = {"text: Export your block lists and schedules",
                              "row: Export Config\u2026, Import Config\u2026",
                              "text: <br><b>Delete all Orvane data</b>",
                              "text: Removes your config, mission history",
                              "text: Download a zip of every piece of data",
                              "button: Download my data",
                              "block",
                              "text: Put back everything a backup zip holds",
                              "button: Restore from backup\u2026",
                              "space 8",
                              "button: Delete all Orvane data\u2026"};
    ASSERT_EQ(items.size(), want.size()) << items.join(" | ").toStdString();
    for (int i = 0; i < want.size(); ++i) EXPECT_TRUE(items[i].startsWith(want[i])) << items[i].toStdString();
#ifndef _WIN32
    EXPECT_TRUE(delete_intro_text().contains("Every key Orvane keeps in your login keyring goes too"));
#endif
    const QString wipe_style = safety.controls().wipe->styleSheet();
    for (const char* part : {"background: #4a1a1a", "color: #ffb4b4", "border: 1px solid #6a2a2a", "border-radius: 6px",
                             "padding: 6px 14px", "QPushButton:hover { background: #5a2020"})
        EXPECT_TRUE(wipe_style.contains(part)) << part;
    EXPECT_EQ(safety.controls().download->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(safety.controls().restore->cursor().shape(), Qt::PointingHandCursor);

    for (QPushButton* b :
         {safety.controls().export_config.data(), safety.controls().import_config.data(),
          safety.controls().download.data(), safety.controls().restore.data(), safety.controls().wipe.data()})
        b->click();
    ASSERT_EQ(ui.steps.size(), 4u);
    EXPECT_EQ(ui.steps[0], "export config");
    EXPECT_EQ(ui.steps[1], "import config");
    EXPECT_EQ(ui.steps[2], "download");
    EXPECT_EQ(ui.steps[3].rfind("pick: Choose a backup to restore", 0), 0u) << ui.steps[3];
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].rfind("confirm: Delete all Orvane data?", 0), 0u) << ui.boxes[0];

    for (const char* words : {"backup", "delete all orvane data", "BACKUP"}) {
        rows.page->settings_search->setText(words);
        EXPECT_TRUE(rows.shown().contains("BACKUP & RESTORE")) << words;
    }
}

// ------------------------------------- WHAT ORVANE REMEMBERS, DIAGNOSTICS

TEST(MemorySection, FilledOnceAtBuildFollowsTheStoreAndStaysEmptyWithoutOne) {
    os::fake::ScopedFakePlatform platform;
    {
        RowsRig rows;
        orvane::test::FakeUiPorts ui;
        MemoryProfileSettings memory(ui, MemoryProfileWindow{});
        rows.adjust = [&](SettingsServices& s) { memory.install(s); };
        rows.build();
        ASSERT_TRUE(memory.controls().memory_table);
        EXPECT_EQ(memory.controls().memory_table->rowCount(), 0);
        EXPECT_EQ(memory.refills(), 0);
    }
    RowsRig rows;
    fs::create_directories(rows.dir.file("data"));
    ai::ProfileStore profiles(rows.dir.file("data/profile.json"));
    profiles.add_memory("preference", "Mornings are for deep work");
    MemoryProfileWindow w;
    w.profiles = &profiles;
    orvane::test::FakeUiPorts ui;
    MemoryProfileSettings memory(ui, std::move(w));
    rows.adjust = [&](SettingsServices& s) { memory.install(s); };
    rows.build();
    EXPECT_EQ(memory.refills(), 1);
    EXPECT_EQ(memory.controls().memory_table->rowCount(), 1);
    profiles.add_memory("goal", "Ship the report");
    QTest::qWait(20);
    EXPECT_EQ(memory.controls().memory_table->rowCount(), 2);
}

TEST(DiagnosticsSection, EveryHeaderClickOpeningOrClosingRefreshesTheUsagePanel) {
    os::fake::ScopedFakePlatform platform;
    RowsRig rows;
    int reads = 0;
    AiModeWindow w = ai_mode_services(&rows.config);
    w.config = &rows.config;
    w.month_summary = [&] {
        ++reads;
        return ai::usage_stats::MonthSummary{};
    };
    w.daily_costs = [] { return std::vector<std::pair<std::string, double>>{}; };
    test::FakeUiPorts ui;
    AiModeDiagnostics diagnostics(ui, std::move(w));
    rows.adjust = [&](SettingsServices& s) { diagnostics.install(s); };
    rows.build();
    rows.page->open_settings_category("advanced");
    auto* section = diagnostics.controls().diagnostics.data();
    ASSERT_TRUE(section);
    const int at_build = reads;
    EXPECT_GE(at_build, 1);
    QTest::mouseClick(section->header(), Qt::LeftButton);
    EXPECT_TRUE(section->is_expanded());
    EXPECT_EQ(reads, at_build + 1);
    QTest::mouseClick(section->header(), Qt::LeftButton);
    EXPECT_FALSE(section->is_expanded());
    EXPECT_EQ(reads, at_build + 2);
}

// ---------------------------------------------------------- the window

TEST(AccountDataWindow, TheWindowFillsTheLastFourCategoriesInOrder) {
    os::fake::ScopedFakePlatform platform;
    test::ScopedEnv no_dev("ZUVEVE_DEV", std::nullopt);
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    struct PastDays : test::BareFrame {
        QWidget* make_history_tab(gui::dashboard::Dashboard&, bool) override {
            return new QLabel(QStringLiteral("Past days"));
        }
    } parts;
    gui::dashboard::Dashboard w(orvane::test::program_ports(), parts, &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    auto* page = w.settings_page();
    ASSERT_TRUE(page);
    const auto titles = [&](const QString& cat) {
        QStringList out;
        for (const auto& s : page->settings_cat_sections[cat]) out << title_of(s);
        return out;
    };
    EXPECT_EQ(titles("account"), QStringList({"ANTHROPIC API KEY", "LOCAL AI (EXPERIMENTAL)", "ACCOUNT"}));
    EXPECT_EQ(titles("data"), QStringList({"PRIVACY", "WHAT ORVANE REMEMBERS", "BACKUP & RESTORE"}));
    EXPECT_EQ(titles("history"), QStringList({"HISTORY"}));
    EXPECT_TRUE(page->settings_cat_sections["history"][0]->is_expanded());
    QStringList advanced = titles("advanced");
    EXPECT_EQ(advanced.mid(0, 3), QStringList({"DIAGNOSTICS", "RE-RUN ONBOARDING & PROFILE", "ABOUT"}));
    EXPECT_EQ(advanced.last(), "AGENT ACCESS (MCP)");
    EXPECT_FALSE(advanced.contains("DEVELOPER"));
    // Every button of these sections is on one of the window's handlers.
    ASSERT_TRUE(w.account_about());
    const auto& about = w.account_about()->controls();
    for (QPushButton* b : {about.send_feedback.data(), about.check_updates.data(), about.open_logs.data(),
                           about.what_orvane_sees.data(), about.privacy_policy.data(), about.terms.data()})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    for (const char* name : {"exportConfigButton", "importConfigButton", "downloadMyDataButton",
                             "restoreFromBackupButton", "wipeAllDataButton"}) {
        auto* b = page->settings_root->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(b->isEnabled()) << name;
    }

    for (const char* words : {"api key", "backup", "delete all orvane data", "onboarding"}) {
        page->settings_search->setText(words);
        bool any = false;
        for (const auto& e : page->settings_sections) any = any || (e.section && !e.section->isHidden());
        EXPECT_TRUE(any) << words;
    }
}
