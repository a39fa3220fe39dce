// The AI engine: the one object through which the program talks to the
// cloud model.  It owns the Messages client, decides for every request
// whether the cloud may be asked at all (the three ways in, the privacy
// gates, the all-quiet gate), names the models, sets the options every
// small-model call carries and hands each answer's usage to the ledger.
//
// Several engines live at once, one per holder; each has its own client.
// They share the configuration, the usage ledger, the offline flag and the
// self-knowledge text.  Operations block for their model request and run on
// worker threads; the engine lock is held only while the engine's own state
// is read or written, never across a request.
#pragma once

#include <functional>
#include <map>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ai/chat_request.h"
#include "ai/messages_client.h"
#include "ai/nudge_message.h"
#include "ai/provider_router.h"
#include "ai/screenshots.h"
#include "core/http_client.h"
#include "core/json.h"
#include "data/goal_reads.h"
#include "monitor/ai_seam.h"
#include "monitor/privacy.h"

namespace orvane {
struct BrowserServices;
class ConfigManager;
class MissionStore;
class RhythmStore;
class BrainDumpReader;
struct CoworkSession;
struct RhythmReport;
}

namespace orvane::ai {

class AIEngine;
class ConversationStore;
class ProfileStore;
class SituationService;

// The small model, for nudge sentences, screen analysis, screen matching and
// vision classification ...
inline constexpr const char* MODEL_VISION = "claude-haiku-5-5";
// ... and the same model under the name of short structured calls.
inline constexpr const char* MODEL_NUDGE = "claude-haiku-5-5";
// The large model: the chat, missions, drafts and reflective requests.
inline constexpr const char* MODEL_CHAT = "claude-sonnet-5-5";

inline constexpr int AI_TIMEOUT_MS = 60'000;         // the whole request
inline constexpr int AI_CONNECT_TIMEOUT_MS = 8'000;  // to connect
inline constexpr double MIN_ANALYZE_INTERVAL_SEC = 60;
// The vision classification's throttle and cache.
inline constexpr double VISION_REQUEST_GAP_SEC = 45;
inline constexpr double VISION_CACHE_TTL_SEC = 240;
inline constexpr std::size_t VISION_CACHE_SIZE = 64;
inline constexpr int VISION_MAX_TOKENS = 350;
inline constexpr int ANALYZE_MAX_TOKENS = 300;
inline constexpr int SCREEN_MATCH_MAX_TOKENS = 5;
inline constexpr int SCREENSHOT_QUESTION_MAX_TOKENS = 900;

inline constexpr const char* NO_AUTH_HOSTED = "Sign in to Orvane to activate the AI (the Account tab).";
inline constexpr const char* NO_AUTH_KEY = "No API key configured. Add your key in Settings.";
inline constexpr const char* FULLY_LOCAL_REFUSAL = "AI client refused: fully local mode";
inline constexpr const char* SELF_KNOWLEDGE_FILE = "zuveve_self_knowledge.md";
inline constexpr const char* SELF_KNOWLEDGE_PLACEHOLDER =
    "(Self-knowledge document not bundled - answer questions about your own features carefully, and tell the "
    "user you may be out of date if you're unsure.)";

// One-shot text services.
inline constexpr int POLISH_MAX_TOKENS = 500;
inline constexpr int GENERATE_TEXT_MAX_TOKENS = 3000;
inline constexpr int TRANSFORM_TEXT_MAX_TOKENS = 1500;
inline constexpr int DECK_MAX_TOKENS = 4000;
inline constexpr int DECK_MIN_CARDS = 3;
inline constexpr int DECK_MAX_CARDS = 40;
inline constexpr int DECK_NAME_CHARS = 80;

// A flashcard deck; an empty name and no cards when none could be made.
struct Deck {
    std::string deck_name;
    std::vector<std::pair<std::string, std::string>> cards;  // front, back
};

// What a question about a captured region comes back with.
struct ScreenshotAnswer {
    std::string text;             // "" when nothing came back
    bool screenshots_off = false;  // nothing was sent: screenshots to the cloud are off
};

// The vision classification's memory: one engine's cache, its counters and
// the two time stamps of the screen requests.  Under the engine lock.
struct ScreenMemory {
    struct Entry {
        double at = 0.0;
        json verdict;
    };
    std::map<std::string, Entry> cache;
    long long hits = 0, misses = 0;
    std::optional<double> last_vision_request;
    std::optional<double> last_analyze;
};

// A request that has no way in (no client).
class NoAuthError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A streamed chat answer that broke off after some text arrived; holds
// what did arrive.
class StreamCutOff : public std::runtime_error {
public:
    explicit StreamCutOff(std::string arrived) : std::runtime_error("the stream broke off"), buffer(std::move(arrived)) {}
    std::string buffer;
};

// The stores the end-of-day moments read; any may be absent (its part of
// the context stays empty).  Not owned; each is read through its locked
// copies, so any thread may hold these.
struct DayStores {
    const ::orvane::ProfileStore* profiles = nullptr;
    const MissionStore* missions = nullptr;
    // The latest rhythm report; none: the engine's own reader.
    const RhythmReader* rhythm = nullptr;
    const BrainDumpReader* brain_dump = nullptr;
    const ConversationStore* conversation = nullptr;
    const SituationService* situation = nullptr;
};

// The rhythm analysis a refresh runs (window in days); by default the
// analysis over the mission store.
using RhythmAnalysis = std::function<RhythmReport(const MissionStore&, int)>;

// What a goal-shaping conversation holds: records {role, content}.
using GoalConversation = std::vector<json>;

struct EngineOptions {
    // Where the personal key goes: the model service itself.  Tests point it
    // at their fake.
    std::string vendor_base_url = VENDOR_BASE_URL;
    // Timeouts and the one retry of every client the engine builds.
    http::Options http = default_http();
    // The signed-in account's token, empty while nobody is signed in.  By
    // default the session kept by the account code.
    std::function<std::string()> hosted_token;
    // The goal and rhythm stores' reads; none: nothing is known of either.
    std::shared_ptr<const GoalReader> goals;
    std::shared_ptr<const RhythmReader> rhythm;
    // The browser services the rules block reads where a part of a site can
    // be blocked (none: no browser is known); they outlive the engine.
    const BrowserServices* browsers = nullptr;
    // The provider in the router's cloud place; none: the cloud provider
    // over this engine.  Tests put a scripted provider there.
    std::function<std::shared_ptr<BaseProvider>(AIEngine&)> cloud_provider;

    template <class Census>
    void describe(Census& c) const {
        c.may_lack("hosted_token", hosted_token, "the session the account code keeps is read");
        c.required("goals", goals);
        c.required("rhythm", rhythm);
        c.required("browsers", browsers);
        c.may_lack("cloud_provider", cloud_provider, "the engine's own cloud provider");
    }

    static http::Options default_http() {
        http::Options o;
        o.connect_timeout_ms = AI_CONNECT_TIMEOUT_MS;
        o.total_timeout_ms = AI_TIMEOUT_MS;
        o.max_retries = 1;
        return o;
    }
};

class AIEngine : public ::orvane::AIEngine {
public:
    explicit AIEngine(ConfigManager& config, EngineOptions options = {});

    // The cached client, or a new one; null when no way in exists.
    std::shared_ptr<const MessagesClient> get_client();
    // Drops the cached client; the next request builds one from the current
    // key, token, mode and address.  Never waits for a request.
    void invalidate_client();
    // Whether an AI request can be answered now (always in fully local
    // mode, where the local providers answer).
    bool can_serve();
    // auth_mode is "hosted", or a backend address is set.
    bool is_using_backend() const;
    // Where a personal key is sent (the vendor's address, a test's fake).
    const std::string& vendor_base_url() const { return options_.vendor_base_url; }
    // The error a request without a way in reports, worded by auth_mode.
    NoAuthError no_auth_error() const;

    privacy::SensitiveResult is_sensitive(const json& context) const;
    bool can_send_screenshot(const json& context, std::string_view purpose = "general") const;
    bool should_send_text_context_to_cloud(const json& context) const;
    // Whether a chat message calls for a screenshot.
    bool message_needs_screen(std::string_view text) const;
    void set_last_turn_used_vision(bool used);
    bool last_turn_used_vision() const;
    // The all-quiet gate of background work; true when it cannot be asked.
    bool background_spend_ok();

    // The options every small-model call carries: thinking switched off.  A
    // fresh value each call.
    static json haiku_kw();
    // Hands an answer's usage (or a usage record itself) to the ledger
    // beside the configuration.  Never fails.
    void track_usage(const std::string& model, const json& response_or_usage) const;

    // One create-message call by the request conventions: a small-model call
    // carries haiku_kw() and no sampling options; the usage is recorded.
    // Throws NoAuthError without a client, MessagesError when it fails.
    // With `report_offline` (the nudge request), an answer marks the program
    // online and a failure goes to the offline flag.
    json create_message(json body, bool report_offline = false);
    // The same, streamed; `on_text` gets the text as it arrives.
    json stream_message(json body, const std::function<void(std::string_view)>& on_text = {});

    // The product reference document, read once per process.
    static std::string load_self_knowledge();

    // What the monitor asks of its engine.  Until the screen requests
    // exist: no screen reading.
    //
    // The nudge sentence (nudge_message.cpp): the model's sentence, "SKIP",
    // or the fixed sentence whenever the cloud may not or cannot be asked.
    std::string get_message(const json& context, const std::string& event_type,
                            const json& situation = json::object()) override;
    std::string fallback_message(const json& context, const std::string& event_type) const override;
    // The nudge prompt; `image` says what rides along with it.
    std::string build_prompt(const json& context, const std::string& event_type,
                             const json& situation = json::object(), NudgeImage image = {}) const;
    // Screen analysis (screen_analysis.cpp).  Background work except the
    // screenshot question; each answers quietly on any refusal or failure.
    //
    // Whether the window in front is the described thing: the first word of
    // the model's answer, "yes" or "no"/"nope"; nothing for anything else.
    std::optional<bool> screen_matches(const std::string& description, const std::optional<json>& context) override;
    // The model's verdict on the judged window (cached per window and
    // four-hour part of the day, at most one request per 45 s), or nothing.
    std::optional<json> vision_classify(const json& context, const json& mission);
    // The cache key of a tick context: process, normalised title, hour bucket.
    static std::string vision_cache_key(const json& context);
    // {hits, misses, hit_rate}.
    json vision_cache_stats() const;
    // The keys the cache holds now, expired ones included.
    std::vector<std::string> vision_cache_keys() const;
    // The companion's timed check-in: {check_in, message[, changes]}.
    json analyze_screen(const json& context);
    // The grounding lines of the check-in prompt, or "".
    static std::string build_analyze_grounding(const json& context);
    // The person's question about a region they captured, on the large model.
    ScreenshotAnswer ask_about_screenshot(const std::string& image_b64, const std::string& question);

    // One-shot text services (text_services.cpp), started by the person, on
    // their worker threads.  None throws and none asks the all-quiet gate.
    //
    // The transcript cleaned or rewritten in the style; the transcript
    // (trimmed) unchanged whenever anything stands in the way, fully local
    // mode included.
    std::string polish_transcript(const std::string& text, const std::string& style = "cleanup",
                                  const std::string& custom = {});
    // Text to paste into a field; "" on failure.
    std::string generate_text(const std::string& request, const std::string& context = {});
    // The text rewritten by the instruction ("improve the writing" when
    // empty); "" on failure.
    std::string transform_text(const std::string& text, const std::string& instruction = {});
    // A deck of `count` cards (clamped to 3..40) for the request.
    Deck generate_deck(const std::string& request, int count = 15);
    // The router's chain for the operation.
    std::vector<std::shared_ptr<Provider>> chain_for(const std::string& operation) override;

    // One turn of the companion conversation (chat_request.cpp), on a
    // worker thread.  `history` is the stored conversation ending with the
    // person's message (else std::invalid_argument "history must end with a
    // user message").  Without a client: NoAuthError; a failed plain call
    // throws its MessagesError.  Fully local mode asks the local model
    // through the router and never throws for a missing model.  With
    // `on_partial_reply` the answer streams; a stream that breaks off after
    // text arrived ends the turn with what was shown and no changes.
    ChatResult chat(const json& history, const json& context, const ChatInputs& inputs = {});

    // The day form's requests (mission_prompts.cpp).  Each blocks for its
    // call and never throws.  `energy_level` is the form's answer, 1 to 10,
    // 0 when left alone.
    //
    // The mission read from the person's words with the large model; the
    // model-free mission (fallback_mission) without a client or on any
    // failure.  A reply cut at the output cap is asked again once with twice
    // the budget.
    json parse_daily_mission(const std::string& text, const json& profile = nullptr, const json& energy_level = 0);
    // Steps for a goal from the small model; empty on any failure.
    json propose_mission_split(const std::string& goal, const json& energy_level = 0, const std::string& context = {},
                               const std::vector<std::string>& existing_titles = {});
    // A smaller day {revised_goal, reasoning, revised_tasks}, or nothing.
    std::optional<json> suggest_mission_downscale(const std::string& goal, const json& energy_level,
                                                  const json& tasks);

    // The companion's own moments (reflections.cpp): the end of the day,
    // the week, the calm-down line and the weekly rhythm.  Each blocks for
    // its router calls, touches no widget and never throws.
    //
    // The end-of-day message: the weekly retrospective when one is due,
    // else the compassion message on an unfinished day, else the model's
    // reflection, else the rule-built text; nothing when the day has no
    // goal, no activity and no stats.
    std::optional<std::string> generate_daily_reflection_message(const DayStores& stores);
    // The retrospective now, without the weekday or interval check.
    std::optional<std::string> generate_weekly_retrospective_now(const DayStores& stores);
    // The compassion message whatever the day's status.
    std::optional<std::string> generate_compassion_message_now(const ::orvane::ProfileStore* profiles,
                                                               const MissionStore* missions);
    // Runs the analysis over the window (the setting when not given, held
    // to 3..60 days), asks for insights when there is enough data and
    // replaces the stored report.  {has_enough_data, insights_count,
    // window_days, peak_focus_hours, missions_set, missions_completed}, or
    // nothing when the feature is off or the analysis or the store failed.
    std::optional<json> refresh_rhythm_now(const MissionStore& missions, RhythmStore& store,
                                           const ::orvane::ProfileStore* profiles = nullptr,
                                           std::optional<int> window_days = std::nullopt,
                                           const RhythmAnalysis& analysis = {});
    // The calm-down line; never empty.
    std::string grounding_message(int duration_minutes, const std::string& overwhelm_text,
                                  const MissionStore* missions, const ::orvane::ProfileStore* profiles);
    // The parts: the day and week context records, the weekly branch and
    // the text without a model.
    json build_day_context(const ::orvane::ProfileStore* profiles, const MissionStore* missions) const;
    json build_weekly_context(const DayStores& stores) const;
    std::optional<std::string> maybe_run_weekly_retrospective(const DayStores& stores);
    static std::string rule_based_reflection(const json& day_context);

    // Co-working lines, reminders, memory tidy, tuning and the cache check
    // (companion_services.cpp).  Each blocks and never throws.
    //
    // The co-working session's opening, halfway and closing lines (a fixed
    // line when no model answers) and its optional suggestion.
    std::string cowork_intro(const CoworkSession& session, const ::orvane::ProfileStore* profiles,
                             const MissionStore* missions);
    std::string cowork_checkin(const CoworkSession& session);
    std::optional<std::string> cowork_suggestion(const CoworkSession* session, const MissionStore* missions,
                                                 const ::orvane::ProfileStore* profiles,
                                                 const std::string& current_app, bool force = false);
    std::string cowork_outro(const CoworkSession& session, bool completed);
    // The line at (seed mod pool size) with the intent ("this thing" when
    // empty) filled in; the trimmed intent for an empty pool.
    static std::string pick_fallback(const std::vector<std::string>& pool, double seed, const std::string& intent);
    // A reminder answer with its firing time, a refusal record
    // (is_reminder false, error_reason "past_time" or "too_far_future"), or
    // nothing.  Schedules nothing.
    std::optional<json> detect_reminder_in_text(const std::string& text);
    // The weekly tidy of the active memories through the profile store:
    // {merged, retired, refreshed, approved, errors}, or nothing.
    std::optional<json> consolidate_memories_now(ProfileStore& profiles, const MissionStore* missions = nullptr);
    // The weekly tuning pass: {summary, proposals} as the model gave them,
    // or nothing.  In "auto" mode `apply` gets the proposals that may be
    // applied without the person (adaptive_tuning.h).
    std::optional<json> run_adaptive_tuning_now(const ::orvane::ProfileStore* profiles, const MissionStore* missions,
                                                const std::function<void(const json&)>& apply = {});
    // The tunable settings as the tuning prompt shows them.
    json gather_adaptive_settings() const;
    // Two identical cached calls: {ok, summary, first, second, error}.
    json verify_prompt_cache();

    // Goal prompts (goal_prompts.cpp), on the cloud client directly; each
    // gives its empty result on any refusal or failure.
    //
    // A goal tree {title, horizon, target_date?, children} from the setup
    // answers (the draft fields) and today's ISO date, or an empty record.
    json draft_goals_from_onboarding(const json& answers, const std::string& today);
    // The About me page from every page field, or "".
    std::string draft_my_goals_page(const json& answers);
    // `count` (held to 2..8) step titles for a goal.
    std::vector<std::string> break_down_goal(const std::string& title, const std::string& horizon,
                                             const std::string& child_horizon, int count = 4,
                                             const std::string& guidance = {});
    // The coach's reply in a goal-shaping conversation; `mission` is today's
    // record form (null: none), `situation` the live-awareness block.
    std::string goal_coach_reply(const GoalConversation& conversation, const json& profile = nullptr,
                                 const json& mission = nullptr, const std::vector<std::string>& memories = {},
                                 const std::string& situation = {});
    // A goal tree from a goal-shaping conversation, or an empty record.
    json goal_plan_from_chat(const GoalConversation& conversation);
    // The parts: the answer lines, the date sentence, the coaching context.
    static std::vector<std::string> setup_answer_lines(const json& answers, const std::vector<std::string>& keys);
    static std::string goal_draft_today(const std::string& date);
    static std::string goal_coach_context(const json& profile, const json& mission,
                                          const std::vector<std::string>& memories);

    // Screenshots (screenshots.cpp).  A picture of the monitor of `hwnd`
    // (0: the window in front) with its own facts; no picture when the
    // stack cannot be read, the judged window is private or anything fails.
    Capture take_screenshot(std::uint64_t hwnd = 0, bool highlight = false);
    // An image the person approved in a screenshot review, as a capture: as
    // it is, no box, not a new recent capture; its hidden count the one this
    // engine noted when it made it.
    Capture approved_capture(std::string image) const;
    // Remembers how many windows an image made here has hidden.
    void note_hidden(const std::string& image, int hidden);
    // Hidden windows across images this engine made and still remembers.
    int hidden_in(const std::vector<std::string>& images) const;
    // The note for the model when any of the images hides windows, else "".
    std::string hidden_windows_note(const std::vector<std::string>& images) const;
    // The newest captures, oldest first.
    std::vector<RecentScreen> recent_screens() const;
    // The engine's provider router: built on first use from the
    // configuration, kept for the engine's lifetime.
    ProviderRouter& providers();

    ConfigManager& config() const { return config_; }
    const GoalReader& goals() const;
    const RhythmReader& rhythm() const;

private:
    // The chat's streamed call: the whole answer text, trimmed.  Throws the
    // call's error when nothing arrived, StreamCutOff when some did.
    std::string stream_chat(const json& body, const std::function<void(const std::string&)>& on_partial_reply);
    // Reads an answer into the result, with the one corrective call.
    void read_chat_answer(const json& body, const std::string& text, ChatResult& result);

    std::shared_ptr<const MessagesClient> build_client();
    std::shared_ptr<const MessagesClient> make_client(const std::string& base, const std::string& key,
                                                      const char* way_in) const;
    std::string hosted_token() const;
    json prepare(json body) const;

    ConfigManager& config_;
    EngineOptions options_;

    mutable std::mutex mu_;  // the engine lock: the fields below
    std::shared_ptr<const MessagesClient> client_;
    std::optional<double> last_refusal_log_;
    bool last_turn_used_vision_ = false;
    CaptureMemory captures_;
    ScreenMemory screen_;

    std::once_flag providers_once_;
    std::unique_ptr<ProviderRouter> providers_;
    // Whether "hosted mode and nobody is signed in" was said since the
    // state last changed (a sign-in or another way in clears it).
    std::atomic<bool> said_signed_out_{false};
};

// Whether a key or token may be sent to this address: https anywhere, plain
// http only to this computer (127.0.0.0/8, ::1, localhost).
bool address_allowed(std::string_view url);

// The engine factory the program installs into the monitor's seam.
std::shared_ptr<::orvane::AIEngine> make_engine(ConfigManager& config);

namespace detail {
// The self-knowledge text in this file, or the placeholder (logged) when it
// cannot be read.  load_self_knowledge reads the built-in one once.
std::string read_self_knowledge(const std::string& path);
}  // namespace detail

}  // namespace orvane::ai
