// Five thin services between a caller and one router operation each: the
// co-working lines, reminder detection with its firing time, the weekly
// memory tidy, the weekly adaptive tuning pass and the prompt-cache
// diagnostic.  Each gathers its context, checks what comes back and falls
// back where it has a fallback; none touches a widget.
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "ai/adaptive_tuning.h"
#include "ai/ai_engine.h"
#include "ai/ai_state.h"
#include "ai/answer_cleanup.h"
#include "ai/profile_store.h"
#include "ai/store_reads.h"
#include "core/caught.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/cowork.h"
#include "data/mission_store.h"

namespace orvane::ai {

using store_reads::guarded;

namespace {

constexpr std::size_t kCoworkMemories = 4;
constexpr std::size_t kSuggestionEvents = 12;
constexpr std::size_t kConsolidationEvents = 12;
constexpr std::size_t kAdaptiveEvents = 30;
constexpr double kPastGrace = 60;
constexpr double kFarFuture = 2592000;  // 30 days
constexpr int kCacheCheckTokens = 16;

const std::vector<std::string> kIntroPool = {
    "Alright, settling in next to you for {intent}.  No rush.",
    "Picking up {intent} together.  I'll be right here.",
    "Ready when you are.  We're on {intent}.",
    "Pulling up the next chair for {intent}.",
    "Okay, {intent} it is.  I've got you.",
};
const std::vector<std::string> kCheckinPool = {
    "Halfway in.  Still with you.",        "Quiet check, still here.",       "About halfway.  No need to answer.",
    "Mid-block.  I'm not going anywhere.", "Still here, still on {intent}.",
};
const std::vector<std::string> kOutroCompletedPool = {
    "That's the block on {intent}.  Nice to sit with it.",
    "Wrapping {intent}.  Glad I was here for it.",
    "Block done on {intent}.  Take a beat.",
};
const std::vector<std::string> kOutroShortPool = {
    "We'll call that the block on {intent}.  Doing what you can is the move.",
    "Stepping away from {intent}.  Whatever you did counts.",
    "Closing out {intent}.  That was real work.",
};

constexpr const char* kNoKeySummary =
    "No API key configured.  Add your Anthropic key in Settings, Account, Anthropic API key.";
constexpr const char* kCacheUserMessage = "Reply with the single word 'ok'.";

json string_list(const std::vector<std::string>& items) {
    json out = json::array();
    for (const auto& s : items) out.push_back(s);
    return out;
}

// A router answer, or nothing when it failed (logged with the pattern).
template <class R>
std::optional<R> asked(const char* failure_log, const std::function<std::optional<R>()>& ask) {
    try {
        return ask();
    } catch (const std::exception& e) {
        log::warningf(failure_log, e.what());
    } catch (...) {
        log::warningf(failure_log, caught_kind());
    }
    return std::nullopt;
}

std::optional<std::string> non_empty(std::optional<std::string> text) {
    if (text && !trim(*text).empty()) return text;
    return std::nullopt;
}

long long whole_minutes(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds / 60.0) : 0;
}

// The ISO date and time as epoch seconds: local time when it names no
// offset.  Nothing when it cannot be read.
std::optional<double> read_iso(const std::string& text) {
    QString s = QString::fromStdString(trim(text));
    if (s.isEmpty()) return std::nullopt;
    if (s.size() > 10 && s[10] == u' ') s[10] = u'T';
    QDateTime at = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(s, Qt::ISODate);
    if (!at.isValid()) return std::nullopt;
    return static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0;
}

// A local time to the minute, as the prompts and refusals write it.
std::string local_minute(double t) {
    return local_from_epoch(t).toString(QStringLiteral("yyyy-MM-ddTHH:mm")).toStdString();
}

long long whole_of(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) {
        const double d = v.get<double>();
        return std::isfinite(d) && std::fabs(d) < 1e12 ? static_cast<long long>(d) : 0;
    }
    if (v.is_string()) {
        bool ok = false;
        const long long n = QString::fromStdString(trim(v.get<std::string>())).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

json refusal(const char* reason, const json& answer, const std::string& fire_at_iso) {
    return json{{"is_reminder", false},
                {"error_reason", reason},
                {"content", trim(get_str(answer, "content"))},
                {"fire_at_iso", fire_at_iso},
                {"interpretation", trim(get_str(answer, "interpretation"))}};
}

json usage_counts(const json& response) {
    const json usage = response.is_object() ? response.value("usage", json::object()) : json::object();
    const auto count = [&](const char* key) {
        const json v = usage.is_object() ? usage.value(key, json()) : json();
        return v.is_number() ? whole_of(v) : 0LL;
    };
    return json{{"input", count("input_tokens")},
                {"output", count("output_tokens")},
                {"cache_creation", count("cache_creation_input_tokens")},
                {"cache_read", count("cache_read_input_tokens")}};
}

}  // namespace

// ------------------------------------------------------------ co-working

std::string AIEngine::pick_fallback(const std::vector<std::string>& pool, double seed, const std::string& intent) {
    const std::string what = trim(intent);
    if (pool.empty()) return what;
    const double whole = std::isfinite(seed) ? std::floor(std::fabs(seed)) : 0.0;
    const auto i = static_cast<std::size_t>(std::fmod(whole, static_cast<double>(pool.size())));
    std::string line = pool[i < pool.size() ? i : 0];
    const std::string filled = what.empty() ? std::string("this thing") : what;
    for (std::size_t at; (at = line.find("{intent}")) != std::string::npos;) line.replace(at, 8, filled);
    return line;
}

std::string AIEngine::cowork_intro(const CoworkSession& session, const ::orvane::ProfileStore* profiles,
                                   const MissionStore* missions) {
    const json ctx{{"intent", session.intent},
                   {"duration_minutes", session.duration_minutes},
                   {"mission_why", store_reads::today_why(missions)},
                   {"memories", string_list(store_reads::confirmed_memories(profiles, kCoworkMemories))}};
    if (auto line = non_empty(asked<std::string>("cowork_intro provider error: %s",
                                                 [&] { return providers().generate_cowork_intro(ctx); })))
        return *line;
    return pick_fallback(kIntroPool, session.started_at, session.intent);
}

std::string AIEngine::cowork_checkin(const CoworkSession& session) {
    const long long elapsed = whole_minutes(session.elapsed_now());
    const json ctx{{"intent", session.intent},
                   {"elapsed_minutes", elapsed},
                   {"remaining_minutes", std::max(0LL, session.duration_minutes - elapsed)}};
    if (auto line = non_empty(asked<std::string>("cowork_checkin provider error: %s",
                                                 [&] { return providers().generate_cowork_checkin(ctx); })))
        return *line;
    return pick_fallback(kCheckinPool, session.started_at + static_cast<double>(elapsed), session.intent);
}

std::optional<std::string> AIEngine::cowork_suggestion(const CoworkSession* session, const MissionStore* missions,
                                                       const ::orvane::ProfileStore* profiles,
                                                       const std::string& current_app, bool force) {
    if (!session) return std::nullopt;
    const long long elapsed = whole_minutes(session->elapsed_now());
    const json ctx{{"intent", session->intent},
                   {"elapsed_minutes", elapsed},
                   {"remaining_minutes", std::max(0LL, session->duration_minutes - elapsed)},
                   {"current_app", current_app},
                   {"recent_activity", store_reads::recent_activity(missions, kSuggestionEvents)},
                   {"mission_goal", store_reads::today_goal(missions)},
                   {"mission_why", store_reads::today_why(missions)},
                   {"suggestions_so_far", session->suggestions_fired},
                   {"memories", string_list(store_reads::confirmed_memories(profiles, kCoworkMemories))},
                   {"user_requested", force}};
    return non_empty(asked<std::string>("cowork_suggestion provider error: %s",
                                        [&] { return providers().generate_cowork_suggestion(ctx); }));
}

std::string AIEngine::cowork_outro(const CoworkSession& session, bool completed) {
    const json ctx{{"intent", session.intent},
                   {"duration_minutes", session.duration_minutes},
                   {"actual_minutes", whole_minutes(session.elapsed_seconds)},
                   {"completed", completed}};
    if (auto line = non_empty(asked<std::string>("cowork_outro provider error: %s",
                                                 [&] { return providers().generate_cowork_outro(ctx); })))
        return *line;
    const double seed = session.ended_at != 0.0 ? session.ended_at : session.started_at;
    return pick_fallback(completed ? kOutroCompletedPool : kOutroShortPool, seed, session.intent);
}

// ------------------------------------------------------------ reminders

std::optional<json> AIEngine::detect_reminder_in_text(const std::string& text) {
    const std::string typed = trim(text);
    if (typed.empty()) return std::nullopt;
    const double t = orvane::now();
    const json ctx{{"text", typed}, {"now_iso", local_minute(t)}, {"tz", "local"}, {"app", ""}, {"window_title", ""}};
    auto got = asked<json>("detect_reminder provider error: %s", [&] { return providers().detect_reminder(ctx); });
    if (!got || !got->is_object() || got->empty()) return std::nullopt;
    json answer = std::move(*got);

    const std::string fire_text = trim(get_str(answer, "fire_at_iso"));
    const auto fire = read_iso(fire_text);
    if (!fire) {
        log::info("detect_reminder: the firing time could not be read");
        return std::nullopt;
    }
    if (*fire < t - kPastGrace) return refusal("past_time", answer, get_str(answer, "fire_at_iso"));
    if (*fire > t + kFarFuture) return refusal("too_far_future", answer, get_str(answer, "fire_at_iso"));
    answer["fire_at_ts"] = *fire;

    if (answer.value("is_travel_aware", json(false)) == json(true)) {
        const double appointment = read_iso(get_str(answer, "appointment_at_iso")).value_or(0.0);
        if (appointment <= 0 || appointment < t - kPastGrace || appointment > t + kFarFuture) {
            answer["is_travel_aware"] = false;
            answer["appointment_at_ts"] = 0.0;
            answer["travel_minutes"] = 0;
            answer["prep_buffer_minutes"] = 0;
            answer["fire_at_ts"] = *fire;
            return answer;
        }
        const long long travel = whole_of(answer.value("travel_minutes", json()));
        long long buffer = whole_of(answer.value("prep_buffer_minutes", json()));
        if (buffer == 0) buffer = orvane::settings::reminder_default_prep_buffer_minutes.get(config_);
        answer["travel_minutes"] = travel;
        answer["prep_buffer_minutes"] = buffer;
        const double at = appointment - static_cast<double>(travel) * 60.0 - static_cast<double>(buffer) * 60.0;
        if (at < t - kPastGrace) return refusal("past_time", answer, local_minute(at));
        answer["fire_at_ts"] = at;
        answer["appointment_at_ts"] = appointment;
        log::infof("detect_reminder: travel-aware, fires %s for %s (travel %d min, buffer %d min)", local_minute(at),
                   local_minute(appointment), static_cast<int>(travel), static_cast<int>(buffer));
        return answer;
    }
    answer["appointment_at_ts"] = 0.0;
    if (!answer.contains("travel_minutes")) answer["travel_minutes"] = 0;
    if (!answer.contains("prep_buffer_minutes")) answer["prep_buffer_minutes"] = 0;
    return answer;
}

// ------------------------------------------------------------ memory tidy

std::optional<json> AIEngine::consolidate_memories_now(ProfileStore& profiles, const MissionStore* missions) {
    std::vector<MemoryItem> items;
    try {
        items = profiles.memory_items(std::string("active"));
    } catch (...) {
        log_caught("Memory consolidation: memory read");
        return std::nullopt;
    }
    if (items.empty()) return std::nullopt;
    json memories = json::array();
    for (const auto& m : items)
        memories.push_back({{"id", m.id},
                            {"type", m.type},
                            {"content", m.content},
                            {"confidence", m.confidence},
                            {"status", m.status}});
    const json ctx{{"memories", std::move(memories)},
                   {"recent_activity", store_reads::recent_activity(missions, kConsolidationEvents)},
                   {"current_mission", store_reads::today_goal(missions)},
                   {"app", ""},
                   {"window_title", ""}};
    auto plan = asked<json>("consolidate_memories_now: provider error: %s",
                            [&] { return providers().consolidate_memories(ctx); });
    if (!plan || !plan->is_object() || plan->empty()) return std::nullopt;
    json counts;
    try {
        counts = profiles.apply_consolidation(*plan);
    } catch (...) {
        log_caught("Memory consolidation: apply");
        return std::nullopt;
    }
    log::infof("Memory consolidation: merged=%d retired=%d refreshed=%d approved=%d errors=%d",
               static_cast<int>(get_int(counts, "merged")), static_cast<int>(get_int(counts, "retired")),
               static_cast<int>(get_int(counts, "refreshed")), static_cast<int>(get_int(counts, "approved")),
               static_cast<int>(get_int(counts, "errors")));
    return counts;
}

// ------------------------------------------------------------ adaptive tuning

json AIEngine::gather_adaptive_settings() const {
    json out = json::object();
    for (const orvane::settings::Entry* e : std::initializer_list<const orvane::settings::Entry*>{
             &orvane::settings::warn_after_minutes, &orvane::settings::hard_block_after_minutes,
             &orvane::settings::ai_sensitivity, &orvane::settings::screenshot_max_dim_px,
             &orvane::settings::screenshot_jpeg_quality, &orvane::settings::check_interval_seconds})
        if (e->is_stored(config_)) out[std::string(e->key())] = e->get_json(config_);
    const json blocked = orvane::settings::apps_blocked.get(config_);
    if (blocked.is_array()) out["apps_blocked"] = blocked;
    const json moderated = orvane::settings::apps_moderated.get(config_);
    if (moderated.is_array()) out["apps_moderated"] = moderated;
    const json thresholds = orvane::settings::apps_thresholds.get(config_);
    if (truthy(thresholds)) out["apps_thresholds"] = thresholds;
    for (const orvane::settings::Entry* e : std::initializer_list<const orvane::settings::Entry*>{
             &orvane::settings::chat_widget_enabled, &orvane::settings::chat_widget_checkin_interval_minutes,
             &orvane::settings::chat_widget_start_time, &orvane::settings::chat_widget_end_time,
             &orvane::settings::chat_widget_days})
        if (e->is_stored(config_)) out["chat_widget_" + std::string(e->key())] = e->get_json(config_);
    return out;
}

std::optional<json> AIEngine::run_adaptive_tuning_now(const ::orvane::ProfileStore* profiles,
                                                      const MissionStore* missions,
                                                      const std::function<void(const json&)>& apply) {
    const std::string mode = to_lower_ascii(trim(orvane::settings::adaptive_mode.get(config_)));
    if (mode == "off") return std::nullopt;
    json current = json::object();
    guarded("adaptive tuning: settings", [&] { current = gather_adaptive_settings(); });
    const json ctx{{"current_settings", std::move(current)},
                   {"profile", store_reads::profile_record(profiles)},
                   {"memories", string_list(store_reads::confirmed_memories(profiles))},
                   {"recent_activity", store_reads::recent_activity(missions, kAdaptiveEvents)},
                   {"recent_missions", json::array()},
                   {"current_mission", store_reads::today_goal(missions)},
                   {"app", ""},
                   {"window_title", ""}};
    auto answer = asked<json>("run_adaptive_tuning_now: provider error: %s",
                              [&] { return providers().propose_adaptations(ctx); });
    if (!answer || !answer->is_object() || answer->empty()) return std::nullopt;

    const json proposals = answer->value("proposals", json::array()).is_array()
                               ? answer->value("proposals", json::array())
                               : json::array();
    const std::string summary = trim(get_str(*answer, "summary"));
    log::infof("Adaptive tuning: %d proposals (mode=%s, summary %d chars)", static_cast<int>(proposals.size()), mode,
               static_cast<int>(char_count(summary)));
    for (const auto& p : proposals)
        log::infof("  proposal: action=%s confidence=%s", adaptive::action_name(p), get_str(p, "confidence"));

    // What goes through without the person; everything else waits for the
    // review, and what went through is not offered there again.
    json applied = json::array();
    json waiting = json::array();
    const bool automatic = mode == "auto" && apply;
    for (const auto& p : proposals) {
        const bool high = to_lower_ascii(trim(get_str(p, "confidence"))) == "high";
        if (automatic && high && adaptive::auto_applicable(p, config_)) applied.push_back(adaptive::as_change(p));
        else waiting.push_back(p);
    }
    if (!applied.empty()) {
        try {
            apply(applied);
            log::infof("Adaptive auto-applied %d high-confidence proposals.", static_cast<int>(applied.size()));
        } catch (...) {
            log_caught("Adaptive auto-apply");
            waiting = proposals;
        }
    }
    const double t = orvane::now();
    guarded("adaptive tuning: state", [&] {
        config_.update([&](json& tree) {
            orvane::settings::last_adaptive_run_at.put(tree, t);
            orvane::settings::pending_adaptations.put(
                tree, json{{"generated_at", t}, {"summary", summary}, {"proposals", waiting}});
        });
    });
    return answer;
}

// ------------------------------------------------------------ prompt cache

namespace {

// A long, fixed system text: long enough for the provider to cache it.
std::string cache_check_system() {
    return "You are Orvane, a warm and perceptive focus companion that sits beside the person while they work.  You "
           "notice what they are doing, help them come back when they drift, and never lecture.  You speak like a "
           "friend at the next desk: short, specific, kind.\n\n"
           "This request is a diagnostic of prompt caching.  The same system text is sent twice in a row, so the "
           "second "
           "request should read it from the cache instead of processing it again.  Nothing here is a real conversation "
           "and nothing you answer is shown to anyone.  The text is deliberately long: a provider caches only a "
           "prefix above a minimum size, so a short system text would never show a cache read, however well the "
           "caching is set up.\n\n"
           "## Changes you can make (reference copy)\n"
           "When the person asks for a change, include it in a list of changes.  Each change is an object with an "
           "\"action\" and that action's fields.\n"
           "Lists of applications and websites:\n"
           "- {\"action\": \"add_blocked_app\", \"value\": \"steam.exe\"} blocks an application.\n"
           "- {\"action\": \"remove_blocked_app\", \"value\": \"steam.exe\"} lifts that block.\n"
           "- {\"action\": \"add_moderated_app\", \"value\": \"discord.exe\"} lets an application run with nudges.\n"
           "- {\"action\": \"remove_moderated_app\", \"value\": \"discord.exe\"} takes it off that list.\n"
           "- {\"action\": \"add_blocked_website\", \"value\": \"reddit.com\"} blocks a website.\n"
           "- {\"action\": \"remove_blocked_website\", \"value\": \"reddit.com\"} lifts that block.\n"
           "- {\"action\": \"add_moderated_website\", \"value\": \"youtube.com\"} nudges on a website.\n"
           "Categories:\n"
           "- {\"action\": \"block_category\", \"value\": \"social\"} blocks every known site and app of a category "
           "(social, video, games, news, shopping, chat).\n"
           "- {\"action\": \"unblock_category\", \"value\": \"social\"} lifts it.\n"
           "Full screen:\n"
           "- {\"action\": \"add_fullscreen_only\", \"value\": \"vlc.exe\"} nudges about an application only while it "
           "fills the screen.\n"
           "Settings, for example:\n"
           "- {\"action\": \"set_setting\", \"key\": \"warn_after_minutes\", \"value\": 5}\n"
           "- {\"action\": \"set_setting\", \"key\": \"hard_block_after_minutes\", \"value\": 10}\n"
           "- {\"action\": \"set_setting\", \"key\": \"ai_sensitivity\", \"value\": \"medium\"}\n"
           "- {\"action\": \"set_setting\", \"key\": \"snooze_minutes\", \"value\": 5}\n"
           "- {\"action\": \"set_setting\", \"key\": \"encouragement_enabled\", \"value\": true}\n"
           "- {\"action\": \"set_setting\", \"key\": \"self_care_enabled\", \"value\": true}\n"
           "- {\"action\": \"set_setting\", \"key\": \"theme\", \"value\": \"dark\"}\n"
           "- {\"action\": \"set_setting\", \"key\": \"sounds_enabled\", \"value\": false}\n"
           "Per-application limits:\n"
           "- {\"action\": \"set_app_threshold\", \"app\": \"chrome.exe\", \"warn_min\": 10, \"hard_min\": 20} sets "
           "minutes before a nudge and before a block for one application.\n"
           "- {\"action\": \"clear_app_threshold\", \"app\": \"chrome.exe\"} goes back to the general limits.\n"
           "The companion's own window:\n"
           "- {\"action\": \"set_chat_widget\", \"key\": \"enabled\", \"value\": true}\n"
           "- {\"action\": \"set_chat_widget\", \"key\": \"checkin_interval_minutes\", \"value\": 30}\n"
           "- {\"action\": \"set_chat_widget\", \"key\": \"start_time\", \"value\": \"09:00\"}\n"
           "- {\"action\": \"set_chat_widget\", \"key\": \"end_time\", \"value\": \"21:00\"}\n"
           "Today's mission:\n"
           "- {\"action\": \"set_mission\", \"main_goal\": \"Ship the landing page\", \"why\": \"launch on Friday\"}\n"
           "- {\"action\": \"add_task\", \"title\": \"Write the hero copy\"}\n"
           "- {\"action\": \"complete_task\", \"title\": \"Write the hero copy\"}\n"
           "- {\"action\": \"remove_task\", \"title\": \"Write the hero copy\"}\n"
           "- {\"action\": \"complete_mission\"} marks the day done.\n\n"
           "## Common process names\n"
           "chrome.exe, firefox.exe, msedge.exe, brave.exe, opera.exe, safari, code.exe, devenv.exe, idea64.exe, "
           "pycharm64.exe, sublime_text.exe, notepad++.exe, winword.exe, excel.exe, powerpnt.exe, outlook.exe, "
           "onenote.exe, teams.exe, slack.exe, discord.exe, zoom.exe, skype.exe, spotify.exe, vlc.exe, steam.exe, "
           "epicgameslauncher.exe, battle.net.exe, obs64.exe, figma.exe, photoshop.exe, illustrator.exe, "
           "blender.exe, notion.exe, obsidian.exe, todoist.exe, explorer.exe, cmd.exe, powershell.exe, "
           "windowsterminal.exe, wsl.exe.\n\n"
           "## Common distracting websites\n"
           "youtube.com, reddit.com, twitter.com, x.com, facebook.com, instagram.com, tiktok.com, netflix.com, "
           "twitch.tv, news.ycombinator.com, linkedin.com, pinterest.com, tumblr.com, 9gag.com, imgur.com, "
           "amazon.com, ebay.com, espn.com, cnn.com, bbc.com, buzzfeed.com, hulu.com, disneyplus.com, primevideo.com, "
           "discord.com, web.whatsapp.com, messenger.com, quora.com, medium.com.\n\n"
           "## How to coach\n"
           "Notice the specific thing.  Name what they are doing in their own words, never a generic label.  When they "
           "drift, a light touch works better than a warning: one short sentence that points back at what they said "
           "mattered today.  When they are doing well, say so plainly and then get out of the way.  Never pile on "
           "questions, never guilt, never compare today with yesterday, and never promise outcomes.  A hard day gets "
           "kindness; a good day gets a nod.  Plain words, no emojis, no long dashes.\n\n"
           "## Output format\n"
           "Always answer with ONE JSON object and nothing around it: {\"reply\": \"<what you say>\", \"changes\": "
           "[<change objects, possibly none>]}.  No markdown fences, no commentary before or after, no trailing "
           "commas.  Every change uses only the actions listed above, with exactly their fields.\n\n"
           "For this diagnostic, ignore the format above and acknowledge briefly with the single word the person asks "
           "for.";
}

}  // namespace

json AIEngine::verify_prompt_cache() {
    json result{{"ok", false}, {"summary", ""}, {"first", nullptr}, {"second", nullptr}, {"error", nullptr}};
    if (!get_client()) {
        result["summary"] = kNoKeySummary;
        result["error"] = "no_api_key";
        return result;
    }
    json body{
        {"model", MODEL_CHAT},
        {"max_tokens", kCacheCheckTokens},
        {"system", json::array({json{
                       {"type", "text"}, {"text", cache_check_system()}, {"cache_control", {{"type", "ephemeral"}}}}})},
        {"messages", json::array({json{{"role", "user"}, {"content", kCacheUserMessage}}})}};
    json first, second;
    try {
        first = usage_counts(create_message(body));
        second = usage_counts(create_message(body));
    } catch (const std::exception& e) {
        result["summary"] = std::string("API call failed: ") + e.what();
        result["error"] = e.what();
        return result;
    }
    const long long read = std::max(get_int(first, "cache_read"), get_int(second, "cache_read"));
    const long long created = std::max(get_int(first, "cache_creation"), get_int(second, "cache_creation"));
    result["first"] = first;
    result["second"] = second;
    if (read > 0) {
        result["ok"] = true;
        result["summary"] =
            "Cache hit confirmed: " + std::to_string(read) + " tokens read from cache on the second call (vs " +
            std::to_string(get_int(second, "input")) + " normal input tokens).  Prompt caching is live.";
    } else if (created > 0) {
        result["summary"] = "Cache was written (" + std::to_string(created) +
                            " tokens) but the second call didn't read it.  This usually means the 5-minute cache TTL "
                            "elapsed between calls (network hiccup?) - try again.  Caching IS configured.";
    } else {
        result["summary"] =
            "No cache activity detected.  Prompt caching does not appear to be working.  Check that the model-API "
            "client is recent enough to pass cache_control through, and that the chat's system prompt is sent as "
            "blocks with the cache mark on the long, unchanging block.";
    }
    return result;
}

}  // namespace orvane::ai
