#include "gui/notes/capture/brain_dump_page.h"

#include <QLabel>
#include <QPointer>

#include <exception>
#include <typeinfo>

#include "ai/ai_engine.h"
#include "ai/capture_engine.h"
#include "ai/conversation_store.h"
#include "core/log.h"
#include "core/handover.h"
#include "gui/notes/capture/capture_actions.h"
#include "gui/notes/capture/topic_naming.h"
#include "gui/window_api/page_host.h"
#include "gui/notes/notes_tab/notes_panel.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::capture {

using dashboard::PageHost;
using dashboard::HostPtr;

namespace {

std::function<std::shared_ptr<ai::CaptureEngine>()> monitor_engine(PageHost& window) {
    // The monitor's engine, asked afresh each time: no monitor or no engine
    // is no AI.
    return [win = HostPtr(&window)]() -> std::shared_ptr<ai::CaptureEngine> {
        if (!win || !win->monitor()) return nullptr;
        return ai::capture_engine_of(std::dynamic_pointer_cast<ai::AIEngine>(win->monitor()->ai_ptr()));
    };
}

std::function<void(std::function<void()>)> window_hop(PageHost& window) {
    // The GUI hop; an answer that arrives after the window has gone (at
    // quit) is dropped.
    return [win = QPointer<QWidget>(&window.widget())](std::function<void()> fn) {
        on_gui_while(win, std::move(fn));
    };
}

}  // namespace

CaptureRoad* capture_road_of(PageHost& window) { return window.widget().findChild<CaptureRoad*>(QStringLiteral("captureRoad")); }

CaptureRoad& capture_road(PageHost& window) {
    if (CaptureRoad* road = capture_road_of(window)) return *road;
    RoadServices s;
    s.config = window.config();
    s.reminders = window.stores().reminder_store;
    s.brain_dump = window.stores().brain_dump_store;
    s.engine = monitor_engine(window);
    s.run_on_main = window_hop(window);
    s.parent = &window.widget();
    s.refresh_brain_dump = [win = HostPtr(&window)] {
        if (!win) return;
        if (BrainDumpTab* tab = brain_dump_tab_of(*win)) tab->refresh();
    };
    auto* road = new CaptureRoad(window.ui(), std::move(s), &window.widget());
    if (ai::ConversationStore* conversation = window.stores().conversation; conversation && window.stores().reminder_store)
        QObject::connect(conversation, &ai::ConversationStore::message_added, road,
                         &CaptureRoad::on_conversation_message);
    return *road;
}

CaptureActionsController& capture_actions(PageHost& window) {
    if (auto* c = window.widget().findChild<CaptureActionsController*>(QStringLiteral("captureActions"))) return *c;
    ActionServices s;
    s.store = window.stores().brain_dump_store;
    s.notes = window.stores().notes_store;
    s.missions = window.stores().mission_store;
    s.reminders = window.stores().reminder_store;
    s.window = &window.widget();
    const HostPtr win(&window);
    s.push_undo = [win](const QString& label, std::function<void()> undo, std::function<void()> redo) {
        // The window's own toast is replaced at once by the one with the
        // Undo button.
        if (win) win->push_undo(label, std::move(undo), std::move(redo), label);
    };
    s.engine = monitor_engine(window);
    s.run_on_main = window_hop(window);
    s.confirm_reminder = [win](const QString& content, double fire_at, const QString& source, double appointment,
                               long long travel, long long buffer) {
        return win && capture_road(*win).confirm_reminder(content, fire_at, source, appointment, travel, buffer);
    };
    s.tab = [win]() -> BrainDumpTab* { return win ? brain_dump_tab_of(*win) : nullptr; };
    s.refresh_notes = [win] {
        if (!win) return;
        if (auto* panel = win->widget().findChild<notes_tab::NotesPanel*>()) panel->_refresh_list();
    };
    // The Today page repaints on the mission store's own signal.
    return *new CaptureActionsController(window.ui(), std::move(s), &window.widget());
}

TopicNaming& topic_naming(PageHost& window) {
    if (auto* t = window.widget().findChild<TopicNaming*>(QStringLiteral("topicNaming"))) return *t;
    TopicServices s;
    s.store = window.stores().brain_dump_store;
    s.engine = monitor_engine(window);
    s.background_ai_ok = [config = window.config()] { return background_ai_ok(config); };
    s.run_on_main = window_hop(window);
    const HostPtr win(&window);
    s.refresh = [win] {
        if (!win) return;
        if (BrainDumpTab* tab = brain_dump_tab_of(*win)) tab->refresh();
    };
    return *new TopicNaming(std::move(s), &window.widget());
}

void setup_brain_dump_topic_timer(PageHost& window) { topic_naming(window).setup(); }

QWidget* make_brain_dump_tab(PageHost& window) {
    CaptureRoad& road = capture_road(window);
    CaptureActions actions = capture_actions(window).hooks();
    actions.schedule_topics = [win = HostPtr(&window)] {
        if (win) topic_naming(*win).schedule(0);
    };
    TabServices s;
    s.store = window.stores().brain_dump_store;
    s.config = window.config();
    s.speech = [win = HostPtr(&window)] { return win ? win->speech() : orvane::dictation::SpeechServices{}; };
    s.engine = monitor_engine(window);
    s.run_on_main = window_hop(window);
    s.detect_reminder = [r = QPointer<CaptureRoad>(&road)](const QString& text, const std::string& id) {
        return !r || r->maybe_detect_reminder(text, QString::fromLatin1(kSourceBrainDump), id);
    };
    s.actions = std::move(actions);
    // The tab's sync status line, right-aligned in the header row.
    try {
        s.sync_line = window.make_tab_sync_line(QStringLiteral("right"));
        if (!s.sync_line) log::infof("brain dump: sync line skipped: %s", std::string("no sync status line"));
    } catch (const std::exception& e) {
        log::infof("brain dump: sync line skipped: %s", std::string(e.what()));
        s.sync_line = nullptr;
    }
    QPointer<QWidget> line(s.sync_line);
    try {
        return new BrainDumpTab(window.ui(), std::move(s));
    } catch (const std::exception& e) {
        delete line.data();
        log::warningf("Brain Dump tab build failed: %s", std::string(typeid(e).name()));
        auto* label = new QLabel(QStringLiteral("The Brain Dump couldn't load. Restart Orvane to retry."));
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
}

BrainDumpTab* brain_dump_tab_of(PageHost& window) { return window.widget().findChild<BrainDumpTab*>(); }

}  // namespace orvane::gui::capture
