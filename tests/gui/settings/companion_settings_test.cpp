// The Companion category of the Settings page, offscreen, on a temporary
// config.json: what each control shows for a saved value (and that building
// writes nothing), what each pick writes, the "Give me 2 minutes" rows, the
// persona's line and toasts, vision chat, the check-ins that wait for Save,
// the custom rules list and the buttons whose owners may be missing; then
// the same sections as the main window holds them.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/rule_words.h"
#include "core/settings.h"
#include "fakes/frame_parts.h"
#include "fakes/later_parts.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "monitor/enforcer.h"
#include "monitor/monitor_thread.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace surf = orvane::gui::surfaces;

namespace {

// A Settings page holding the Companion sections over a config.json written
// from the defaults with the given values ("section.key" -> value).
struct CompanionRig {
    test::TempDir dir;
    std::string path = dir.file("config.json");
    std::unique_ptr<ConfigManager> config;
    QByteArray bytes_at_start;
    // What the window was asked.
    QStringList infos, successes, previews, slot_anchors;
    std::map<QString, QWidget*> targets;
    int notes = 0, invalidations = 0, privacy = 0, reviews = 0, activities = 0, pops = 0, schedules = 0,
        rule_refreshes = 0;
    QVBoxLayout* rules_holder = nullptr;
    std::unique_ptr<ai::ProfileStore> profiles;
    // The section's toasts, sorted by kind.
    struct CompanionPorts : orvane::test::FakeUiPorts {
        CompanionRig* rig = nullptr;
        void toast(QWidget* over, const QString& kind, const QString& text) override;
    } ui;
    CompanionSettings* companion = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    explicit CompanionRig(const json& values = json::object(), bool with_hooks = false,
                          std::function<void(CompanionWindow&)> adjust = {}) {
        json tree = default_config();
        for (const auto& [dotted, value] : values.items()) {
            const auto dot = dotted.find('.');
            tree[dotted.substr(0, dot)][dotted.substr(dot + 1)] = value;
        }
        test::write_bytes(path, QByteArray::fromStdString(tree.dump(2)));
        config = std::make_unique<ConfigManager>(path, default_config());
        bytes_at_start = test::read_bytes(path);
        profiles = std::make_unique<ai::ProfileStore>(dir.file("profile.json"));

        CompanionWindow w;
        w.invalidate_ai_clients = [this] { ++invalidations; };
        ui.rig = this;
        w.schedule_saved = [this] { ++schedules; };
        w.show_chat_widget_now = [this] { ++pops; };
        w.set_custom_rules_container = [this](QVBoxLayout* h) { rules_holder = h; };
        w.refresh_custom_rules_list = [this] { ++rule_refreshes; };
        w.profiles = profiles.get();
        if (with_hooks) {
            w.refresh_privacy_status = [this] { ++privacy; };
            w.open_adaptive_review = [this] { ++reviews; };
            w.open_companion_activity = [this] { ++activities; };
            w.preview_sound = [this](const QString& s) { previews << s; };
        }
        if (adjust) adjust(w);
        companion = new CompanionSettings(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.hooks.poll_notes = [this] { ++notes; };
        s.hooks.setting_conflict_slot = [this](const QStringList& anchors) -> QWidget* {
            slot_anchors << anchors.join(QLatin1Char('+'));
            auto* holder = new QWidget;
            holder->setObjectName(anchors.join(QLatin1Char('+')));
            holder->hide();
            return holder;
        };
        s.hooks.register_setting_target = [this](const QString& anchor, QWidget* control) { targets[anchor] = control; };
        companion->install(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        companion->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1280, 900);
        root->show();
        QTest::qWait(10);
    }
    ~CompanionRig() { delete root; }

    const CompanionSettings::Controls& c() const { return companion->controls(); }
    json stored(const char* section, const char* key) const { return config->get({section, key}); }
    json file() const { return json::parse(test::read_bytes(path).toStdString()); }
    bool pill_showing() const { return page->settings_toast && !page->settings_toast->isHidden(); }
    void hide_pill() const { page->settings_toast->hide(); }
    static void pick(QComboBox* combo, const QVariant& data) {
        const int i = combo->findData(data);
        ASSERT_GE(i, 0) << data.toString().toStdString();
        combo->setCurrentIndex(i);
    }
};

void CompanionRig::CompanionPorts::toast(QWidget* over, const QString& kind, const QString& text) {
    FakeUiPorts::toast(over, kind, text);
    EXPECT_TRUE(kind == QLatin1String("info") || kind == QLatin1String("success")) << kind.toStdString();
    (kind == QLatin1String("success") ? rig->successes : rig->infos) << text;
}

// What a control shows, as the person reads it.
QString companion_shown(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked() ? "on" : "off";
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return spin->text();
    if (auto* time = qobject_cast<QTimeEdit*>(w)) return time->text();
    QStringList ticked;
    for (auto* box : w->findChildren<QCheckBox*>())
        if (box->isChecked()) ticked << box->text();
    return ticked.join(' ');
}

// The monitor's enforcer in the window test: it changes nothing.
class CompanionInertEnforcer final : public Enforcer {
public:
    HostsState blocked_domains() override { return {}; }
    bool block_website(const std::string&) override { return false; }
    bool unblock_website(const std::string&) override { return false; }
    KillResult kill_app(const std::string&) override { return {}; }
    std::optional<bool> is_managed_machine() override { return false; }
};

}  // namespace

// --------------------------------------------------------------- the build

TEST(CompanionSettings, TheCategoryHoldsItsSectionsWithSlotsAndTargetsInPlace) {
    CompanionRig rig;
    auto& p = *rig.page;
    QStringList titles;
    for (const auto& s : p.settings_cat_sections["companion"]) {
        titles << s->header()->text().trimmed().replace("&&", "&");
        EXPECT_EQ(s->accent(), "#A7ADB8");
    }
    // AI MODE comes first once its body exists; until then it gives nothing.
    EXPECT_EQ(titles, QStringList({"NUDGES & BLOCKING", "AI BEHAVIOR", "COMPANION", "CUSTOM RULES", "SOUNDS"}));

    // The shared words: labels and the pointer under the warn and close lists.
    EXPECT_EQ(rig.c().limit_pointer->text(), QString::fromUtf8(rule_words::PER_APP_POINTER));
    EXPECT_EQ(rig.c().limit_pointer->objectName(), "nudgeLimitPointer");
    EXPECT_EQ(rig.c().immersion->text(), QString::fromUtf8(rule_words::GAME_PAUSE_NUDGES));
    EXPECT_TRUE(rig.c().immersion->toolTip().endsWith(QString::fromUtf8(rule_words::GAME_PAUSE_NUDGES_POINTER)));
    QStringList labels;
    for (auto* l : rig.root->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Warn me after:"));
    EXPECT_TRUE(labels.contains("Close it after:"));

    // One slot per anchor group, each inside the section that holds its controls.
    EXPECT_EQ(rig.slot_anchors, QStringList({"settings.warn_after+settings.close_after", "settings.auto_enforce",
                                      "settings.vision_chat",
                                      "settings.daily_reflection+settings.reflection_time+settings.weekly_retro",
                                      "settings.companion_checkins+settings.companion_hours"}));
    const std::map<QString, QWidget*> want{
        {"settings.auto_enforce", rig.c().auto_enforce},   {"settings.warn_after", rig.c().warn_after},
        {"settings.close_after", rig.c().close_after},     {"settings.vision_chat", rig.c().vision_chat},
        {"settings.daily_reflection", rig.c().reflection}, {"settings.reflection_time", rig.c().reflection_time},
        {"settings.weekly_retro", rig.c().weekly_retro},   {"settings.companion_checkins", rig.c().companion_enabled},
        {"settings.companion_hours", rig.c().active_to}};
    EXPECT_EQ(rig.targets, want);
    const auto section_of = [&](QWidget* w) {
        for (const auto& s : p.settings_cat_sections["companion"])
            if (s->isAncestorOf(w)) return s->header()->text().trimmed().replace("&&", "&");
        return QString();
    };
    for (const auto& [anchors, section] : std::vector<std::pair<QString, QString>>{
             {"settings.auto_enforce", "NUDGES & BLOCKING"},
             {"settings.vision_chat", "AI BEHAVIOR"},
             {"settings.companion_checkins+settings.companion_hours", "COMPANION"}}) {
        auto* slot = rig.root->findChild<QWidget*>(anchors);
        ASSERT_TRUE(slot) << anchors.toStdString();
        EXPECT_EQ(section_of(slot), section) << anchors.toStdString();
    }
    // The tooltips written here are searchable like every other text.
    rig.page->settings_search->setText("sustained drift");
    EXPECT_FALSE(p.settings_cat_sections["companion"][0]->isHidden());
}

TEST(CompanionSettings, ASavedValueShowsAsItsRowSaysAndTheBuildWritesNothing) {
    using C = CompanionSettings::Controls;
    struct Case {
        const char* key;
        json stored;
        std::function<QWidget*(const C&)> control;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"settings.check_interval_seconds", 12, [](const C& c) { return c.check_interval.data(); }, "10 sec"},
        {"settings.check_interval_seconds", 6, [](const C& c) { return c.check_interval.data(); }, "5 sec"},
        {"settings.screenshot_monitor", "7", [](const C& c) { return c.screenshot_monitor.data(); },
         "Auto (active window's screen)"},
        {"settings.screenshot_monitor", 3, [](const C& c) { return c.screenshot_monitor.data(); }, "Monitor 3"},
        {"settings.warn_after_minutes", 4, [](const C& c) { return c.warn_after.data(); }, "3 min"},
        {"settings.hard_block_after_minutes", "soon", [](const C& c) { return c.close_after.data(); }, "10 min"},
        {"settings.snooze_minutes", 25, [](const C& c) { return c.snooze.data(); }, "20 min"},
        {"settings.notifications_on_all_monitors", "yes", [](const C& c) { return c.every_monitor.data(); }, "on"},
        {"settings.notifications_on_all_monitors", "maybe", [](const C& c) { return c.every_monitor.data(); }, "off"},
        {"settings.ai_sensitivity", "extreme", [](const C& c) { return c.strictness.data(); }, "Balanced"},
        {"settings.nudge_persona", "", [](const C& c) { return c.persona.data(); }, "Default (a friend who noticed)"},
        {"settings.checkin_frequency", "RARE", [](const C& c) { return c.checkin_frequency.data(); },
         "Rare, occasional check-ins"},
        {"settings.checkin_frequency", 3, [](const C& c) { return c.checkin_frequency.data(); },
         "Off, do not narrate what I am doing"},
        {"settings.auto_enforce_reprieves_per_day", 25, [](const C& c) { return c.reprieve_per_day.data(); },
         "A set number a day"},
        {"settings.auto_enforce_reprieves_per_day", 25, [](const C& c) { return c.reprieve_count.data(); }, "20 a day"},
        {"settings.auto_enforce_reprieves_per_day", -4, [](const C& c) { return c.reprieve_per_day.data(); },
         "Every time"},
        {"settings.auto_enforce_reprieves_per_task", -1, [](const C& c) { return c.reprieve_per_task.data(); },
         "No separate limit"},
        {"settings.vision_chat", "", [](const C& c) { return c.vision_chat.data(); }, "off"},
        {"settings.adaptive_mode", "", [](const C& c) { return c.adaptive_mode.data(); },
         "Suggest - Orvane proposes, you approve (recommended)"},
        {"settings.ai_action_mode", "sometimes", [](const C& c) { return c.action_mode.data(); },
         "Ask me first: show an Apply button (recommended)"},
        {"settings.daily_reflection_time", "", [](const C& c) { return c.reflection_time.data(); }, "21:00"},
        {"settings.daily_reflection_time", "7:30", [](const C& c) { return c.reflection_time.data(); }, "07:30"},
        {"settings.daily_reflection_time", "late", [](const C& c) { return c.reflection_time.data(); }, "21:00"},
        {"settings.weekly_retrospective_weekday", "x", [](const C& c) { return c.retro_day.data(); }, "Sunday"},
        {"settings.weekly_retrospective_weekday", 9, [](const C& c) { return c.retro_day.data(); }, "Sunday"},
        {"settings.weekly_retrospective_weekday", 0, [](const C& c) { return c.retro_day.data(); }, "Monday"},
        {"chat_widget.checkin_interval_minutes", 50, [](const C& c) { return c.checkin_interval.data(); }, "45 min"},
        {"chat_widget.start_time", "21:10", [](const C& c) { return c.active_from.data(); }, "21:00"},
        {"chat_widget.end_time", "whenever", [](const C& c) { return c.active_to.data(); }, "09:00"},
        {"chat_widget.days", json::array({"fri", "tuesday"}), [](const C& c) { return c.days_row.data(); }, "Tue Fri"},
        {"chat_widget.days", nullptr, [](const C& c) { return c.days_row.data(); }, "Mon Tue Wed Thu Fri Sat Sun"},
        {"settings.sounds_enabled", 1, [](const C& c) { return c.sounds.data(); }, "on"},
    };
    for (const auto& k : cases) {
        CompanionRig rig(json{{k.key, k.stored}});
        QWidget* control = k.control(rig.c());
        ASSERT_TRUE(control) << k.key;
        EXPECT_EQ(companion_shown(control), QString::fromUtf8(k.shown)) << k.key << " = " << k.stored.dump();
        EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start) << k.key << " = " << k.stored.dump();
    }
}

TEST(CompanionSettings, APickWritesItsKeyAndValueWithThePillWhereItsRowSays) {
    using C = CompanionSettings::Controls;
    struct Case {
        const char* what;
        std::function<void(const C&)> act;
        const char* section;
        const char* key;
        json value;
        bool pill;
    };
    const auto combo = [](QPointer<QComboBox> C::*m, QVariant data) {
        return [m, data](const C& c) { CompanionRig::pick((c.*m).data(), data); };
    };
    const auto flip = [](QPointer<QCheckBox> C::*m) { return [m](const C& c) { (c.*m)->toggle(); }; };
    const std::vector<Case> cases = {
        {"interval", combo(&C::check_interval, 30), "settings", "check_interval_seconds", 30, true},
        {"monitor", combo(&C::screenshot_monitor, "2"), "settings", "screenshot_monitor", "2", true},
        {"warn", combo(&C::warn_after, 15), "settings", "warn_after_minutes", 15, true},
        {"close", combo(&C::close_after, 45), "settings", "hard_block_after_minutes", 45, true},
        {"snooze", combo(&C::snooze, 10), "settings", "snooze_minutes", 10, true},
        {"every monitor", flip(&C::every_monitor), "settings", "notifications_on_all_monitors", true, true},
        {"strictness", combo(&C::strictness, "high"), "settings", "ai_sensitivity", "high", true},
        {"persona", combo(&C::persona, "clingy"), "settings", "nudge_persona", "clingy", true},
        {"firmness", flip(&C::firmness), "settings", "progressive_firmness_enabled", true, true},
        {"encouragement", flip(&C::encouragement), "settings", "encouragement_enabled", false, true},
        {"check-ins", combo(&C::checkin_frequency, "normal"), "settings", "checkin_frequency", "normal", true},
        {"busy", flip(&C::busy_wait), "settings", "busy_wait_suppression", false, true},
        {"game pause", flip(&C::immersion), "settings", "immersion_aware_nudges", false, true},
        {"churn", flip(&C::churn), "settings", "churn_detection_enabled", false, true},
        {"auto-enforce", flip(&C::auto_enforce), "settings", "auto_enforce_enabled", true, true},
        {"vision chat", flip(&C::vision_chat), "settings", "vision_chat", false, false},
        {"adaptive", combo(&C::adaptive_mode, "auto"), "settings", "adaptive_mode", "auto", true},
        {"actions", combo(&C::action_mode, "auto"), "settings", "ai_action_mode", "auto", true},
        {"reflection", flip(&C::reflection), "settings", "daily_reflection_enabled", false, true},
        {"reflection time", [](const C& c) { c.reflection_time->setTime(QTime(22, 30)); }, "settings",
         "daily_reflection_time", "22:30", true},
        {"compassion", flip(&C::compassion), "settings", "compassion_mode_enabled", false, true},
        {"weekly", flip(&C::weekly_retro), "settings", "weekly_retrospective_enabled", false, true},
        {"retro day", combo(&C::retro_day, 4), "settings", "weekly_retrospective_weekday", 4, true},
        {"rhythm", flip(&C::rhythm), "settings", "rhythm_enabled", false, true},
        {"co-working", flip(&C::cowork), "settings", "cowork_enabled", false, true},
        {"halfway", flip(&C::cowork_check_in), "settings", "cowork_check_in_enabled", false, true},
        {"suggestions", flip(&C::cowork_suggestions), "settings", "cowork_suggestions_enabled", true, true},
        {"take a breath", flip(&C::calm_down), "settings", "calm_down_enabled", false, true},
        {"sounds", flip(&C::sounds), "settings", "sounds_enabled", true, true},
    };
    for (const auto& k : cases) {
        CompanionRig rig;
        const int notes_before = rig.notes;
        k.act(rig.c());
        EXPECT_EQ(rig.file()[k.section][k.key], k.value) << k.what;
        EXPECT_EQ(rig.pill_showing(), k.pill) << k.what;
        EXPECT_GT(rig.notes, notes_before) << k.what << ": the notes are repainted after every write";
        // Nothing else in the file moved.
        json before = json::parse(rig.bytes_at_start.toStdString()), after = rig.file();
        before[k.section].erase(k.key);
        after[k.section].erase(k.key);
        EXPECT_EQ(after, before) << k.what;
    }
}

// ------------------------------------------------------ "Give me 2 minutes"

TEST(CompanionSettings, GiveMeTwoMinutesWritesBothKeysOnEveryChange) {
    CompanionRig rig(json{{"settings.auto_enforce_reprieves_per_task", 3}});
    const auto& c = rig.c();
    struct Step {
        const char* choice;
        int count;  // set on the number box after the pick; 0 leaves it
        int per_day;
        bool count_shown, per_task_enabled;
    };
    const std::vector<Step> steps = {
        {"never", 0, 0, false, false},
        {"custom", 0, 2, true, true},  // the number box starts at its least, 2
        {"custom", 5, 5, true, true},
        {"always", 0, -1, false, true},
        {"once", 0, 1, false, false},
    };
    for (const auto& s : steps) {
        const int notes_before = rig.notes;
        CompanionRig::pick(c.reprieve_per_day, QString::fromLatin1(s.choice));
        if (s.count) c.reprieve_count->setValue(s.count);
        EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_day"], s.per_day) << s.choice;
        EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_task"], 3) << s.choice;
        EXPECT_EQ(!c.reprieve_count->isHidden(), s.count_shown) << s.choice;
        EXPECT_EQ(c.reprieve_per_task->isEnabled(), s.per_task_enabled) << s.choice;
        // Both keys on every change (the second "custom" changes only the box).
        EXPECT_EQ(rig.notes - notes_before, 2) << s.choice;
    }
    // The per-task box writes both keys too; 0 means no separate limit.
    CompanionRig::pick(c.reprieve_per_day, QStringLiteral("always"));
    c.reprieve_per_task->setValue(0);
    EXPECT_EQ(c.reprieve_per_task->text(), QString::fromLatin1(kNoSeparateLimit));
    EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_task"], 0);
    EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_day"], -1);
}

TEST(CompanionSettings, GiveMeTwoMinutesKeepsAnOutOfRangeDayAndWritesTheTaskBoxAsTheFileHasIt) {
    CompanionRig rig(json{{"settings.auto_enforce_reprieves_per_day", 25}});
    const auto& c = rig.c();
    EXPECT_EQ(c.reprieve_per_day->currentData().toString(), "custom");
    EXPECT_EQ(c.reprieve_count->value(), 20);
    EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_day"], 25);

    // Somebody else sets the per-task cap; the re-sync shows it, and the next
    // change writes it as the file has it, not as the box was built.
    st::auto_enforce_reprieves_per_task.set(*rig.config, 7);
    EXPECT_GT(rig.page->refresh_controls(), 0);
    EXPECT_EQ(c.reprieve_per_task->value(), 7);
    CompanionRig::pick(c.reprieve_per_day, QStringLiteral("never"));
    EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_day"], 0);
    EXPECT_EQ(rig.file()["settings"]["auto_enforce_reprieves_per_task"], 7);
    EXPECT_FALSE(c.reprieve_per_task->isEnabled());
}

// ---------------------------------------------------------------- persona

TEST(CompanionSettings, PersonaShowsBrutalsWarningAndToastsThreeOfFour) {
    CompanionRig rig;
    const auto& c = rig.c();
    EXPECT_TRUE(c.brutal_warning->isHidden());
    EXPECT_EQ(c.brutal_warning->text(), QString::fromUtf8(kBrutalWarning));
    struct Case {
        const char* persona;
        const char* toast;  // null: none
        bool warning;
    };
    for (const Case& k : std::vector<Case>{{"brutal", kBrutalToast, true},
                                           {"roast", kRoastToast, false},
                                           {"clingy", kClingyToast, false},
                                           {"brutal", kBrutalToast, true},
                                           {"default", nullptr, false}}) {
        rig.infos.clear();
        CompanionRig::pick(c.persona, QString::fromLatin1(k.persona));
        EXPECT_EQ(rig.file()["settings"]["nudge_persona"], k.persona);
        EXPECT_EQ(rig.infos, k.toast ? QStringList{QString::fromUtf8(k.toast)} : QStringList{}) << k.persona;
        EXPECT_EQ(!c.brutal_warning->isHidden(), k.warning) << k.persona;
    }
    // Chosen elsewhere (the companion): the line follows, nothing is toasted.
    rig.infos.clear();
    st::nudge_persona.set(*rig.config, "brutal");
    rig.page->refresh_controls();
    EXPECT_FALSE(c.brutal_warning->isHidden());
    EXPECT_TRUE(rig.infos.isEmpty());
}

// ------------------------------------------------------------ vision chat

TEST(CompanionSettings, VisionChatWritesWithoutThePillThenRebuildsClientsAndRepaints) {
    for (const bool privacy_card : {true, false}) {
        CompanionRig rig(json::object(), privacy_card);
        const int notes_before = rig.notes;
        rig.c().vision_chat->setChecked(false);
        EXPECT_EQ(rig.file()["settings"]["vision_chat"], false);
        EXPECT_FALSE(rig.pill_showing());
        EXPECT_EQ(rig.invalidations, 1);
        EXPECT_EQ(rig.privacy, privacy_card ? 1 : 0);
        EXPECT_EQ(rig.notes, notes_before + 1);
    }
}

// ------------------------------------------------------------ the check-ins

TEST(CompanionSettings, CheckInsWriteNothingUntilSaveThenOnlyWhatChanged) {
    CompanionRig rig(json{{"chat_widget.days", json::array({"monday", "wednesday"})}});
    const auto& c = rig.c();
    EXPECT_FALSE(c.checkins->isChecked());
    EXPECT_FALSE(c.checkin_interval->isEnabled());
    c.checkins->setChecked(true);
    EXPECT_TRUE(c.checkin_interval->isEnabled());
    c.checkins->setChecked(false);
    EXPECT_FALSE(c.checkin_interval->isEnabled());  // at once, unsaved
    c.checkins->setChecked(true);
    CompanionRig::pick(c.checkin_interval, 60);
    c.days[4]->setChecked(true);  // Fri
    c.days[0]->setChecked(false);
    c.days[0]->setChecked(true);  // Mon, back as it was
    EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start);
    EXPECT_FALSE(rig.pill_showing());

    const int notes_before = rig.notes;
    ASSERT_TRUE(rig.companion->save_chat_widget_settings());
    json want = json::parse(rig.bytes_at_start.toStdString());
    want["chat_widget"]["checkins_enabled"] = true;
    want["chat_widget"]["checkin_interval_minutes"] = 60;
    want["chat_widget"]["days"] = json::array({"monday", "wednesday", "friday"});
    EXPECT_EQ(rig.file(), want);
    EXPECT_EQ(rig.successes, QStringList{QString::fromUtf8(kCheckinsSavedToast)});
    EXPECT_EQ(rig.notes, notes_before + 1);
    EXPECT_EQ(rig.schedules, 1);
    EXPECT_FALSE(rig.pill_showing());
}

TEST(CompanionSettings, NoSavedDaysTickAllSevenAndSaveWritesThemInWeekOrder) {
    for (const json& days : {json(nullptr), json("every day")}) {
        // Null, or a value that is no list: no restriction.
        CompanionRig rig(json{{"chat_widget.days", days}});
        for (const auto& box : rig.c().days) EXPECT_TRUE(box->isChecked());
        rig.c().save->click();
        if (days.is_null())
            EXPECT_EQ(rig.file()["chat_widget"]["days"],
                      json::array({"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"}));
        else  // a value somebody wrote stays until the person changes the boxes
            EXPECT_EQ(rig.file()["chat_widget"]["days"], days);
        EXPECT_EQ(rig.schedules, 1);
    }
}

TEST(CompanionSettings, SaveLeavesWhatAnAgentChangedMeanwhile) {
    CompanionRig rig;
    const auto& c = rig.c();
    CompanionRig::pick(c.checkin_interval, 90);  // the person's edit, unsaved
    st::chat_widget_start_time.set(*rig.config, "10:00");  // an agent, meanwhile
    const QByteArray agent_file = test::read_bytes(rig.path);
    rig.page->refresh_controls();
    EXPECT_EQ(c.active_from->currentText(), "10:00");
    EXPECT_EQ(c.checkin_interval->currentText(), "90 min");

    rig.c().save->click();
    json want = json::parse(agent_file.toStdString());
    want["chat_widget"]["checkin_interval_minutes"] = 90;
    EXPECT_EQ(rig.file(), want);
    EXPECT_EQ(rig.file()["chat_widget"]["start_time"], "10:00");
}

// ---------------------------------------------- custom rules and the buttons

TEST(CompanionSettings, CustomRulesHandItsHolderOverAndRefreshOnEveryProfileChange) {
    CompanionRig rig;
    ASSERT_TRUE(rig.rules_holder);
    EXPECT_EQ(rig.rules_holder->parentWidget(), rig.c().custom_rules_holder.data());
    EXPECT_EQ(rig.rule_refreshes, 1);
    emit rig.profiles->profile_changed();
    emit rig.profiles->profile_changed();
    EXPECT_EQ(rig.rule_refreshes, 3);
    emit rig.profiles->memory_changed();
    EXPECT_EQ(rig.rule_refreshes, 3);
}

TEST(CompanionSettings, ButtonsWhoseOwnersAreMissingAreDisabledAndOthersCallThem) {
    {
        CompanionRig rig;
        EXPECT_FALSE(rig.c().review_suggestions->isEnabled());
        EXPECT_FALSE(rig.c().view_activity->isEnabled());
        for (const auto& b : rig.c().previews) EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(rig.c().pop_out->isEnabled());
    }
    CompanionRig rig(json::object(), true);
    rig.c().review_suggestions->click();
    rig.c().view_activity->click();
    for (const auto& b : rig.c().previews) b->click();
    rig.c().pop_out->click();
    EXPECT_EQ(rig.reviews, 1);
    EXPECT_EQ(rig.activities, 1);
    EXPECT_EQ(rig.pops, 1);
    // Every preview plays with sounds off.
    EXPECT_FALSE(rig.file()["settings"]["sounds_enabled"].get<bool>());
    EXPECT_EQ(rig.previews, QStringList({"mission_complete", "reminder_bell", "subtle_chime", "notification_ping"}));
    EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start);
}

TEST(CompanionSettings, CoworkAndTakeABreathGoThroughTheirOwnersWhenThereAreSome) {
    QStringList calls;
    CompanionRig* rig_ref = nullptr;
    CompanionRig rig(json::object(), false, [&](CompanionWindow& w) {
        // The owners write the key themselves, then show or hide their button.
        w.on_cowork_toggle = [&](bool on) {
            calls << QStringLiteral("cowork %1").arg(on);
            st::cowork_enabled.set(*rig_ref->config, on);
        };
        w.on_calm_down_toggle = [&](bool on) {
            calls << QStringLiteral("calm %1").arg(on);
            st::calm_down_enabled.set(*rig_ref->config, on);
        };
    });
    rig_ref = &rig;
    rig.c().cowork->setChecked(false);
    rig.c().calm_down->setChecked(false);
    EXPECT_EQ(calls, QStringList({"cowork 0", "calm 0"}));
    EXPECT_FALSE(rig.file()["settings"]["cowork_enabled"].get<bool>());
    EXPECT_FALSE(rig.pill_showing());
    // The boxes now match the file: a later change elsewhere shows in them.
    st::cowork_enabled.set(*rig.config, true);
    rig.page->refresh_controls();
    EXPECT_TRUE(rig.c().cowork->isChecked());
}

// ----------------------------------------------------------- in the window

TEST(CompanionSettingsWindow, TheWindowWiresTheSectionsToItsEnginesHooksAndCompanion) {
    os::fake::ScopedFakePlatform fake;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    st::auth_mode.set(config, "byok");
    config.set_api_key("sk-ant-test-0123456789");
    ai::ProfileStore profiles(dir.file("profile.json"));
    auto monitor_engine = std::make_shared<ai::AIEngine>(config);
    MonitorThread::Options options;
    options.ai = monitor_engine;
    options.stats_path = dir.file("stats.json");
    options.enforcer = std::make_shared<CompanionInertEnforcer>();
    MonitorThread monitor(config, options);

    test::CheckinSet checkins;
    test::BareFrame frame;
    const QStringList& previews = frame.bare_outreach.sounds;
    gui::dashboard::WindowStores stores;
    stores.profile_store = &profiles;
    gui::dashboard::Dashboard w(orvane::test::program_ports(), frame, &config, false, stores, orvane::test::placeholder_pages());
    auto* companion = w.companion_settings();
    ASSERT_TRUE(companion);
    const auto& c = companion->controls();

    // Both engines drop their client once vision chat changes.
    w.set_engine_factory(ai::make_engine);
    auto own = std::dynamic_pointer_cast<ai::AIEngine>(w.get_ai());
    ASSERT_TRUE(own);
    w.set_monitor(&monitor);
    const auto own_client = own->get_client(), monitor_client = monitor_engine->get_client();
    ASSERT_TRUE(own_client && monitor_client);
    c.vision_chat->toggle();
    EXPECT_NE(own->get_client(), own_client);
    EXPECT_NE(monitor_engine->get_client(), monitor_client);

    // The preview, the review and the activity log are the window's frame's.
    EXPECT_TRUE(c.previews[1]->isEnabled());
    c.previews[1]->click();
    EXPECT_EQ(previews, QStringList{"reminder_bell"});
    ASSERT_TRUE(c.review_suggestions->isEnabled() && c.view_activity->isEnabled());
    c.review_suggestions->click();
    c.view_activity->click();
    EXPECT_EQ(frame.review_opens, 1);
    EXPECT_EQ(frame.activity_opens, 1);

    // The companion's save goes through the Settings page's; the check-ins
    // hear of it once they are handed over, and no more once they are gone.
    CompanionRig::pick(c.checkin_interval, 15);
    EXPECT_TRUE(w.save_chat_widget_settings());
    EXPECT_EQ(st::chat_widget_checkin_interval_minutes.get(config), 15);
    w.attach_checkins(checkins, checkins);
    CompanionRig::pick(c.checkin_interval, 20);
    EXPECT_TRUE(w.save_chat_widget_settings());
    EXPECT_EQ(checkins.saves, 1);
    {
        test::CheckinSet gone;
        w.attach_checkins(gone, gone);
    }
    EXPECT_EQ(w.checkins(), nullptr);
    EXPECT_TRUE(w.save_chat_widget_settings());

    // The permanent entries land in the Settings list once the rules arrive.
    gui::learned_rules::LearnedRules learned(orvane::test::program_ports(), {.profiles = &profiles, .parent = &w});
    w.set_learned_rules(&learned);
    EXPECT_TRUE(c.custom_rules_holder->findChild<QLabel*>("customRulesEmpty"));

    // Pop out brings the floating companion forward.
    c.pop_out->click();  // nothing to show yet
    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config);
    w.set_chat_widget(&chat);
    c.pop_out->click();
    EXPECT_TRUE(chat.isVisible());
    chat.hide_widget();
    w.set_chat_widget(nullptr);
    w.set_learned_rules(nullptr);
    w.set_monitor(nullptr);
}
