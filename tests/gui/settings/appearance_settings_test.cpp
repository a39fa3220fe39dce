// The Appearance category of the Settings page, offscreen, on a temporary
// config.json: the theme list that never leaves Dark, the accent swatches,
// the companion look, start at log-on with the fake log-on entry and once
// with the real autostart file in a temporary XDG_CONFIG_HOME, the
// ACCESSIBILITY switches, the personal key on a stub field with the fake
// credential store, and the keyboard shortcuts over the fake hotkeys.
#include <QCheckBox>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

#include "core/autostart.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/launch_mode.h"
#include "core/session.h"
#include "core/settings.h"
#include "fakes/event_wait.h"
#include "fakes/frame_parts.h"
#include "fakes/program_ports.h"
#include "fakes/settings_services.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "ai/key_check.h"
#include "core/credentials.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/toolkit/surfaces/system_words.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/anywhere/shortcuts/cheat_sheet.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "oslayer/fake/fake_hotkeys.h"
#include "oslayer/fake/fake_logon.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/logon_entry.h"

using namespace orvane;
using namespace orvane::gui::settings_page;
namespace st = orvane::settings;
namespace sc = orvane::gui::shortcuts;

namespace {

// What the section asks of the UI ports: its toasts go into three lists by
// kind, its colour card into the rig's answer.
struct AppearancePorts : orvane::test::FakeUiPorts {
    QStringList infos, successes, warnings;
    void toast(QWidget*, const QString& kind, const QString& text) override {
        (kind == QLatin1String("success")   ? successes
         : kind == QLatin1String("warning") ? warnings
                                            : infos)
            << text;
    }
};

// The Appearance sections on a page over config.json written from the
// defaults with the given values ("section.key" -> value), with the fake
// platform (credential store), hotkeys and what the window was asked.
struct AppearanceRig {
    os::fake::ScopedFakePlatform platform;
    test::TempDir dir;
    std::string path = dir.file("config.json");
    std::unique_ptr<ConfigManager> config;
    os::fake::FakeHotkeys fake_hotkeys;
    std::unique_ptr<sc::HotkeyManager> hotkeys;
    AppearancePorts ui;
    QStringList& infos = ui.infos;
    QStringList& successes = ui.successes;
    QStringList& warnings = ui.warnings;
    std::vector<std::pair<QString, QString>> themes_applied;
    int accents_applied = 0, invalidations = 0, notes = 0, chat_themes = 0, chat_raises = 0;
    std::unique_ptr<QWidget> chat;
    bool signed_in = false;
    std::function<void(const std::string&)> set_api_key;
    std::function<QColor(const QColor&)> pick;
    QColor dialog_started_at;
    AppearanceSettings* appearance = nullptr;
    std::unique_ptr<SettingsPage> page;
    QWidget* root = nullptr;

    explicit AppearanceRig(const json& values = json::object(), std::function<void(AppearanceWindow&)> adjust = {}) {
        json tree = default_config();
        for (const auto& [dotted, value] : values.items()) {
            const auto dot = dotted.find('.');
            tree[dotted.substr(0, dot)][dotted.substr(dot + 1)] = value;
        }
        test::write_bytes(path, QByteArray::fromStdString(tree.dump(2)));
        config = std::make_unique<ConfigManager>(path, default_config());
        hotkeys = std::make_unique<sc::HotkeyManager>(config.get(), &fake_hotkeys);
        for (const auto& r : sc::hotkeys()) hotkeys->register_hotkey(r.key, r.combo, [] {});
        chat = std::make_unique<QWidget>();

        AppearanceWindow w;
        w.invalidate_ai_clients = [this] { ++invalidations; };
        w.chat_window = [this] { return chat.get(); };
        w.chat_apply_theme = [this] { ++chat_themes; };
        w.chat_show_and_raise = [this] { ++chat_raises; };
        w.hotkeys = [this]() -> HotkeyService* { return hotkeys.get(); };
        w.signed_in = [this] { return signed_in; };
        w.set_api_key = [this](const std::string& key) {
            if (set_api_key) set_api_key(key);
            else config->set_api_key(key);
        };
        w.check_api_key = [](const std::string&, std::function<void(int)>) {};
        // The colour card: the picker on it opens at the active accent; a
        // valid answer is chosen on the picker and accepted, else a cancel.
        ui.dialog_with = [this](QDialog& card) {
            EXPECT_EQ(card.windowTitle(), QStringLiteral("Pick an accent color"));
            auto* picker = card.findChild<QColorDialog*>();
            if (!picker) {
                ADD_FAILURE() << "no colour picker on the card";
                return static_cast<int>(QDialog::Rejected);
            }
            dialog_started_at = picker->currentColor();
            const QColor chosen = pick ? pick(dialog_started_at) : QColor();
            if (!chosen.isValid()) return static_cast<int>(QDialog::Rejected);
            picker->setCurrentColor(chosen);
            return static_cast<int>(QDialog::Accepted);
        };
        if (adjust) adjust(w);
        appearance = new AppearanceSettings(ui, std::move(w));

        SettingsServices s = orvane::test::settings_services(*config);
        s.core.is_dev_mode = [] { return false; };
        s.shell.apply_theme = [this](const QString& t) { themes_applied.emplace_back(t, QString()); };
        s.foundation.apply_accents = [this] {
            ++accents_applied;
            gui::theme::palettes::apply(config.get());
        };
        s.hooks.poll_notes = [this] { ++notes; };
        appearance->install(s);
        page = std::make_unique<SettingsPage>(std::move(s));
        appearance->setParent(page.get());
        root = page->make_settings_tab();
        root->resize(1280, 900);
        root->show();
        QTest::qWait(10);
    }
    ~AppearanceRig() {
        delete root;
        gui::theme::palettes::reset_for_tests();
    }

    const AppearanceSettings::Controls& c() const { return appearance->controls(); }
    json stored(const char* section, const char* key) const { return config->get({section, key}); }
    json file() const { return json::parse(test::read_bytes(path).toStdString()); }
    bool pill_showing() const { return page->settings_toast && !page->settings_toast->isHidden(); }
    void hide_pill() const { page->settings_toast->hide(); }
    static void pick_data(QComboBox* combo, const QString& data) {
        const int i = combo->findData(data);
        ASSERT_GE(i, 0) << data.toStdString();
        combo->setCurrentIndex(i);
    }
    QPushButton* swatch(const QString& preset) const {
        for (const auto& s : c().accent_swatches)
            if (s && s->property("preset").toString() == preset) return s;
        return nullptr;
    }
    QStringList ringed() const {
        QStringList out;
        for (const auto& s : c().accent_swatches)
            if (s && s->property("selected").toBool()) out << s->property("preset").toString();
        return out;
    }
    sc::KeyCaptureButton* shortcut(const char* key) const { return c().shortcut_buttons.at(QString::fromLatin1(key)); }
    bool bound(const std::string& chord) const {
        for (const auto& b : fake_hotkeys.bound())
            if (b == os::parse_chord(chord)) return true;
        return false;
    }
};

}  // namespace

// ------------------------------------------------------------ the category

TEST(AppearanceSettings, TheCategoryHoldsItsThreeSectionsInOrder) {
    AppearanceRig rig;
    QStringList titles;
    for (const auto& section : rig.page->settings_cat_sections["appearance"])
        titles << section->header()->text().trimmed().replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_EQ(titles, (QStringList{"APPEARANCE & COMPANION", "KEYBOARD SHORTCUTS", "ACCESSIBILITY"}));
    // The swatches: ten, in preset order, 22 by 22.
    const auto& presets = gui::theme::palettes::PRESETS();
    ASSERT_EQ(rig.c().accent_swatches.size(), presets.size());
    ASSERT_EQ(presets.size(), 10u);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        EXPECT_EQ(rig.c().accent_swatches[i]->property("hexv").toString(), presets[i].second);
        EXPECT_EQ(rig.c().accent_swatches[i]->size(), QSize(22, 22));
        EXPECT_EQ(rig.c().accent_swatches[i]->objectName(), QStringLiteral("accentSwatch"));
    }
    EXPECT_EQ(rig.ringed(), QStringList{"teal"});
}

// ------------------------------------------------------------------ theme

TEST(AppearanceSettings, LightGoesBackToDarkWithAToastAndSavesNothing) {
    AppearanceRig rig(json{{"settings.theme", "light"}});
    EXPECT_EQ(rig.c().theme->currentData().toString(), QStringLiteral("dark"));
    const QByteArray before = test::read_bytes(rig.path);
    QSignalSpy changes(rig.c().theme.data(), &QComboBox::currentIndexChanged);
    AppearanceRig::pick_data(rig.c().theme, QStringLiteral("light"));
    EXPECT_EQ(changes.count(), 1);  // the pick itself, not the way back
    EXPECT_EQ(rig.c().theme->currentIndex(), 0);
    EXPECT_EQ(rig.infos, QStringList{QString::fromUtf8(kLightModeToast)});
    EXPECT_EQ(test::read_bytes(rig.path), before);
    EXPECT_FALSE(rig.pill_showing());
    EXPECT_TRUE(rig.themes_applied.empty());

    // Dark (here through the handler, the list already showing it) saves and applies.
    rig.appearance->autosave_theme();
    EXPECT_EQ(rig.file()["settings"]["theme"], "dark");
    ASSERT_EQ(rig.themes_applied.size(), 1u);
    EXPECT_EQ(rig.themes_applied[0].first, QStringLiteral("dark"));
    EXPECT_TRUE(rig.pill_showing());
}

// ----------------------------------------------------------------- accent

TEST(AppearanceSettings, AccentPresetsCustomColoursAndTheDialog) {
    AppearanceRig rig(json{{"settings.ui_accent", "#123456"}, {"settings.ui_palette", "teal"}});
    EXPECT_TRUE(rig.ringed().isEmpty());  // a custom colour matches no swatch

    // A preset after a custom colour: the palette written, the custom colour emptied, the ring moves.
    rig.swatch("violet")->click();
    EXPECT_EQ(rig.file()["settings"]["ui_palette"], "violet");
    EXPECT_EQ(rig.file()["settings"]["ui_accent"], "");
    EXPECT_EQ(rig.ringed(), QStringList{"violet"});
    EXPECT_TRUE(rig.swatch("violet")->styleSheet().contains("#FFFFFF"));
    EXPECT_FALSE(rig.swatch("teal")->styleSheet().contains("#FFFFFF"));
    EXPECT_EQ(rig.accents_applied, 1);
    EXPECT_EQ(rig.infos.back(), QString::fromUtf8(kAccentToast));
    EXPECT_EQ(gui::theme::palettes::current_accent().toLower(),
              gui::theme::palettes::preset_color("violet")->toLower());

    // Custom…: opens at the active accent; a choice writes #rrggbb in lower case.
    rig.pick = [](const QColor&) { return QColor(0xAB, 0xCD, 0xEF); };
    rig.c().custom_accent->click();
    EXPECT_EQ(rig.dialog_started_at.name().toLower(), gui::theme::palettes::preset_color("violet")->toLower());
    EXPECT_EQ(rig.file()["settings"]["ui_accent"], "#abcdef");
    EXPECT_TRUE(rig.ringed().isEmpty());
    EXPECT_EQ(rig.accents_applied, 2);

    // Cancel writes nothing.
    const QByteArray before = test::read_bytes(rig.path);
    rig.pick = [](const QColor&) { return QColor(); };
    rig.c().custom_accent->click();
    EXPECT_EQ(test::read_bytes(rig.path), before);

    // The companion's forms: three digits without "#" is a colour, stored in full; a name is a preset.
    rig.appearance->set_accent_from_text(QStringLiteral("F0a"));
    EXPECT_EQ(rig.file()["settings"]["ui_accent"], "#ff00aa");
    rig.appearance->set_accent_from_text(QStringLiteral("Amber"));
    EXPECT_EQ(rig.file()["settings"]["ui_palette"], "amber");
    EXPECT_EQ(rig.file()["settings"]["ui_accent"], "");
    // An unreadable colour is never stored.
    rig.appearance->set_accent_palette(QString(), QStringLiteral("#12345g"));
    EXPECT_EQ(rig.file()["settings"]["ui_accent"], "");

    // The frame's live apply repaints the ring through the hook.
    rig.config->set({"settings", "ui_palette"}, "sky");
    rig.page->live_apply_setting(QStringLiteral("ui_palette"), json());
    EXPECT_EQ(rig.ringed(), QStringList{"sky"});
}

// -------------------------------------------------------- companion look

TEST(AppearanceSettings, CompanionLookWritesItsKeyAndReThemesTheWindowAsItWas) {
    AppearanceRig rig(json{{"chat_widget.mode", "weird"}});
    EXPECT_EQ(rig.c().companion_style->currentData().toString(), QStringLiteral("floating"));

    // Hidden: re-themed, not shown.
    AppearanceRig::pick_data(rig.c().companion_style, QStringLiteral("sidebar"));
    EXPECT_EQ(rig.file()["chat_widget"]["mode"], "sidebar");
    EXPECT_EQ(rig.chat_themes, 1);
    EXPECT_EQ(rig.chat_raises, 0);
    EXPECT_TRUE(rig.pill_showing());
    EXPECT_EQ(rig.notes, 0);  // written directly, no note poll

    // Visible: re-themed and raised again.
    rig.chat->show();
    rig.c().always_on_top->setChecked(!rig.c().always_on_top->isChecked());
    EXPECT_EQ(rig.file()["chat_widget"]["always_on_top"], rig.c().always_on_top->isChecked());
    EXPECT_EQ(rig.chat_themes, 2);
    EXPECT_EQ(rig.chat_raises, 1);
    AppearanceRig::pick_data(rig.c().sidebar_position, QStringLiteral("left"));
    EXPECT_EQ(rig.file()["chat_widget"]["position"], "left");

    // A write that does not take shows no pill and touches no window.
    rig.hide_pill();
    EXPECT_FALSE(rig.appearance->autosave_chat_widget(QStringLiteral("no_such_key"), true));
    EXPECT_FALSE(rig.pill_showing());
    EXPECT_EQ(rig.chat_themes, 3);
}

// ----------------------------------------------------------- log-on start

TEST(AppearanceSettings, StartAtLogOnFollowsTheBoxAndTheModeList) {
    os::fake::ScopedFakeLogonEntry logon;
    AppearanceRig rig(json{{"settings.start_on_windows_login", true}, {"settings.startup_appearance", "hello"}});
    EXPECT_TRUE(rig.c().startup_mode->isEnabled());
    EXPECT_EQ(rig.c().startup_mode->currentData().toString(), QStringLiteral("hello"));

    // Unticking: the key without the pill, the entry gone, the list greyed with its tooltip.
    logon.entry.seed(autostart::ENTRY_NAME, "orvane --logon-start --startup-hello");
    rig.c().logon->setChecked(false);
    EXPECT_EQ(rig.file()["settings"]["start_on_windows_login"], false);
    EXPECT_FALSE(rig.pill_showing());
    EXPECT_EQ(logon.entry.peek(autostart::ENTRY_NAME), std::nullopt);
    EXPECT_FALSE(rig.c().startup_mode->isEnabled());
    EXPECT_EQ(rig.c().startup_mode->toolTip(), startup_mode_disabled_tip());
    EXPECT_TRUE(startup_mode_disabled_tip().startsWith(QStringLiteral("Turn on \"%1\"").arg(logon_label())));

    // With log-on off, a mode is saved (with the pill) and the absent entry left alone.
    const int writes = logon.entry.writes();
    AppearanceRig::pick_data(rig.c().startup_mode, QStringLiteral("tray"));
    EXPECT_EQ(rig.file()["settings"]["startup_appearance"], "tray");
    EXPECT_TRUE(rig.pill_showing());
    EXPECT_EQ(logon.entry.peek(autostart::ENTRY_NAME), std::nullopt);
    EXPECT_EQ(logon.entry.writes(), writes);

    // Ticking: a fresh entry for the selected mode, the list enabled.
    rig.hide_pill();
    rig.c().logon->setChecked(true);
    const auto command = logon.entry.peek(autostart::ENTRY_NAME);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(launch::mode_of_command(*command), "tray");
    EXPECT_TRUE(rig.c().startup_mode->isEnabled());
    EXPECT_TRUE(rig.c().startup_mode->toolTip().isEmpty());
    EXPECT_FALSE(rig.pill_showing());

    // A mode while on rewrites the entry's flags.
    AppearanceRig::pick_data(rig.c().startup_mode, QStringLiteral("window"));
    EXPECT_EQ(launch::mode_of_command(*logon.entry.peek(autostart::ENTRY_NAME)), "window");

    // The tray's pick: the list follows without a save or pill.
    rig.hide_pill();
    rig.config->set({"settings", "startup_appearance"}, "hello");
    const QByteArray before = test::read_bytes(rig.path);
    QSignalSpy changes(rig.c().startup_mode.data(), &QComboBox::currentIndexChanged);
    rig.appearance->refresh_startup_mode_combo();
    EXPECT_EQ(rig.c().startup_mode->currentData().toString(), QStringLiteral("hello"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(test::read_bytes(rig.path), before);
    EXPECT_FALSE(rig.pill_showing());

    // A change that did not take: the box goes back, the key with it, and the person is told.
    logon.entry.fail_writes = true;
    rig.c().logon->setChecked(false);
    EXPECT_TRUE(rig.c().logon->isChecked());
    EXPECT_EQ(rig.file()["settings"]["start_on_windows_login"], true);
    EXPECT_EQ(rig.warnings, QStringList{QString::fromUtf8(kLogonFailedToast)});
    EXPECT_TRUE(rig.c().startup_mode->isEnabled());
}

TEST(AppearanceSettings, StartAtLogOnWritesTheRealAutostartFile) {
    test::TempDir xdg;
    test::ScopedEnv env("XDG_CONFIG_HOME", xdg.path());
    os::set_logon_entry(nullptr);
    AppearanceRig rig(json{{"settings.start_on_windows_login", false}, {"settings.startup_appearance", "hello"}});
    EXPECT_FALSE(rig.c().startup_mode->isEnabled());
    const QString file = QString::fromStdString(xdg.path()) + QStringLiteral("/autostart/orvane.desktop");
    EXPECT_FALSE(QFile::exists(file));
    rig.c().logon->setChecked(true);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(test::read_bytes(file.toStdString()).contains("--startup-hello"));
    rig.c().logon->setChecked(false);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(rig.warnings.isEmpty());
}

TEST(AppearanceSettings, TheSplashBoxReadsUnsetAsTickedAndWritesFalse) {
    AppearanceRig rig;
    ASSERT_TRUE(rig.stored("settings", "show_launch_splash").is_null());
    EXPECT_TRUE(rig.c().splash->isChecked());
    rig.c().splash->setChecked(false);
    EXPECT_EQ(rig.file()["settings"]["show_launch_splash"], false);
    EXPECT_TRUE(rig.pill_showing());
    AppearanceRig off(json{{"settings.show_launch_splash", false}});
    EXPECT_FALSE(off.c().splash->isChecked());
}

// ---------------------------------------------------------- accessibility

TEST(AppearanceSettings, AccessibilitySwitchesApplyAsTheirRowsSay) {
    gui::theme::motion::set_reduce_motion(false);
    AppearanceRig rig(json{{"settings.ui_scale", "LARGE"}});
    EXPECT_EQ(rig.c().ui_scale->currentText(), QStringLiteral("Large (115%)"));
    EXPECT_TRUE(rig.c().scale_note->isHidden());

    AppearanceRig::pick_data(rig.c().ui_scale, QStringLiteral("larger"));
    EXPECT_EQ(rig.file()["settings"]["ui_scale"], "larger");
    EXPECT_EQ(rig.c().scale_note->text(), QString::fromLatin1(kScaleOtherNote));
    AppearanceRig::pick_data(rig.c().ui_scale, QStringLiteral("normal"));
    EXPECT_EQ(rig.c().scale_note->text(), QStringLiteral("Restart Orvane to return to the normal size."));
    EXPECT_FALSE(rig.c().scale_note->isHidden());

    rig.themes_applied.clear();
    rig.c().high_contrast->setChecked(true);
    EXPECT_EQ(rig.file()["settings"]["high_contrast"], true);
    ASSERT_EQ(rig.themes_applied.size(), 1u);  // the stylesheet again, at once

    rig.c().reduce_motion->setChecked(true);
    EXPECT_EQ(rig.file()["settings"]["reduce_motion"], true);
    EXPECT_TRUE(gui::theme::motion::reduce_motion_enabled());
    rig.c().reduce_motion->setChecked(false);
    EXPECT_FALSE(gui::theme::motion::reduce_motion_enabled());

    rig.c().readable_font->setChecked(true);
    EXPECT_EQ(rig.file()["settings"]["readable_font"], true);
    EXPECT_EQ(rig.infos.back(), QString::fromLatin1(kFontToast));

    rig.c().suppress_fullscreen->setChecked(true);
    EXPECT_EQ(rig.file()["settings"]["suppress_when_fullscreen"], true);
    EXPECT_NE(rig.root->findChild<QWidget*>(QStringLiteral("settingConflictNote")), nullptr);
    rig.c().auto_quiet->setChecked(false);
    EXPECT_EQ(rig.file()["settings"]["auto_quiet_in_call"], false);
}

TEST(AppearanceSettings, TheFullscreenSwitchCarriesItsConflictSlot) {
    AppearanceRig rig;
    QStringList anchors;
    std::map<QString, QWidget*> targets;
    SettingsServices s = orvane::test::settings_services(*rig.config);
    s.core.is_dev_mode = [] { return false; };
    s.hooks.setting_conflict_slot = [&](const QStringList& a) -> QWidget* {
        anchors << a;
        return new QWidget;
    };
    s.hooks.register_setting_target = [&](const QString& anchor, QWidget* control) { targets[anchor] = control; };
    auto* second = new AppearanceSettings(rig.ui, test::appearance_window(*rig.config));
    second->install(s);
    SettingsPage page(std::move(s));
    second->setParent(&page);
    std::unique_ptr<QWidget> root(page.make_settings_tab());
    EXPECT_TRUE(anchors.contains(QString::fromLatin1(kSuppressFullscreenAnchor)));
    EXPECT_EQ(targets[QString::fromLatin1(kSuppressFullscreenAnchor)], second->controls().suppress_fullscreen.data());
}

// A key saved unchecked would be said to be checked: the key check is as
// needed as the session check and the key store.
TEST(AppearanceSettings, RefusesAWindowWithoutTheSessionCheckTheKeyStoreOrTheKeyCheck) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    orvane::test::FakeUiPorts ui;
    EXPECT_NO_THROW(AppearanceSettings(ui, test::appearance_window(config)));
    const std::vector<std::pair<const char*, std::function<void(AppearanceWindow&)>>> missing = {
        {"session check", [](AppearanceWindow& w) { w.signed_in = nullptr; }},
        {"key store", [](AppearanceWindow& w) { w.set_api_key = nullptr; }},
        {"key check", [](AppearanceWindow& w) { w.check_api_key = nullptr; }},
    };
    for (const auto& [what, drop] : missing) {
        SCOPED_TRACE(what);
        AppearanceWindow w = test::appearance_window(config);
        drop(w);
        EXPECT_THROW(AppearanceSettings(ui, std::move(w)), std::invalid_argument);
    }
}

// ------------------------------------------------------------ personal key

TEST(AppearanceSettings, ThePersonalKeyGoesToTheStoreAndSetsHowTheAiIsReached) {
    AppearanceRig rig;
    auto& store = rig.platform.fake.credentials;
    QLineEdit field;
    field.setEchoMode(QLineEdit::Password);

    field.setText(QStringLiteral("  sk-test-123  "));
    rig.appearance->autosave_api_key(*rig.page, &field);
    EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), "sk-test-123");
    EXPECT_EQ(rig.file()["auth_mode"], "byok");
    EXPECT_FALSE(test::read_bytes(rig.path).contains("sk-test-123"));
    EXPECT_EQ(rig.invalidations, 1);
    EXPECT_TRUE(rig.pill_showing());

    struct Case {
        bool signed_in;
        const char* expected_mode;
    };
    for (const Case c : {Case{true, "hosted"}, Case{false, "byok"}}) {
        SCOPED_TRACE(c.signed_in ? "signed in" : "signed out");
        store.seed("Vardenne", "anthropic_api_key", "sk-old");
        rig.config->set({"auth_mode"}, "byok");
        rig.signed_in = c.signed_in;
        rig.hide_pill();
        const int before = rig.invalidations;
        field.clear();
        rig.appearance->autosave_api_key(*rig.page, &field);
        EXPECT_EQ(store.peek("Vardenne", "anthropic_api_key"), std::nullopt);
        EXPECT_EQ(rig.file()["auth_mode"], c.expected_mode);
        EXPECT_EQ(rig.invalidations, before + 1);
        EXPECT_TRUE(rig.pill_showing());
    }

    // A store that throws: nothing else changes, no pill.
    rig.set_api_key = [](const std::string&) { throw std::runtime_error("vault locked"); };
    rig.hide_pill();
    const int before = rig.invalidations;
    field.setText(QStringLiteral("sk-new"));
    rig.appearance->autosave_api_key(*rig.page, &field);
    EXPECT_FALSE(rig.pill_showing());
    EXPECT_EQ(rig.invalidations, before);
    EXPECT_EQ(rig.file()["auth_mode"], "byok");
}

// Saving a key says what happened: where it is kept, then the vendor's word
// on it; a store that refuses the key says it lasts until Orvane closes.
TEST(AppearanceSettings, SavingTheKeySaysWhereItIsAndWhatAnthropicSaid) {
    std::vector<std::pair<std::string, std::function<void(int)>>> checks;
    AppearanceRig rig(json::object(), [&checks](AppearanceWindow& w) {
        w.check_api_key = [&checks](const std::string& key, std::function<void(int)> done) {
            checks.emplace_back(key, std::move(done));
        };
    });
    auto& store = rig.platform.fake.credentials;
    QLineEdit field;
    const QString saved_in = gui::credential_store_name();
    struct Case {
        ai::KeyVerdict verdict;
        QStringList* list;
        const char* says;
    };
    const std::vector<Case> cases = {
        {ai::KeyVerdict::Accepted, &rig.successes, kKeyAcceptedToast},
        {ai::KeyVerdict::Refused, &rig.warnings, kKeyRefusedToast},
        {ai::KeyVerdict::Unreachable, &rig.warnings, kKeyUnreachableToast},
        {ai::KeyVerdict::Unsure, &rig.infos, kKeyUnsureToast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.verdict));
        rig.infos.clear();
        rig.successes.clear();
        rig.warnings.clear();
        checks.clear();
        field.setText(QStringLiteral("sk-ant-check"));
        rig.appearance->autosave_api_key(*rig.page, &field);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_EQ(checks[0].first, "sk-ant-check");
        EXPECT_EQ(rig.infos, QStringList{QString::fromUtf8(kKeySavedToast).arg(saved_in)});
#ifndef _WIN32
        EXPECT_TRUE(rig.infos.value(0).contains("your login keyring"));
#endif
        checks[0].second(static_cast<int>(c.verdict));
        QString says = QString::fromLatin1(c.says);
        if (says.contains(QLatin1String("%1"))) says = says.arg(QString::fromLatin1(kKeyIsSaved));
        EXPECT_EQ(c.list->last(), says);
    }

    // No credential store: the key works for this run only, and it says so,
    // with what to do; nothing calls it saved, not even the pill.
    rig.warnings.clear();
    rig.infos.clear();
    rig.hide_pill();
    checks.clear();
    store.set_mode(os::fake::FakeCredentialStore::Mode::Absent);
    field.setText(QStringLiteral("sk-ant-memory"));
    rig.appearance->autosave_api_key(*rig.page, &field);
    EXPECT_TRUE(rig.config->api_key_in_memory());
    ASSERT_FALSE(rig.warnings.isEmpty());
    EXPECT_EQ(rig.warnings.first(), gui::kept_in_memory_text(CredentialKind::ApiKey));
    EXPECT_TRUE(rig.warnings.first().contains("after a restart you will need to enter it again"));
    EXPECT_TRUE(rig.infos.isEmpty()) << "never said to be saved in the keyring";
    EXPECT_FALSE(rig.pill_showing());
    ASSERT_EQ(checks.size(), 1u);
    checks[0].second(static_cast<int>(ai::KeyVerdict::Unreachable));
    EXPECT_EQ(rig.warnings.last(),
              QString::fromLatin1(kKeyUnreachableToast).arg(QString::fromLatin1(kKeyIsInMemoryOnly)));
    EXPECT_FALSE(rig.warnings.join(QLatin1Char('\n')).contains(QLatin1String("It is saved")));
    store.set_mode(os::fake::FakeCredentialStore::Mode::Working);

    // A keyring holding its prompt: the section waits, and the vendor's word
    // says the key is saved once the keyring answers, never that it lasts
    // for this run only.
    {
        CredentialService keyring;
        ASSERT_TRUE(test::run_events_until([&] { return !keyring.worker().busy(); }, 5000));
        store.hold();
        rig.warnings.clear();
        rig.infos.clear();
        checks.clear();
        field.setText(QStringLiteral("sk-ant-waiting"));
        rig.appearance->autosave_api_key(*rig.page, &field);
        EXPECT_EQ(rig.config->api_key_place(), SecretPlace::Waiting);
        EXPECT_EQ(rig.infos, QStringList{QString::fromUtf8(kKeyWaitingToast).arg(saved_in)});
        ASSERT_EQ(checks.size(), 1u);
        checks[0].second(static_cast<int>(ai::KeyVerdict::Unreachable));
        ASSERT_FALSE(rig.warnings.isEmpty());
        const QString said = rig.warnings.last();
        EXPECT_EQ(said, QString::fromLatin1(kKeyUnreachableToast)
                            .arg(QString::fromLatin1(kKeyIsSavedOnceAnswered).arg(saved_in)));
        EXPECT_TRUE(said.contains(QLatin1String("once your keyring answers")));
        for (const char* word : {"for this run", "memory only", "until Orvane closes"})
            EXPECT_FALSE(said.contains(QLatin1String(word))) << word;
        store.release();
        ASSERT_TRUE(test::run_events_until([&] { return !keyring.worker().busy(); }, 5000));
        EXPECT_EQ(rig.config->api_key_place(), SecretPlace::Keyring);
        keyring.stop(std::chrono::milliseconds(5000));
    }

    // Removing the key says so, and asks nothing.
    checks.clear();
    rig.infos.clear();
    field.clear();
    rig.appearance->autosave_api_key(*rig.page, &field);
    EXPECT_EQ(rig.infos, QStringList{QString::fromLatin1(kKeyRemovedToast)});
    EXPECT_TRUE(checks.empty());
}

// ------------------------------------------------------- keyboard shortcuts

TEST(AppearanceSettings, ShortcutRowsCaptureRebindAndReset) {
    AppearanceRig rig(json{{"settings.quick_add_hotkey", ""}});
    // Thirteen rows in table order, an empty stored chord showing the default.
    ASSERT_EQ(rig.c().shortcut_buttons.size(), 13u);
    EXPECT_EQ(rig.shortcut("quick_add_hotkey")->combo(), "<ctrl>+<alt>+t");
    EXPECT_TRUE(rig.c().shortcut_conflicts->text().isEmpty());

    // A captured chord: saved, bound at once, the old one let go.
    emit rig.shortcut("screenshot_assist_hotkey")->captured(QStringLiteral("<ctrl>+<alt>+k"));
    EXPECT_EQ(rig.file()["settings"]["screenshot_assist_hotkey"], "<ctrl>+<alt>+k");
    EXPECT_TRUE(rig.bound("<ctrl>+<alt>+k"));
    EXPECT_FALSE(rig.bound("<ctrl>+<alt>+s"));
    EXPECT_TRUE(rig.pill_showing());

    // The Rera's chord on Ask screen is refused as the cheat sheet refuses it.
    emit rig.shortcut("screenshot_assist_hotkey")->captured(QStringLiteral("<ctrl>+<alt>+h"));
    EXPECT_EQ(rig.shortcut("screenshot_assist_hotkey")->combo(), "<ctrl>+<alt>+k");
    EXPECT_EQ(rig.file()["settings"]["screenshot_assist_hotkey"], "<ctrl>+<alt>+k");
    EXPECT_EQ(rig.c().shortcut_conflicts->text(),
              QString::fromLatin1(sc::CLASH_WARNING).arg(QStringLiteral("Ctrl + Alt + H"), QStringLiteral("The Rera")));

    // A chord the system refuses goes back with its sentence.
    rig.fake_hotkeys.refuse("<ctrl>+<alt>+m");
    emit rig.shortcut("screenshot_assist_hotkey")->captured(QStringLiteral("<ctrl>+<alt>+m"));
    EXPECT_EQ(rig.shortcut("screenshot_assist_hotkey")->combo(), "<ctrl>+<alt>+k");
    EXPECT_EQ(rig.file()["settings"]["screenshot_assist_hotkey"], "<ctrl>+<alt>+k");
    EXPECT_EQ(rig.c().shortcut_conflicts->text(),
              QString::fromLatin1(sc::REFUSED_WARNING_OTHER).arg(QStringLiteral("Ctrl + Alt + M")));

    // ↺ puts one row back.
    rig.c().shortcut_resets.at(QStringLiteral("screenshot_assist_hotkey"))->click();
    EXPECT_EQ(rig.file()["settings"]["screenshot_assist_hotkey"], "<ctrl>+<alt>+s");
    EXPECT_TRUE(rig.bound("<ctrl>+<alt>+s"));
    EXPECT_TRUE(rig.c().shortcut_conflicts->text().isEmpty());
}

TEST(AppearanceSettings, DuplicatesFromTheFileAreListedAndResetAllClearsThem) {
    AppearanceRig rig(json{{"settings.screenshot_assist_hotkey", "<CTRL>+<alt>+h "},
                       {"settings.rewrite_hotkey", "<ctrl>+<alt>+q"}});
    EXPECT_EQ(rig.c().shortcut_conflicts->text(),
              QStringLiteral("Conflicting shortcuts: Ctrl + Alt + H.  Each combo should be unique."));

    const int checks = rig.appearance->conflict_checks();
    rig.c().reset_all->click();
    EXPECT_EQ(rig.appearance->conflict_checks(), checks + 1);
    EXPECT_EQ(rig.successes, QStringList{QString::fromUtf8(kShortcutsResetToast)});
    EXPECT_TRUE(rig.c().shortcut_conflicts->text().isEmpty());
    for (const auto& r : sc::hotkeys()) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(rig.file()["settings"][r.key], r.combo);
        EXPECT_EQ(rig.shortcut(r.key)->combo(), r.combo);
        EXPECT_TRUE(rig.bound(r.combo));
    }
    EXPECT_FALSE(rig.bound("<ctrl>+<alt>+q"));
}

TEST(AppearanceSettings, ShowCheatSheetOpensTheSheet) {
    AppearanceRig rig;
    rig.c().show_cheat_sheet->click();
    QTest::qWait(20);
    auto* sheet = qobject_cast<sc::ShortcutsCheatSheet*>(rig.c().cheat_sheet.data());
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->buttons().size(), 13u);
    sheet->close();
}

// ----------------------------------------------------------- in the window

TEST(AppearanceSettingsWindow, TheWindowReachesTheCategoryWithItsHotkeysAndCompanion) {
    os::fake::ScopedFakePlatform fake;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json"), default_config()};
    os::fake::FakeHotkeys fake_hotkeys;
    sc::HotkeyManager hotkeys(&config, &fake_hotkeys);
    for (const auto& r : sc::hotkeys()) hotkeys.register_hotkey(r.key, r.combo, [] {});
    gui::dashboard::Dashboard w(orvane::test::program_ports(), orvane::test::bare_frame(), &config, false, {}, orvane::test::placeholder_pages());
    w.set_hotkey_manager(&hotkeys);
    auto* appearance = w.appearance_settings();
    ASSERT_TRUE(appearance);
    ASSERT_TRUE(w.settings_page()->open_settings_category(QStringLiteral("appearance")));
    const auto& c = appearance->controls();

    // A capture rebinds through the window's hotkey manager.
    emit c.shortcut_buttons.at(QStringLiteral("helm_hotkey"))->captured(QStringLiteral("<ctrl>+<alt>+y"));
    EXPECT_EQ(hotkeys.current("helm_hotkey", "<ctrl>+<alt>+h"), "<ctrl>+<alt>+y");
    EXPECT_EQ(st::helm_hotkey.get(config), "<ctrl>+<alt>+y");

    // A hidden companion window is re-themed and stays hidden.
    orvane::test::FakeUiPorts chat_ui;
    gui::chat::ChatWidget chat(chat_ui, config);
    w.set_chat_widget(&chat);
    AppearanceRig::pick_data(c.companion_style, QStringLiteral("bubble"));
    EXPECT_EQ(st::chat_widget_mode.get(config), "bubble");
    EXPECT_FALSE(chat.isVisible());
    w.set_chat_widget(nullptr);
    w.set_hotkey_manager(nullptr);
}

// The "Saved ✓" chip comes and goes in a place kept for it: the search field
// and everything under it stay where they are.
TEST(AppearanceSettings, TheSavedChipMovesNothingWhenItShows) {
    AppearanceRig rig;
    rig.hide_pill();
    QCoreApplication::processEvents();
    const QPoint before = rig.page->settings_search->mapTo(rig.root, QPoint(0, 0));
    rig.page->show_saved_toast();
    QCoreApplication::processEvents();
    ASSERT_TRUE(rig.pill_showing());
    EXPECT_EQ(rig.page->settings_search->mapTo(rig.root, QPoint(0, 0)), before);
    rig.hide_pill();
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.page->settings_search->mapTo(rig.root, QPoint(0, 0)), before);
}
