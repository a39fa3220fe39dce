// The window's side of the Settings page: the services the page reaches
// the window through, the sections built so far, and the entry points the
// rest of the program calls on the page.
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

#include "ai/ai_engine.h"
#include "ai/key_check.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/autostart.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/session.h"
#include "core/settings.h"
#include "dictation/microphones.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/account/account_page.h"
#include "gui/window_api/sync_section_source.h"
#include "ai/profile_store.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/config_transfer_wiring.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/nudges/learned_rules/learned_rules.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/outside_links.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/look_apply.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "monitor/quieting.h"
#include "monitor/setting_conflicts.h"

namespace orvane::gui::dashboard {

void Dashboard::make_setting_notes() {
    settings_page::NotesServices n;
    n.config = config_;
    n.find = [](const ConfigManager& c) { return setting_conflicts::find_setting_conflicts(c); };
    n.everything_quiet = [](ConfigManager& c) { return quiet::everything_quiet(c); };
    n.settings_page = [this] { return settings_page(); };
    n.switch_to_tab = [this](const QString& label) { return switch_to_tab(label); };
    n.show_apps_sites_page = [this] { show_apps_sites_page(false); };
    n.open_quiet_menu = [this] { pause()._open_dnd_menu(); };
    n.build_pages = [this] { build_waiting_pages(); };
    notes_ = new settings_page::SettingConflictNotes(std::move(n), this);
}

void Dashboard::poll_setting_conflicts() { settings_page::poll_notes(notes_); }

void Dashboard::refresh_setting_conflicts() { notes_->refresh_setting_conflicts(); }

bool Dashboard::open_settings_category(const QString& category) {
    build_page(QStringLiteral("Settings"));
    return settings_page() && settings_page()->open_settings_category(category);
}

QString Dashboard::settings_active_category() const {
    return settings_page() ? settings_page()->settings_active_cat : QString();
}

namespace {

// The window's services for its Settings page, every one the page always
// uses: developer mode as the environment or the setting says, the program's
// accent colours and motion switch, the window's tabs and theme, its GUI
// hop, and the notes beside settings that disagree.  The sections add their
// builders and hooks (the accent swatches, the developer grid) on top.
settings_page::SettingsServices window_settings_services(Dashboard& w) {
    settings_page::SettingsServices s;
    ConfigManager* config = w.config();
    s.core.config = config;
    s.core.is_dev_mode = [config] { return autostart::is_dev_mode(config); };
    s.foundation.apply_accents = [config] { theme::palettes::apply(config); };
    s.foundation.apply_motion = [config] {
        theme::motion::set_reduce_motion(theme::look::reduce_motion(config));
    };
    QPointer<Dashboard> self(&w);
    s.shell.switch_to_tab = [self](const QString& label) { return self && self->switch_to_tab(label); };
    s.shell.apply_theme = [self](const QString& theme) {
        if (self) self->apply_theme(theme);
    };
    // From a worker: the window may be gone by then.
    s.shell.run_on_main = [self](std::function<void()> fn) { on_gui_while(self, std::move(fn)); };
    s.hooks.poll_notes = [self] {
        if (self) self->poll_setting_conflicts();
    };
    settings_page::SettingConflictNotes* notes = w.setting_notes();
    s.hooks.setting_conflict_slot = [notes](const QStringList& anchors) -> QWidget* {
        return notes->setting_conflict_slot(anchors);
    };
    s.hooks.register_setting_target = [notes](const QString& anchor, QWidget* control) {
        notes->register_setting_target(anchor, control, QString::fromLatin1(settings_page::PAGE_SETTINGS));
    };
    // The Appearance section fills it in with its swatches.
    s.hooks.refresh_accent_swatches = [] {};
    // Sync's section comes from its driver, a child of the window made
    // before the pages.
    for (QObject* child : w.children()) {
        auto* source = dynamic_cast<SyncSectionSource*>(child);
        if (!source) continue;
        s.sync.build_sync_section = [alive = QPointer<QObject>(child), source](const QString& accent, QWidget* parent)
            -> surfaces::CollapsibleSection* { return alive ? source->build_sync_section(accent, parent) : nullptr; };
        break;
    }
    return s;
}

}  // namespace

QWidget* Dashboard::make_settings_page() {
    settings_page::SettingsServices s = window_settings_services(*this);
    s.sections[QString::fromLatin1(settings_page::kSectionTitle)] =
        [this](settings_page::SettingsPage&, QWidget* parent) { return build_local_ai_section(parent); };
    // The read-only identity card, built once with the page.
    s.sections[QStringLiteral("ACCOUNT")] = [this](settings_page::SettingsPage&, QWidget* parent) {
        auto* section = new surfaces::CollapsibleSection(QStringLiteral("ACCOUNT"), parent, false);
        section->addLayout(account_->build_account_section_body());
        return section;
    };
    // The one section built open: the History category always shows it
    // (left out when the frame has no History page).
    s.sections[QStringLiteral("HISTORY")] = [this](settings_page::SettingsPage&,
                                                   QWidget* parent) -> surfaces::CollapsibleSection* {
        QWidget* history = frame_.make_history_tab(*this, false);
        if (!history) return nullptr;
        auto* section = new surfaces::CollapsibleSection(QStringLiteral("HISTORY"), parent, true);
        section->addWidget(history);
        return section;
    };
    s.sections[QString::fromLatin1(agent_settings::kSectionTitle)] =
        [this](settings_page::SettingsPage& page, QWidget* parent) {
            return agent_access_settings()->make_agent_access_section(page, parent);
        };
    // Developer mode's section; the page asks whether to build it.
    if (DeveloperSection* developer = this->developer()) {
        s.sections[QStringLiteral("DEVELOPER")] = [this, developer](settings_page::SettingsPage&, QWidget* parent) {
            return developer->build_section(*this, QString::fromLatin1(settings_page::kSectionAccent), parent);
        };
        s.hooks.dev_reflow_columns = [this, developer](int avail) { developer->reflow_columns(*this, avail); };
    }
    companion_settings_ = new settings_page::CompanionSettings(ui(), companion_window(), this);
    companion_settings_->install(s);
    ai_mode()->install(s);
    settings_page::AppearanceWindow a;
    a.invalidate_ai_clients = [this] { invalidate_ai_clients(); };
    a.chat_window = [this]() -> QWidget* { return chat_widget_.data(); };
    a.chat_apply_theme = [this] {
        if (auto* chat = qobject_cast<chat::ChatWidget*>(chat_widget_.data())) chat->apply_theme();
    };
    a.chat_show_and_raise = [this] { show_chat_widget_now(); };
    a.hotkeys = [this] { return hotkey_manager(); };
    a.signed_in = [config = config_] { return config && load_session(*config).has_value(); };
    a.set_api_key = [config = config_](const std::string& key) {
        if (!config) throw std::runtime_error("no configuration");
        config->set_api_key(key);
    };
    a.check_api_key = [this](const std::string& key, std::function<void(int)> done) {
        std::string base = ai::VENDOR_BASE_URL;
        if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(get_ai())) base = engine->vendor_base_url();
        QPointer<Dashboard> self(this);
        start_on(*QThreadPool::globalInstance(), [self, base, key, done = std::move(done)] {
            const ai::KeyCheck check = ai::check_api_key(base, key);
            if (!self) return;
            self->run_on_main([self, done, verdict = static_cast<int>(check.verdict)] {
                if (self) done(verdict);
            });
        });
    };
    appearance_settings_ = new settings_page::AppearanceSettings(ui(), std::move(a), this);
    appearance_settings_->install(s);
    settings_page::FocusWindow f;
    f.list_input_devices = [] { return dictation::get_input_devices(); };
    f.window_history = [this] { return stores_.dictation_history; };
    f.window_dictionary = [this] { return stores_.dictation_dictionary; };
    f.show_helm = [this] { frame_.show_helm(*this); };
    f.open_dictionary_window = [this](DictationDictionary& store, QWidget*) {
        frame_.open_dictation_dictionary_window(*this, store);
    };
    f.show_history_popup = [this](DictationHistory& history, QWidget*) {
        return frame_.show_dictation_history_popup(*this, history);
    };
    f.on_whisper_model_changed = [this](QComboBox* list) { ai_mode()->_on_whisper_model_changed(list); };
    focus_settings_ = new settings_page::FocusSettings(ui(), std::move(f), this);
    focus_settings_->install(s);
    memory_profile()->install(s);
    install_backup_restore_section(*this, s);
    install_account_about_sections(s);
    privacy_settings()->install(s);
    auto* page = new settings_page::SettingsPage(std::move(s), this);
    settings_page_ = page;
    return page->make_settings_tab();
}

settings_page::SettingsPage* Dashboard::settings_page() const { return settings_page_; }

void Dashboard::install_account_about_sections(settings_page::SettingsServices& s) {
    settings_page::AccountAboutWindow a;
    a.config = config_;
    a.autosave_api_key = [this](settings_page::SettingsPage& page, QLineEdit* field) {
        if (appearance_settings_) appearance_settings_->autosave_api_key(page, field);
    };
    a.open_external_url = [this](const QString& url) { settings_page::open_external_url(ui(), url); };
    a.open_feedback_dialog = [this] { open_feedback_dialog(); };
    a.check_for_updates = [this](QAbstractButton* button) { frame_.outreach().check_for_updates(*this, button); };
    a.open_logs_folder = [this] { settings_page::open_logs_folder(ui(), this, config_); };
    a.show_data_transparency = [this] { show_data_transparency(*this); };
    account_about_ = new settings_page::AccountAboutSettings(std::move(a), this);
    account_about_->install(s);
}

settings_page::AccountAboutSettings* Dashboard::account_about() const { return account_about_; }

settings_page::CompanionWindow Dashboard::companion_window() {
    settings_page::CompanionWindow c;
    c.invalidate_ai_clients = [this] { invalidate_ai_clients(); };
    c.refresh_privacy_status = [this] { refresh_privacy_status(); };
    c.open_adaptive_review = [this] { frame_.open_adaptive_review(*this); };
    c.open_companion_activity = [this] { frame_.open_companion_activity(*this); };
    c.preview_sound = [this](const QString& sound) { frame_.outreach().preview_sound(*this, sound); };
    // Without co-working or Take a breath the page saves the switch alone
    // (each patches the section when it comes after the page).
    if (coworking())
        c.on_cowork_toggle = [this](bool on) {
            if (CoworkLink* link = coworking()) link->on_cowork_toggle(on);
        };
    if (calm_down())
        c.on_calm_down_toggle = [this](bool on) {
            if (CalmDownLink* link = calm_down()) link->on_calm_down_toggle(on);
        };
    c.show_chat_widget_now = [this] { show_chat_widget_now(); };
    c.schedule_saved = [this] {
        if (CheckinLink* link = checkins()) link->schedule_saved();
    };
    c.set_custom_rules_container = [this](QVBoxLayout* holder) {
        custom_rules_holder_ = holder;
        if (learned_) learned_->set_custom_rules_container(holder);
    };
    c.refresh_custom_rules_list = [this] { refresh_custom_rules_list(); };
    c.profiles = dynamic_cast<ai::ProfileStore*>(stores_.profile_store);
    return c;
}

settings_page::CompanionSettings* Dashboard::companion_settings() const { return companion_settings_; }

settings_page::AppearanceSettings* Dashboard::appearance_settings() const { return appearance_settings_; }

settings_page::FocusSettings* Dashboard::focus_settings() const { return focus_settings_; }

void Dashboard::open_dictation_dictionary() {
    if (focus_settings_) focus_settings_->open_dictation_dictionary();
}

void Dashboard::open_dictation_history() {
    if (focus_settings_) focus_settings_->open_dictation_history();
}

bool Dashboard::save_chat_widget_settings() {
    return companion_settings_ ? companion_settings_->save_chat_widget_settings() : false;
}

void Dashboard::show_chat_widget_now() {
    auto* chat = qobject_cast<chat::ChatWidget*>(chat_widget_.data());
    if (!chat) return;
    chat->show_and_raise();
    // In front means it takes the keyboard too; a window system that
    // refuses the activation leaves it shown and raised.
    if (chat->isVisible()) chat->activateWindow();
}

void Dashboard::set_learned_rules(learned_rules::LearnedRules* learned) {
    learned_ = learned;
    if (learned_ && custom_rules_holder_) {
        learned_->set_custom_rules_container(custom_rules_holder_);
        learned_->refresh_custom_rules_list();
    }
}

void Dashboard::show_saved_toast_text(const QString& text) {
    if (settings_page_) settings_page_->show_saved_toast_text(text);
}

void Dashboard::live_apply_setting(const QString& key) {
    try {
        if (settings_page_) settings_page_->live_apply_setting(key, json());
        else theme::look::apply_look_setting(config_, key.toStdString());
    } catch (const std::exception&) {
        log_caught("live apply");
    }
    // The companion may switch capture protection: the open windows follow
    // at once, as they do when the person flips the switch.
    try {
        const std::string k = key.toStdString();
        if (k == settings::hide_from_screen_capture.key() || k == settings::hide_from_screen_capture.path())
            refresh_capture_protection();
    } catch (...) {
        log_caught("live apply: capture protection");
    }
}

}  // namespace orvane::gui::dashboard
