#include "gui/developer/dev_probes/window_sources.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/caught.h"
#include "data/dictation_history.h"
#include "data/learning_store.h"
#include "gui/anywhere/anywhere_flows/window_members.h"
#include "gui/day/autocomplete_confirm/autocomplete_confirm.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/anywhere/dictation/dictation_pill.h"
#include "gui/anywhere/dictation/window_handles.h"
#include "gui/preferences/feedback/feedback_dialog.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/flashcards/learning/learning_tab.h"
#include "gui/flashcards/learning/learning_wiring.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/tap_hold.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/day/today/mission_hero.h"
#include "orvane_version.h"

namespace orvane::gui::dev_probes {

namespace {

// Holds the monitor's holds as a child of the window.
class HoldsHolder : public QObject {
public:
    using QObject::QObject;
    std::shared_ptr<drift_holds::DriftHolds> holds;
};

anywhere_flows::WindowMembers* members(dashboard::Dashboard& w) { return anywhere_flows::WindowMembers::of(&w); }

// A member of the window looked up at the press, so one filled after the
// developer section was built still works.
std::function<void()> member(dashboard::Dashboard& window, std::function<void()> anywhere_flows::WindowMembers::*slot) {
    QPointer<dashboard::Dashboard> w(&window);
    return [w, slot] {
        if (!w) return;
        auto* m = members(*w);
        if (!m || !(m->*slot)) throw NotInThisWindow();
        (m->*slot)();
    };
}

// The Learning page's tab, built now when nobody has opened the page yet.
learning::LearningTab* learning_tab(dashboard::Dashboard* w) {
    if (!w) return nullptr;
    w->build_page(QStringLiteral("Learning"));
    return w->findChild<learning::LearningTab*>();
}

}  // namespace

void set_drift_holds(dashboard::Dashboard& window, std::shared_ptr<drift_holds::DriftHolds> holds) {
    auto* holder = window.findChild<HoldsHolder*>(QStringLiteral("devDriftHolds"), Qt::FindDirectChildrenOnly);
    if (!holder) {
        holder = new HoldsHolder(&window);
        holder->setObjectName(QStringLiteral("devDriftHolds"));
    }
    holder->holds = std::move(holds);
}

std::shared_ptr<drift_holds::DriftHolds> drift_holds_of(dashboard::Dashboard& window) {
    auto* holder = window.findChild<HoldsHolder*>(QStringLiteral("devDriftHolds"), Qt::FindDirectChildrenOnly);
    return holder ? holder->holds : nullptr;
}

DevOutlets window_outlets(dashboard::Dashboard& window,
                          std::function<void(const QString& title, const QString& message, bool error)> result) {
    DevOutlets o;
    QPointer<dashboard::Dashboard> w(&window);
    // The window's ports outlive it, so a box asked for after it went still shows.
    controls::UiPorts* ui = &window.ui();
    o.result = std::move(result);
    o.toast = [w, ui](const QString& message, const QString& kind) {
        if (w) ui->toast(w, kind, message);
    };
    o.toast_top = [w, ui](const QString& message) {
        surfaces::ToastOptions top;
        top.position = QStringLiteral("top");
        if (w) ui->toast_with(w, QStringLiteral("info"), message, top);
    };
    o.message_box = [w, ui](const QString& title, const QString& text, bool warning) {
        (void)warning;
        ui->alert(w, title, controls::plain_html(text));
    };
    return o;
}

std::vector<std::string> absent_hooks(dashboard::Dashboard& window) {
    std::vector<std::string> out;
    using M = anywhere_flows::WindowMembers;
    const auto* m = members(window);
    const std::pair<const char*, std::function<void()> M::*> hooks[] = {
        {"_show_quick_add", &M::_show_quick_add},
        {"_show_helm", &M::_show_helm},
        {"_start_screenshot_assist", &M::_start_screenshot_assist},
        {"_show_clipboard", &M::_show_clipboard},
        {"_show_text_transform", &M::_show_text_transform},
        {"_start_write_into_field", &M::_start_write_into_field},
        {"_open_snippet_manager", &M::_open_snippet_manager},
    };
    for (const auto& [name, hook] : hooks)
        if (!m || !(m->*hook)) out.emplace_back(name);
    // The Learning page is built the first time someone opens it: one still
    // waiting is there to come.
    if (!window.findChild<learning::LearningTab*>() && !window.waiting_pages().contains(QStringLiteral("Learning")))
        out.emplace_back("the flashcards page");
    if (!learning::ambient_learning_of(window)) out.emplace_back("the ambient flashcards");
    if (!window.stores().learning_store) out.emplace_back("the flashcard store");
    const auto* handles = dictation::DictationHandles::of(&window);
    if (!handles || !handles->toggle) out.emplace_back("the dictation toggle");
    return out;
}

PreviewSources preview_sources(dashboard::Dashboard& window) {
    PreviewSources s;
    QPointer<dashboard::Dashboard> w(&window);
    s.window = &window;
    s.config = window.config();
    s.weekday = [] { return QDate::currentDate().dayOfWeek() - 1; };
    using M = anywhere_flows::WindowMembers;
    s.show_quick_add = member(window, &M::_show_quick_add);
    s.start_screenshot_assist = member(window, &M::_start_screenshot_assist);
    s.show_clipboard = member(window, &M::_show_clipboard);
    s.show_text_transform = member(window, &M::_show_text_transform);
    s.start_write_into_field = member(window, &M::_start_write_into_field);
    s.open_snippet_manager = member(window, &M::_open_snippet_manager);
    s.show_helm = [w] {
        if (!w) return;
        auto* m = members(*w);
        if (m && m->_show_helm) m->_show_helm();
        else w->frame().show_helm(*w);
    };
    s.make_helm = [w]() -> QWidget* {
        if (!w) return nullptr;
        helm::HelmStores stores;
        stores.missions = w->stores().mission_store;
        stores.reminders = w->stores().reminder_store;
        auto* rera = new helm::HelmOverlay(w->ui(), w->config(), dictation::program_mic(w->speech()), stores);
        rera->setAttribute(Qt::WA_DeleteOnClose);
        rera->summon();
        return rera;
    };
    s.dismiss_own_helm = [](QWidget* rera) {
        if (auto* h = qobject_cast<helm::HelmOverlay*>(rera)) h->dismiss();
        else if (rera) rera->close();
    };
    s.dismiss_helm = [w] {
        auto* m = w ? members(*w) : nullptr;
        if (m && m->close_helm_if_visible) m->close_helm_if_visible();
    };
    s.show_chat_bubble = [w] {
        if (auto* chat = w ? qobject_cast<chat::ChatWidget*>(w->chat_widget()) : nullptr) chat->show_bubble();
    };
    s.show_sample_nudge = [w, ui = &window.ui()](const QString& message) -> QWidget* {
        overlay::CardInputs in;
        in.message = message;
        in.severity = QStringLiteral("warn");
        in.snooze_minutes = 5;
        in.config = w ? w->config() : nullptr;
        auto* card = new overlay::OverlayWindow(*ui, std::move(in));
        // Nothing listens to its answers: the person only looks at it.
        card->show();
        card->raise();
        return card;
    };
    s.open_deck_generator = [w] {
        auto* tab = learning_tab(w);
        if (!tab) throw NotInThisWindow();
        tab->open_deck_generator();
    };
    s.open_find_deck = [w] {
        auto* tab = learning_tab(w);
        if (!tab) throw NotInThisWindow();
        tab->open_find_deck();
    };
    s.apply_ai_changes = [w](const json& changes) {
        if (!w) throw std::runtime_error("the window is gone");
        w->dispatcher().apply_ai_changes(changes, "companion");
    };
    s.celebrate = [w] {
        if (!w) return;
        auto* hero = w->findChild<today::MissionHeroCard*>();
        today::celebrate_mission_complete(hero ? hero->delays() : nullptr, w, hero);
    };
    s.missions = window.stores().mission_store;
    s.ask_autocomplete = [](const QString& id, const QString& title, std::function<void(const QString&)> yes,
                            std::function<void(const QString&)> opt_out) {
        autocomplete_confirm::ask(id, title, std::move(yes), std::move(opt_out));
    };
    s.ask_export = [w]() -> std::optional<bool> {
        if (!w) return std::nullopt;
        return settings_page::ask_include_dictation(w->ui(), w);
    };
    s.dictation_history = [w]() -> DictationHistory* { return w ? w->stores().dictation_history : nullptr; };
    s.open_dictation_history = [w] {
        if (w) w->open_dictation_history();
    };
    if (LearningStore* store = window.stores().learning_store)
        s.media_dir = [store] { return QString::fromStdString(store->media_dir()); };
    s.show_ambient_card = [w](const json& card) {
        auto* ambient = w ? learning::ambient_learning_of(*w) : nullptr;
        if (!ambient) throw NotInThisWindow();
        return ambient->show_ambient_card(LearningItem::from_json(card));
    };
    s.startup_surfaces = [w] {
        startup_appearance::Surfaces surfaces;
        if (!w) return surfaces;
        if (auto* pages = day_page::day_pages_of(*w)) surfaces = pages->startup_surfaces();
        surfaces.window = w.data();
        surfaces.show_and_raise = [w] {
            if (w) w->show_and_raise();
        };
        surfaces.foreground_fullscreen = startup_appearance::monitor_foreground_fullscreen;
        surfaces.ui = &w->ui();
        return surfaces;
    };
    s.hide_windows = [w] {
        if (!w) return;
        w->hide();
        if (QWidget* chat = w->chat_widget()) chat->hide();
    };
    s.plan_today = [w] {
        if (!w) return;
        if (auto* pages = day_page::day_pages_of(*w)) pages->plan_today();
        else w->show_and_raise();
    };
    controls::UiPorts* ui = &window.ui();
    s.run_feedback_form = [w, ui](std::function<void(QWidget*)> after_start) {
        feedback::FeedbackSetup setup;  // no backend address: nothing can be sent
        setup.app_version = ORVANE_VERSION;
        feedback::FeedbackDialog form(*ui, std::move(setup), w);
        if (after_start) after_start(&form);
        ui->run_dialog(form);
    };
    s.open_feedback = [w] {
        if (w) w->open_feedback_dialog();
    };
    s.open_features = [w] {
        if (w) w->open_features_directory();
    };
    s.open_palette = [w] {
        if (w) w->frame().open_command_palette(*w);
    };
    s.open_inbox = [w] {
        if (w) w->open_notifications_inbox();
    };
    return s;
}

DictationSources dictation_sources(dashboard::Dashboard& window) {
    DictationSources s;
    QPointer<dashboard::Dashboard> w(&window);
    s.window = &window;
    s.config = window.config();
    s.dictionary = [w]() -> DictationDictionary* { return w ? w->stores().dictation_dictionary : nullptr; };
    s.signed_in = [w] { return w && !orvane::dictation::access_token(w->speech().token).empty(); };
    s.notices = [w](const std::string& message, const std::string& accent, int ms) {
        const orvane::dictation::NoticeSink notices = w ? w->speech().notices : nullptr;
        return notices && notices(message, accent, ms);
    };
    s.open_dictionary_window = [w] {
        if (w) w->open_dictation_dictionary();
    };
    s.machine = dictation_machine(window.config());
    s.toggle_dictation = [w] {
        auto* handles = w ? dictation::DictationHandles::of(w) : nullptr;
        if (handles && handles->toggle) handles->toggle();
        else throw NotInThisWindow();
    };
    s.gesture = [w]() -> shortcuts::TapOrHold* {
        auto* handles = w ? dictation::DictationHandles::of(w) : nullptr;
        return handles ? dynamic_cast<shortcuts::TapOrHold*>(handles->gesture) : nullptr;
    };
    s.key_text = [w] { return shortcuts::pretty_for("dictation_hotkey", w ? w->config() : nullptr); };
    s.real_pill = [w]() -> dictation::DictationIndicator* {
        auto* handles = w ? dictation::DictationHandles::of(w) : nullptr;
        return handles ? qobject_cast<dictation::DictationIndicator*>(handles->indicator.data()) : nullptr;
    };
    s.open_history = [w] {
        if (!w) return;
        auto* m = members(*w);
        if (m && m->_show_dictation_history) m->_show_dictation_history();
        else w->open_dictation_history();
    };
    if (QCoreApplication::instance())
        s.bench_program = developer_tool_path(QCoreApplication::applicationDirPath(), QStringLiteral("dictation_bench"));
    s.token = window.speech().token;
    return s;
}

}  // namespace orvane::gui::dev_probes
