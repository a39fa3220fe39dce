#include "selection_wiring.h"

#include <stdexcept>
#include <string>

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "core/handover.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "gui/anywhere/anywhere_flows/telling.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/anywhere/selection_flows/selection_flows.h"
#include "gui/anywhere/shortcuts/snippet_expander.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "oslayer/key_injection.h"

namespace orvane::app {

using gui::selection_flows::SelectionFlows;

SelectionFlows* wire_selection_flows(const SelectionWiring& in) {
    wiring::note("SelectionWiring", in);
    if (!in.window) return nullptr;
    if (!in.tools || !in.expand_snippet) throw std::invalid_argument("the selection flows need the shell's slots");
    gui::dashboard::Dashboard* w = in.window;
    gui::selection_flows::FlowServices s;
    s.config = in.config;
    s.snippets = in.snippets;
    s.window = w;
    s.mic = gui::dictation::program_mic(w->speech());
    //     The Rera is closed through the window's member, asked at the
    //     moment the picker opens.
    s.close_helm = [w] {
        auto* m = w->findChild<gui::anywhere_flows::WindowMembers*>(QString(), Qt::FindDirectChildrenOnly);
        if (m && m->close_helm_if_visible) m->close_helm_if_visible();
    };
    //     One way of telling and one fully-local line for every anywhere tool.
    s.say_floating = [](const QString& message, int ms) { gui::anywhere_flows::_say_floating(message, ms); };
    s.cloud_off_note = [config = in.config] { return gui::anywhere_flows::_cloud_off_note(config); };
    s.engine = [w]() -> std::shared_ptr<ai::CaptureEngine> {
        if (auto engine = std::dynamic_pointer_cast<ai::AIEngine>(w->get_ai())) return ai::capture_engine_of(engine);
        return nullptr;
    };
    s.run_on_main = [live = QPointer<gui::dashboard::Dashboard>(w)](std::function<void()> fn) {
        on_gui_while(live, std::move(fn));
    };
    s.confirm_reminder = [w](const QString& content, double fire_at, const QString& source, double appointment,
                             long long travel, long long prep) {
        return gui::capture::capture_road(*w).confirm_reminder(content, fire_at, source, appointment, travel, prep);
    };
    s.add_action_items = [w](const QStringList& lines) {
        gui::today::TodayPage* today = gui::today::today_page_of(*w);
        if (!today) throw std::runtime_error("the Today page is not built");
        return today->ops().add_action_items(lines);
    };
    s.start_background = gui::selection_flows::background_thread;
    s.clipboard = std::make_shared<gui::selection_flows::SystemClipboard>();
    wiring::note("selection_flows::FlowServices", s);
    auto* flows = new SelectionFlows(w->ui(), std::move(s), w);

    AnywhereTools& t = *in.tools;
    if (!t.start_write_into_field) t.start_write_into_field = [flows] { flows->start_write_into_field(); };
    if (!t.start_rewrite_selection) t.start_rewrite_selection = [flows] { flows->start_rewrite_selection(); };
    if (!t.start_selection_actions) t.start_selection_actions = [flows] { flows->start_selection_actions(); };
    if (!t.smart_paste) t.smart_paste = [flows] { flows->smart_paste(); };
    if (in.snippets && !t.show_snippet_picker) t.show_snippet_picker = [flows] { flows->show_snippet_picker(); };
    //     The window's members reach the same flows.
    if (auto* m = gui::anywhere_flows::WindowMembers::of(w)) {
        m->_start_write_into_field = t.start_write_into_field;
        m->_start_rewrite_selection = t.start_rewrite_selection;
        m->_start_selection_actions = t.start_selection_actions;
        m->_smart_paste = t.smart_paste;
        m->_show_snippet_picker = t.show_snippet_picker;
        if (in.snippets) m->_open_snippet_manager = [flows] { flows->open_snippet_manager(); };
    }
    //     The flows are the window's child: they live as long as the
    //     program, and the snippet watch stops at quit, before they go.
    auto& expand = *in.expand_snippet;
    if (in.snippets) expand = [flows](const std::string& s) { flows->_expand(s); };
    return flows;
}

std::unique_ptr<gui::shortcuts::SnippetExpander> start_snippet_watch(const ConfigManager& config,
                                                                     const ShellServices& shell,
                                                                     SensitiveNow sensitive) {
    if (!settings::snippet_expansion_enabled.get(config)) return nullptr;
    //     The snippet watch runs only over a real list of shortcuts.
    if (!shell.snippet_shortcuts) {
        log::info("Snippet inline-expansion: no snippets in this build");
        return nullptr;
    }
    try {
        auto watch = std::make_unique<gui::shortcuts::SnippetExpander>(shell.snippet_shortcuts, shell.expand_snippet);
        watch->set_guards([] { return os::foreground_window(); }, std::move(sensitive));
        std::string why;
        const bool started = watch->start(&why);
        log::infof("Snippet inline-expansion started: %s", started);
        if (!started) log::warningf("Snippet expansion could not start: %s", why);
        return watch;
    } catch (const std::exception& e) {
        log::infof("Snippet expander wiring failed: %s", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace orvane::app
