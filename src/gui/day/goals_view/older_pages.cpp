#include "gui/day/goals_view/older_pages.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "ai/ai_engine.h"
#include "ai/goal_engine.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/text.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window_api/page_host.h"
#include "gui/day/goal_links/goal_links.h"
#include "gui/day/goals_view/goals_view.h"
#include "gui/day/looking_back/rhythm_page.h"
#include "gui/theme/palettes.h"
#include "gui/theme/tokens.h"
#include "monitor/ai_seam.h"
#include "monitor/monitor_thread.h"

namespace orvane::gui::goals_view {

namespace {

constexpr char kObjectName[] = "olderPages";

}  // namespace

OlderPages::OlderPages(dashboard::PageHost& window, OlderPagesOptions options)
    : QObject(&window.widget()), window_(&window), options_(std::move(options)) {
    setObjectName(QString::fromLatin1(kObjectName));
}

std::shared_ptr<ai::GoalEngine> OlderPages::engine() {
    if (!window_) return nullptr;
    try {
        return options_.engine ? options_.engine(*window_) : nullptr;
    } catch (...) {
        log_caught("older pages: the engine");
        return nullptr;
    }
}

looking_back::RhythmPage* OlderPages::rhythm_page() const { return rhythm_.data(); }

GoalsView* OlderPages::goals_view() const { return goals_view_.data(); }

int OlderPages::run(QDialog& dialog) { return window_ ? window_->ui().run_dialog(dialog) : QDialog::Rejected; }

QWidget* OlderPages::make_rhythm_tab(DevToast dev_toast) {
    if (!window_) return nullptr;
    looking_back::RhythmSources s;
    s.rhythm = window_->stores().rhythm_store;
    s.missions = window_->stores().mission_store;
    s.profiles = window_->stores().profile_store;
    s.config = window_->config();
    QPointer<OlderPages> self(this);
    s.engine = [self] { return self ? self->engine() : nullptr; };
    s.dev_toast = std::move(dev_toast);
    rhythm_ = new looking_back::RhythmPage(std::move(s), this);
    QWidget* page = rhythm_->make_rhythm_tab();
    // The page object goes with its page.
    connect(page, &QObject::destroyed, rhythm_, &QObject::deleteLater);
    return page;
}

QWidget* OlderPages::make_insights_tab(QWidget* history, DevToast dev_toast) {
    if (!window_) return nullptr;
    return looking_back::make_insights_tab(make_rhythm_tab(std::move(dev_toast)), history);
}

void OlderPages::render_rhythm() {
    if (rhythm_) rhythm_->render_rhythm();
}

void OlderPages::refresh_rhythm_now() {
    if (rhythm_) rhythm_->refresh_rhythm_now();
}

QWidget* OlderPages::make_roadmap_tab() {
    if (!window_) return nullptr;
    GoalStore* goals = window_->stores().goal_store;
    if (!goals) {
        auto* page = new QWidget;
        auto* col = new QVBoxLayout(page);
        auto* line = new QLabel(QString::fromUtf8(kNotAvailable), page);
        line->setTextFormat(Qt::PlainText);
        line->setProperty("muted", true);
        col->addWidget(line);
        col->addStretch(1);
        return page;
    }
    RoadmapParts parts;
    parts.store = goals;
    QPointer<OlderPages> self(this);
    dashboard::HostPtr w(window_);
    parts.ai = [self] { return self ? self->engine() : nullptr; };
    parts.send_to_today = [w](const QString& title, const QString& goal_id) {
        if (w) goal_links::links_for(*w).roadmap_to_today(title, goal_id);
    };
    parts.goal_changed = [w] {
        if (w) goal_links::links_for(*w).reconcile_today_from_roadmap();
    };
    ::orvane::ProfileStore* profiles = window_->stores().profile_store;
    MissionStore* missions = window_->stores().mission_store;
    parts.profile = [profiles]() -> json { return profiles ? profiles->profile() : json(); };
    parts.today_mission = [missions]() -> json {
        if (!missions) return nullptr;
        const auto day = missions->today_mission();
        return day ? day->to_json() : json();
    };
    parts.memories = [profiles] {
        std::vector<std::string> out;
        if (!profiles) return out;
        const json items = profiles->memory("active");
        if (items.is_array())
            for (const json& m : items)
                if (m.is_object() && m.value("content", json()).is_string())
                    out.push_back(m["content"].get<std::string>());
        return out;
    };
    parts.situation = options_.situation;
    auto* view = new GoalsView(window_->ui(), std::move(parts));
    goals_view_ = view;
    // The task side of the goal links redraws this page after it changed a goal.
    goal_links::links_for(*window_).set_rebuild_goal_view([self] {
        if (self && self->goals_view_) self->goals_view_->rebuild();
    });
    return view;
}

void OlderPages::open_roadmap_picker(bool force) {
    if (!window_) return;
    try {
        GoalStore* goals = window_->stores().goal_store;
        if (!goals) return;
        ConfigManager* config = window_->config();
        const std::string today = local_now().date().toString(Qt::ISODate).toStdString();
        if (!force && config) {
            std::string last;
            try {
                last = roadmap_picker_last_shown.get(*config);
            } catch (...) {
                last.clear();
            }
            if (trim(last) == today) return;
        }
        std::optional<DailyMission> day;
        if (MissionStore* missions = window_->stores().mission_store) day = missions->today_mission();
        RoadmapTaskPicker picker(*goals, day, window_);
        if (!picker.has_tasks()) return;
        if (!force && config) roadmap_picker_last_shown.set(*config, today);
        if (run(picker) != QDialog::Accepted) return;
        for (const auto& [title, id] : picker.selected()) goal_links::links_for(*window_).roadmap_to_today(title, id);
    } catch (...) {
        log_caught("roadmap picker");
    }
}

OlderPages* older_pages_of(dashboard::PageHost& window) {
    return window.widget().findChild<OlderPages*>(QString::fromLatin1(kObjectName), Qt::FindDirectChildrenOnly);
}

OlderPages* install_older_pages(dashboard::PageHost& window, OlderPagesOptions options) {
    if (OlderPages* existing = older_pages_of(window)) return existing;
    return new OlderPages(window, std::move(options));
}

}  // namespace orvane::gui::goals_view
