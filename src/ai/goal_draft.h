// Goal drafts from what the person said in setup, without widgets: reading
// the answers back out of the profile, deciding whether a draft may be
// made, repairing the model's reply rather than trusting it, and writing a
// goal tree into the goal store all or nothing.  The model calls are the
// engine's (draft_goals_from_onboarding, draft_my_goals_page); the worker,
// the offers and the announcements belong to the goal surfaces.  Nothing
// here logs.  Lengths and cuts are in characters (code points).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "data/goal_store.h"

namespace orvane {
class ConfigManager;
class GoalReader;
}  // namespace orvane

namespace orvane::ai::goal_draft {

// The answers sent for the About me page, in order, and for the goal list.
inline const std::vector<std::string> PAGE_FIELDS = {"current_project",
                                                     "why_it_matters",
                                                     "role",
                                                     "work_type",
                                                     "focused_hours_per_day",
                                                     "best_work_time",
                                                     "start_or_stop_struggle",
                                                     "distracting_apps",
                                                     "drift_time",
                                                     "websites_use_less",
                                                     "refocus_strategy",
                                                     "custom_instructions"};
inline const std::vector<std::string> DRAFT_FIELDS = {"current_project", "why_it_matters", "role", "work_type",
                                                      "focused_hours_per_day"};

inline constexpr std::size_t PAGE_MAX_CHARS = 1200;
inline constexpr std::size_t PAGE_MIN_CHARS = 20;
inline constexpr std::size_t PAGE_SENTENCE_FLOOR = 400;
inline constexpr std::size_t MAX_CHILDREN = 6;
inline constexpr int MAX_DEPTH = 3;
inline constexpr int MAX_GOALS = 20;
inline constexpr std::size_t TITLE_CHARS = 120;
inline constexpr std::size_t LABEL_CHARS = 40;
inline constexpr std::size_t NOTES_CHARS = 1000;
inline constexpr std::size_t STORED_TITLE_CHARS = 200;

// What the goal surfaces show.
inline constexpr const char* OFFER_BUTTON = "Draft from what I told you";
inline constexpr const char* PAGE_NAME = "About me";
inline constexpr const char* PAGE_DONE =
    "I wrote your About me page from what you told me. Read it over and change anything that is off.";
inline constexpr const char* PAGE_ACTION = "Show me";
inline constexpr const char* PAGE_FAILED = "Your About me page could not be written just now. Nothing was changed.";
inline constexpr const char* PAGE_NO_MODEL =
    "Your About me page can't be written yet: no AI model is set up. Sign in on the Account tab, or add your own "
    "Anthropic key in Settings, Account.";
inline constexpr const char* PAGE_TIP = "Writes this page from what you said in setup. You can change any of it after.";
inline constexpr const char* PAGE_BUSY = "Writing this page from what you told me.";
inline constexpr const char* TOAST_DONE =
    "I drafted your goals from what you told me. They are on the Calendar. Change anything that is off.";
inline constexpr const char* TOAST_ACTION = "Show me";
inline constexpr const char* TOAST_FAILED = "Your goals could not be drafted just now. Nothing was added.";
inline constexpr const char* TOAST_NO_MODEL =
    "Your goals can't be drafted yet: no AI model is set up. Sign in on the Account tab, or add your own Anthropic "
    "key in Settings, Account.";
inline constexpr const char* OFFER_TIP =
    "Writes a first set of goals from what you said in setup. You can change any of them after.";
inline constexpr const char* BUSY_LINE = "Drafting your goals from what you told me.";

// A value as one line of text: a mapping or list reads as empty, null too;
// anything else as text with white space runs made one space, stripped.
std::string one_line(const json& value);
// The text without wide dashes: a range keeps a hyphen, an aside becomes a
// comma, and the punctuation left behind is repaired.  Line breaks stay.
std::string plain_dashes(const std::string& text);
// A title as it may be shown: one line, plain dashes, no emoji, at most
// `limit` characters, cut at a word in its second half where it can be.
std::string clean_title(const json& value, std::size_t limit = TITLE_CHARS);

// The answers given, keyed by answer key (only non-empty ones).  `profile`
// is the profile record's mapping; null or anything else: nothing.
json answers_from_profile(const json& profile, const std::vector<std::string>& keys = DRAFT_FIELDS);
// The answer as the person saw it: for a question answered by picking a
// choice, the choice's label as the setup's question bank has it, rather
// than its stored value; else the value as text.
std::string in_words(const std::string& key, const json& value);

// Whether the privacy mode is fully local; no configuration or a mode that
// cannot be read counts as fully local.
bool is_fully_local(const ConfigManager* config);
// Whether the draft offer may show at all.
bool can_offer(const json& profile, const ConfigManager* config);

// The About me page, stripped ("" when unreadable or not text), whether it
// was drafted once (an unreadable flag counts as drafted), and the two
// writes, which let a configuration error through.
std::string page_text(const ConfigManager& config);
bool page_drafted(const ConfigManager& config);
void mark_page_drafted(ConfigManager& config);
void save_page(ConfigManager& config, const std::string& text);

// One word why the page must not be drafted ("no_config", "fully_local",
// "no_answer", "already_drafted", "has_words"), or "" to go ahead.  With
// `force` (the person asked) only the first three hold.
std::string page_skip_reason(const json& profile, const ConfigManager* config, bool force = false);
bool should_draft_page(const json& profile, const ConfigManager* config);
// The reply as it may be saved as the page, or "".
std::string clean_page(const json& reply);

// One word why the goal list must not be drafted ("no_store", "no_config",
// "fully_local", "no_answer"), or "".
std::string skip_reason(const json& profile, const GoalReader* goals, const ConfigManager* config);
// The model's tree repaired: {title, horizon, target_date, custom_label,
// children}, at most 6 children a goal, 3 levels and 20 goals, no date
// before `today`; an empty mapping when there is no title.
json clean_plan(const json& tree, const std::string& today = {});
// The nodes with a title.
int count_goals(const json& tree);

// Where a draft is written: the goal store's roots, one add and one remove
// (which takes the goal's descendants with it).
class GoalTarget {
public:
    virtual ~GoalTarget() = default;
    virtual std::vector<std::string> root_ids() const = 0;
    virtual std::string add(const std::string& title, const NewGoal& more) = 0;
    virtual void remove(const std::string& id) = 0;
};

// The goal store as a draft's target.
class StoreTarget : public GoalTarget {
public:
    explicit StoreTarget(GoalStore& store) : store_(store) {}
    std::vector<std::string> root_ids() const override;
    std::string add(const std::string& title, const NewGoal& more) override;
    void remove(const std::string& id) override;

private:
    GoalStore& store_;
};

// Writes the cleaned tree, the why as the top goal's notes; answers how
// many goals were made.  All or nothing: when the store fails part way,
// every top-level goal that was not there before goes again, and the
// failure goes on to the caller.
int apply_draft(GoalTarget& target, const json& tree, const json& why);
// Adds the node under the parent and its children under it; answers how
// many goals were made.  A node without a title is skipped with its children.
int create_plan(GoalTarget& target, const json& node, const std::optional<std::string>& parent_id = std::nullopt,
                const std::string& notes = {});

}  // namespace orvane::ai::goal_draft
