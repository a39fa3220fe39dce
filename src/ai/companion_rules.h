// The companion's rule code: small pure normalisers that let a change the
// model wrote a slightly different way ("Steam.exe" or "steam", a full web
// address or a bare site, "games" or "video_games", "2pm" or "14:00",
// "weekdays" or a list of days) land on the one rule it means; hours on a
// rule (a blocked app, blocked website, limited app or blocked category in
// force only at some times, on some weekdays or on one date); the rules
// block told to the companion with every chat message; and the read-back
// that checks whether an applied change really landed.
//
// Everything reads and writes the configuration only, has no widgets and
// logs nothing but an action name.  It works with names and numbers (apps,
// sites, category keys, days, times, dates), never a window title or a
// notification's message.  Functions that write the configuration run on the
// GUI thread with the change applier.
#pragma once

#include <QDate>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/json.h"
#include "monitor/ai_seam.h"  // site_and_path: how a typed site address is read

namespace orvane {
class ConfigManager;
struct BrowserServices;
}

namespace orvane::companion_rules {

using orvane::site_and_path;

// Why nothing was saved, as the read-back repeats it.
inline constexpr const char* WHY_NO_RULE_KIND =
    "It didn't say which kind of rule: a blocked app, a blocked website, a limited app or a category.";
inline constexpr const char* WHY_NOT_A_CATEGORY = "That isn't one of the categories.";
inline constexpr const char* WHY_NO_NAME = "No name came with it.";
inline constexpr const char* WHY_NO_HOURS = "No hours came with it.";
inline constexpr const char* WHY_BAD_DATE = "The date couldn't be read.";
inline constexpr const char* WHY_PAST_DATE = "That date has already gone by.";
inline constexpr const char* WHY_BAD_DAYS = "The days couldn't be read.";
inline constexpr const char* WHY_BAD_TIMES = "The hours couldn't be read as times.";
inline constexpr const char* WHY_WHOLE_DAY =
    "Those hours are the whole day, every day, which is how the rule runs with no hours set.";

// ------------------------------------------------------------------ names

// The name normal form: lower case, trimmed, one web scheme, a leading
// "www." and trailing slashes removed, a trailing ".exe" removed, trimmed.
std::string name_form(std::string_view name);
// Both are one rule: equal, non-empty normal forms (never a substring).
bool same_rule_name(std::string_view a, std::string_view b);
// A category key for what was written ("games" -> "video_games"), or nothing.
std::optional<std::string> resolve_category(const json& written);
// A rule kind ("blocked_app", "blocked_website", "moderated_app",
// "category") for what was written for `rule` or `kind`, or nothing.
std::optional<std::string> resolve_window_rule(const json& written);
// The name a change gives its rule: the first non-empty of value, app, site,
// website, category, name (trimmed).
std::string change_name(const json& change);

// ---------------------------------------------------------------- changes

// Rewrites a set_setting of the old default_nudge_style key, and puts a
// default_show_as value through the show-as words (null when it is neither
// kind, so the applier refuses it).  Anything else is left as it is.
json& normalize_change(json& change);

// A schedule in the scheduler's shape, or nothing when it could never turn on
// (no days, a time that cannot be read, start not before end, nothing to
// block or limit, or not a mapping).
std::optional<json> normalize_schedule(const json& written);

// A clock time for hours on a rule ("2:30 p.m.", "12am", "noon", "24:00")
// as "HH:MM", or nothing.
std::optional<std::string> read_clock(const json& written);

// (window, "") or (null, the sentence saying why) from a change's start/end,
// on/date and days.  `today` defaults to the current local date.
std::pair<json, std::string> normalize_window(const json& change, std::optional<QDate> today = std::nullopt);

// Positions of the set_rule_window changes of a list that a later one for
// the same rule and name replaces.
std::set<std::size_t> superseded_windows(const json& changes);

// Puts hours on a rule or takes them off (set_rule_window,
// clear_rule_window), writing the configuration and the change's private
// keys (_rule, _name, _window, _window_why, _added, _removed).  Hours on one
// part of a site need a browser of `browsers` that can keep it.
void apply_rule_window(ConfigManager& config, const BrowserServices& browsers, json& change,
                       std::optional<QDate> today = std::nullopt);

// Takes the hours off the rule an add or remove action names (all of them,
// or with `finished_only` those pinned to a date gone by at the start of
// `today`, else now).  Answers how many came off; saves only when some did.
int drop_rule_windows(ConfigManager& config, std::string_view action, const json& name, bool finished_only = false,
                      std::optional<QDate> today = std::nullopt);

// One line for a proposal card, or (done) for the applied-changes log.
std::string window_label(const json& change, bool done = false);

// The changes that undo an hours change, read before it is applied.
json window_inverse(const ConfigManager& config, const json& change);

// --------------------------------------------------- rules block, read-back

// The person's rules as they stand ("THEIR RULES RIGHT NOW ..."), "" without
// a configuration; the line on parts of sites says where `browsers` can
// keep one.
std::string prompt_block(ConfigManager* config, const BrowserServices& browsers);

// "" when the applied change is really there (or is nothing this checks);
// otherwise one sentence: what was asked, " didn't go through. " and why.
// A change whose handler wrote _done false never landed, with its _why.
// The private keys it reads must be the applier's own from this run.
// `browsers` say why a part of a site could not be blocked.
std::string did_not_land(ConfigManager* config, const BrowserServices& browsers, const json& change);

// The read-back as the applier uses it: a read-back that fails is never
// taken for a change that landed.
enum class Landing { Landed, NotLanded, Unchecked };
struct ReadBack {
    Landing landing = Landing::Landed;
    std::string sentence;  // empty when landed; "… couldn't be checked." when unchecked
};
ReadBack read_back(ConfigManager* config, const BrowserServices& browsers, const json& change);

}  // namespace orvane::companion_rules
