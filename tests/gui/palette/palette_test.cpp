// The search palette over a real main window and the real stores in a
// temporary folder: matching, the index groups and their bounds, keys,
// placing and choosing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>

#include "ai/conversation_store.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "fakes/frame_parts.h"
#include "fakes/page_links.h"
#include "fakes/program_ports.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/palette/palette_index.h"
#include "gui/window/palette/window_keys.h"
#include "gui/window/sidebar/sidebar_shell.h"

using namespace orvane;
using namespace orvane::gui;
using orvane::gui::dashboard::Dashboard;
using orvane::gui::palette::CommandPalette;
using orvane::gui::palette::CommandPaletteItem;

namespace {

// The real palette and the window's keys; the rest of the frame bare.
struct PaletteParts : test::BareFrame {
    void open_command_palette(Dashboard& w) override { palette::open_command_palette(w); }
    void bind_shortcuts(Dashboard& w) override { palette::bind_shortcuts(w); }
};


struct PaletteFrame {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    BrainDumpStore captures{dir.file("brain_dump.json")};
    ReminderStore reminders{dir.file("reminders.json")};
    MissionTemplateStore templates{dir.file("templates.json")};
    ai::ConversationStore chat{dir.file("conversation.json")};
    test::TemplatesSeen templates_seen;
    std::vector<QString>& applied = templates_seen.applied;
    QPointer<QLineEdit> brain_search;
    PaletteParts parts;
    std::unique_ptr<Dashboard> window;

    Dashboard& make(int width = 1200) {
        dashboard::WindowStores stores;
        stores.brain_dump_store = &captures;
        stores.reminder_store = &reminders;
        stores.template_store = &templates;
        stores.conversation = &chat;
        dashboard::PageBuilders pages = orvane::test::placeholder_pages();
        pages.brain_dump = [this](Dashboard&) {
            auto* page = new QWidget;
            auto* col = new QVBoxLayout(page);
            brain_search = new QLineEdit(page);
            brain_search->setObjectName(QString::fromLatin1(dashboard::kBrainDumpSearchName));
            col->addWidget(brain_search);
            return page;
        };
        window = std::make_unique<Dashboard>(orvane::test::program_ports(), parts, &config, false, stores, pages);
        templates_seen.attach(*window);
        window->move(0, 0);
        window->resize(width, 800);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }
    CommandPalette& open() {
        window->frame().open_command_palette(*window);
        return *palette::palette_of(*window);
    }
    void type(CommandPalette& p, const QString& text) {
        p.input()->setText(text);
    }
};

int count_prefix(const QStringList& labels, const QString& prefix) {
    return static_cast<int>(std::count_if(labels.begin(), labels.end(), [&](const QString& l) { return l.startsWith(prefix); }));
}

}  // namespace

TEST(CommandPalette, MatchingEveryWordAnywhere) {
    const CommandPaletteItem calendar{"Go to Calendar", "Tab", [] {}, "tab navigate open rhythm roadmap"};
    struct Case {
        const char* query;
        bool match;
    };
    const Case cases[] = {
        {"", true},       {"   ", true},     {"go cal", true},  {"CAL go", true}, {"roadmap", true},
        {"tab", true},    {"go  roadmap", true}, {"go notes", false}, {"calendarx", false},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar.matches(QString::fromLatin1(c.query)), c.match) << c.query;
}

TEST(CommandPalette, PagesUnderTheirNamesAndFormerNames) {
    PaletteFrame f;
    f.make();
    CommandPalette& p = f.open();
    EXPECT_TRUE(p.isVisible());
    const QStringList all = p.shown_labels();
    EXPECT_EQ(all.size(), static_cast<int>(p.items().size()));
    EXPECT_TRUE(all.contains("Go to Apps & Sites"));
    EXPECT_FALSE(all.contains("Go to Apps && Sites"));
    EXPECT_TRUE(all.contains("Go to History"));
    // No developer switch in the environment: no developer entries.
    EXPECT_EQ(count_prefix(all, "Dev:"), 0);
    struct Case {
        const char* query;
        const char* first;
    };
    const Case cases[] = {{"go cal", "Go to Calendar"},
                          {"roadmap", "Go to Calendar"},
                          {"rhythm", "Go to Calendar"},
                          {"my goals", "Go to About me"},
                          {"  ", "Go to Today"}};
    for (const Case& c : cases) {
        f.type(p, QString::fromLatin1(c.query));
        ASSERT_GT(p.list()->count(), 0) << c.query;
        EXPECT_EQ(p.shown_labels().first(), QString::fromLatin1(c.first)) << c.query;
        EXPECT_EQ(p.list()->currentRow(), 0);
    }
    // Enter runs the selected entry and hides the panel.
    f.type(p, "go cal");
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(f.window->tabs()->currentIndex(), 1);
}

// Every page, Settings category and section and tool is found by its own
// name, and a query that finds nothing says so.
TEST(CommandPalette, EveryPlaceIsFoundByItsNameAndNothingFoundSaysSo) {
    PaletteFrame f;
    test::ClockPages clock;
    std::vector<QString>& clock_pages = clock.asked;
    f.make();
    clock.attach(*f.window);
    CommandPalette& p = f.open();
    for (const QString& page : f.window->tab_labels()) {
        const QString shown = QString(page).replace(QStringLiteral("&&"), QStringLiteral("&"));
        f.type(p, shown);
        EXPECT_TRUE(p.shown_labels().contains(QStringLiteral("Go to ") + shown)) << shown.toStdString();
    }
    struct Case {
        const char* query;
        const char* finds;
    };
    const Case cases[] = {
        {"agent", "Settings: Agent access (MCP)"},
        {"agent", "Connect Claude"},
        {"timer", "Open Timers"},
        {"stopwatch", "Open Stopwatch"},
        {"alarm", "Open Alarms"},
        {"account", "Settings: Account"},
        {"privacy", "Settings: Privacy"},
        {"privacy data", "Settings: Privacy & data"},
        {"backup", "Settings: Backup & restore"},
        {"api key", "Settings: Anthropic API key"},
        {"block websites", "Block websites"},
        {"flashcards", "Spaced-repetition flashcards"},
    };
    for (const Case& c : cases) {
        f.type(p, QString::fromLatin1(c.query));
        EXPECT_TRUE(p.shown_labels().contains(QString::fromLatin1(c.finds)))
            << c.query << " -> " << p.shown_labels().join(" | ").toStdString();
        EXPECT_FALSE(p.no_matches()->isVisibleTo(&p)) << c.query;
    }
    f.type(p, "agent access");
    const int row = static_cast<int>(p.shown_labels().indexOf("Settings: Agent access (MCP)"));
    ASSERT_GE(row, 0);
    p.list()->setCurrentRow(row);
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_EQ(f.window->tabs()->tabText(f.window->tabs()->currentIndex()), QStringLiteral("Settings"));
    EXPECT_EQ(f.window->settings_active_category(), QStringLiteral("advanced"));
    f.open();
    f.type(p, "timer");
    p.list()->setCurrentRow(static_cast<int>(p.shown_labels().indexOf("Open Timers")));
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_EQ(clock_pages, std::vector<QString>{"timers"});

    f.open();
    f.type(p, "  zzqx  ");
    EXPECT_EQ(p.list()->count(), 0);
    EXPECT_TRUE(p.no_matches()->isVisibleTo(&p));
    EXPECT_EQ(p.no_matches()->text(), QString::fromUtf8(palette::kPaletteNoMatches).arg("zzqx"));
    f.type(p, "");
    EXPECT_FALSE(p.no_matches()->isVisibleTo(&p));
}

TEST(CommandPalette, KeysStopAtTheEndsAndNothingMatchedDoesNothing) {
    PaletteFrame f;
    f.make();
    CommandPalette& p = f.open();
    QTest::keyClick(p.input(), Qt::Key_Up);
    EXPECT_EQ(p.list()->currentRow(), 0);
    const int last = p.list()->count() - 1;
    for (int i = 0; i < last + 3; ++i) QTest::keyClick(p.input(), Qt::Key_Down);
    EXPECT_EQ(p.list()->currentRow(), last);
    // Typing goes to the input and filters.
    p.input()->clear();
    QTest::keyClicks(p.input(), "zzqx");
    EXPECT_EQ(p.list()->count(), 0);
    int chosen = 0;
    QObject::connect(&p, &CommandPalette::item_selected, [&](const CommandPaletteItem&) { ++chosen; });
    QTest::keyClick(p.input(), Qt::Key_Return);
    QTest::keyClick(p.input(), Qt::Key_Down);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(p.isVisible());
    QTest::keyClick(p.input(), Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    // The next opening starts over with the whole index.
    f.open();
    EXPECT_TRUE(p.input()->text().isEmpty());
    EXPECT_EQ(p.list()->count(), static_cast<int>(p.items().size()));
}

TEST(CommandPalette, OwnThingsAreClippedBoundedAndPlain) {
    PaletteFrame f;
    ManualClock clock;
    ScopedClock use_clock(clock);
    const QString sixty(60, QLatin1Char('a'));
    const QString sixty_one = QString(60, QLatin1Char('b')) + QLatin1Char('c');
    for (int i = 0; i < 40; ++i) {
        f.captures.add("capture " + std::to_string(i));
        clock.advance(1);
    }
    f.captures.add(sixty.toStdString(), "idea");
    clock.advance(1);
    f.captures.add(sixty_one.toStdString(), "task");
    clock.advance(1);
    f.captures.add("   ");
    clock.advance(1);
    f.templates.add("", "ship the release");
    f.templates.add("Deep work", "write");
    f.reminders.add({.content = "<b>call</b> the dentist", .fire_at = 2e9});
    f.chat.add("user", "first line");
    f.chat.add("assistant", "an answer");
    f.chat.add("user", "  ");
    f.make();
    CommandPalette& p = f.open();
    const QStringList all = p.shown_labels();
    EXPECT_TRUE(all.contains(sixty));
    EXPECT_TRUE(all.contains(QString(60, QLatin1Char('b')) + QStringLiteral("\u2026")));
    // The 30 newest open captures, the blank one among them skipped.
    EXPECT_EQ(count_prefix(all, "capture "), 27);
    EXPECT_TRUE(all.contains("capture 39"));
    EXPECT_FALSE(all.contains("capture 12"));
    EXPECT_TRUE(all.contains("Apply template: (unnamed)"));
    EXPECT_TRUE(all.contains("Apply template: Deep work"));
    EXPECT_TRUE(all.contains("<b>call</b> the dentist"));
    EXPECT_TRUE(all.contains("first line"));
    EXPECT_FALSE(all.contains("an answer"));
    // The row shows the text as typed: no markup reaches it.
    f.type(p, "dentist");
    EXPECT_EQ(p.list()->item(0)->text(), QStringLiteral("<b>call</b> the dentist\n  Reminder"));

    // A capture chosen fills the brain dump's search with its first 30 characters.
    f.type(p, "bbbb");
    QTest::keyClick(p.input(), Qt::Key_Return);
    ASSERT_TRUE(f.brain_search);
    EXPECT_EQ(f.brain_search->text(), QString(30, QLatin1Char('b')));
    f.open();
    f.type(p, "aaaa idea");
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_EQ(f.brain_search->text(), QString(30, QLatin1Char('a')));
    EXPECT_EQ(f.window->tabs()->tabText(f.window->tabs()->currentIndex()), QStringLiteral("Brain Dump"));
    // A template entry goes to the window's apply operation.
    f.open();
    f.type(p, "deep work template");
    QTest::keyClick(p.input(), Qt::Key_Return);
    ASSERT_EQ(f.applied.size(), 1u);
}

TEST(CommandPalette, DeveloperEntriesOnlyByTheEnvironmentSwitchAndForTheSectionsActions) {
    PaletteFrame f;
    test::BareDeveloper developer;
    std::vector<std::string> ran;
    for (const char* name : {"_dev_busy_status", "_dev_force_rhythm", "_dev_open_roadmap"})
        developer.add_action(name, [&ran, name](Dashboard&) { ran.push_back(name); });
    f.parts.developer_section = &developer;
    settings::dev_mode.set(f.config, true);
    {
        test::ScopedEnv off("ZUVEVE_DEV", std::nullopt);
        f.make();
        EXPECT_EQ(count_prefix(f.open().shown_labels(), "Dev:"), 0);
    }
    test::ScopedEnv on("ZUVEVE_DEV", "1");
    CommandPalette& p = f.open();
    // One entry per action the section has, none for the rest of the table
    // (the calm-down is the Today page's, which this window lacks).
    EXPECT_EQ(count_prefix(p.shown_labels(), "Dev:"), 3);
    f.type(p, "refresh rhythm");
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_EQ(ran, std::vector<std::string>{"_dev_force_rhythm"});

    // A window without the developer section offers none.
    PaletteFrame bare;
    bare.make();
    EXPECT_EQ(count_prefix(bare.open().shown_labels(), "Dev:"), 0);
}

TEST(CommandPalette, OpensAsAWideBarUnderTheHeader) {
    for (const auto& [window_width, want] : {std::pair{2000, 1040}, std::pair{1200, 720}, std::pair{900, 620}}) {
        PaletteFrame f;
        Dashboard& w = f.make(window_width);
        CommandPalette& p = f.open();
        EXPECT_EQ(p.width(), want) << window_width;
        EXPECT_EQ(p.y(), w.geometry().top() + 64) << window_width;
        EXPECT_EQ(p.x(), w.geometry().left() + (w.geometry().width() - want) / 2) << window_width;
        EXPECT_EQ(p.title_label()->text(), QStringLiteral("Search"));
        EXPECT_EQ(p.focusWidget(), p.input());
    }
}

TEST(CommandPalette, AGroupThatFailsKeepsWhatCameBeforeAndAfter) {
    PaletteFrame f;
    f.captures.add("kept after the failure");
    Dashboard& w = f.make();
    std::vector<palette::IndexGroup> groups = palette::index_groups();
    groups.insert(groups.begin() + 1,
                  {"failing", [](Dashboard&, std::vector<CommandPaletteItem>& out) {
                       out.push_back({"made before the failure", "", [] {}, ""});
                       throw std::runtime_error("store unreadable");
                   }});
    QStringList labels;
    for (const auto& item : palette::build_index(w, groups)) labels.append(item.label);
    EXPECT_TRUE(labels.contains("Go to Today"));
    EXPECT_TRUE(labels.contains("made before the failure"));
    EXPECT_TRUE(labels.contains("kept after the failure"));
    // A failing action is swallowed: the panel is hidden and says nothing.
    CommandPalette& p = f.open();
    p.set_items({{"breaks", "", [] { throw std::runtime_error("no"); }, ""}});
    int chosen = 0;
    QObject::connect(&p, &CommandPalette::item_selected, [&](const CommandPaletteItem&) { ++chosen; });
    QTest::keyClick(p.input(), Qt::Key_Return);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(chosen, 1);
}

// What people type, and the entry each must put first: the pages and every
// Settings place by their common words, the phrases that stand for one of
// them, and the best match ahead of the rest.  The index is the window's
// own with the day's actions it lists when the Today page has them.
TEST(CommandPalette, WhatPeopleTypeFindsTheRightEntryFirst) {
    PaletteFrame f;
    Dashboard& w = f.make();
    std::vector<palette::IndexGroup> groups = palette::index_groups();
    groups.insert(groups.begin() + 1, {"day actions as the Today page has them",
                                       [](Dashboard&, std::vector<CommandPaletteItem>& out) {
                                           for (const CommandPaletteItem& item : palette::day_action_texts())
                                               out.push_back(item);
                                       }});
    CommandPalette& p = f.open();
    p.set_items(palette::build_index(w, groups));
    struct Case {
        const char* typed;
        const char* first;
    };
    const Case cases[] = {
        {"quit", "Quit Orvane"},
        {"Quit", "Quit Orvane"},
        {"exit", "Quit Orvane"},
        {"quit orvane", "Quit Orvane"},
        {"shut down", "Quit Orvane"},
        {"dark mode", "Settings: Theme (dark / light)"},
        {"light mode", "Settings: Theme (dark / light)"},
        {"theme", "Settings: Theme (dark / light)"},
        {"block", "Go to Apps & Sites"},
        {"block youtube.com", "Go to Apps & Sites"},
        {"block Steam", "Go to Apps & Sites"},
        {"unblock reddit.com", "Go to Apps & Sites"},
        {"distractions", "Go to Apps & Sites"},
        {"export", "Settings: Backup & restore"},
        {"backup", "Settings: Backup & restore"},
        {"restore", "Settings: Backup & restore"},
        {"break", "Settings: Self-care"},
        {"shortcuts", "Settings: Keyboard shortcuts"},
        {"keyboard shortcuts", "Settings: Keyboard shortcuts"},
        {"hotkeys", "Settings: Keyboard shortcuts"},
        {"sign in", "Go to Account"},
        {"login", "Go to Account"},
        {"api key", "Settings: Anthropic API key"},
        {"privacy", "Settings: Privacy"},
        {"privacy data", "Settings: Privacy & data"},
        {"appearance", "Settings: Appearance"},
        {"companion", "Go to Companion"},
        {"history", "Go to History"},
        {"flashcards", "Go to Learning"},
        {"anki", "Go to Learning"},
        {"timer", "Open Timers"},
        {"reminders", "Open Reminders"},
        {"dictation", "Settings: Voice input"},
        {"microphone", "Settings: Voice input"},
        {"sounds", "Settings: Sounds"},
        {"mute", "Settings: Sounds"},
        {"font size", "Settings: Accessibility"},
        {"sync", "Settings: Sync across devices"},
        {"claude", "Settings: Agent access (MCP)"},
        {"memory", "Settings: What Orvane remembers"},
        {"co-working", "Start co-working session"},
        {"calm down", "Take a breath (calm down)"},
        {"version", "Settings: About & advanced"},
        {"onboarding", "Settings: Re-run onboarding & profile"},
        {"settings", "Go to Settings"},
        {"brain dump", "Go to Brain Dump"},
        {"inbox", "Go to Brain Dump"},
    };
    for (const Case& c : cases) {
        f.type(p, QString::fromLatin1(c.typed));
        ASSERT_GT(p.list()->count(), 0) << c.typed;
        EXPECT_EQ(p.shown_labels().first(), QString::fromLatin1(c.first))
            << c.typed << " -> " << p.shown_labels().mid(0, 4).join(" | ").toStdString();
    }
    // "block" puts the rules page ahead of co-working, whose keywords know
    // the word too.
    f.type(p, "block");
    const QStringList blocks = p.shown_labels();
    ASSERT_TRUE(blocks.contains("Start co-working session"));
    EXPECT_LT(blocks.indexOf("Go to Apps & Sites"), blocks.indexOf("Start co-working session"));

    // No entry shows an internal code: no function-key names ("F7
    // body-doubling") in a label or a subtitle.
    const QRegularExpression code(QStringLiteral("\\bF\\d+\\b"));
    f.type(p, "");
    for (const CommandPaletteItem& item : p.items()) {
        EXPECT_FALSE(code.match(item.label).hasMatch()) << item.label.toStdString();
        EXPECT_FALSE(code.match(item.subtitle).hasMatch()) << item.subtitle.toStdString();
    }
}
