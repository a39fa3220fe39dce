#include "gui/flashcards/learning/learning_wiring.h"

#include <QPointer>
#include <exception>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "gui/window_api/page_host.h"
#include "gui/flashcards/learning/ambient.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/preferences/settings/settings_page.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::learning {

namespace {
constexpr char kObjectName[] = "ambientLearning";
}

AmbientLearning* ambient_learning_of(dashboard::PageHost& window) {
    return window.widget().findChild<AmbientLearning*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly);
}

AmbientLearning* install_ambient_learning(dashboard::PageHost& window, AmbientWindowParts parts) {
    if (AmbientLearning* made = ambient_learning_of(window)) {
        // The Learning tab may have made it first, without the shell's hold.
        if (parts.overlays_held) made->sources().overlays_held = std::move(parts.overlays_held);
        return made;
    }
    const dashboard::HostPtr win(&window);
    AmbientSources s = ambient_sources(window.config(), window.stores().learning_store, &window.widget());
    s.cowork = window.stores().cowork_store;
    s.monitor = [win]() -> std::shared_ptr<monitor::WindowMonitor> {
        return win && win->monitor() ? monitor::window_monitor_of(win->monitor()) : nullptr;
    };
    s.overlays_held = std::move(parts.overlays_held);
    s.track_usage = [win](const QString& event) {
        if (win) win->track_usage(event);
    };
    // The Settings area's write: the configuration, its confirmation and
    // the notes beside settings that disagree.
    s.autosave = [win](const settings::Entry& entry, const json& value) {
        if (!win || !win->config()) return false;
        if (settings_page::SettingsPage* page = win->settings_page()) return page->autosave(entry, value);
        if (!entry.set_json(*win->config(), value)) return false;
        win->poll_setting_conflicts();
        return true;
    };
    if (QPointer<settings_page::SettingConflictNotes> notes = window.setting_notes()) {
        s.conflict_slot = [notes](const QStringList& anchors, QWidget* parent) -> QWidget* {
            QWidget* holder = notes ? static_cast<QWidget*>(notes->setting_conflict_slot(anchors)) : new QWidget;
            holder->hide();
            holder->setParent(parent);
            return holder;
        };
        s.register_target = [notes](const QString& anchor, QWidget* control, const QString& page) {
            if (notes) notes->register_setting_target(anchor, control, page);
        };
    }
    auto* ambient = new AmbientLearning(window.ui(), std::move(s), &window.widget());
    ambient->setObjectName(QLatin1String(kObjectName));
    return ambient;
}

}  // namespace orvane::gui::learning
