// The window's side of the Local AI section: what the section may reach of
// the window and the section's collapsible card, which the Settings page
// files under its account category.
#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ai/ai_engine.h"
#include "core/caught.h"
#include "core/log.h"
#include "core/handover.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/theme/look_apply.h"
#include "gui/theme/tokens.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::dashboard {

std::shared_ptr<AIEngine> Dashboard::current_ai() const {
    if (monitor_)
        if (auto engine = monitor_->ai_ptr()) return engine;
    return ai_;
}

void Dashboard::invalidate_ai_clients() {
    std::vector<std::function<void()>> engines;
    const auto add = [&engines](const std::shared_ptr<AIEngine>& e) {
        if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(e))
            engines.emplace_back([engine] { engine->invalidate_client(); });
    };
    if (monitor_) add(monitor_->ai_ptr());
    add(ai_);
    theme::look::invalidate_ai_clients(engines);
}

void Dashboard::refresh_privacy_status() {
    try {
        // The card, once the PRIVACY section exists, follows every caller:
        // the shell after a pause or quiet change, the AI mode, vision chat.
        if (privacy_settings_) privacy_settings_->_refresh_privacy_status();
    } catch (const std::exception&) {
        log_caught("privacy status refresh");
    }
}

surfaces::CollapsibleSection* Dashboard::local_section() const { return local_section_; }

settings_page::LocalAiSection* Dashboard::local_ai() const { return local_ai_; }

surfaces::CollapsibleSection* Dashboard::build_local_ai_section(QWidget* parent) {
    if (local_section_) return local_section_;
    auto* section = new surfaces::CollapsibleSection(
        QString::fromLatin1(settings_page::kSectionTitle), parent,
        surfaces::CollapsibleSection::Options{.expanded = false, .accent = QString::fromLatin1(settings_page::kSectionAccent)});
    settings_page::LocalAiWindow w;
    w.config = config_;
    w.engine = [self = QPointer<Dashboard>(this)] { return self ? self->current_ai() : nullptr; };
    w.invalidate_ai_clients = [this] { invalidate_ai_clients(); };
    w.refresh_privacy_status = [this] { refresh_privacy_status(); };
    w.open_settings_category = [this](const QString& category) { return open_settings_category(category); };
    w.switch_to_tab = [this](const QString& label) { return switch_to_tab(label); };
    // From the section's workers: the window may be gone by then.
    w.run_on_main = [self = QPointer<Dashboard>(this)](std::function<void()> fn) {
        on_gui_while(self, std::move(fn));
    };
    w.section = section;
    w.ai_mode_buttons = &ai_mode_buttons_;
    auto* local = new settings_page::LocalAiSection(ui_, std::move(w), settings_page::default_local_ai_seams(ui_), section);
    section->setContentLayout(local->_build_local_ai_body());
    local_section_ = section;
    local_ai_ = local;
    return section;
}

void Dashboard::show_local_ai_setup() {
    if (local_ai_) local_ai_->show_local_ai_setup();
}

bool Dashboard::apply_fully_local_choice_from_setup() {
    return local_ai_ ? local_ai_->apply_fully_local_choice_from_setup() : false;
}

}  // namespace orvane::gui::dashboard
