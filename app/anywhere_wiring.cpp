#include "anywhere_wiring.h"

#include "hotkey_wiring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <memory>
#include <stdexcept>

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "ai/profile_store.h"
#include "core/shell_services.h"
#include "core/slot_census.h"
#include "gui/anywhere/anywhere_flows/anywhere_flows.h"
#include "gui/anywhere/anywhere_flows/telling.h"
#include "gui/anywhere/dictation/history_popup.h"
#include "gui/anywhere/quick_capture/quick_capture.h"
#include "gui/anywhere/screenshot_assist/screenshot_assist.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/preferences/settings/appearance_settings.h"
#include "gui/anywhere/shortcuts/cheat_sheet.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/startup_appearance/start_queue.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/monitor_thread.h"

namespace orvane::app {

namespace flows = gui::anywhere_flows;

flows::WindowSide window_side(gui::dashboard::Dashboard* window, ai::ProfileStore* profiles) {
    QPointer<gui::dashboard::Dashboard> w(window);
    flows::WindowSide side;
    side.set_dnd_minutes = [w](int minutes) {
        if (w) w->pause()._set_dnd_minutes(minutes);
    };
    side.open_wins = [w](bool focus_input) {
        if (!w) return;
        auto* lb = gui::looking_back::looking_back_of(*w);
        if (!lb) throw std::runtime_error("no wins in this window");
        lb->open_wins(focus_input);
    };
    side.roadmap_to_today = [w](const QString& title, const QString& goal_id) {
        if (w) gui::goal_links::links_for(*w).roadmap_to_today(title, goal_id);
    };
    side.add_from_anywhere = [w](const QString& text) -> std::pair<bool, QString> {
        gui::today::TodayPage* today = w ? gui::today::today_page_of(*w) : nullptr;
        if (!today) throw std::runtime_error("no Today page");
        return today->ops().add_from_anywhere(text);
    };
    // Before the Settings page exists: the sheet on its own, one at a time.
    side.show_shortcuts_cheatsheet = [w, open = std::make_shared<QPointer<QWidget>>()] {
        if (!w) return;
        if (auto* appearance = w->appearance_settings()) {
            appearance->show_shortcuts_cheatsheet();
            return;
        }
        if (*open) (*open)->close();
        auto* sheet = new gui::shortcuts::ShortcutsCheatSheet(w->config(), w->hotkey_manager());
        sheet->setAttribute(Qt::WA_DeleteOnClose, true);
        *open = sheet;
        sheet->show_centered();
    };
    side.refresh_brain_dump = [w] {
        if (!w) return;
        if (auto* tab = gui::capture::brain_dump_tab_of(*w)) tab->refresh();
    };
    side.smart_route_capture = [w](const QString& text, const QString& item_id) {
        if (w) gui::capture::capture_road(*w).smart_route_capture(text, item_id.toStdString());
    };
    side.show_dashboard = [w] {
        if (!w) return;
        w->showNormal();
        w->show_and_raise();
    };
    //     The ports outlive the window: once it is gone the message still
    //     goes up, on the floating card.
    side.say = [w, ui = window ? &window->ui() : nullptr](const QString& message,
                                                          const gui::surfaces::SayOptions& options) {
        if (ui) ui->say(w.data(), message, options);
    };
    side.toast = [w](const QString& message, const QString& kind, const QString& position) {
        if (!w) return;
        gui::surfaces::ToastOptions options;
        options.position = position;
        w->ui().toast_with(w.data(), kind, message, options);
    };
    side.onboarded = [profiles] { return profiles && profiles->is_onboarded(); };
    side.day_page_open = [w] {
        if (!w) return false;
        auto* pages = gui::day_page::day_pages_of(*w);
        return pages && pages->day_page() != nullptr;
    };
    side.in_front = [w] { return gui::surfaces::in_front(w.data()); };
    //     The tips take their turn in the window's start queue: the toast
    //     they put up holds the next ask until it has gone.
    side.in_turn = [w](const QString& name, int delay_ms, std::function<bool()> say_it) {
        if (!w) return;
        gui::startup_appearance::start_queue(w.data())
            .arm(name, delay_ms, [w, say_it = std::move(say_it)]() -> QWidget* {
                if (!w || !say_it()) return nullptr;
                return gui::surfaces::current_toast(w.data());
            });
    };
    return side;
}

flows::ChatSide chat_side(gui::chat::ChatWidget* chat) {
    QPointer<gui::chat::ChatWidget> c(chat);
    auto need = [c] {
        if (!c) throw std::runtime_error("no companion window");
        return c.data();
    };
    flows::ChatSide side;
    side.summon_centered = [need] { need()->summon_centered(); };
    side.show_and_raise = [need] { need()->show_and_raise(); };
    side.hide_widget = [c] {
        if (c) c->hide_widget();
    };
    side.toggle_docked = [need] { need()->toggle_docked(); };
    side.send_text = [need](const QString& text) { need()->send_text(text); };
    side.on_dismiss_helm_requested = [c](std::function<void()> fn) {
        if (c) QObject::connect(c.data(), &gui::chat::ChatWidget::dismiss_helm_requested, c.data(), std::move(fn));
    };
    side.add_companion_bubble = [c](const QString& text) {
        if (c) c->add_bubble(text, false);
    };
    return side;
}

flows::AnywhereFlows* wire_anywhere(const AnywhereWiring& in, AnywhereTools& tools) {
    if (!in.window) throw std::invalid_argument("the anywhere flows need the window");
    flows::FlowServices s;
    s.config = in.config;
    s.brain_dump = in.brain_dump;
    s.clipboard_history = in.clipboard_history;
    s.dictation_history = in.dictation_history;
    s.conversation = in.conversation;
    s.situation = in.situation;
    s.window = window_side(in.window, in.profiles);
    s.chat = chat_side(in.chat);
    QPointer<gui::dashboard::Dashboard> w(in.window);
    s.engine = [w]() -> std::shared_ptr<ai::CaptureEngine> {
        if (!w) return nullptr;
        std::shared_ptr<AIEngine> engine = w->monitor() ? w->monitor()->ai_ptr() : nullptr;
        if (!engine) engine = w->current_ai();
        return ai::capture_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(engine));
    };
    //     The popups' microphones record through the program's worker with
    //     the window's dictation stores and account, and toast through the
    //     window's ports.
    s.mic = gui::dictation::program_mic(in.window->speech());
    gui::helm::HelmStores stores{.missions = in.missions, .reminders = in.reminders, .goals = in.goals,
                                 .situation = in.situation};
    s.make_helm = [ui = &in.window->ui(), config = in.config, mic = s.mic, stores] {
        return new gui::helm::HelmOverlay(*ui, config, mic, stores);
    };
    s.make_quick_capture = [brain_dump = in.brain_dump, config = in.config, engine = s.engine, mic = s.mic] {
        return new gui::quick::QuickCapturePopup(brain_dump, config, engine(), mic);
    };
    s.make_region_capture = [] { return new gui::screenshot::RegionCapture(); };
    s.open_dictation_history = [ui = &in.window->ui()](DictationHistory* history) {
        return gui::dictation::show_dictation_history(*ui, history);
    };
    s.say_floating = [](const QString& message, int ms) { flows::_say_floating(message, ms); };
    s.cloud_off_note = [config = in.config] { return flows::_cloud_off_note(config); };
    s.clipboard_text = [] {
        QClipboard* clip = QGuiApplication::clipboard();
        return clip ? clip->text() : QString();
    };
    wiring::note("anywhere_flows::FlowServices", s);
    auto* made = new flows::AnywhereFlows(in.window->ui(), std::move(s), in.window);
    QPointer<flows::AnywhereFlows> f(made);
    auto op = [f](void (flows::AnywhereFlows::*fn)()) -> std::function<void()> {
        return [f, fn] {
            if (f) (f.data()->*fn)();
        };
    };
    if (!tools.show_quick_capture) tools.show_quick_capture = op(&flows::AnywhereFlows::show_quick_capture);
    if (!tools.show_quick_add) tools.show_quick_add = op(&flows::AnywhereFlows::show_quick_add);
    if (!tools.start_screenshot_assist) tools.start_screenshot_assist = op(&flows::AnywhereFlows::start_screenshot_assist);
    if (!tools.show_clipboard) tools.show_clipboard = op(&flows::AnywhereFlows::show_clipboard);
    if (!tools.show_text_transform) tools.show_text_transform = op(&flows::AnywhereFlows::show_text_transform);
    if (auto* m = flows::WindowMembers::of(in.window)) {
        m->_show_quick_capture = tools.show_quick_capture;
        m->_show_quick_add = tools.show_quick_add;
        m->_show_helm = op(&flows::AnywhereFlows::show_helm);
        m->_start_screenshot_assist = tools.start_screenshot_assist;
        m->_show_clipboard = tools.show_clipboard;
        m->_show_text_transform = tools.show_text_transform;
        m->_show_dictation_history = op(&flows::AnywhereFlows::show_dictation_history);
        m->_toggle_companion = op(&flows::AnywhereFlows::toggle_companion);
        m->close_helm_if_visible = [f] {
            if (f) f->close_helm_if_visible();
        };
        m->_dictation_history = in.dictation_history;
        // The selection tools, when their flows are in this build.
        if (!m->_start_write_into_field) m->_start_write_into_field = tools.start_write_into_field;
        if (!m->_start_rewrite_selection) m->_start_rewrite_selection = tools.start_rewrite_selection;
        if (!m->_start_selection_actions) m->_start_selection_actions = tools.start_selection_actions;
        if (!m->_smart_paste) m->_smart_paste = tools.smart_paste;
        if (!m->_show_snippet_picker) m->_show_snippet_picker = tools.show_snippet_picker;
    }
    return made;
}

std::function<void()> helm_member(gui::dashboard::Dashboard* window) {
    QPointer<gui::dashboard::Dashboard> w(window);
    return [w] {
        auto* m = w ? w->findChild<flows::WindowMembers*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        if (m && m->_show_helm) m->_show_helm();
    };
}

void add_anywhere_keys(HotkeyWiring& keys, flows::AnywhereFlows* made) {
    if (!made) return;
    QPointer<flows::AnywhereFlows> f(made);
    keys.helm = [f] {
        if (f) f->show_helm();
    };
    keys.companion = [f] {
        if (f) f->toggle_companion();
    };
    keys.after_dictation = [f] {
        if (f) f->schedule_tips();
    };
}

}  // namespace orvane::app
