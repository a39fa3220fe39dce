// A mission and chat engine a test scripts: canned answers per call, a
// latch that holds a call until the test lets it go, a throw, an empty
// answer, an argument refusal (an engine that does not take the newer
// arguments), and every call recorded with the arguments it carried.  A
// chat step may stream: its pieces go through the engine's own partial
// reader to the turn's callback, as the model's stream would.  Safe to call
// from worker threads.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ai/chat_engine.h"
#include "ai/forcing_engine.h"
#include "ai/goal_engine.h"
#include "ai/mission_engine.h"

namespace orvane::test {

class ScriptedEngine : public ai::MissionEngine,
                       public ai::ChatEngine,
                       public ai::GoalEngine,
                       public ai::ForcingEngine {
public:
    enum class Kind { Answer, Empty, Throw, Refuse };
    struct Step {
        Kind kind = Kind::Answer;
        json answer;          // for Answer
        std::string message;  // for Throw
        std::vector<std::string> pieces;  // a chat answer's streamed text
    };
    struct Call {
        std::string op;  // "parse", "split" or "downscale"
        std::string text;
        json profile;
        std::optional<json> energy;
        std::optional<std::string> context;
        std::optional<std::vector<std::string>> existing;
        json tasks;
        // "chat" and "analyze"
        json history;
        json chat_context;
        json config;
        std::string situation;
        bool streamed = false;
        // "chat": the screenshot review's decision the turn carried.
        std::optional<ai::ReviewedScreenshot> reviewed;
        // "summary": the context it was given
        json summary_context;
        // "coach", "plan", "breakdown" and "rhythm"
        std::vector<std::string> memories;
        std::string horizon;
        std::string child_horizon;
        int count = 0;
    };

    // Queued steps per operation; when the queue is empty a call answers
    // its empty form.
    void script(const std::string& op, Step step);
    void answer(const std::string& op, json value) { script(op, {Kind::Answer, std::move(value), {}}); }
    void empty(const std::string& op) { script(op, {Kind::Empty, {}, {}}); }
    void fail(const std::string& op, std::string message) { script(op, {Kind::Throw, {}, std::move(message)}); }
    void refuse(const std::string& op) { script(op, {Kind::Refuse, {}, {}}); }
    // A chat turn streamed in these pieces; its result is `answer`, or the
    // pieces read as one JSON answer when `answer` is null.
    void stream(std::vector<std::string> pieces, json answer = nullptr) {
        script("chat", {Kind::Answer, std::move(answer), {}, std::move(pieces)});
    }

    // The latch: while held, every call waits inside the engine.
    void hold();
    void release();
    // Waits until a call is inside the engine (held or not); false on timeout.
    bool wait_for_calls(std::size_t n, int ms = 5000);

    std::vector<Call> calls() const;

    json parse_daily_mission(const std::string& text, const json& profile,
                             const std::optional<json>& energy) override;
    json propose_mission_split(const std::string& goal, const json& energy, const std::optional<std::string>& context,
                               const std::optional<std::vector<std::string>>& existing) override;
    std::optional<json> suggest_mission_downscale(const std::string& goal, const json& energy,
                                                  const json& tasks) override;
    // "chat": {reply, changes} of the step (reply "ok" when none is queued).
    ai::ChatResult chat(const json& history, const json& context, const ai::ChatInputs& inputs) override;
    // "analyze": the step's answer ({check_in: false} when none is queued).
    json analyze_screen(const json& context) override;
    // The rule-built mission, recorded as "fallback" (never held).
    json fallback_mission(const std::string& text) override;

    // "coach": the step's answer as text ("" when none is queued).
    std::string goal_coach_reply(const std::vector<json>& conversation, const json& profile, const json& mission,
                                 const std::vector<std::string>& memories, const std::string& situation) override;
    // "plan": the step's answer (an empty record when none is queued).
    json goal_plan_from_chat(const std::vector<json>& conversation) override;
    // "breakdown": the step's answer as a list of titles (none when none is queued).
    std::vector<std::string> break_down_goal(const std::string& title, const std::string& horizon,
                                             const std::string& child_horizon, int count,
                                             const std::string& guidance) override;
    // "rhythm": the step's answer is a report's mapping, stored in `store`
    // as a fresh report and summed up as the engine does; nothing is stored
    // when none is queued.
    std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                           const ::orvane::ProfileStore* profiles) override;

    // The long-cycle jobs: "reflection", "compassion", "retrospective" and
    // "summary" answer the step's text, "adaptive" and "consolidation" its
    // record (nothing when none is queued or the step is empty).  An
    // "adaptive" answer holding "auto_apply" hands that list to `apply`
    // first and answers the rest.  "client" answers the step's truth (true
    // when none is queued), "chain" its list of names (none by default).
    std::optional<std::string> generate_daily_reflection_message(const ai::DayStores& stores) override;
    std::optional<std::string> generate_compassion_message_now(const ::orvane::ProfileStore* profiles,
                                                               const MissionStore* missions) override;
    std::optional<std::string> generate_weekly_retrospective_now(const ai::DayStores& stores) override;
    std::optional<json> run_adaptive_tuning_now(const ::orvane::ProfileStore* profiles, const MissionStore* missions,
                                                const std::function<void(const json&)>& apply) override;
    std::optional<json> consolidate_memories_now(ai::ProfileStore& profiles, const MissionStore* missions) override;
    std::optional<std::string> summarize_day(const json& context) override;
    bool has_client() override;
    std::vector<std::string> chat_provider_names() override;

    // Whether a chat turn may start (true by default).
    void set_can_serve(bool on) { serves_ = on; }
    bool can_serve() override { return serves_; }

    // The screen as the review sees it: the image each capture answers
    // (none: no picture), and how many captures were asked for.
    void set_screen(std::optional<std::string> image);
    int screen_captures() const { return captures_.load(); }
    std::optional<std::string> screenshot_for_review() override;

    // The configuration it answers for (null by default).
    void set_config(ConfigManager* config) { config_ = config; }
    ConfigManager* config() const override { return config_; }

private:
    // Records the call, waits at the latch, then takes the next step.
    std::optional<Step> enter(Call call);
    std::optional<std::string> text_of(Call call);
    std::optional<json> record_of(Call call);

    mutable std::mutex mu_;
    std::condition_variable cv_;
    bool held_ = false;
    std::vector<Call> calls_;
    std::vector<std::pair<std::string, std::deque<Step>>> steps_;
    ConfigManager* config_ = nullptr;
    std::atomic<bool> serves_{true};
    std::optional<std::string> screen_;
    std::atomic<int> captures_{0};
};

}  // namespace orvane::test
