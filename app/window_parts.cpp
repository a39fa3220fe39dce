#include "window_parts.h"

#include <QString>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "core/text.h"
#include "ai/action_log.h"
#include "ai/situation.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "agent/browser_nudges.h"
#include "data/cowork.h"
#include "data/dictation_dictionary.h"
#include "data/dictation_history.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/timers.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/rhythm.h"
#include "data/wins_store.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/seams.h"
#include "program.h"

namespace orvane::app {

namespace {

// The change dispatcher's view of the wins and rhythm stores.
class WinsSeamOnStore final : public gui::companion::WinsSeam {
public:
    explicit WinsSeamOnStore(WinsStore* store) : store_(store) {}
    bool add(const std::string& text, const std::string& source) override {
        return store_->add(text, source).has_value();
    }

private:
    WinsStore* store_;
};

// The companion's new goals go into the goal store; a goal without a title
// is not made, and a parent the store does not know leaves the goal at the
// top of the roadmap rather than under nothing.
class GoalsSeamOnStore final : public gui::companion::GoalsSeam {
public:
    explicit GoalsSeamOnStore(GoalStore* store) : store_(store) {}
    std::optional<std::string> add(const std::string& title, const std::string& horizon,
                                   const std::string& parent_id) override {
        if (title.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
        NewGoal more;
        if (!horizon.empty()) more.horizon = horizon;
        if (!parent_id.empty() && store_->get(parent_id)) more.parent_id = parent_id;
        return store_->add(title, more).id;
    }
    std::optional<std::string> titled(const std::string& title) override {
        for (const json& g : store_->all())
            if (QString::fromStdString(trim(get_str(g, "title"))).toLower().toStdString() == title)
                return get_str(g, "id");
        return std::nullopt;
    }

private:
    GoalStore* store_;
};

class RhythmSeamOnStore final : public gui::companion::RhythmSeam {
public:
    explicit RhythmSeamOnStore(std::shared_ptr<const RhythmStore> store) : store_(std::move(store)) {}
    json latest() override {
        const auto report = store_->latest();
        return report ? report->to_json() : json(nullptr);
    }

private:
    std::shared_ptr<const RhythmStore> store_;
};

}  // namespace

std::unique_ptr<ai::SituationService> make_situation(Stores& stores, ConfigManager& config) {
    return std::make_unique<ai::SituationService>(ai::SituationStores{.missions = stores.missions.get(),
                                                                      .goals = stores.goals.get(),
                                                                      .reminders = stores.reminders.get(),
                                                                      .brain_dump = stores.brain_dump.get(),
                                                                      .learning = stores.learning.get(),
                                                                      .profiles = stores.profiles.get(),
                                                                      .config = &config});
}

gui::dashboard::WindowStores window_stores(Stores& stores, const BrowserServices& browsers) {
    gui::dashboard::WindowStores w;
    w.mission_store = stores.missions.get();
    w.goal_store = stores.goals.get();
    w.brain_dump_store = stores.brain_dump.get();
    w.notes_store = stores.notes.get();
    w.learning_store = stores.learning.get();
    w.rhythm_store = stores.rhythm.get();
    w.cowork_store = stores.cowork.get();
    w.reminder_store = stores.reminders.get();
    w.timer_store = stores.timers.get();
    w.template_store = stores.templates.get();
    w.focus_profile_store = stores.focus_profiles.get();
    w.wins_store = stores.wins.get();
    w.profile_store = stores.profiles.get();
    w.ai_actions_log = stores.action_log.get();
    w.conversation = stores.conversation.get();
    w.dictation_history = stores.dictation_history.get();
    w.dictation_dictionary = stores.dictionary.get();
    w.browsers = &browsers;
    return w;
}

void hand_the_companion_its_stores(gui::companion::ChangeDispatcher& dispatcher, Stores& stores) {
    dispatcher.set_wins(std::make_shared<WinsSeamOnStore>(stores.wins.get()));
    dispatcher.set_rhythm(std::make_shared<RhythmSeamOnStore>(stores.rhythm.ptr()));
    dispatcher.set_goals(std::make_shared<GoalsSeamOnStore>(stores.goals.get()));
}

bool goals_reach_the_store(gui::companion::GoalsSeam& goals) { return dynamic_cast<GoalsSeamOnStore*>(&goals); }

void archive_stale_captures(BrainDumpStore& brain_dump, ConfigManager& config) {
    const int days = settings::brain_dump_auto_archive_days.get(config);
    if (days <= 0) return;
    try {
        if (const int archived = brain_dump.archive_stale(days); archived > 0) {
            std::printf("%s\n", pformat(BRAIN_DUMP_AUTO_ARCHIVED, archived).c_str());
            std::fflush(stdout);
        }
    } catch (const std::exception&) {
        log_caught("boot: brain dump stale archive");
    }
}

}  // namespace orvane::app
