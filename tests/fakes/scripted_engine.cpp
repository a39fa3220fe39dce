#include "fakes/scripted_engine.h"

#include <chrono>
#include <stdexcept>

#include "data/rhythm.h"

namespace orvane::test {

void ScriptedEngine::script(const std::string& op, Step step) {
    std::lock_guard lk(mu_);
    for (auto& [name, queue] : steps_)
        if (name == op) {
            queue.push_back(std::move(step));
            return;
        }
    steps_.emplace_back(op, std::deque<Step>{std::move(step)});
}

void ScriptedEngine::hold() {
    std::lock_guard lk(mu_);
    held_ = true;
}

void ScriptedEngine::release() {
    {
        std::lock_guard lk(mu_);
        held_ = false;
    }
    cv_.notify_all();
}

bool ScriptedEngine::wait_for_calls(std::size_t n, int ms) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::milliseconds(ms), [&] { return calls_.size() >= n; });
}

std::vector<ScriptedEngine::Call> ScriptedEngine::calls() const {
    std::lock_guard lk(mu_);
    return calls_;
}

std::optional<ScriptedEngine::Step> ScriptedEngine::enter(Call call) {
    std::unique_lock lk(mu_);
    const std::string op = call.op;
    calls_.push_back(std::move(call));
    cv_.notify_all();
    cv_.wait(lk, [&] { return !held_; });
    for (auto& [name, queue] : steps_)
        if (name == op && !queue.empty()) {
            Step s = std::move(queue.front());
            queue.pop_front();
            if (s.kind == Kind::Throw) throw std::runtime_error(s.message);
            if (s.kind == Kind::Refuse) throw ai::ArgumentsRefused("unexpected argument");
            return s;
        }
    return std::nullopt;
}

json ScriptedEngine::parse_daily_mission(const std::string& text, const json& profile,
                                         const std::optional<json>& energy) {
    const auto step = enter({.op = "parse", .text = text, .profile = profile, .energy = energy});
    if (!step || step->kind == Kind::Empty) return json::object();
    return step->answer;
}

json ScriptedEngine::propose_mission_split(const std::string& goal, const json& energy,
                                           const std::optional<std::string>& context,
                                           const std::optional<std::vector<std::string>>& existing) {
    const auto step = enter({.op = "split", .text = goal, .energy = energy, .context = context, .existing = existing});
    if (!step || step->kind == Kind::Empty) return json::array();
    return step->answer;
}

std::optional<json> ScriptedEngine::suggest_mission_downscale(const std::string& goal, const json& energy,
                                                              const json& tasks) {
    const auto step = enter({.op = "downscale", .text = goal, .energy = energy, .tasks = tasks});
    if (!step || step->kind == Kind::Empty) return std::nullopt;
    return step->answer;
}

ai::ChatResult ScriptedEngine::chat(const json& history, const json& context, const ai::ChatInputs& inputs) {
    const auto step = enter({.op = "chat",
                             .history = history,
                             .chat_context = context,
                             .config = inputs.config_data,
                             .situation = inputs.situation_block,
                             .streamed = static_cast<bool>(inputs.on_partial_reply),
                             .reviewed = inputs.reviewed_screenshot});
    ai::ChatResult r;
    if (!step) {
        r.reply = "ok";
        return r;
    }
    if (step->kind == Kind::Empty) return r;
    ai::PartialReplyFeed feed(inputs.on_partial_reply);
    for (const std::string& piece : step->pieces) feed.add(piece);
    json answer = step->answer;
    if (answer.is_null()) answer = json::parse(feed.buffer(), nullptr, false);
    if (answer.is_object()) {
        r.reply = answer.value("reply", std::string());
        r.changes = answer.value("changes", json::array());
        r.changes_need_confirmation = answer.value("changes_need_confirmation", false);
    }
    return r;
}

void ScriptedEngine::set_screen(std::optional<std::string> image) {
    std::lock_guard lock(mu_);
    screen_ = std::move(image);
}

std::optional<std::string> ScriptedEngine::screenshot_for_review() {
    ++captures_;
    std::lock_guard lock(mu_);
    return screen_;
}

json ScriptedEngine::analyze_screen(const json& context) {
    const auto step = enter({.op = "analyze", .chat_context = context});
    if (!step || step->kind == Kind::Empty) return json{{"check_in", false}};
    return step->answer;
}

json ScriptedEngine::fallback_mission(const std::string& text) {
    {
        std::lock_guard lk(mu_);
        calls_.push_back({.op = "fallback", .text = text});
    }
    cv_.notify_all();
    return MissionEngine::fallback_mission(text);
}

std::string ScriptedEngine::goal_coach_reply(const std::vector<json>& conversation, const json& profile,
                                             const json& mission, const std::vector<std::string>& memories,
                                             const std::string& situation) {
    const auto step = enter({.op = "coach",
                             .profile = profile,
                             .history = json(conversation),
                             .chat_context = mission,
                             .situation = situation,
                             .memories = memories});
    if (!step || step->kind == Kind::Empty) return {};
    return step->answer.is_string() ? step->answer.get<std::string>() : std::string();
}

json ScriptedEngine::goal_plan_from_chat(const std::vector<json>& conversation) {
    const auto step = enter({.op = "plan", .history = json(conversation)});
    if (!step || step->kind == Kind::Empty) return json::object();
    return step->answer;
}

std::vector<std::string> ScriptedEngine::break_down_goal(const std::string& title, const std::string& horizon,
                                                         const std::string& child_horizon, int count,
                                                         const std::string& guidance) {
    const auto step = enter({.op = "breakdown",
                             .text = title,
                             .context = guidance,
                             .horizon = horizon,
                             .child_horizon = child_horizon,
                             .count = count});
    std::vector<std::string> out;
    if (!step || step->kind == Kind::Empty || !step->answer.is_array()) return out;
    for (const json& t : step->answer)
        if (t.is_string()) out.push_back(t.get<std::string>());
    return out;
}

std::optional<json> ScriptedEngine::refresh_rhythm_now(const MissionStore&, RhythmStore& store,
                                                       const ::orvane::ProfileStore*) {
    const auto step = enter({.op = "rhythm"});
    if (!step || step->kind == Kind::Empty || !step->answer.is_object()) return std::nullopt;
    const RhythmReport report = RhythmReport::from_json(step->answer);
    store.replace(report);
    return json{{"has_enough_data", report.has_enough_data}, {"insights_count", report.insights.size()},
                {"window_days", report.window_days},         {"peak_focus_hours", report.peak_focus_hours},
                {"missions_set", report.missions_set},       {"missions_completed", report.missions_completed}};
}

std::optional<std::string> ScriptedEngine::text_of(Call call) {
    const auto step = enter(std::move(call));
    if (!step || step->kind == Kind::Empty) return std::nullopt;
    return step->answer.is_string() ? step->answer.get<std::string>() : step->answer.dump();
}

std::optional<json> ScriptedEngine::record_of(Call call) {
    const auto step = enter(std::move(call));
    if (!step || step->kind == Kind::Empty || step->answer.is_null()) return std::nullopt;
    return step->answer;
}

std::optional<std::string> ScriptedEngine::generate_daily_reflection_message(const ai::DayStores&) {
    return text_of({.op = "reflection"});
}

std::optional<std::string> ScriptedEngine::generate_compassion_message_now(const ::orvane::ProfileStore*,
                                                                           const MissionStore*) {
    return text_of({.op = "compassion"});
}

std::optional<std::string> ScriptedEngine::generate_weekly_retrospective_now(const ai::DayStores&) {
    return text_of({.op = "retrospective"});
}

std::optional<json> ScriptedEngine::run_adaptive_tuning_now(const ::orvane::ProfileStore*, const MissionStore*,
                                                            const std::function<void(const json&)>& apply) {
    auto record = record_of({.op = "adaptive"});
    if (record && record->is_object() && record->contains("auto_apply")) {
        if (apply) apply((*record)["auto_apply"]);
        record->erase("auto_apply");
    }
    return record;
}

std::optional<json> ScriptedEngine::consolidate_memories_now(ai::ProfileStore&, const MissionStore*) {
    return record_of({.op = "consolidation"});
}

std::optional<std::string> ScriptedEngine::summarize_day(const json& context) {
    return text_of({.op = "summary", .summary_context = context});
}

bool ScriptedEngine::has_client() {
    const auto step = enter({.op = "client"});
    return !step || step->answer.is_null() || step->answer == true;
}

std::vector<std::string> ScriptedEngine::chat_provider_names() {
    const auto step = enter({.op = "chain"});
    if (!step || !step->answer.is_array()) return {};
    return step->answer.get<std::vector<std::string>>();
}

}  // namespace orvane::test
