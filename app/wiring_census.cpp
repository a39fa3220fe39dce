#include "wiring_census.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "core/log.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/nudges/interventions/interventions.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/capture_actions.h"
#include "gui/notes/capture/capture_road.h"
#include "gui/notes/capture/topic_naming.h"
#include "gui/calendar_clock/reminders/reminder_firing.h"
#include "gui/preferences/account/account_page.h"
#include "gui/preferences/settings/account_about.h"
#include "gui/preferences/settings/ai_mode_diagnostics.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/preferences/settings/companion_settings.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/preferences/settings/focus_settings.h"
#include "gui/preferences/settings/local_ai_section.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/preferences/settings/memory_profile.h"
#include "gui/preferences/settings/privacy_settings.h"
#include "gui/preferences/settings/settings_page.h"
#include "gui/window/sidebar/later_page.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "gui/day/today/today_page.h"
#include "planning_wiring.h"

namespace orvane::app {

namespace {

// The objects whose parts live on, each one the program makes.
struct LiveObjects {
    const ShellServices* shell = nullptr;
    gui::dashboard::Dashboard* window = nullptr;
    gui::interventions::Interventions* interventions = nullptr;
    gui::today::TodayPage* today = nullptr;
    gui::looking_back::LookingBack* looking_back = nullptr;
    gui::reminders::ReminderFiring* reminder_firing = nullptr;
    gui::settings_page::DataSafety* data_safety = nullptr;
    PlanningController* planning = nullptr;
    gui::anywhere_flows::WindowMembers* window_members = nullptr;
    gui::capture::BrainDumpTab* brain_dump = nullptr;
    gui::capture::CaptureActionsController* capture_actions = nullptr;
    gui::capture::CaptureRoad* capture_road = nullptr;
    gui::capture::TopicNaming* topic_naming = nullptr;
    gui::learning::AmbientLearning* ambient = nullptr;
    gui::learning::LearningTab* learning = nullptr;
    gui::chat::ChatWidget* chat = nullptr;
    // The data-safety part is made with the Settings page (or by a restore
    // at start), the capture actions with the Brain Dump, each tab with its
    // page: until someone opens one, its parts are still to come.
    bool settings_waiting = false;
    bool brain_dump_waiting = false;
    bool learning_waiting = false;

    template <class Census>
    void describe(Census& c) const {
        c.required("shell", shell);
        c.required("window", window);
        c.required("interventions", interventions);
        c.required("today", today);
        c.required("looking_back", looking_back);
        c.required("reminder_firing", reminder_firing);
        if (settings_waiting) c.may_lack("data_safety", data_safety, "the Settings page is not built yet");
        else c.required("data_safety", data_safety);
        c.required("planning", planning);
        c.required("window_members", window_members);
        if (brain_dump_waiting) {
            c.may_lack("brain_dump", brain_dump, "the Brain Dump page is not built yet");
            c.may_lack("capture_actions", capture_actions, "the Brain Dump page is not built yet");
        } else {
            c.required("brain_dump", brain_dump);
            c.required("capture_actions", capture_actions);
        }
        c.required("capture_road", capture_road);
        c.required("topic_naming", topic_naming);
        c.required("ambient", ambient);
        if (learning_waiting) c.may_lack("learning", learning, "the Learning page is not built yet");
        else c.required("learning", learning);
        c.required("chat", chat);
    }
};

// A page among the window's pages (the page or its wrapper's child, or
// what a page built later holds): a search of the whole window would cost
// more than the census.
template <class Page>
Page* page_of(gui::dashboard::Dashboard& w) {
    if (!w.tabs()) return nullptr;
    for (int i = 0; i < w.tabs()->count(); ++i) {
        QWidget* page = w.tabs()->widget(i);
        if (gui::sidebar::LaterPage* later = gui::sidebar::later_page_in(page)) page = later->page();
        if (auto* found = qobject_cast<Page*>(page)) return found;
        if (auto* found = page ? page->findChild<Page*>(QString(), Qt::FindDirectChildrenOnly) : nullptr)
            return found;
    }
    return nullptr;
}

LiveObjects live_objects(const CensusParts& p) {
    LiveObjects o;
    o.shell = p.shell;
    o.window = p.window;
    o.interventions = p.interventions;
    if (gui::dashboard::Dashboard* w = p.window) {
        o.today = page_of<gui::today::TodayPage>(*w);
        o.looking_back = gui::looking_back::looking_back_of(*w);
        o.reminder_firing = gui::reminders::reminder_firing_of(*w);
        o.data_safety = w->findChild<gui::settings_page::DataSafety*>(QString(), Qt::FindDirectChildrenOnly);
        const QStringList waiting = w->waiting_pages();
        o.settings_waiting = waiting.contains(QStringLiteral("Settings"));
        o.learning_waiting = waiting.contains(QStringLiteral("Learning"));
        o.brain_dump_waiting = waiting.contains(QStringLiteral("Brain Dump"));
        o.planning = PlanningController::of(w);
        o.window_members = w->findChild<gui::anywhere_flows::WindowMembers*>(QString(), Qt::FindDirectChildrenOnly);
        o.brain_dump = page_of<gui::capture::BrainDumpTab>(*w);
        o.capture_actions = w->findChild<gui::capture::CaptureActionsController*>(QStringLiteral("captureActions"),
                                                                                  Qt::FindDirectChildrenOnly);
        o.capture_road =
            w->findChild<gui::capture::CaptureRoad*>(QStringLiteral("captureRoad"), Qt::FindDirectChildrenOnly);
        o.topic_naming =
            w->findChild<gui::capture::TopicNaming*>(QStringLiteral("topicNaming"), Qt::FindDirectChildrenOnly);
        o.ambient = gui::learning::ambient_learning_of(*w);
        o.learning = page_of<gui::learning::LearningTab>(*w);
        o.chat = qobject_cast<gui::chat::ChatWidget*>(w->chat_widget());
    }
    return o;
}

void read_live(wiring::Census& c, const LiveObjects& o) {
    if (o.shell) c.read("ShellServices", *o.shell);
    c.read("Program", o);
    if (o.window) {
        c.read("LaterParts", o.window->later_parts());
        c.read("PageLinks", o.window->page_links());
        c.read("OptionalParts", o.window->optional_parts());
        c.read("PageBuilders", o.window->pages());
        if (const gui::account::AccountPage* account = o.window->account_page())
            c.read("account::AccountServices", account->services());
        if (const gui::settings_page::SettingsPage* settings = o.window->settings_page())
            c.read("SettingsServices", settings->services());
        if (gui::settings_page::CompanionSettings* companion = o.window->companion_settings())
            c.read("CompanionWindow", companion->window());
        if (gui::settings_page::AppearanceSettings* appearance = o.window->appearance_settings())
            c.read("AppearanceWindow", appearance->window());
        if (gui::settings_page::LocalAiSection* local = o.window->local_ai())
            c.read("LocalAiWindow", local->window());
        if (gui::settings_page::AccountAboutSettings* about = o.window->account_about())
            c.read("AccountAboutWindow", about->window());
        if (gui::settings_page::FocusSettings* focus = o.window->focus_settings())
            c.read("FocusWindow", focus->window());
        // These are made with the Settings page; asking the window for them
        // would make them.
        if (auto* ai_mode = o.window->findChild<gui::settings_page::AiModeDiagnostics*>(QString(),
                                                                                       Qt::FindDirectChildrenOnly))
            c.read("AiModeWindow", ai_mode->window());
        if (auto* privacy = o.window->findChild<gui::settings_page::PrivacySettings*>(QString(),
                                                                                     Qt::FindDirectChildrenOnly))
            c.read("PrivacyWindow", privacy->window());
        if (auto* memory = o.window->findChild<gui::settings_page::MemoryProfileSettings*>(QString(),
                                                                                         Qt::FindDirectChildrenOnly))
            c.read("MemoryProfileWindow", memory->window());
    }
    if (o.interventions) c.read("interventions::Inputs", o.interventions->inputs());
    if (o.today) c.read("TodayWindow", o.today->window());
    if (o.looking_back) c.read("LookingBackOptions", o.looking_back->options());
    if (o.reminder_firing) c.read("FiringSurfaces", o.reminder_firing->surfaces());
    if (o.data_safety) c.read("DataSafetyOptional", o.data_safety->optional());
    if (o.window_members) c.read("WindowMembers", *o.window_members);
    if (o.brain_dump) c.read("capture::TabServices", o.brain_dump->services());
    if (o.capture_actions) c.read("capture::ActionServices", o.capture_actions->services());
    if (o.capture_road) c.read("capture::RoadServices", o.capture_road->services());
    if (o.topic_naming) c.read("capture::TopicServices", o.topic_naming->services());
    if (o.ambient) c.read("AmbientSources", o.ambient->sources());
    if (o.learning) c.read("LearningTabServices", o.learning->services());
    if (o.chat) c.read("ChatWidget", *o.chat);
}

}  // namespace

CensusResult take_wiring_census(const CensusParts& parts, CensusPages pages) {
    // The pages' own slots are filled as each page is built.
    if (parts.window && pages == CensusPages::Every) parts.window->build_waiting_pages();
    const auto start = std::chrono::steady_clock::now();
    wiring::Census census;
    read_live(census, live_objects(parts));
    census.add(wiring::noted());
    CensusResult out;
    std::set<std::string> seen;
    for (const std::string& name : census.empty())
        if (seen.insert(name).second) out.empty.push_back(name);
    for (const std::string& name : census.lacking())
        if (seen.insert(name).second) out.lacking.push_back(name);
    out.slot_count = census.slot_count();
    out.part_count = census.part_count();
    const auto live_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    out.milliseconds = static_cast<double>(live_ns + wiring::noted_nanoseconds()) / 1e6;
    return out;
}

std::string census_verdict(const CensusResult& result) {
    if (result.empty.empty()) return "SELFTEST OK";
    std::string line = "SELFTEST: empty required slots:";
    for (std::size_t i = 0; i < result.empty.size(); ++i) line += (i ? ", " : " ") + result.empty[i];
    return line;
}

void log_wiring_census(const CensusResult& r) {
    char ms[32];
    std::snprintf(ms, sizeof ms, "%.3f", r.milliseconds);
    if (r.empty.empty()) {
        log::infof("Wiring census: every required slot is filled (%d slots in %d parts, %s ms)", r.slot_count,
                   r.part_count, std::string(ms));
    } else {
        log::warningf("Wiring census: %d required slot(s) empty (%d slots in %d parts, %s ms)",
                      static_cast<int>(r.empty.size()), r.slot_count, r.part_count, std::string(ms));
        for (const std::string& name : r.empty) log::warningf("Wiring census: empty required slot %s", name);
    }
    if (r.lacking.empty()) return;
    std::string lacking;
    for (std::size_t i = 0; i < r.lacking.size(); ++i) lacking += (i ? ", " : "") + r.lacking[i];
    log::infof("Wiring census: this run goes without %s", lacking);
}

void log_wiring_census_soon(const CensusParts& parts) {
    // Once a run, whoever asks.
    if (!QCoreApplication::instance() || !log::first_time("wiring census")) return;
    // Over the pages built by then: the census builds none of its own (a
    // page nobody opened stays unbuilt; the self-test reads every page).
    // The window and the interventions are watched: the program may be
    // going by then.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [shell = parts.shell, window = QPointer<gui::dashboard::Dashboard>(parts.window),
                        interventions = QPointer<gui::interventions::Interventions>(parts.interventions),
                        had_window = parts.window != nullptr, had_interventions = parts.interventions != nullptr] {
                           if ((had_window && !window) || (had_interventions && !interventions)) return;
                           log_wiring_census(take_wiring_census(
                               {.shell = shell, .window = window.data(), .interventions = interventions.data()}));
                       });
}

}  // namespace orvane::app
