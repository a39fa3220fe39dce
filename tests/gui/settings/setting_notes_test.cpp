// Notes beside settings that disagree, offscreen, on the real finder with
// small configuration fixtures: slots the test places in stub Settings
// sections and in a Quiet menu it builds, the one repaint and what it
// costs, the Quiet menu's blocks line, and the jump both ways; then the
// notes as the main window holds them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "monitor/quieting.h"
#include "monitor/setting_conflicts.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace surf = orvane::gui::surfaces;

namespace {

surf::CollapsibleSection* notes_section(QWidget* parent, const QString& title) {
    return new surf::CollapsibleSection(title, parent, surf::CollapsibleOptions{.expanded = false, .duration_ms = 0});
}

// A Settings page over stub sections holding the controls and slots the
// anchors table names, and the notes over the real finder (counted).
struct NotesRig {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    int finds = 0;
    int quiet_opens = 0;
    int rules_shown = 0;
    bool with_opener = true;
    bool quiet_read_fails = false;
    QStringList switched;
    std::unique_ptr<SettingConflictNotes> notes;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    QPointer<QCheckBox> auto_enforce, self_care;
    QPointer<QSpinBox> warn, close;
    QPointer<QWidget> enforce_slot, minutes_slot, reflection_slot, self_care_slot;

    NotesRig() {
        NotesServices n;
        n.config = &config;
        n.find = [this](const ConfigManager& c) {
            ++finds;
            return setting_conflicts::find_setting_conflicts(c);
        };
        n.everything_quiet = [this](ConfigManager& c) {
            if (quiet_read_fails) throw std::runtime_error("unreadable");
            return quiet::everything_quiet(c);
        };
        n.settings_page = [this] { return page.get(); };
        n.switch_to_tab = [this](const QString& label) {
            switched << label;
            return true;
        };
        n.show_apps_sites_page = [this] { ++rules_shown; };
        n.open_quiet_menu = [this] { ++quiet_opens; };
        notes = std::make_unique<SettingConflictNotes>(std::move(n));

        SettingsServices s = orvane::test::settings_services(config);
        s.core.is_dev_mode = [] { return false; };
        s.shell.switch_to_tab = [this](const QString& label) {
            switched << label;
            return true;
        };
        s.hooks.poll_notes = [this] { poll_notes(notes.get()); };
        s.hooks.setting_conflict_slot = [this](const QStringList& anchors) -> QWidget* {
            return notes->setting_conflict_slot(anchors);
        };
        s.hooks.register_setting_target = [this](const QString& anchor, QWidget* control) {
            notes->register_setting_target(anchor, control, QStringLiteral("settings"));
        };
        s.sections[QStringLiteral("NUDGES & BLOCKING")] = [this](SettingsPage& pg, QWidget* p) {
            auto* sec = notes_section(p, QStringLiteral("NUDGES & BLOCKING"));
            auto_enforce = new QCheckBox(QStringLiteral("Auto-enforce"));
            sec->addWidget(auto_enforce);
            sec->addWidget(enforce_slot = pg.setting_conflict_slot({QStringLiteral("settings.auto_enforce")}));
            pg.register_setting_target(QStringLiteral("settings.auto_enforce"), auto_enforce);
            warn = new QSpinBox;
            close = new QSpinBox;
            sec->addWidget(warn);
            sec->addWidget(close);
            sec->addWidget(minutes_slot = pg.setting_conflict_slot(
                               {QStringLiteral("settings.warn_after"), QStringLiteral("settings.close_after")}));
            pg.register_setting_target(QStringLiteral("settings.warn_after"), warn);
            pg.register_setting_target(QStringLiteral("settings.close_after"), close);
            return sec;
        };
        s.sections[QStringLiteral("AI BEHAVIOR")] = [this](SettingsPage& pg, QWidget* p) {
            auto* sec = notes_section(p, QStringLiteral("AI BEHAVIOR"));
            sec->addWidget(new QLabel(QStringLiteral("Reflection time")));
            sec->addWidget(reflection_slot = pg.setting_conflict_slot(
                               {QStringLiteral("settings.daily_reflection"), QStringLiteral("settings.reflection_time"),
                                QStringLiteral("settings.weekly_retro")}));
            return sec;
        };
        s.sections[QStringLiteral("SELF-CARE")] = [this](SettingsPage& pg, QWidget* p) {
            auto* sec = notes_section(p, QStringLiteral("SELF-CARE"));
            // Far enough down that a jump has to scroll.
            for (int i = 0; i < 60; ++i) sec->addWidget(new QLabel(QStringLiteral("Break rule %1").arg(i)));
            self_care = new QCheckBox(QStringLiteral("Self-care reminders"));
            sec->addWidget(self_care);
            sec->addWidget(self_care_slot = pg.setting_conflict_slot({QStringLiteral("settings.self_care")}));
            pg.register_setting_target(QStringLiteral("settings.self_care"), self_care);
            for (int i = 0; i < 20; ++i) sec->addWidget(new QLabel(QStringLiteral("Water rule %1").arg(i)));
            return sec;
        };
        page = std::make_unique<SettingsPage>(std::move(s));
        root = page->make_settings_tab();
        root->resize(1280, 800);
        root->show();
        settle();
    }
    ~NotesRig() {
        delete root;
        page.reset();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void set(std::initializer_list<std::string_view> path, const json& value) { config.set(path, value); }
    static QStringList texts(QWidget* slot) {
        QStringList out;
        for (auto* label : slot->findChildren<QLabel*>(QStringLiteral("settingConflictMessage"))) out << label->text();
        return out;
    }
    static QStringList jumps(QWidget* slot) {
        QStringList out;
        for (auto* b : slot->findChildren<QPushButton*>(QStringLiteral("settingConflictJump"))) out << b->text();
        return out;
    }
    // A Quiet menu as the header builds it: each category's row, then its note.
    std::unique_ptr<QMenu> quiet_menu(std::map<std::string, QAction*>* notes_by_type = nullptr,
                                      QAction** blocks = nullptr) {
        auto menu = std::make_unique<QMenu>();
        for (const std::string& type : quiet::categories()) {
            menu->addAction(QString::fromStdString(quiet::label(type)));
            QAction* note = notes->add_quiet_conflict_note(menu.get(), QString::fromStdString(type));
            if (notes_by_type) (*notes_by_type)[type] = note;
        }
        QAction* line = notes->add_quiet_blocks_line(menu.get());
        if (blocks) *blocks = line;
        return menu;
    }
};

}  // namespace

TEST(SettingNotes, NoDisagreementLeavesEverySlotHiddenAndTheMenuWithoutAGap) {
    NotesRig rig;
    EXPECT_TRUE(rig.notes->refresh_setting_conflicts().empty());
    for (QWidget* slot : {rig.enforce_slot.data(), rig.minutes_slot.data(), rig.reflection_slot.data()}) {
        ASSERT_TRUE(slot);
        EXPECT_TRUE(slot->isHidden());
        EXPECT_FALSE(SettingConflictNotes::slot_is_showing(slot));
        EXPECT_TRUE(NotesRig::texts(slot).isEmpty());
    }
    // A menu with the (empty) notes is exactly as tall as one without.
    std::map<std::string, QAction*> notes;
    auto menu = rig.quiet_menu(&notes);
    QMenu bare;
    for (const std::string& type : quiet::categories()) bare.addAction(QString::fromStdString(quiet::label(type)));
    EXPECT_EQ(menu->sizeHint().height(), bare.sizeHint().height());
    for (const auto& [type, action] : notes) {
        if (type == "nudges" || type == "self_care" || type == "learning") {
            ASSERT_TRUE(action) << type;
            EXPECT_FALSE(action->isVisible()) << type;
        } else {
            EXPECT_EQ(action, nullptr) << type;
        }
    }
}

TEST(SettingNotes, WarnAndCloseShareOneSlotAndOneNote) {
    struct Case {
        int warn, close;
        const char* text;
    };
    const std::vector<Case> cases = {
        {7, 7,
         "!  Close it after (7 minutes) is the same as Warn me after (7 minutes), so the close moves to 12 minutes, "
         "five after the heads up."},
        {1, 1,
         "!  Close it after (1 minute) is the same as Warn me after (1 minute), so the close moves to 6 minutes, five "
         "after the heads up."},
        {10, 20, nullptr},
    };
    NotesRig rig;
    for (const Case& c : cases) {
        rig.set({"settings", "warn_after_minutes"}, c.warn);
        rig.set({"settings", "hard_block_after_minutes"}, c.close);
        rig.notes->refresh_setting_conflicts();
        if (!c.text) {
            EXPECT_TRUE(rig.minutes_slot->isHidden()) << c.warn;
            continue;
        }
        EXPECT_EQ(NotesRig::texts(rig.minutes_slot), QStringList{QString::fromUtf8(c.text)});
        // Both settings sit at this slot: nowhere else to go.
        EXPECT_TRUE(NotesRig::jumps(rig.minutes_slot).isEmpty());
        auto* label = rig.minutes_slot->findChild<QLabel*>(QStringLiteral("settingConflictMessage"));
        EXPECT_EQ(label->property("conflictSeverity").toString(), "conflict");
        label->ensurePolished();
        EXPECT_EQ(label->palette().color(label->foregroundRole()).name(), QString::fromLatin1(CONFLICT_RED).toLower());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
}

TEST(SettingNotes, ReflectionOutsideTheActiveHours) {
    struct Case {
        const char* when;
        const char* start;
        const char* end;
        bool note;
    };
    const std::vector<Case> cases = {
        {"22:30", "09:00", "21:00", true},
        {"21:00", "09:00", "21:00", false},
        {"22:30", "22:00", "06:00", false},
    };
    NotesRig rig;
    for (const Case& c : cases) {
        rig.set({"settings", "daily_reflection_time"}, c.when);
        rig.set({"chat_widget", "start_time"}, c.start);
        rig.set({"chat_widget", "end_time"}, c.end);
        rig.notes->refresh_setting_conflicts();
        if (!c.note) {
            EXPECT_TRUE(rig.reflection_slot->isHidden()) << c.when << " " << c.start;
            continue;
        }
        EXPECT_EQ(NotesRig::texts(rig.reflection_slot),
                  QStringList{"!  The reflection time (22:30) is after the companion's active hours end (21:00), so the "
                              "daily reflection opens at 21:00 instead."});
        EXPECT_EQ(NotesRig::jumps(rig.reflection_slot), QStringList{"Go to Active Hours"});
        auto* jump = rig.reflection_slot->findChild<QPushButton*>(QStringLiteral("settingConflictJump"));
        EXPECT_EQ(jump->toolTip(), "Active Hours is in Settings, Companion.");
        EXPECT_EQ(jump->property("jumpAnchor").toString(), "settings.companion_hours");
    }
}

TEST(SettingNotes, AutoEnforceWithQuietNudgesNotesBothPlacesUntilEverythingIsQuiet) {
    NotesRig rig;
    rig.set({"settings", "auto_enforce_enabled"}, true);
    rig.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    rig.notes->poll_setting_conflicts();
    const QString sentence = QStringLiteral(
        "!  Focus nudges are off in the Quiet menu, but Auto-enforce is still on, so an app you keep drifting back to "
        "can be closed even though you never saw a nudge about it.");
    EXPECT_EQ(NotesRig::texts(rig.enforce_slot), QStringList{sentence});
    EXPECT_EQ(NotesRig::jumps(rig.enforce_slot), QStringList{"Go to Focus nudges"});
    std::map<std::string, QAction*> notes;
    auto menu = rig.quiet_menu(&notes);
    ASSERT_TRUE(notes["nudges"]);
    EXPECT_TRUE(notes["nudges"]->isVisible());
    EXPECT_FALSE(notes["self_care"]->isVisible());
    QWidget* in_menu = rig.notes->slot_for({QStringLiteral("quiet.nudges")});
    EXPECT_EQ(NotesRig::texts(in_menu), QStringList{sentence});
    EXPECT_EQ(NotesRig::jumps(in_menu), QStringList{"Go to Auto-enforce"});
    // Texts in the menu keep the menu's note width.
    for (auto* label : in_menu->findChildren<QLabel*>()) EXPECT_EQ(label->width(), MENU_NOTE_WIDTH);

    // Every kind off for good: no soft nudge exists to act on, so no note.
    json all = json::object();
    for (const auto& type : quiet::categories()) all[type] = true;
    rig.set({"settings", "dnd_categories"}, all);
    rig.notes->poll_setting_conflicts();
    EXPECT_TRUE(rig.enforce_slot->isHidden());
    EXPECT_FALSE(notes["nudges"]->isVisible());

    // A quiet that ends by itself never makes a note.
    rig.set({"settings", "dnd_categories"}, json::object());
    quiet::mute_for(rig.config, quiet::NUDGES, 60);
    rig.notes->poll_setting_conflicts();
    EXPECT_TRUE(rig.enforce_slot->isHidden());
}

TEST(SettingNotes, ConflictsComeBeforeWarningsInASlot) {
    NotesRig rig;
    rig.set({"settings", "auto_enforce_enabled"}, true);
    rig.set({"settings", "block_behavior"}, "never_close");
    rig.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    rig.set({"apps", "blocked"}, json::array({"chrome"}));
    std::map<std::string, QAction*> notes;
    auto menu = rig.quiet_menu(&notes);
    QWidget* slot = rig.notes->slot_for({QStringLiteral("quiet.nudges")});
    const auto labels = slot->findChildren<QLabel*>(QStringLiteral("settingConflictMessage"));
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->property("conflictSeverity").toString(), "conflict");
    EXPECT_EQ(labels[1]->property("conflictSeverity").toString(), "warning");
    for (QLabel* l : labels) l->ensurePolished();
    EXPECT_EQ(labels[0]->palette().color(labels[0]->foregroundRole()).name(), QString::fromLatin1(CONFLICT_RED).toLower());
    EXPECT_EQ(labels[1]->palette().color(labels[1]->foregroundRole()).name(),
              QString::fromLatin1(CONFLICT_AMBER).toLower());
    EXPECT_EQ(NotesRig::jumps(slot), (QStringList{"Go to Auto-enforce", "Go to When something hits a block"}));
    EXPECT_STREQ(note_colour("conflict"), CONFLICT_RED);
    EXPECT_STREQ(note_colour("warning"), CONFLICT_AMBER);
    EXPECT_STREQ(note_colour(""), CONFLICT_AMBER);
}

TEST(SettingNotes, TheJumpGoesBothWays) {
    NotesRig rig;
    rig.set({"settings", "auto_enforce_enabled"}, true);
    rig.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    rig.notes->refresh_setting_conflicts();
    std::map<std::string, QAction*> notes;
    auto menu = rig.quiet_menu(&notes);
    menu->popup(QPoint(10, 10));
    NotesRig::settle();
    ASSERT_TRUE(menu->isVisible());

    // From the menu to the switch in Settings.
    rig.page->settings_rail->setCurrentRow(2);
    QWidget* in_menu = rig.notes->slot_for({QStringLiteral("quiet.nudges")});
    auto* to_switch = in_menu->findChild<QPushButton*>(QStringLiteral("settingConflictJump"));
    ASSERT_TRUE(to_switch);
    to_switch->click();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(rig.page->settings_active_cat, "companion");
    EXPECT_TRUE(rig.auto_enforce->isVisible());
    QTest::qWait(REVEAL_DELAY_MS + 120);
    EXPECT_EQ(rig.root->focusWidget(), rig.auto_enforce.data());

    // From the switch's note back to the Quiet menu, on the next turn.
    auto* to_menu = rig.enforce_slot->findChild<QPushButton*>(QStringLiteral("settingConflictJump"));
    ASSERT_TRUE(to_menu);
    EXPECT_EQ(to_menu->toolTip(), "Focus nudges is in the Quiet menu in the header.");
    to_menu->click();
    EXPECT_EQ(rig.quiet_opens, 0);
    NotesRig::settle();
    EXPECT_EQ(rig.quiet_opens, 1);
    // Without an opener there is nowhere to go.
    rig.notes->services().open_quiet_menu = nullptr;
    EXPECT_FALSE(rig.notes->jump_to_setting_anchor(QStringLiteral("quiet.nudges")));
    // Nothing registered, or a control that is gone: no jump.
    EXPECT_FALSE(rig.notes->jump_to_setting_anchor(QStringLiteral("learning.ambient")));
    auto* gone = new QCheckBox;
    rig.notes->register_setting_target(QStringLiteral("learning.ambient"), gone, QStringLiteral("learning"));
    delete gone;
    EXPECT_FALSE(rig.notes->jump_to_setting_anchor(QStringLiteral("learning.ambient")));
    // The rules page is brought forward for its controls.
    QListWidget list(rig.root);
    rig.notes->register_setting_target(QStringLiteral("rules.app_rules"), &list, QStringLiteral("rules"));
    EXPECT_TRUE(rig.notes->jump_to_setting_anchor(QStringLiteral("rules.app_rules")));
    EXPECT_EQ(rig.rules_shown, 1);
}

TEST(SettingNotes, AJumpIntoACollapsedSectionOfAnotherCategoryDuringASearch) {
    NotesRig rig;
    rig.page->settings_search->setText(QStringLiteral("auto-enforce"));
    NotesRig::settle();
    auto* section = qobject_cast<surf::CollapsibleSection*>(rig.self_care_slot->parentWidget());
    for (QWidget* w = rig.self_care; w && !section; w = w->parentWidget())
        section = qobject_cast<surf::CollapsibleSection*>(w);
    ASSERT_TRUE(section);
    ASSERT_FALSE(section->isVisible());
    ASSERT_FALSE(section->is_expanded());

    ASSERT_TRUE(rig.notes->jump_to_setting_anchor(QStringLiteral("settings.self_care")));
    EXPECT_TRUE(rig.page->settings_search->text().isEmpty());
    EXPECT_EQ(rig.page->settings_active_cat, "focus");
    EXPECT_TRUE(section->isVisible());
    EXPECT_TRUE(section->is_expanded());
    EXPECT_NE(rig.root->focusWidget(), rig.self_care.data());

    QTest::qWait(REVEAL_DELAY_MS + 120);
    QScrollArea* scroll = rig.page->settings_scroll;
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    const QRect at(rig.self_care->mapTo(scroll->viewport(), QPoint(0, 0)), rig.self_care->size());
    EXPECT_GE(at.top(), 0);
    EXPECT_LE(at.bottom(), scroll->viewport()->height());
    // The margin below the control is kept.
    EXPECT_LE(at.bottom() + REVEAL_MARGIN_Y, scroll->viewport()->height() + 1);
    EXPECT_EQ(rig.root->focusWidget(), rig.self_care.data());
}

TEST(SettingNotes, TheBlocksLineShowsWhileEverythingIsQuietAndBlocksStillClose) {
    struct Case {
        const char* name;
        std::function<void(ConfigManager&)> setup;
        bool shows;
    };
    const std::vector<Case> cases = {
        {"nothing quiet", [](ConfigManager&) {}, false},
        {"master switch", [](ConfigManager& c) { quiet::set_all(c, true); }, true},
        {"five kinds, some timed",
         [](ConfigManager& c) {
             quiet::set_muted(c, quiet::NUDGES, true);
             quiet::set_muted(c, quiet::REMINDERS, true);
             quiet::mute_for(c, quiet::SELF_CARE, 30);
             quiet::mute_for(c, quiet::LEARNING, 60);
             quiet::set_muted(c, quiet::PROACTIVE, true);
         },
         true},
        {"four of five",
         [](ConfigManager& c) {
             for (const char* t : {quiet::NUDGES, quiet::REMINDERS, quiet::SELF_CARE, quiet::LEARNING})
                 quiet::set_muted(c, t, true);
         },
         false},
        {"never close",
         [](ConfigManager& c) {
             quiet::set_all(c, true);
             c.set({"settings", "block_behavior"}, "never_close");
         },
         false},
    };
    for (const Case& c : cases) {
        NotesRig rig;
        c.setup(rig.config);
        QAction* line = nullptr;
        auto menu = rig.quiet_menu(nullptr, &line);
        ASSERT_TRUE(line) << c.name;
        EXPECT_EQ(line->isVisible(), c.shows) << c.name;
        EXPECT_EQ(rig.notes->quiet_blocks_line_should_show(), c.shows) << c.name;
        auto* label = menu->findChild<QLabel*>(QStringLiteral("quietBlocksLine"));
        ASSERT_TRUE(label) << c.name;
        EXPECT_EQ(label->text(), QString::fromLatin1(QUIET_BLOCKS_LINE));
        EXPECT_EQ(label->width(), MENU_NOTE_WIDTH + 24);
        // A read that fails hides it, as the repaint finds.
        rig.quiet_read_fails = true;
        rig.notes->refresh_setting_conflicts();
        EXPECT_FALSE(line->isVisible()) << c.name;
    }
}

TEST(SettingNotes, AnIdlePollCostsOneReadAndNoWidget) {
    NotesRig rig;
    rig.set({"settings", "auto_enforce_enabled"}, true);
    rig.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    rig.set({"settings", "warn_after_minutes"}, 7);
    rig.set({"settings", "hard_block_after_minutes"}, 7);
    rig.notes->refresh_setting_conflicts();
    NotesRig::settle();
    const auto objects = rig.root->findChildren<QObject*>().size();
    const QLabel* enforce_label = rig.enforce_slot->findChild<QLabel*>(QStringLiteral("settingConflictMessage"));
    const QLabel* minutes_label = rig.minutes_slot->findChild<QLabel*>(QStringLiteral("settingConflictMessage"));
    ASSERT_TRUE(enforce_label && minutes_label);

    const int before = rig.finds;
    rig.notes->poll_setting_conflicts();
    NotesRig::settle();
    EXPECT_EQ(rig.finds, before + 1);
    EXPECT_EQ(rig.root->findChildren<QObject*>().size(), objects);
    EXPECT_EQ(rig.enforce_slot->findChild<QLabel*>(QStringLiteral("settingConflictMessage")), enforce_label);

    // A change repaints only the slot whose own notes changed.
    rig.set({"settings", "hard_block_after_minutes"}, 5);
    rig.notes->poll_setting_conflicts();
    EXPECT_EQ(rig.finds, before + 2);
    EXPECT_EQ(rig.notes->last_rebuilt(), 1);
    EXPECT_EQ(rig.enforce_slot->findChild<QLabel*>(QStringLiteral("settingConflictMessage")), enforce_label);
    EXPECT_TRUE(NotesRig::texts(rig.minutes_slot).value(0).contains("comes before"));

    // A slot its page deleted is dropped at the next repaint.
    const std::size_t placed = rig.notes->slot_count();
    delete rig.minutes_slot.data();
    rig.notes->refresh_setting_conflicts();
    EXPECT_EQ(rig.notes->slot_count(), placed - 1);
}

TEST(SettingNotes, ThePreviewStandsInAndAFailingFinderReadsAsNoNotes) {
    NotesRig rig;
    setting_conflicts::SettingConflict made_up{
        "self_care_vs_quiet", setting_conflicts::WARNING,
        {{"settings.dnd_categories.self_care", "Self-care breaks", "the Quiet menu in the header", "quiet.self_care",
          "off"},
         {"settings.self_care_enabled", "Self-care reminders", "Settings, Self-care", "settings.self_care", "on"}},
        "settings.dnd_categories.self_care",
        "<b>Made up</b> for the preview."};
    rig.notes->sc_preview = std::vector{made_up};
    const int before = rig.finds;
    rig.notes->refresh_setting_conflicts();
    EXPECT_EQ(rig.finds, before);
    // Shown as written, markup and all.
    EXPECT_EQ(NotesRig::texts(rig.self_care_slot), QStringList{"!  <b>Made up</b> for the preview."});
    rig.notes->sc_preview.reset();

    rig.set({"settings", "auto_enforce_enabled"}, true);
    rig.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    rig.notes->services().find = [](const ConfigManager&) -> Conflicts { throw std::runtime_error("broken"); };
    poll_notes(rig.notes.get());
    EXPECT_TRUE(rig.enforce_slot->isHidden());
    EXPECT_TRUE(rig.self_care_slot->isHidden());
    poll_notes(nullptr);
}

// ------------------------------------------------------------ in the window

TEST(SettingNotesWindow, TheWindowsNotesFollowASaveAndItsQuietMenu) {
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    gui::dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, gui::dashboard::WindowStores{}, orvane::test::placeholder_pages());
    SettingConflictNotes* notes = w.setting_notes();
    ASSERT_TRUE(notes);
    ASSERT_TRUE(w.settings_page());
    // A section places its slot through the page.
    auto* holder = w.settings_page()->setting_conflict_slot({QStringLiteral("settings.auto_enforce")});
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->addWidget(holder);
    QApplication::processEvents();
    EXPECT_TRUE(holder->isHidden());

    config.set({"settings", "dnd_categories"}, json{{"nudges", true}});
    // The frame's autosave repaints the notes.
    ASSERT_TRUE(w.settings_page()->autosave(settings::auto_enforce_enabled, true));
    EXPECT_FALSE(holder->isHidden());
    EXPECT_EQ(NotesRig::jumps(holder), QStringList{"Go to Focus nudges"});

    // The Quiet panel carries the note under Focus nudges.
    std::unique_ptr<QMenu> menu(w.pause().build_quiet_menu());
    QWidget* in_menu = notes->slot_for({QStringLiteral("quiet.nudges")});
    ASSERT_TRUE(in_menu);
    EXPECT_TRUE(menu->isAncestorOf(in_menu));
    EXPECT_EQ(NotesRig::jumps(in_menu), QStringList{"Go to Auto-enforce"});
    EXPECT_TRUE(menu->findChild<QLabel*>(QStringLiteral("quietBlocksLine")));
    delete host;
}
