// The Focus & wellbeing category of the Settings page, offscreen, on a
// temporary config.json: what every control shows for a saved value (and
// that building writes nothing), what every change writes, the self-care
// dependents, the two hotkey fields beside the KEYBOARD SHORTCUTS rows, the
// microphone list over a scripted listing, the offline model list, the
// custom dictation instruction, the dictation windows and the Rera; then the
// same category in the main window, reached by the Brain Dump page's gear.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "dictation/microphones.h"
#include "fakes/frame_parts.h"
#include "fakes/help_frame.h"
#include "fakes/program_ports.h"
#include "fakes/log_watch.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/help/tab_help.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "oslayer/fake/fake_audio_input.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;

namespace {

using Devices = std::vector<dictation::InputDevice>;

// What the sections ask of the UI ports: their warnings, in order.
struct FocusPorts : orvane::test::FakeUiPorts {
    QStringList warnings;
    void toast(QWidget* over, const QString& kind, const QString& text) override {
        if (kind == QLatin1String("warning")) warnings << text;
        FakeUiPorts::toast(over, kind, text);
    }
};

// The Focus sections (and, when asked, the Appearance ones) on a page over
// config.json written from the defaults with the given values
// ("section.key" -> value; a null value removes the key).
struct FocusRig {
    test::TempDir dir;
    std::string path = dir.file("config.json");
    std::unique_ptr<ConfigManager> config;
    QByteArray bytes_at_start;
    FocusPorts ui;
    QStringList& warnings = ui.warnings;
    QStringList slot_anchors;
    std::map<QString, QWidget*> targets;
    int notes = 0;
    // Runs inside every repaint of the notes, which follows each write.
    std::function<void()> at_notes;
    // Every offline model list handed to the window's handler, which writes
    // nothing here (the AI MODE section's tests cover its writes).
    std::vector<QComboBox*> model_lists;
    FocusSettings* focus = nullptr;
    AppearanceSettings* appearance = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    struct Options {
        json values = json::object();
        // The scripted listing (devices, or a throw when `list_fails`).
        Devices devices;
        bool list_fails = false;
        bool with_appearance = false;
        std::function<void(FocusWindow&)> adjust;
    };

    FocusRig() : FocusRig(Options{}) {}
    explicit FocusRig(Options o) {
        json tree = default_config();
        for (const auto& [dotted, value] : o.values.items()) {
            const auto dot = dotted.find('.');
            if (value.is_null()) tree[dotted.substr(0, dot)].erase(dotted.substr(dot + 1));
            else tree[dotted.substr(0, dot)][dotted.substr(dot + 1)] = value;
        }
        test::write_bytes(path, QByteArray::fromStdString(tree.dump(2)));
        config = std::make_unique<ConfigManager>(path, default_config());
        bytes_at_start = test::read_bytes(path);

        FocusWindow w;
        // By value: the listing runs on a thread of its own.
        w.list_input_devices = [devices = o.devices, fails = o.list_fails]() -> Devices {
            if (fails) throw std::runtime_error("no audio library");
            return devices;
        };
        w.on_whisper_model_changed = [this](QComboBox* list) { model_lists.push_back(list); };
        if (o.adjust) o.adjust(w);
        focus = new FocusSettings(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.shell.switch_to_tab = [](const QString&) { return true; };
        s.hooks.poll_notes = [this] {
            ++notes;
            if (at_notes) at_notes();
        };
        s.hooks.setting_conflict_slot = [this](const QStringList& anchors) -> QWidget* {
            slot_anchors << anchors.join(QLatin1Char('+'));
            auto* holder = new QWidget;
            holder->setObjectName(anchors.join(QLatin1Char('+')));
            holder->hide();
            return holder;
        };
        s.hooks.register_setting_target = [this](const QString& anchor, QWidget* control) { targets[anchor] = control; };
        focus->install(s);
        if (o.with_appearance) {
            appearance = new AppearanceSettings(ui, test::appearance_window(*config));
            appearance->install(s);
        }
        page = std::make_unique<SettingsPage>(std::move(s));
        focus->setParent(page.get());
        if (appearance) appearance->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1280, 900);
        // On the Companion category: the Focus sections are built but not on
        // screen, so the microphone listing has not started.
        root->show();
        QTest::qWait(10);
    }
    ~FocusRig() { delete root; }

    const FocusSettings::Controls& c() const { return focus->controls(); }
    json file() const { return json::parse(test::read_bytes(path).toStdString()); }
    json in_file(const char* key) const {
        const json f = file();
        return f["settings"].contains(key) ? f["settings"][key] : json();
    }
    bool pill_showing() const { return page->settings_toast && !page->settings_toast->isHidden(); }
    gui::surfaces::CollapsibleSection* section(const char* title) const {
        for (const auto& s : page->settings_cat_sections.at(QStringLiteral("focus")))
            if (s->header()->text().trimmed().replace("&&", "&") == QString::fromLatin1(title)) return s;
        return nullptr;
    }
    // Opening the category puts the microphone list on screen, which starts
    // its listing; answers once the devices came back.
    bool open_voice_and_list() {
        page->open_settings_category(QStringLiteral("focus"));
        section(kVoiceInputTitle)->setExpanded(true);
        for (int i = 0; i < 500 && focus->mic_listings() == 0; ++i) QTest::qWait(10);
        return focus->mic_listings() > 0;
    }
    static void pick(QComboBox* combo, const QVariant& data) {
        const int i = combo->findData(data);
        ASSERT_GE(i, 0) << data.toString().toStdString();
        combo->setCurrentIndex(i);
    }
    static void type_and_leave(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->editingFinished();
    }
};

// What a control shows, as the person reads it.
QString focus_shown(QWidget* w) {
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked() ? "on" : "off";
    if (auto* field = qobject_cast<QLineEdit*>(w)) return field->text();
    return {};
}

QStringList items_of(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

const Devices kDevices = {{3, "USB Headset"}, {7, "Laptop Mic"}};

}  // namespace

// --------------------------------------------------------------- the build

TEST(FocusSettings, TheCategoryHoldsItsFourSectionsWithSlotsAndTargetsInPlace) {
    FocusRig rig;
    auto& p = *rig.page;
    QStringList titles;
    for (const auto& s : p.settings_cat_sections["focus"]) {
        titles << s->header()->text().trimmed().replace("&&", "&");
        EXPECT_EQ(s->accent(), "#A7ADB8");
        EXPECT_FALSE(s->is_expanded());
    }
    EXPECT_EQ(titles, QStringList({"SELF-CARE", "QUICK CAPTURE", "VOICE INPUT", "DAILY & WEEKLY SUMMARIES"}));
    // Rows 14, 15, 18 and 19 of the builder table.
    const auto& rows = section_rows();
    for (const auto& [row, title] : std::vector<std::pair<int, const char*>>{
             {14, kSelfCareTitle}, {15, kQuickCaptureTitle}, {18, kVoiceInputTitle}, {19, kSummariesTitle}}) {
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)].title, QString::fromLatin1(title));
        EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)].category, "focus");
    }

    EXPECT_EQ(rig.slot_anchors,
              QStringList({"settings.self_care", "settings.quick_capture_polish", "settings.dictation_style"}));
    const std::map<QString, QWidget*> want{{"settings.self_care", rig.c().self_care},
                                           {"settings.quick_capture_polish", rig.c().polish},
                                           {"settings.dictation_style", rig.c().dictation_style}};
    EXPECT_EQ(rig.targets, want);
    for (const auto& [anchor, title] : std::vector<std::pair<const char*, const char*>>{
             {kSelfCareAnchor, kSelfCareTitle},
             {kQuickCapturePolishAnchor, kQuickCaptureTitle},
             {kDictationStyleAnchor, kVoiceInputTitle}}) {
        auto* slot = rig.root->findChild<QWidget*>(QString::fromLatin1(anchor));
        ASSERT_TRUE(slot) << anchor;
        EXPECT_TRUE(rig.section(title)->isAncestorOf(slot)) << anchor;
        EXPECT_TRUE(rig.section(title)->isAncestorOf(rig.targets[QString::fromLatin1(anchor)])) << anchor;
    }

    // The dictionary's explanation is searchable like every other text.
    p.settings_search->setText(QStringLiteral("names and jargon"));
    EXPECT_FALSE(rig.section(kVoiceInputTitle)->isHidden());
    EXPECT_TRUE(rig.section(kSelfCareTitle)->isHidden());
    EXPECT_TRUE(rig.c().dictionary_text->text().contains(QStringLiteral("password box")));
}

TEST(FocusSettings, ASavedValueShowsAsItsRowSaysAndTheBuildWritesNothing) {
    using C = FocusSettings::Controls;
    struct Case {
        const char* key;
        json stored;
        std::function<QWidget*(const C&)> control;
        const char* shown;
    };
    const auto at = [](QPointer<QComboBox> C::*m) { return [m](const C& c) -> QWidget* { return (c.*m).data(); }; };
    const auto box = [](QPointer<QCheckBox> C::*m) { return [m](const C& c) -> QWidget* { return (c.*m).data(); }; };
    const auto field = [](QPointer<QLineEdit> C::*m) { return [m](const C& c) -> QWidget* { return (c.*m).data(); }; };
    const auto minutes = [](int i) { return [i](const C& c) -> QWidget* { return c.reminder_minutes[i].data(); }; };
    const auto on = [](int i) { return [i](const C& c) -> QWidget* { return c.reminder_on[i].data(); }; };
    const std::vector<Case> cases = {
        {"settings.self_care_enabled", false, box(&C::self_care), "off"},
        {"settings.self_care_enabled", nullptr, box(&C::self_care), "on"},
        {"settings.self_care_style", "TOAST", at(&C::style), "Gentle toast (soft top-of-window nudge)"},
        {"settings.self_care_style", "x", at(&C::style), "Full-screen break (take a break now)"},
        {"settings.self_care_posture_enabled", false, on(0), "off"},
        {"settings.self_care_eyerest_enabled", nullptr, on(1), "off"},
        {"settings.self_care_water_enabled", true, on(2), "on"},
        {"settings.self_care_posture_minutes", 25, minutes(0), "25 min"},
        {"settings.self_care_posture_minutes", 0, minutes(0), "60 min"},
        {"settings.self_care_posture_minutes", "", minutes(0), "60 min"},
        {"settings.self_care_eyerest_minutes", nullptr, minutes(1), "20 min"},
        {"settings.self_care_water_minutes", 120, minutes(2), "120 min"},
        {"settings.quick_capture_enabled", false, box(&C::quick_capture), "off"},
        {"settings.quick_capture_mode", "Review", at(&C::capture_mode), "Review before saving (edit + Enter)"},
        {"settings.quick_capture_mode", "later", at(&C::capture_mode), "Save automatically (just speak)"},
        {"settings.quick_capture_polish", false, box(&C::polish), "off"},
        {"settings.quick_capture_smart_route", false, box(&C::smart_route), "off"},
        {"settings.quick_add_enabled", false, box(&C::quick_add), "off"},
        {"settings.helm_enabled", false, box(&C::helm), "off"},
        {"settings.screenshot_assist_enabled", false, box(&C::screenshot_assist), "off"},
        {"settings.write_auto_insert", true, box(&C::auto_insert), "on"},
        {"settings.write_field_hotkey", "<ctrl>+<alt>+q", field(&C::write_hotkey), "<ctrl>+<alt>+q"},
        {"settings.write_field_hotkey", "", field(&C::write_hotkey), "<ctrl>+<alt>+w"},
        {"settings.rewrite_hotkey", nullptr, field(&C::rewrite_hotkey), "<ctrl>+<alt>+r"},
        {"settings.voice_whisper_model", "medium.en", at(&C::offline_model),
         "medium.en  -  Medium - about ten seconds, 1.4 GB, most accurate"},
        {"settings.voice_whisper_model", nullptr, at(&C::offline_model),
         "small.en  -  Small - about three seconds, 464 MB, recommended"},
        {"settings.voice_whisper_model", "large-v3", at(&C::offline_model),
         "tiny.en  -  Tiny - about half a second, 74 MB, mishears more"},
        {"settings.dictation_style", "", at(&C::dictation_style), "Clean up (fix mishears + punctuation)"},
        {"settings.dictation_style", "shouty", at(&C::dictation_style), "Clean up (fix mishears + punctuation)"},
        {"settings.dictation_style", "concise", at(&C::dictation_style), "Concise"},
        {"settings.dictation_style_custom", "bullet points", field(&C::custom_instruction), "bullet points"},
        {"settings.dictation_history_enabled", false, box(&C::keep_history), "off"},
        {"settings.mic_device_name", "Studio Mic", at(&C::microphone), "System Default"},
        {"settings.daily_summary_enabled", false, box(&C::daily_summary), "off"},
        {"settings.daily_summary_time", "21:10", at(&C::summary_time), "21:00"},
        {"settings.daily_summary_time", "late", at(&C::summary_time), "09:00"},
        {"settings.daily_summary_time", nullptr, at(&C::summary_time), "21:00"},
        {"settings.weekly_summary_enabled", true, box(&C::weekly_summary), "on"},
    };
    for (const auto& k : cases) {
        FocusRig rig(FocusRig::Options{.values = json{{k.key, k.stored}}});
        QWidget* control = k.control(rig.c());
        ASSERT_TRUE(control) << k.key;
        EXPECT_EQ(focus_shown(control), QString::fromUtf8(k.shown)) << k.key << " = " << k.stored.dump();
        EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start) << k.key << " = " << k.stored.dump();
        EXPECT_FALSE(rig.pill_showing()) << k.key;
    }
    // The extra interval sits in its sorted place.
    FocusRig rig(FocusRig::Options{.values = json{{"settings.self_care_posture_minutes", 25}}});
    EXPECT_EQ(items_of(rig.c().reminder_minutes[0]),
              QStringList({"15 min", "20 min", "25 min", "30 min", "45 min", "60 min", "90 min", "120 min", "180 min"}));
    EXPECT_EQ(items_of(rig.c().reminder_minutes[1]).size(), 8);
}

TEST(FocusSettings, AChangeWritesItsExactKeyAndValueWithThePill) {
    using C = FocusSettings::Controls;
    struct Case {
        const char* what;
        std::function<void(const C&)> act;
        const char* key;
        json value;
    };
    const auto combo = [](QPointer<QComboBox> C::*m, QVariant data) {
        return [m, data](const C& c) { FocusRig::pick((c.*m).data(), data); };
    };
    const auto flip = [](QPointer<QCheckBox> C::*m) { return [m](const C& c) { (c.*m)->toggle(); }; };
    const auto type = [](QPointer<QLineEdit> C::*m, const char* text) {
        return [m, text](const C& c) { FocusRig::type_and_leave((c.*m).data(), QString::fromUtf8(text)); };
    };
    const std::vector<Case> cases = {
        {"self-care", flip(&C::self_care), "self_care_enabled", false},
        {"style", combo(&C::style, "toast"), "self_care_style", "toast"},
        {"posture on", [](const C& c) { c.reminder_on[0]->toggle(); }, "self_care_posture_enabled", false},
        {"eye rest on", [](const C& c) { c.reminder_on[1]->toggle(); }, "self_care_eyerest_enabled", true},
        {"water on", [](const C& c) { c.reminder_on[2]->toggle(); }, "self_care_water_enabled", true},
        {"posture minutes", [](const C& c) { FocusRig::pick(c.reminder_minutes[0], 30); },
         "self_care_posture_minutes", 30},
        {"eye rest minutes", [](const C& c) { FocusRig::pick(c.reminder_minutes[1], 45); },
         "self_care_eyerest_minutes", 45},
        {"water minutes", [](const C& c) { FocusRig::pick(c.reminder_minutes[2], 180); }, "self_care_water_minutes",
         180},
        {"quick capture", flip(&C::quick_capture), "quick_capture_enabled", false},
        {"mode", combo(&C::capture_mode, "review"), "quick_capture_mode", "review"},
        {"polish", flip(&C::polish), "quick_capture_polish", false},
        {"smart route", flip(&C::smart_route), "quick_capture_smart_route", false},
        {"quick add", flip(&C::quick_add), "quick_add_enabled", false},
        {"rera", flip(&C::helm), "helm_enabled", false},
        {"screenshot", flip(&C::screenshot_assist), "screenshot_assist_enabled", false},
        {"auto-insert", flip(&C::auto_insert), "write_auto_insert", true},
        {"write hotkey", type(&C::write_hotkey, "  <ctrl>+<alt>+q "), "write_field_hotkey", "<ctrl>+<alt>+q"},
        // Saved as typed: not checked, not rebound.
        {"rewrite hotkey", type(&C::rewrite_hotkey, "not a chord"), "rewrite_hotkey", "not a chord"},
        {"dictation style", combo(&C::dictation_style, "professional"), "dictation_style", "professional"},
        {"instruction", type(&C::custom_instruction, "  friendly, in bullets  "), "dictation_style_custom",
         "friendly, in bullets"},
        {"history", flip(&C::keep_history), "dictation_history_enabled", false},
        {"daily", flip(&C::daily_summary), "daily_summary_enabled", false},
        {"time", combo(&C::summary_time, "22:30"), "daily_summary_time", "22:30"},
        {"weekly", flip(&C::weekly_summary), "weekly_summary_enabled", true},
    };
    for (const auto& k : cases) {
        FocusRig rig;
        const int notes_before = rig.notes;
        k.act(rig.c());
        EXPECT_EQ(rig.in_file(k.key), k.value) << k.what;
        EXPECT_TRUE(rig.pill_showing()) << k.what;
        EXPECT_GT(rig.notes, notes_before) << k.what << ": the notes are repainted after every write";
        // Nothing else in the file moved.
        json before = json::parse(rig.bytes_at_start.toStdString()), after = rig.file();
        before["settings"].erase(k.key);
        after["settings"].erase(k.key);
        EXPECT_EQ(after, before) << k.what;
    }
}

// ------------------------------------------------------------------ SELF-CARE

TEST(FocusSettings, SelfCareSwitchGreysItsDependentsAtOnceAndTheirValuesStay) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.self_care_posture_minutes", 25},
                                                  {"settings.self_care_style", "toast"},
                                                  {"settings.self_care_water_enabled", true}}});
    const auto& c = rig.c();
    EXPECT_EQ(rig.focus->self_care_syncs(), 1) << "the sync runs once at build";
    const std::vector<QWidget*> want = {c.style_label,        c.style,           c.reminder_labels[0],
                                        c.reminder_on[0],     c.reminder_minutes[0], c.reminder_labels[1],
                                        c.reminder_on[1],     c.reminder_minutes[1], c.reminder_labels[2],
                                        c.reminder_on[2],     c.reminder_minutes[2]};
    std::vector<QWidget*> children;
    for (const auto& w : rig.focus->self_care_children()) children.push_back(w);
    EXPECT_EQ(children, want);
    const auto all_enabled = [&](bool on) {
        for (QWidget* w : want)
            if (w->isEnabled() != on) return false;
        return true;
    };
    EXPECT_TRUE(all_enabled(true));

    // The switch is written first: while its write repaints the notes the
    // dependents still stand as they were.
    bool greyed_during_write = true;
    rig.at_notes = [&] { greyed_during_write = !c.style->isEnabled(); };
    c.self_care->setChecked(false);
    rig.at_notes = nullptr;
    EXPECT_FALSE(greyed_during_write);
    EXPECT_EQ(rig.in_file("self_care_enabled"), false);
    EXPECT_TRUE(all_enabled(false));
    // Their values still mean what they say.
    EXPECT_EQ(rig.in_file("self_care_posture_minutes"), 25);
    EXPECT_EQ(rig.in_file("self_care_style"), "toast");
    EXPECT_EQ(rig.in_file("self_care_water_enabled"), true);
    EXPECT_EQ(c.reminder_minutes[0]->currentText(), "25 min");

    c.self_care->setChecked(true);
    EXPECT_EQ(rig.in_file("self_care_enabled"), true);
    EXPECT_TRUE(all_enabled(true));

    // Switched off elsewhere (the companion): the box and its dependents follow.
    st::self_care_enabled.set(*rig.config, false);
    EXPECT_GT(rig.page->refresh_controls(), 0);
    EXPECT_FALSE(c.self_care->isChecked());
    EXPECT_TRUE(all_enabled(false));
}

TEST(FocusSettings, SelfCareOffAtBuildStartsGreyed) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.self_care_enabled", false}}});
    for (const auto& w : rig.focus->self_care_children()) EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(rig.c().self_care->isEnabled());
    EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start);
}

// ---------------------------------------------------------- the hotkey fields

TEST(FocusSettings, HotkeyFieldsShowTheDefaultAsPlaceholderAndWriteItWhenEmptied) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.write_field_hotkey", "<ctrl>+<alt>+q"},
                                                  {"settings.rewrite_hotkey", "<ctrl>+<alt>+e"}}});
    const auto& c = rig.c();
    EXPECT_EQ(c.write_hotkey->placeholderText(), "<ctrl>+<alt>+w");
    EXPECT_EQ(c.rewrite_hotkey->placeholderText(), "<ctrl>+<alt>+r");
    EXPECT_EQ(c.write_hotkey->text(), "<ctrl>+<alt>+q");

    FocusRig::type_and_leave(c.write_hotkey, QStringLiteral("   "));
    EXPECT_EQ(rig.in_file("write_field_hotkey"), "<ctrl>+<alt>+w");
    EXPECT_EQ(c.write_hotkey->text(), "<ctrl>+<alt>+w");
    FocusRig::type_and_leave(c.rewrite_hotkey, QString());
    EXPECT_EQ(rig.in_file("rewrite_hotkey"), "<ctrl>+<alt>+r");

    // Leaving a field without a change writes nothing.
    const QByteArray before = test::read_bytes(rig.path);
    rig.page->settings_toast->hide();
    emit c.write_hotkey->editingFinished();
    EXPECT_EQ(test::read_bytes(rig.path), before);
    EXPECT_FALSE(rig.pill_showing());
}

TEST(FocusSettings, HotkeyFieldsAndShortcutRowsFollowEachOther) {
    FocusRig rig(FocusRig::Options{.with_appearance = true});
    const auto& c = rig.c();
    auto* write_row = rig.appearance->controls().shortcut_buttons.at(QStringLiteral("write_field_hotkey")).data();
    auto* rewrite_row = rig.appearance->controls().shortcut_buttons.at(QStringLiteral("rewrite_hotkey")).data();
    ASSERT_TRUE(write_row && rewrite_row);

    // A capture on the row: the field shows it at the next re-sync.
    emit write_row->captured(QStringLiteral("<ctrl>+<alt>+k"));
    EXPECT_EQ(st::write_field_hotkey.get(*rig.config), "<ctrl>+<alt>+k");
    EXPECT_EQ(rig.page->refresh_controls(), 1) << "only the field follows; the row already shows it";
    EXPECT_EQ(c.write_hotkey->text(), "<ctrl>+<alt>+k");

    // A typed chord: the row shows it at the next re-sync.
    FocusRig::type_and_leave(c.rewrite_hotkey, QStringLiteral("<ctrl>+<alt>+y"));
    EXPECT_EQ(rig.page->refresh_controls(), 1);
    EXPECT_EQ(rewrite_row->combo(), "<ctrl>+<alt>+y");

    // And the row follows again after its own capture.
    emit rewrite_row->captured(QStringLiteral("<ctrl>+<alt>+u"));
    rig.page->refresh_controls();
    EXPECT_EQ(c.rewrite_hotkey->text(), "<ctrl>+<alt>+u");
    FocusRig::type_and_leave(c.rewrite_hotkey, QStringLiteral("<ctrl>+<alt>+i"));
    rig.page->refresh_controls();
    EXPECT_EQ(rewrite_row->combo(), "<ctrl>+<alt>+i");
}

// ---------------------------------------------------------------- microphone

TEST(FocusSettings, MicrophoneListSelectsTheSavedDeviceWithoutWriting) {
    struct Case {
        const char* what;
        json name, index;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"name", "Laptop Mic", nullptr, "Laptop Mic"},
        {"trimmed name", "  USB Headset ", nullptr, "USB Headset"},
        {"the name wins over the index", "Laptop Mic", 3, "Laptop Mic"},
        {"index without a name", "", 3, "USB Headset"},
        {"a device that is gone", "Studio Mic", 7, "System Default"},
        {"an index that is gone", "", 99, "System Default"},
        {"nothing saved", nullptr, nullptr, "System Default"},
    };
    for (const auto& k : cases) {
        json values = json::object();
        values["settings.mic_device_name"] = k.name;
        values["settings.mic_device_index"] = k.index;
        FocusRig rig(FocusRig::Options{.values = values, .devices = kDevices});
        // System Default alone at build, before the listing ran.
        EXPECT_EQ(items_of(rig.c().microphone), QStringList({"System Default"})) << k.what;
        EXPECT_EQ(rig.focus->mic_listings(), 0) << k.what;
        ASSERT_TRUE(rig.open_voice_and_list()) << k.what;
        EXPECT_EQ(items_of(rig.c().microphone), QStringList({"System Default", "USB Headset", "Laptop Mic"}))
            << k.what;
        EXPECT_EQ(rig.c().microphone->currentText(), QString::fromUtf8(k.shown)) << k.what;
        EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start) << k.what;
        EXPECT_EQ(rig.page->refresh_controls(), 0) << k.what << ": showing the saved device is no change";
    }
}

TEST(FocusSettings, MicrophoneChoiceWritesTheNameThenTheIndex) {
    FocusRig rig(FocusRig::Options{.devices = kDevices});
    ASSERT_TRUE(rig.open_voice_and_list());
    auto* mic = rig.c().microphone.data();

    std::vector<std::pair<json, json>> seen;
    rig.at_notes = [&] { seen.emplace_back(rig.in_file("mic_device_name"), rig.in_file("mic_device_index")); };
    mic->setCurrentIndex(mic->findText(QStringLiteral("Laptop Mic")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, "Laptop Mic");
    EXPECT_EQ(seen[1], std::make_pair(json("Laptop Mic"), json(7)));

    seen.clear();
    mic->setCurrentIndex(0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], std::make_pair(json(""), json(nullptr)));
    EXPECT_TRUE(rig.file()["settings"].contains("mic_device_index"));
}

TEST(FocusSettings, AFailingListingLeavesSystemDefaultAlone) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.mic_device_name", "Laptop Mic"}}, .list_fails = true});
    rig.page->open_settings_category(QStringLiteral("focus"));
    QTest::qWait(150);
    EXPECT_EQ(rig.focus->mic_listings(), 0);
    EXPECT_EQ(items_of(rig.c().microphone), QStringList({"System Default"}));
    EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start);
}

TEST(FocusSettings, TheListingRunsOffTheGuiThread) {
    QThread* listed_on = nullptr;
    std::mutex mu;
    FocusRig rig(FocusRig::Options{.adjust = [&](FocusWindow& w) {
        w.list_input_devices = [&]() -> Devices {
            std::lock_guard lock(mu);
            listed_on = QThread::currentThread();
            return kDevices;
        };
    }});
    ASSERT_TRUE(rig.open_voice_and_list());
    std::lock_guard lock(mu);
    EXPECT_NE(listed_on, nullptr);
    EXPECT_NE(listed_on, qApp->thread());
}

TEST(FocusSettings, RefusesAWindowWithoutTheMicrophoneListingOrTheModelHandler) {
    FocusPorts ui;
    FocusWindow listing_only;
    listing_only.list_input_devices = [] { return Devices{}; };
    FocusWindow handler_only;
    handler_only.on_whisper_model_changed = [](QComboBox*) {};
    EXPECT_THROW(FocusSettings(ui, FocusWindow{}), std::invalid_argument);
    EXPECT_THROW(FocusSettings(ui, listing_only), std::invalid_argument);
    EXPECT_THROW(FocusSettings(ui, handler_only), std::invalid_argument);
}

// ----------------------------------------------------- offline model and style

TEST(FocusSettings, OfflineModelListComesFromTheModelTable) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.voice_whisper_model", "large-v3"}}});
    auto* model = rig.c().offline_model.data();
    EXPECT_EQ(items_of(model),
              QStringList({"tiny.en  -  Tiny - about half a second, 74 MB, mishears more",
                           "base.en  -  Base - about a second, 141 MB, still mishears",
                           "small.en  -  Small - about three seconds, 464 MB, recommended",
                           "medium.en  -  Medium - about ten seconds, 1.4 GB, most accurate"}));
    QStringList names;
    for (int i = 0; i < model->count(); ++i) names << model->itemData(i).toString();
    EXPECT_EQ(names, QStringList({"tiny.en", "base.en", "small.en", "medium.en"}));
    EXPECT_EQ(model->currentData().toString(), "tiny.en");
    EXPECT_EQ(rig.in_file("voice_whisper_model"), "large-v3");

    EXPECT_TRUE(rig.model_lists.empty()) << "building hands nothing over";

    // A change is the window's handler's to ask about and write: the section
    // hands it the list once and writes nothing itself.
    FocusRig::pick(model, "medium.en");
    EXPECT_EQ(rig.model_lists, std::vector<QComboBox*>({model}));
    EXPECT_EQ(test::read_bytes(rig.path), rig.bytes_at_start);
}

TEST(FocusSettings, CustomInstructionRowShowsOnlyForCustomAndKeepsItsText) {
    FocusRig rig(FocusRig::Options{.values = json{{"settings.dictation_style", "custom"},
                                                  {"settings.dictation_style_custom", "bullet points"}}});
    const auto& c = rig.c();
    EXPECT_FALSE(c.custom_instruction->isHidden());
    EXPECT_FALSE(c.custom_label->isHidden());
    EXPECT_EQ(c.custom_instruction->placeholderText(), "e.g. make it sound friendly, or turn it into bullet points");

    FocusRig::pick(c.dictation_style, "casual");
    EXPECT_EQ(rig.in_file("dictation_style"), "casual");
    EXPECT_TRUE(c.custom_instruction->isHidden());
    EXPECT_TRUE(c.custom_label->isHidden());
    EXPECT_EQ(rig.in_file("dictation_style_custom"), "bullet points");

    FocusRig::pick(c.dictation_style, "custom");
    EXPECT_FALSE(c.custom_instruction->isHidden());
    EXPECT_EQ(c.custom_instruction->text(), "bullet points");

    FocusRig plain;
    EXPECT_TRUE(plain.c().custom_instruction->isHidden());
}

// ---------------------------------------------------------- the two windows

TEST(FocusSettings, EmptySeamsDisableTheirButtons) {
    FocusRig rig;
    EXPECT_FALSE(rig.c().open_dictionary->isEnabled());
    EXPECT_FALSE(rig.c().open_history->isEnabled());
    EXPECT_FALSE(rig.c().show_helm->isEnabled());
    EXPECT_EQ(rig.c().show_helm->toolTip(), "Open the Rera overlay now so you can see what it does.");
    EXPECT_EQ(rig.c().open_history->toolTip(), "Search it, copy one again, delete one, or clear the lot");
}

TEST(FocusSettings, WindowOpenersTakeTheStoresOrSaySoInAWarning) {
    test::TempDir stores;
    int helms = 0;
    DictationDictionary* dictionary_shown = nullptr;
    std::vector<DictationHistory*> histories_shown;
    DictationHistory* window_history = nullptr;
    DictationDictionary* window_dictionary = nullptr;
    bool history_fails = false;
    std::vector<std::unique_ptr<QWidget>> popups;
    FocusRig rig(FocusRig::Options{.adjust = [&](FocusWindow& w) {
        w.show_helm = [&] { ++helms; };
        w.open_dictionary_window = [&](DictationDictionary& store, QWidget*) { dictionary_shown = &store; };
        w.show_history_popup = [&](DictationHistory& history, QWidget*) -> QWidget* {
            if (history_fails) throw std::runtime_error("boom");
            histories_shown.push_back(&history);
            popups.push_back(std::make_unique<QWidget>());
            return popups.back().get();
        };
        w.window_history = [&] { return window_history; };
        w.window_dictionary = [&] { return window_dictionary; };
    }});
    const auto& c = rig.c();
    ASSERT_TRUE(c.open_dictionary->isEnabled() && c.open_history->isEnabled() && c.show_helm->isEnabled());

    c.show_helm->click();
    EXPECT_EQ(helms, 1);

    // No stores yet.
    c.open_dictionary->click();
    c.open_history->click();
    EXPECT_EQ(rig.warnings, QStringList({"There is no dictation dictionary to show yet.",
                                         "There is no dictation history to show yet."}));
    EXPECT_EQ(dictionary_shown, nullptr);
    EXPECT_TRUE(histories_shown.empty());

    // The window's stores.
    DictationDictionary dictionary(stores.file("dictation_dictionary.json"));
    DictationHistory own(stores.file("dictation_history.json"));
    window_dictionary = &dictionary;
    window_history = &own;
    c.open_dictionary->click();
    EXPECT_EQ(dictionary_shown, &dictionary);
    c.open_history->click();
    ASSERT_EQ(histories_shown.size(), 1u);
    EXPECT_EQ(histories_shown[0], &own);
    EXPECT_EQ(rig.focus->dictation_history_popup(), popups[0].get());

    // Opened again: the new popup is the one held.
    c.open_history->click();
    ASSERT_EQ(histories_shown.size(), 2u);
    EXPECT_EQ(histories_shown[1], &own);
    EXPECT_EQ(rig.focus->dictation_history_popup(), popups[1].get());

    // A popup that fails is logged and shows nothing else.
    test::LogWatch log;
    history_fails = true;
    c.open_history->click();
    EXPECT_EQ(log.line_with("dictation history popup failed"), "dictation history popup failed: boom");
    EXPECT_EQ(rig.warnings.size(), 2);
}

// ----------------------------------------------------------- in the window

TEST(FocusSettingsWindow, TheBrainDumpGearOpensTheCategoryWithTheWindowsFrame) {
    os::fake::ScopedFakePlatform fake;
    os::fake::FakeAudioInput audio;
    os::fake::ScopedAudioInput scoped_audio(&audio);
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    DictationHistory history(dir.file("dictation_history.json"));
    test::WithHelp<> parts;
    gui::dashboard::WindowStores stores;
    stores.dictation_history = &history;
    gui::dashboard::Dashboard w(orvane::test::program_ports(), parts, &config, false, stores, orvane::test::placeholder_pages());
    w.resize(1400, 820);
    w.show();
    QCoreApplication::processEvents();
    auto* focus = w.focus_settings();
    ASSERT_TRUE(focus);

    ASSERT_TRUE(w.switch_to_tab(QStringLiteral("Brain Dump")));
    auto* wrapper = gui::help::tab_help_of(w).wrapper(QStringLiteral("Brain Dump"));
    ASSERT_TRUE(wrapper && wrapper->gear());
    wrapper->gear()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.settings_page()->settings_active_cat, "focus");
    EXPECT_TRUE(w.settings_page()->settings_root->isVisible());

    // The Rera and the history go through the window's frame and stores;
    // the window has no dictionary, so its button says so.
    ASSERT_TRUE(focus->controls().show_helm->isEnabled());
    focus->controls().show_helm->click();
    EXPECT_EQ(parts.helms, 1);
    w.open_dictation_history();
    EXPECT_EQ(parts.history_popups, std::vector<DictationHistory*>{&history});
    focus->controls().open_dictionary->click();
    EXPECT_TRUE(parts.dictionary_windows.empty());
    // The category on screen listed the (fake) microphones.
    QTRY_VERIFY(focus->mic_listings() > 0);
    w.hide();
}
