// The window's side of what Orvane remembers, the onboarding and profile
// section, the two clears, Quit and Download my data: the stores, the
// monitor and the neighbours' operations they reach.
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/store_flush.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/preferences/settings/data_download.h"
#include "gui/preferences/settings/memory_profile.h"

namespace orvane::gui::dashboard {

settings_page::MemoryProfileSettings* Dashboard::memory_profile() {
    if (memory_profile_) return memory_profile_;
    settings_page::MemoryProfileWindow m;
    m.profiles = dynamic_cast<ai::ProfileStore*>(stores_.profile_store);
    m.conversation = stores_.conversation;
    m.monitor = [this] { return monitor_; };
    m.run_onboarding_wizard = [this] { frame_.run_onboarding_wizard(*this); };
    m.refresh_today = [this] { refresh_today(); };
    // Each lets its failure through: the section logs it and goes on.
    m.draft_goals_from_onboarding = [this] { draft_my_goals_from_onboarding(); };
    m.apply_fully_local_choice = [this] { apply_fully_local_choice_from_setup(); };
    m.refresh_overview = [this] { refresh_overview(); };
    m.refresh_history = [this] { refresh_history(); };
    m.window = [this]() -> QWidget* { return this; };
    memory_profile_ = new settings_page::MemoryProfileSettings(ui(), std::move(m), this);
    return memory_profile_;
}

settings_page::DataDownload* Dashboard::data_download() {
    if (data_download_) return data_download_;
    settings_page::DataDownloadWindow d;
    d.config = config_;
    d.window = [this]() -> QWidget* { return this; };
    d.flush_stores = [] { flush_all_store_writers(); };
    data_download_ = new settings_page::DataDownload(ui(), std::move(d), this);
    return data_download_;
}

void Dashboard::export_data_now() { data_download()->export_data_now(); }

void Dashboard::clear_conversation() { memory_profile()->clear_conversation(); }

void Dashboard::clear_stats() { memory_profile()->clear_stats(); }

}  // namespace orvane::gui::dashboard
