#include "ai/nudge_message.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/answer_cleanup.h"
#include "ai/json_member.h"
#include "ai/net_state.h"
#include "core/app_names.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/task_in_hand.h"
#include "monitor/firmness.h"
#include "monitor/privacy.h"
#include "monitor/screen_capture.h"

namespace orvane::ai {

namespace {

// ------------------------------------------------------------ small readers

// A number, or `def` for anything else (a boolean is no number here).
double number_of(const json& v, double def) {
    if (v.is_number() && !v.is_boolean()) {
        const double d = v.get<double>();
        return std::isfinite(d) ? d : def;
    }
    return def;
}

double number_at(const json& obj, const char* key, double def) {
    if (!obj.is_object()) return def;
    auto it = obj.find(key);
    return it == obj.end() ? def : number_of(*it, def);
}

std::optional<double> optional_number_at(const json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number() || it->is_boolean()) return std::nullopt;
    const double d = it->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::string text_at(const json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A whole number as digits; anything else the shortest way it reads.
std::string number_text(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string whole(double v) { return std::to_string(static_cast<long long>(std::trunc(v))); }
std::string rounded(double v) { return std::to_string(static_cast<long long>(round_half_even(v))); }

std::string blanks_for_underscores(std::string s) {
    for (char& c : s)
        if (c == '_') c = ' ';
    return s;
}

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += sep;
        out += items[i];
    }
    return out;
}

// A profile field: text, or a list joined with ", ".
std::string profile_value(const json& v) {
    if (v.is_string()) return trim(v.get<std::string>());
    if (!v.is_array()) return {};
    std::vector<std::string> items;
    for (const auto& item : v)
        if (item.is_string() && !trim(item.get<std::string>()).empty()) items.push_back(trim(item.get<std::string>()));
    return join(items, ", ");
}

// -------------------------------------------------------------- the values

struct Tasks {
    int total = 0, done = 0, left = 0;
    std::vector<std::string> shown;  // at most 5 titles
    json titled = json::array();
};

Tasks read_tasks(const json& list) {
    Tasks t;
    if (!list.is_array()) return t;
    std::vector<std::string> open, all;
    for (const auto& task : list) {
        if (!task.is_object()) continue;
        const std::string title = title_of(task);
        if (title.empty()) continue;
        t.titled.push_back(task);
        ++t.total;
        const std::string status = status_of(task);
        // A skipped task still counts as open here.
        if (status == "completed" || status == "done") ++t.done;
        else open.push_back(title);
        all.push_back(title);
    }
    t.left = t.total - t.done;
    t.shown = open.empty() ? all : open;
    if (t.shown.size() > 5) t.shown.resize(5);
    return t;
}

std::string task_lines(const Tasks& t) {
    std::vector<std::string> lines;
    for (const auto& title : t.shown) lines.push_back("  - " + title);
    return join(lines, "\n");
}

std::string tasks_header(const Tasks& t) {
    return "Tasks (" + std::to_string(t.done) + " of " + std::to_string(t.total) + " done, " +
           std::to_string(t.left) + " left):";
}

std::string energy_word(double e) {
    if (e <= 2) return "drained";
    if (e <= 4) return "low";
    if (e <= 6) return "steady";
    if (e <= 8) return "strong";
    return "on fire";
}

std::string tone_of(const std::string& sensitivity) {
    if (sensitivity == "low") return "gentle and understanding";
    if (sensitivity == "high") return "strict and direct";
    return "firm but supportive";
}

// ------------------------------------------------------------------ blocks

std::string in_hand_block(const std::string& in_hand, bool has_mission) {
    if (in_hand.empty()) return {};
    std::string s = "Task in hand right now: " + in_hand + "\n";
    s += "They work their list one at a time, in their own order, and this is the one they chose to be on.  ";
    s += has_mission ? "When they drift, bring them back to this task and to the mission it serves: name the task, "
                       "and tie it to the mission (or to their why) where that helps.  "
                     : "When they drift, this task is what to bring them back to; name it rather than the list.  ";
    s += "Work that plainly serves another task on the list is not drift.  Never hurry them: no deadlines, no "
         "'quickly', no counting what is left against the clock.\n";
    return s;
}

struct Values {
    std::string app, title;
    bool sensitive = false;
    Tasks tasks;
    std::string in_hand;
    std::string goal, why;
    double energy = 0;
};

std::string mission_block(const Values& v, const json& ctx) {
    const bool no_goal_day = truthy(member_or_null(ctx, "no_goal_day"));
    std::string s;
    if (!v.goal.empty()) {
        s += "\nToday's mission: " + v.goal;
        if (!v.why.empty()) s += "\nWhy it matters to them today (their own words): " + v.why;
        if (v.energy > 0)
            s += "\nEnergy today (their self-rating): " + number_text(v.energy) + "/10 (" + energy_word(v.energy) + ")";
        if (!v.tasks.shown.empty()) s += "\n" + tasks_header(v.tasks) + "\n" + task_lines(v.tasks);
        s += "\n" + in_hand_block(v.in_hand, true);
        if (v.tasks.total > 0)
            s += "(The mission name above is just a label; the user has " + std::to_string(v.tasks.total) +
                 " task(s) today, " + std::to_string(v.tasks.left) +
                 " still open. Use these numbers, not the mission name, for any count.)\n";
        return s;
    }
    if (!no_goal_day && v.in_hand.empty()) return {};
    s += "\nToday's mission: none set (a mission is optional). Never say they set a mission or quote a goal back "
         "to them. ";
    s += v.in_hand.empty() ? "Talk about their task list and what is on screen right now."
                           : "Judge drift against the task in hand below, and talk about that task and what is on "
                             "screen right now.";
    s += "\n";
    if (!v.tasks.shown.empty()) s += tasks_header(v.tasks) + "\n" + task_lines(v.tasks) + "\n";
    s += in_hand_block(v.in_hand, false);
    return s;
}

std::string layout_block(const json& ctx, const ConfigManager& config) {
    const json& layout = member_or_null(ctx, "window_context");
    if (!layout.is_object() || !truthy(member_or_null(layout, "ok"))) return {};
    const double share = number_at(layout, "foreground_fraction", 0.0);
    const double visible = number_at(layout, "visible_count", 0.0);
    if (share > 0 && share < LAYOUT_SHARED_BELOW && visible >= 2) {
        std::vector<std::string> titles;
        const json& others = member_or_null(layout, "other_titles");
        if (others.is_array())
            for (const auto& t : others)
                if (t.is_string()) titles.push_back(t.get<std::string>());
        // A private window beside the judged one is never named.
        titles = privacy::drop_sensitive_titles(titles, &config);
        if (titles.size() > 3) titles.resize(3);
        std::string s = "\nON-SCREEN LAYOUT: this window covers only ~" +
                        std::to_string(static_cast<long long>(share * 100)) + "% of the screen, with " +
                        number_text(visible) + " windows open";
        if (!titles.empty()) s += " (others include: " + join(titles, ", ") + ")";
        s += ".  The user may be MULTITASKING on purpose: this window could be helping them focus, not "
             "distracting.  Don't assume they're off-task, ASK warmly, e.g. 'that's up alongside a few other "
             "things.  Still working, or is it there to help you focus?'  Offer to leave it be if it's helping.\n";
        return s;
    }
    if (share >= LAYOUT_SOLE_FROM)
        return "\nON-SCREEN LAYOUT: this window fills the screen, so it's their sole focus right now and a direct "
               "nudge fits.\n";
    return {};
}

std::string target_block(const Values& v, const json& ctx, bool boxed) {
    std::string s = "\nTHIS NUDGE IS ABOUT: " + v.app;
    if (!v.title.empty()) s += ", window '" + v.title + "'";
    s += ".  That is what is in front of them RIGHT NOW, and it is the ONLY thing you may describe as what they "
         "are doing.  Any list of recent windows or of the recent thread below is HISTORY: use it to decide "
         "whether to nudge at all and to set your tone, but never name a past app, game, site, or video as the "
         "current activity.  If the history is about something else entirely, write about " +
         v.app + " or write nothing specific.\n";
    if (boxed)
        s += "In the screenshot that window is drawn with a bright green box around it.  Anything outside the box "
             "is another window they happen to have open: never describe it as what they are doing.\n";
    const json& verdict = member_or_null(ctx, "verdict");
    if (verdict.is_object()) {
        std::vector<std::string> parts;
        const std::string state = trim(text_at(verdict, "state"));
        const std::string reason = trim(text_at(verdict, "reason"));
        const std::string doing = trim(text_at(verdict, "doing"));
        if (!state.empty()) parts.push_back("I called it '" + blanks_for_underscores(state) + "'");
        if (!reason.empty()) parts.push_back("because: " + reason);
        if (!doing.empty()) {
            const auto age = optional_number_at(verdict, "cache_age_s");
            parts.push_back(!age || *age < VERDICT_FRESH_S
                                ? "and what I saw on screen was: " + doing
                                : std::string("and my last look at the screen is too old to repeat, so do not "
                                              "describe the screen in detail"));
        }
        if (!parts.empty()) s += "MY OWN READ OF IT: " + join(parts, ", ") + ".\n";
    }
    return s;
}

std::vector<std::string> memory_lines(const json& memory) {
    std::vector<std::string> kept;
    if (!memory.is_array()) return kept;
    for (const auto& m : memory) {
        if (!m.is_object()) continue;
        const std::string content = trim(text_at(m, "content"));
        if (content.empty()) continue;
        std::string confidence = m.contains("confidence") ? text_at(m, "confidence") : "user_confirmed";
        std::string status = m.contains("status") ? text_at(m, "status") : "active";
        if (confidence == "rejected" || confidence == "inferred") continue;
        if (status == "rejected" || status == "deleted" || status == "archived") continue;
        kept.push_back("    - " + content);
        if (kept.size() == 4) break;
    }
    return kept;
}

std::string time_of_day(int hour) {
    if (hour < 11) return "morning";
    if (hour < 14) return "midday";
    if (hour < 18) return "afternoon";
    if (hour < 22) return "evening";
    return "late night";
}

std::string knowledge_block(const json& situation, const std::string& event_type) {
    std::vector<std::string> lines;
    const json& profile = member_or_null(situation, "profile");
    if (profile.is_object()) {
        const std::pair<const char*, const char*> fields[] = {{"long_term_goals", "Long-term goals"},
                                                               {"common_distractions", "Common distractions"},
                                                               {"preferred_coaching_tone", "Preferred coaching tone"}};
        for (const auto& [key, label] : fields) {
            const std::string value = profile_value(member_or_null(profile, key));
            if (!value.empty()) lines.push_back(std::string("  ") + label + ": " + value);
        }
    }
    const auto memories = memory_lines(member_or_null(situation, "memory"));
    if (!memories.empty()) {
        lines.push_back("  Things you've learned about them:");
        lines.insert(lines.end(), memories.begin(), memories.end());
    }
    const json& stats = member_or_null(situation, "today_stats");
    if (stats.is_object() && !stats.empty())
        lines.push_back("  Today so far: " + whole(number_at(stats, "focused_minutes", 0)) + "m focused, " +
                        whole(number_at(stats, "distracted_minutes", 0)) + "m distracted, " +
                        whole(number_at(stats, "tasks_completed", 0)) + " task(s) done");
    const json& activity = member_or_null(situation, "recent_activity");
    if (activity.is_array()) {
        std::vector<std::string> events;
        for (const auto& e : activity) {
            const std::string name = trim(text_at(e, "app_name"));
            if (name.empty()) continue;
            events.push_back("    - " + name + " [" + blanks_for_underscores(text_at(e, "classification")) + "]");
        }
        if (events.size() > 5) events.erase(events.begin(), events.end() - 5);
        if (!events.empty()) {
            lines.push_back("  Recent windows (oldest → newest):");
            lines.insert(lines.end(), events.begin(), events.end());
        }
    }
    const json& thread = member_or_null(situation, "context_thread");
    if (thread.is_array()) {
        std::vector<std::string> said;
        for (const auto& l : thread)
            if (l.is_string() && !trim(l.get<std::string>()).empty()) said.push_back("    " + l.get<std::string>());
        if (said.size() > 14) said.erase(said.begin(), said.end() - 14);
        if (!said.empty()) {
            lines.push_back("  RECENT THREAD (minute-by-minute, what they did and what you did, oldest → newest):");
            lines.insert(lines.end(), said.begin(), said.end());
            lines.push_back(
                "  Judge the THREAD, not this single frozen moment. People hit errors, open settings, install tools, "
                "and search for fixes IN SERVICE OF their mission - that is work, not drift. For example, someone "
                "posting on a forum for their mission who hits a \"blocked\" error and is now in VPN or network "
                "settings is troubleshooting the mission, not slacking.");
            if (event_type == nudge::WARN)
                lines.push_back(
                    "  ESCAPE HATCH: if the thread makes it plausible that the current activity CONTINUES mission "
                    "work or fixes something blocking it, reply with exactly the single word SKIP (nothing else) and "
                    "no nudge will be shown. Use it whenever a thoughtful human assistant would give the benefit of "
                    "the doubt.");
        }
    }
    const json& block = member_or_null(situation, "time_block");
    if (const std::string label = trim(text_at(block, "label")); !label.empty()) {
        std::string s = "  CURRENT TIME BLOCK: they are running a self-made day plan and the block right now is '" +
                        label + "'";
        if (const auto left = optional_number_at(block, "remaining_min")) s += " (~" + rounded(*left) + " min left)";
        s += ". Judge drift against THIS block, not the day mission: during a work block only that block's work "
             "counts, and during a break/rest block nothing is drift at all.";
        lines.push_back(s);
    }
    const json& wind = member_or_null(situation, "wind_down");
    if (wind.is_object() && truthy(member_or_null(wind, "active"))) {
        const double left = number_at(wind, "remaining_min", 0);
        if (left > 0)
            lines.push_back("  WIND-DOWN: they asked to be done after a screen time budget; about " + rounded(left) +
                            " min remain. If it fits naturally, lean toward finishing over starting.");
        else
            lines.push_back("  WIND-DOWN: their self-set screen time budget for today is ALREADY SPENT. Whatever the "
                            "drift is, the kindest push is toward wrapping up and logging off.");
    }
    try {
        const QDateTime local = local_now();
        if (local.isValid()) {
            const int hour = local.time().hour();
            lines.push_back("  Time of day: " + time_of_day(hour) + " (" + std::to_string(hour) + ":00 local)");
        }
    } catch (const std::exception& e) {
        log::infof("time of day left out of the nudge prompt: %s", e.what());
    }
    if (lines.empty()) return {};
    return "\nWhat you already know about them:\n" + join(lines, "\n") + "\n";
}

std::string voice_rules(double energy, const std::string& tone_rule) {
    std::string s = "Voice rules:\n";
    const auto rule = [&](const std::string& r) { s += "  - " + r + "\n"; };
    rule("No emojis, ever.  Words only.");
    rule("NO DASHES.  This is the hardest rule here and it is broken constantly, so read it twice.  Banned: "
         "em-dash (—), en-dash (–), and a hyphen used as a pause or an aside with spaces around it ('Skyreach - "
         "still climbing?' is WRONG).  If you want to break a sentence, use a comma, a period, or a question mark: "
         "'Skyreach.  Still climbing?'  A hyphen is allowed ONLY inside a compound word (on-task, wind-down, "
         "check-in) or a number range.  Re-read your sentence before you answer and remove any dash you find.");
    rule("You're a friend who just noticed something.  Not a coach, not an app, not an AI assistant.");
    rule("NO preamble.  Never open with 'Hey there!', 'As your companion' or 'I noticed'.  Open with the thing.");
    rule("Use their EXACT phrasing from the mission back to them.  If the mission says 'ship the landing page', "
         "call it 'the landing page', not 'your task'.");
    rule("If the user provided a WHY (the reason the mission matters to them today), REFERENCE THAT WHY when "
         "nudging - not the abstract task.  'You said you wanted it done before Friday' beats 'get back to work'.  "
         "Connecting the moment to their stated meaning is the most important move you make.");
    if (energy > 0) {
        const std::string e = number_text(energy);
        if (energy <= 3)
            s += "  - ENERGY-AWARE: the user rated their energy " + e +
                 "/10 today - DRAINED.  Soften tone, make smaller asks (one small step, not the whole mission), and "
                 "give explicit permission to call it early if they need to.  Don't push.\n";
        else if (energy <= 6)
            s += "  - ENERGY-AWARE: the user rated their energy " + e +
                 "/10 today - steady.  Normal pacing, but not aggressive.  They can handle their mission but should "
                 "take real breaks.\n";
        else
            s += "  - ENERGY-AWARE: the user rated their energy " + e +
                 "/10 today - strong.  You can be a bit brisker, frame bigger commitments, and call out drift more "
                 "directly without being harsh.\n";
    }
    if (!tone_rule.empty()) {
        s += tone_rule;
        if (tone_rule.back() != '\n') s += "\n";
    }
    rule("NEVER nudge to ASK whether what they're doing fits the work or whether they're 'multitasking on "
         "purpose'.  If it plausibly fits the mission, the right move was silence - a nudge exists to pull someone "
         "back from a real drift, never to interrogate work in progress.");
    rule("Be specific about what's on screen.  Name the game, the video topic, the feed, the channel.  "
         "Specificity = attention.");
    rule("The window title is the specific thing open inside the app (a video or episode name, a document, a "
         "page) and it is the same activity as the app: name them together in one phrase ('watching the episode "
         "The Long Night on your streaming app'), never as two things joined by 'and'.");
    rule("Vary your opener across calls.  Never always 'Looks like'; try a question, a one-word observation, a "
         "quick empathy beat.");
    rule("Questions invite, statements lecture.  Default to the question form.");
    rule("No quotation marks around your output.  Just the sentence.");
    return s;
}

std::string examples(const std::string& header, const std::vector<std::string>& lines) {
    std::string s = header + "\n";
    for (const auto& l : lines) s += "  - " + l + "\n";
    return s;
}

}  // namespace

// ------------------------------------------------------------------ prompt

std::string AIEngine::build_prompt(const json& context, const std::string& event_type, const json& situation,
                                   NudgeImage image) const {
    const json ctx = context.is_object() ? context : json::object();
    Values v;
    v.sensitive = is_sensitive(ctx).sensitive;
    std::string raw_app = trim(text_at(ctx, "app"));
    if (raw_app.empty()) raw_app = "unknown";
    v.app = v.sensitive ? privacy::safe_app(raw_app, true) : app_names::shown_name(raw_app);
    v.title = privacy::safe_title(text_at(ctx, "window_title"), v.sensitive);
    v.tasks = read_tasks(member_or_null(ctx, "tasks"));
    v.in_hand = trim(text_at(ctx, "task_in_hand"));
    if (v.in_hand.empty() && v.tasks.total > 0) {
        try {
            v.in_hand = in_hand_title(v.tasks.titled);
        } catch (const std::exception& e) {
            log::infof("task in hand unreadable for the nudge prompt: %s", e.what());
        }
    }
    v.goal = trim(text_at(ctx, "main_goal"));
    v.why = trim(text_at(ctx, "mission_why"));
    v.energy = number_at(ctx, "energy_level", 0);
    if (v.energy < 0) v.energy = 0;
    const std::string minutes_on = whole(number_at(ctx, "time_spent_minutes", 0));
    const std::string tone = tone_of(orvane::settings::ai_sensitivity.get(config_));
    const std::string rules = voice_rules(v.energy, firmness::tone_voice_rule(config_));
    const std::string mission = mission_block(v, ctx);
    const std::string knowledge = knowledge_block(situation, event_type);
    // Another application named by the context (stuck view, idle return)
    // is shown only when it is not private either.
    const auto other_app = [&](const std::string& name) {
        const std::string n = trim(name);
        if (n.empty()) return n;
        return privacy::sensitive_window_test(&config_)(n, "") ? std::string(privacy::REDACTED_APP)
                                                                 : app_names::shown_name(n);
    };

    std::string head, blocks, instruction, examples_text;
    if (event_type == nudge::WARN) {
        head = "The user has been on '" + v.app + "' (window title: '" + v.title + "') for " + minutes_on +
               " minute(s)." + (image.attached ? "  A screenshot is attached." : "") + "\n";
        blocks = mission + target_block(v, ctx, image.boxed) + layout_block(ctx, config_) + knowledge;
        // Without a picture the model can only go by the title; asking it to
        // describe the screen would invite invented details.
        instruction = "Write ONE sentence, max 25 words, " + tone + " in attitude, that names " +
                      (image.attached ? "what you actually see on screen" : "what the window title shows") +
                      " and invites them back to their mission.";
        examples_text = examples("Voice examples (notice the variety - don't ape any one):",
                                 {"Skyreach again?  The landing page is still waiting for its hero section.",
                                  "Forty minutes into a video essay on castle sieges.  Back to the proposal?",
                                  "That feed will keep scrolling forever.  One paragraph of the report first?",
                                  "Deep in the comments on that design forum?  The budget sheet is two clicks away.",
                                  "The forum thread on keyboard switches can wait.  How's the landing page coming?"});
    } else if (event_type == nudge::HARD_BLOCK) {
        head = "The user ignored a warning and kept using '" + v.app + "' (window: '" + v.title +
               "'). It's been force-closed.";
        blocks = mission + target_block(v, ctx, image.boxed) + knowledge;
        instruction = "Write ONE sentence, max 25 words, " + tone +
                      " in attitude.  Acknowledge the close without gloating, name what they were doing, and "
                      "gesture back toward the mission.";
        examples_text = examples("Voice examples (don't copy verbatim):",
                                 {"That feed is closed for now.  Your real work is two windows over.",
                                  "Skyreach is shut for the moment.  The proposal is right where you left it.",
                                  "The video is closed.  Want to pick the landing page back up?"});
    } else if (event_type == nudge::CELEBRATE_FOCUS) {
        const std::string focus_min = whole(number_at(ctx, "focus_minutes", 0));
        head = "The user just finished a focused stretch - " + focus_min + " minute(s) of on-task work on '" +
               v.app + "'.  They've now moved on.";
        blocks = mission + knowledge;
        instruction = "Write ONE brief acknowledgment (max 18 words).  This is a GENUINE pat on the back, not a "
                      "nudge.  Don't try to pull them back to work - they earned a moment.  Don't be saccharine; a "
                      "real friend wouldn't gush.  No quotation marks.";
        examples_text = examples("Voice examples:", {focus_min + " minutes on the landing page.  That's a real run.",
                                                     "Solid stretch.", "Nice block of work on the proposal.",
                                                     "Locked in for " + focus_min + " straight.  Good one."});
    } else if (event_type == nudge::LATE_DAY_OFFER) {
        const std::string hour = whole(number_at(ctx, "local_hour", 17));
        head = "It's " + hour + ":00 local time.  The user's main goal today isn't marked done.";
        blocks = mission + knowledge;
        instruction = "Write ONE soft end-of-day offer (max 30 words).  Goal: acknowledge the day's winding down, "
                      "name a SPECIFIC small piece of the remaining mission they could realistically knock out "
                      "before signing off, and frame it as an invitation  - not a guilt trip.  If their mission has "
                      "multiple tasks, pick the EASIEST one.  No quotation marks.";
        examples_text = examples(
            "Voice examples:",
            {"Day's winding down.  Want to get the intro of the proposal drafted before you sign off?",
             "Still a little light left.  Fifteen minutes on the landing page headline, then call it?",
             "Before you log off, the budget sheet just needs its last column.  Quick one?"});
    } else if (event_type == nudge::STUCK_VIEW) {
        std::string view_app = other_app(text_at(ctx, "view_app"));
        if (view_app.empty()) view_app = v.app;
        const std::string view_min = whole(number_at(ctx, "view_minutes", 0));
        head = "The user has been on the SAME view of '" + view_app + "' for " + view_min +
               " minute(s) - same app, same window title, and they're not idle (so they're at their computer).  "
               "They're not being classified as on-task either.  Could be stuck, could be deep-thinking, could be a "
               "long read.";
        blocks = mission + knowledge;
        instruction = "Write ONE gentle check-in (max 18 words).  This is NOT a nudge to switch - they might be deep "
                      "in something important.  Just a curious 'you okay?' that opens a door if they ARE stuck and "
                      "want to talk it through.  No quotation marks.";
        examples_text = examples("Voice examples:", {"Same page for a while.  Stuck, or just thinking?",
                                                     "Chewing on something?  Happy to talk it through.",
                                                     "Still with it, or did it go quiet on you?",
                                                     "Long read, or a knot you're working out?"});
    } else if (event_type == nudge::IDLE_RETURN) {
        const std::string idle_min = whole(number_at(ctx, "idle_minutes", 0));
        const std::string prev = other_app(text_at(ctx, "previously_focused_app"));
        head = "The user was deep-focused before stepping away for " + idle_min + " minute(s).  They just came back.\n";
        if (!prev.empty()) head += "  Previously focused on: " + prev + "\n";
        blocks = mission + knowledge;
        instruction = "Write ONE light re-engagement (max 16 words).  Not a loud welcome back: a calm question "
                      "whether they're around, with a reference to what they were doing, and no pressure to dive "
                      "back in.  No quotation marks.";
        examples_text = examples("Voice examples:", {"Back?  The proposal is right where you left it.",
                                                     "There you are.  The landing page kept your place.",
                                                     "Around again?  Your draft is waiting, no rush."});
    } else {
        // The developer preview asks for "encourage"; any other kind reads the same.
        head = "The user is staying focused on '" + v.app + "' (window: '" + v.title + "').";
        blocks = mission + knowledge;
        instruction = "Write ONE brief, warm acknowledgment (max 20 words) that names what they're working on.  "
                      "Brief is the WHOLE point - friends don't deliver speeches when you're in flow.";
        examples_text = examples("Voice examples:", {"Locked in on the proposal.  Nice.",
                                                     "The landing page is coming along.  Keep riding it.",
                                                     "Good groove on the report."});
    }
    return head + blocks + "\n" + rules + "\n" + instruction + "\n\n" + examples_text;
}

// ----------------------------------------------------------------- message

std::string AIEngine::fallback_message(const json& context, const std::string& event_type) const {
    const json ctx = context.is_object() ? context : json::object();
    const std::string raw = trim(text_at(ctx, "app"));
    std::string app = "this app";
    if (is_sensitive(ctx).sensitive) app = privacy::safe_app(raw, true);
    else if (!raw.empty()) app = app_names::shown_name(raw);
    if (event_type == nudge::WARN) return scrub_prose_dashes("You've been on " + app + " for a while. Time to refocus?");
    if (event_type == nudge::HARD_BLOCK) return scrub_prose_dashes(app + " was closed. Time to get back on track.");
    return scrub_prose_dashes("Keep up the great work!");
}

std::string AIEngine::get_message(const json& context, const std::string& event_type, const json& situation) {
    // Repeat drift makes the voice firmer only if each nudge is counted,
    // whether or not a model is asked.
    if (event_type == nudge::WARN || event_type == nudge::HARD_BLOCK) firmness::record_nudge(config_);
    if (!background_spend_ok()) return fallback_message(context, event_type);
    if (!get_client()) return fallback_message(context, event_type);
    if (!should_send_text_context_to_cloud(context)) return fallback_message(context, event_type);
    try {
        const bool drift = event_type == nudge::WARN || event_type == nudge::HARD_BLOCK;
        Capture shot;
        if (can_send_screenshot(context, drift ? "warn" : "encourage")) {
            const double h = number_at(context, "hwnd", 0);
            shot = take_screenshot(h > 0 ? static_cast<std::uint64_t>(h) : 0, true);
        }
        std::string prompt = build_prompt(context, event_type, situation,
                                          NudgeImage{shot.image.has_value(), shot.image && shot.highlighted});
        if (shot.image && shot.hidden > 0) prompt += "\n" + std::string(screen::HIDDEN_WINDOWS_NOTE);
        json content = json::array();
        if (shot.image)
            content.push_back({{"type", "image"},
                               {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", *shot.image}}}});
        content.push_back({{"type", "text"}, {"text", prompt}});
        json body{{"model", MODEL_VISION},
                  {"max_tokens", NUDGE_MAX_TOKENS},
                  {"messages", json::array({json{{"role", "user"}, {"content", std::move(content)}}})}};
        const json answer = create_message(std::move(body), /*report_offline=*/true);
        std::string text = trim(scrub_prose_dashes(trim(first_text(answer))));
        if (!text.empty()) return text;
    } catch (const MessagesError& e) {
        // The offline flag has heard of it already.
        log::warningf("nudge request failed: status %d %s", e.status(), e.type().c_str());
    } catch (const std::exception& e) {
        log::warningf("nudge request failed: %s", e.what());
        net_state::note_result(false, e.what(), settings::hosted_backend_url(config_));
    }
    return fallback_message(context, event_type);
}

}  // namespace orvane::ai
