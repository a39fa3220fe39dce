// The window's side of the Settings page: the services the page reaches
// the window through, the sections built so far, and the entry points the
// rest of the program calls on the page.
#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/log.h"
#include "gui/dashboard/dashboard.h"
#include "gui/settings/local_ai_section.h"
#include "gui/settings/setting_conflict_notes.h"
#include "gui/settings/settings_page.h"
#include "gui/surfaces/collapsible.h"
#include "gui/theme/look_apply.h"

namespace orvane::gui::dashboard {

void Dashboard::make_setting_notes() {
    settings_page::NotesServices n;
    n.config = config_;
    n.settings_page = [this] { return settings_page(); };
    n.switch_to_tab = [this](const QString& label) { return switch_to_tab(label); };
    n.show_apps_sites_page = [this] { show_apps_sites_page(false); };
    n.open_quiet_menu = [this] { pause()._open_dnd_menu(); };
    notes_ = new settings_page::SettingConflictNotes(std::move(n), this);
    // The window's 3000 ms refresh polls through the first (with the Focus
    // pill), its build repaints through the second; the Quiet panel adds
    // its notes and its blocks line through the last two.
    if (!hooks_.poll_setting_conflicts)
        hooks_.poll_setting_conflicts = [](Dashboard& w) { settings_page::poll_notes(w.setting_notes()); };
    if (!hooks_.refresh_setting_conflicts)
        hooks_.refresh_setting_conflicts = [](Dashboard& w) { w.setting_notes()->refresh_setting_conflicts(); };
    if (!hooks_.add_quiet_conflict_note)
        hooks_.add_quiet_conflict_note = [](Dashboard& w, QMenu* menu, const QString& type) {
            w.setting_notes()->add_quiet_conflict_note(menu, type);
        };
    if (!hooks_.add_quiet_blocks_line)
        hooks_.add_quiet_blocks_line = [](Dashboard& w, QMenu* menu) { w.setting_notes()->add_quiet_blocks_line(menu); };
}

QWidget* Dashboard::make_settings_page() {
    settings_page::SettingsServices s;
    s.core.config = config_;
    s.shell.switch_to_tab = [this](const QString& label) { return switch_to_tab(label); };
    s.shell.apply_theme = [this](const QString& theme) { apply_theme(theme); };
    // From a worker: the window may be gone by then.
    s.shell.run_on_main = [self = QPointer<Dashboard>(this)](std::function<void()> fn) {
        if (self) self->run_on_main(std::move(fn));
    };
    s.hooks.poll_notes = [this] { hooks_.poll_setting_conflicts(*this); };
    s.hooks.setting_conflict_slot = [this](const QStringList& anchors) -> QWidget* {
        return notes_->setting_conflict_slot(anchors);
    };
    s.hooks.register_setting_target = [this](const QString& anchor, QWidget* control) {
        notes_->register_setting_target(anchor, control, QString::fromLatin1(settings_page::PAGE_SETTINGS));
    };
    s.sections[QString::fromLatin1(settings_page::kSectionTitle)] =
        [this](settings_page::SettingsPage&, QWidget* parent) { return build_local_ai_section(parent); };
    auto* page = new settings_page::SettingsPage(std::move(s), this);
    settings_page_ = page;
    return page->make_settings_tab();
}

settings_page::SettingsPage* Dashboard::settings_page() const { return settings_page_; }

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
}

}  // namespace orvane::gui::dashboard
