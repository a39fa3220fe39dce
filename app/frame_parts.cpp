#include "frame_parts.h"

#include <QPointer>
#include <memory>
#include <optional>

#include "anywhere_wiring.h"
#include "companion_wiring.h"
#include "core/slot_census.h"
#include "gui/anywhere/dictation/dictionary_window.h"
#include "gui/anywhere/dictation/history_popup.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/anywhere/teleprompter/teleprompter_hook.h"
#include "gui/day/looking_back/history_page.h"
#include "gui/preferences/phone_app/phone_app_dialog.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/features_directory/features_directory.h"
#include "gui/window/help/tab_help.h"
#include "gui/window/palette/palette_index.h"
#include "gui/window/palette/window_keys.h"
#include "gui/window/tour/tour.h"
#include "monitor/monitor_thread.h"
#include "setup_wiring.h"

namespace orvane::app {

using gui::dashboard::Dashboard;

QWidget* ProgramFrame::wrap_page(Dashboard& window, QWidget* page, const QString& label, const QString& gear,
                                 bool help) {
    return gui::help::tab_help_of(window).wrap_page(page, label, gear, help);
}

void ProgramFrame::show_tab_help(Dashboard& window, const QString& label) { gui::help::show_tab_help(window, label); }

void ProgramFrame::refresh_help_links(Dashboard& window) { gui::help::refresh_help_links(window); }

void ProgramFrame::mark_all_tab_help_read(Dashboard& window) {
    gui::help::tab_help_of(window).mark_all_tab_help_read();
}

void ProgramFrame::on_tour_link(Dashboard& window) { gui::help::tab_help_of(window).on_tour_link(); }

void ProgramFrame::open_command_palette(Dashboard& window) { gui::palette::open_command_palette(window); }

void ProgramFrame::bind_shortcuts(Dashboard& window) { gui::palette::bind_shortcuts(window); }

void ProgramFrame::start_dashboard_tour(Dashboard& window) { gui::tour::start_dashboard_tour(window); }

void ProgramFrame::open_features_directory(Dashboard& window) {
    gui::features_directory::run_features_directory(window);
}

void ProgramFrame::toggle_teleprompter(Dashboard& window) { gui::teleprompter::toggle_for_window(window); }

void ProgramFrame::open_phone_app(Dashboard& window) { gui::phone_app::run_phone_app(window.ui(), &window); }

QWidget* ProgramFrame::make_history_tab(Dashboard& window, bool scrolls) {
    gui::looking_back::HistorySources hs;
    hs.missions = window.stores().mission_store;
    hs.cowork = window.stores().cowork_store;
    QPointer<Dashboard> win(&window);
    hs.usage = [win](int days) -> std::optional<gui::looking_back::AppSecondsList> {
        if (!win || !win->monitor()) return std::nullopt;
        return win->monitor()->stats().get_range(days);
    };
    wiring::note("HistorySources", hs);
    auto* page = new gui::looking_back::HistoryPage(window.ui(), std::move(hs), &window);
    return page->make_history_tab(scrolls);
}

void ProgramFrame::refresh_history(Dashboard& window) {
    for (auto* page : window.findChildren<gui::looking_back::HistoryPage*>(Qt::FindDirectChildrenOnly))
        page->refresh_history();
}

void ProgramFrame::open_adaptive_review(Dashboard& window) { app::open_adaptive_review(window); }

void ProgramFrame::open_companion_activity(Dashboard& window) { app::open_companion_activity(window); }

void ProgramFrame::show_helm(Dashboard& window) { helm_member(&window)(); }

void ProgramFrame::open_dictation_dictionary_window(Dashboard& window, DictationDictionary& store) {
    std::unique_ptr<gui::dictation::DictationDictionaryDialog> done(
        gui::dictation::open_dictation_dictionary(window.ui(), &window, &store));
}

QWidget* ProgramFrame::show_dictation_history_popup(Dashboard& window, DictationHistory& history) {
    return gui::dictation::show_dictation_history(window.ui(), &history);
}

void ProgramFrame::setup_brain_dump_topic_timer(Dashboard& window) {
    gui::capture::setup_brain_dump_topic_timer(window);
}

void ProgramFrame::run_onboarding_wizard(Dashboard& window) { rerun_onboarding_wizard(window); }

}  // namespace orvane::app
