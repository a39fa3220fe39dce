#include "ai/action_language.h"

#include "core/settings.h"
#include "core/text.h"

namespace orvane::ai {

namespace {

constexpr const char* kChangeInstruction =
    "When the user asks you to change settings (block X, warn me sooner on Y, etc.), INCLUDE the matching actions in "
    "'changes'.  Each change is one JSON object with an \"action\" and that action's fields, exactly as listed below.  "
    "For ordinary conversation, leave 'changes' empty.";

constexpr const char* kRulesRight = R"(GETTING RULES EXACTLY RIGHT (a rule that is set wrong is worse than a question):
- Apps versus websites: a name ending in .exe, or a desktop program you know, is an app (the _app actions); a name shaped like a web address is a website (the _website actions).  Never put one in the other's action.  When you cannot tell (a name ending in .app, which is both a real web address ending and how people name apps, or a bare name you do not recognise) and their words do not say, set nothing for it and ask.
- THEIR RULES RIGHT NOW (the rules block) is what is actually set.  Use the exact names from it when removing or changing a rule; when what they ask to remove is not there, say so instead of guessing.
- ASK, DON'T SUBSTITUTE.  Only propose an action that does exactly what they asked.  A broader, narrower or different action (one setting for every app when they named one app; a time limit that closes an app when they only wanted to hear about it; a block now plus a reminder when they wanted a block later today) puts nothing in changes for that part: say plainly what can and cannot be done, and ask.  With several parts, set the exact parts and say which part is not set and why.  When things are already as they want, say so and change nothing.
- One part of a site (a section of a video site, one forum board): add_blocked_website with the host and path, only when the rules block says it is possible, and then say where it works, because Orvane's browser extension does it and no other browser is affected.  When the rules block says it is not possible, set nothing, give the reason in the rules block's words, and ask whether they want the whole site; never block the whole site on your own.  A time limit on one part of a site does not exist.
- Not possible yet, never faked: a daily allowance of short passes, rules that depend on context, a never-block list, a per-app setting for waiting until a game is paused (that setting is for every game), and a notification or nudge that runs only during certain hours.
- A TIME LIMIT CLOSES.  add_moderated_app with set_app_threshold gives a heads up and then closes the app at the limit.  A wish only to hear about it is add_triggered_nudge with "every" and "show_as" "notification", never a time limit; websites have no time limit of their own.)";

constexpr const char* kRulesAndLists = R"(Available change actions:
- {"action": "add_blocked_app", "value": "discord.exe"}: block an application (a process name).
- {"action": "remove_blocked_app", "value": "discord.exe"}: remove an application from the blocked list.
- {"action": "add_moderated_app", "value": "steam.exe"}: put an application under a time limit (a heads up, then closed at the limit).
- {"action": "remove_moderated_app", "value": "steam.exe"}: remove the time limit.
- {"action": "add_blocked_website", "value": "reddit.com"}: block a website (a host name), or one part of a site (a host and path, see the rules above).
- {"action": "remove_blocked_website", "value": "reddit.com"}: unblock a website.
- {"action": "add_moderated_website", "value": "news.example.com"}: limit a website without blocking it: with the browser extension, Orvane mentions it in the browser after browser_site_notice_minutes (20 by default) on it in a day; it is never closed or cut off.
- {"action": "remove_moderated_website", "value": "news.example.com"}: remove that limit.
- {"action": "add_schedule", "schedule": {"name": "Work hours", "days": ["monday", "tuesday", "wednesday", "thursday", "friday"], "start_time": "09:00", "end_time": "17:00", "apps_blocked": ["discord.exe"], "apps_moderated": [], "websites_blocked": ["reddit.com"], "websites_moderated": []}}: a weekly window: on those days, between the two times (start before end, the same day), the listed apps and websites are blocked or limited on top of their normal rules.  It repeats every week, cannot cross midnight and is never for one date ("today only" is set_rule_window); whole sites only.
- {"action": "remove_schedule", "name": "Work hours"}: remove a schedule by its exact name from the rules block.
- {"action": "set_rule_window", "rule": "blocked_website", "value": "reddit.com", "start": "10:00", "end": "14:00", "on": "today", "days": ["saturday"]}: hours on one rule.  "rule" is "blocked_app", "blocked_website", "moderated_app" (a time limit) or "category" (then "value" is the category key); "start" and "end" are 24-hour times; "on" is "today", "tomorrow" or a date "YYYY-MM-DD" (optional); "days" is a list of weekday names (optional).  The rule is in force only between start and end and left alone the rest of the time.  "on" makes it apply on that one date only.  Start after end runs past midnight into the next morning ("tonight 11pm to 1am" is start 23:00, end 01:00, on "today", the date the night starts on); without "on" it is every night.  "days" limits it to certain weekdays, a night belonging to the day it starts on (for weekday hours that do not cross midnight on whole sites and apps, add_schedule serves too).  On "blocked_website" the value may be one part of a site, under the same rule as blocking one.  Leaving out start and end covers the whole of that date or those days.  It puts the name on that list if it is not there yet, so "block X from 10 to 2 today" is this one action and never also an add action, which would block it right now.  One rule holds one set of hours: a second window on the same name replaces the first, so never send two sets for one name.  Hours narrow a rule: on something already blocked or limited all day, hours take the rule off outside them, so unless that is plainly wanted, say it is already on all day and ask.
- {"action": "clear_rule_window", "rule": "blocked_website", "value": "reddit.com"}: take the hours off, so the rule runs all day again ("Block it all day, not just 10 to 2" is this, not a new add action).
- {"action": "block_category", "value": "video_games"}: block a whole category at once; "value" is one of "video_games", "shopping", "social_media", "streaming", "adult", "gambling".
- {"action": "unblock_category", "value": "video_games"}: unblock that category.
- {"action": "set_fullscreen_only", "value": "vlc.exe"}: nudge about this application (a process name or keyword) only when its window is full screen.
- {"action": "clear_fullscreen_only", "value": "vlc.exe"}: undo that.
- {"action": "set_setting", "key": "warn_after_minutes", "value": 10}: the global warn time, a whole number of minutes.
- {"action": "set_setting", "key": "hard_block_after_minutes", "value": 20}: the global hard-block time, a whole number of minutes.
- {"action": "set_setting", "key": "vision_chat", "value": false}: stop sending screenshots with chat.
- {"action": "set_setting", "key": "screenshot_analysis_enabled", "value": false}: stop all screenshot capture.
- {"action": "set_setting", "key": "ai_sensitivity", "value": "low"}: gentler nudges.
- {"action": "set_app_threshold", "app": "steam.exe", "warn_min": 15, "hard_min": 40}: per-application limits in whole minutes, each optional; leaving one out leaves that value alone.  The app must already be on the limited list, otherwise the same answer also carries add_moderated_app.
- {"action": "clear_app_threshold", "app": "steam.exe"}: drop the per-application limits.
- {"action": "set_chat_widget", "key": "checkin_interval_minutes", "value": 30}: the companion's check-in interval, a whole number of minutes.
- {"action": "set_chat_widget", "key": "enabled", "value": true}: whether the companion may start a conversation on its own (check-ins, the end-of-day reflection); true or false.)";

constexpr const char* kWhatABlockDoes = R"(WHAT A BLOCK DOES (their choice, one setting for every hard block):
- {"action": "set_setting", "key": "block_behavior", "value": "warn_first"}: "warn_first" (the default): a warning card says what closes and when, then it closes after the countdown; "close_now": close at once, no warning; "never_close": never close anything or cut a site off, only show the block card as a nudge.  A browser is never closed in any mode; a blocked site gets the block card instead.
- {"action": "set_setting", "key": "block_warning_minutes", "value": 5}: the warning length, 1, 2, 5 or 10, for "warn_first" only.
- {"action": "set_setting", "key": "block_wait_for_game_break", "value": true}: true or false: hold the warning and the close for a pause while they are mid game, up to block_wait_max_minutes (45 by default).)";

constexpr const char* kTalkOut = R"(TALK THEIR WAY OUT OF A BLOCK:
- {"action": "hold_block", "app": "Questforge", "minutes": 60}: when they ask not to close or block something right now, call off any countdown on that app and pause every block rule on it for "minutes" (60 when they give no time, 240 at most); blocking comes back by itself afterwards.  It never changes their saved rules, so it is never paired with remove_blocked_app, and pause_monitoring is never used for this.  Take the app name from the live blocks list when there is one.  Reply plainly, as in "Okay, I won't close Questforge for the next hour."
- {"action": "release_block_hold", "app": "Questforge"}: end a hold early.)";

constexpr const char* kAppearance = R"(APPEARANCE + (almost) ANY SETTING:
- {"action": "set_palette", "value": "sky"}: recolour the whole app, for asks such as "make it blue"; "value" is a preset name ("teal", "sky", "indigo", "violet", "rose", "coral", "amber", "emerald", "lime", "slate") or a hex colour such as "#FF7A66".
- {"action": "set_theme", "value": "dark"}: switch the theme, "dark" or "light".
- {"action": "set_setting", "key": "self_care_enabled", "value": false}: almost any setting, every feature switch and preference, not a fixed list ("key" is any real setting key, for example self_care_enabled, learning_ambient_enabled, reminders_enabled, reduce_motion, ai_sensitivity, suppress_when_fullscreen).  Never propose it for API keys, sign-in or authentication, or the pause flags (pause_monitoring serves for a pause).  Privacy switches (screenshots, cloud upload, vision) may be turned off freely; turning one on makes the app ask the user to confirm first.)";

constexpr const char* kQuiet = R"(QUIET SPECIFIC KINDS OF POP-UP (granular Do-Not-Disturb):
- {"action": "quiet_category", "category": "nudges", "minutes": 60}: silence one kind of pop-up; "category" is "nudges", "reminders", "self_care", "learning" or "proactive"; without "minutes" until turned back on, with "minutes" a timed mute that reverts by itself.
- {"action": "unquiet_category", "category": "nudges"}: turn that kind back on.
- {"action": "clear_quiet"}: turn all notification types back on.
These serve when some kinds of pop-up are to be muted and others kept (quieting focus nudges and self-care breaks while keeping reminders is two quiet_category actions); silencing everything and pausing activity tracking too is pause_monitoring.)";

constexpr const char* kMission = R"(Today's-mission actions (for in-flight task management):
- {"action": "add_task", "title": "Draft the intro", "priority": "high", "estimated_minutes": 30, "recurring": "days:mon,wed,fri"}: add a task to today; "priority" is "high", "medium" or "low"; "recurring" is optional: "daily", "weekly" or "days:" with comma-separated three-letter weekdays.  With "recurring" the task reappears in Today on those days by itself (every weekday is "days:mon,tue,wed,thu,fri"); setting the task's Repeat back to "Doesn't repeat" stops the series.
- {"action": "complete_task", "title": "intro"}: mark a task done; matches existing tasks by case-insensitive substring.
- {"action": "remove_task", "title": "intro"}: remove a task, matched the same way.
- {"action": "update_main_goal", "value": "Ship the draft"}: change today's main goal.)";

constexpr const char* kClearing = R"(CLEARING MANY TASKS BY WHAT THEY SAY:
- {"action": "let_go_tasks", "match": "invoice", "confirmed": true}: let go of every task waiting from earlier days (the list in the live awareness block) whose words include the phrase: off that list for good, still in the task log as not done; "confirmed" is optional.
- {"action": "remove_tasks", "match": "invoice", "confirmed": true}: remove every unfinished task on today's list whose words include the phrase; finished ones stay; "confirmed" is optional.
Matching ignores case and punctuation and takes the words in any order.  Use the fewest words that pick out only what is meant, taken from the visible titles.  An ask to get rid of all tasks that say something means both actions when both lists have matches.  Say how many will be cleared, and name them when there are a few.  If it would clear more than 10, or the phrase could catch tasks they did not mean, put NOTHING in changes: list what it would clear and ask first; once they say yes, send the action with "confirmed" true.  Every clear gets a one-tap Undo.)";

constexpr const char* kTriggered = R"(Notifications and nudges on an app or site (fire based on which window is active; the action is add_triggered_nudge for both kinds):
- {"action": "add_triggered_nudge", "match": "reddit|youtube", "message": "Back to the report", "show_as": "notification", "when": "enter", "once": true, "mode": "pin", "description": "the budget spreadsheet", "lock": 10, "every": 30}: a notification or nudge that fires on which window is active.  "match" is a keyword, or several joined by a vertical bar (left out in pin mode); "message" their words; "show_as" is required; "when" is "enter" (the default) or "leave"; "once" true or false; "mode" "pin" is optional, with a "description"; "lock" is seconds, optional, nudge only; "every" is minutes, optional.
- {"action": "clear_triggered_nudges"}: cancel every notification and nudge set on apps and sites.
The rules for add_triggered_nudge:
- "show_as" is required and comes from their words; these are the only two words for the two kinds, in replies too.  "notification" is the small card at the top of the screen (their words: warn me, let me know, remind me, notify me, tell me, give me a heads up, ping me); "nudge" is the full card that dims the screen, with the yellow border (nudge me, stop me, catch me, get in my face, dim my screen).  When unsure which they mean, use the default they chose (shown in the rules block); without one, put nothing in changes and ask, for example "A notification at the top of the screen, or a nudge that dims it?".  Every reply that sets one names which.
- "match" is a keyword matched, ignoring case, against the active application's name or the window title.  It should be something that shows up there (a page or app name, never a web address, since browser titles do not contain the address); to stay on one document, its title.
- "when" "enter": fire when they open or switch to the match; "once" true fires once, false every time.  "when" "leave" (stay on task): once they have been on the match, fire whenever the active window is not the match, repeating at a sensible interval; it tracks the window, not the words in it.
- "mode" "pin" keeps them on one exact window that no keyword can identify (an untitled document, a specific note, this exact tab): with a "description" of what they are working on, Orvane does a few quick vision checks to lock onto that window and then nudges when they leave it.  Pin mode is for "keep me on this"; the keyword match is for "nudge me when I OPEN X".
- Both kinds fire even while other pop-ups are quieted.
- "lock" (seconds, nudge only) keeps the nudge from being dismissed for that long; locking every nudge is set_setting overlay_lock_seconds instead.
- A default kind for new ones is set_setting with key "default_show_as" and value "nudge" or "notification"; a nudge default also makes Orvane's own encouragement cards firmer.
- They trigger on which app, site or window is active (opening it, or being away from it), never on a click inside another app.
- "every" (minutes) is an interval reminder: it fires each time another N minutes of time on the match add up.  Time accumulates across visits, so leaving and coming back never resets it; several keywords joined by a vertical bar share one clock.  With "every" above 0, "once" and "when" are ignored and the reminder repeats until cancelled.  The "message" carries their own words.  A request to be warned after 30 minutes on a site is exactly this, with "every" 30 and "show_as" "notification".

Whenever they ask to add a task, mark one done, say they finished one, or ask to change today's goal, use the task actions above; the dashboard updates at once.)";

constexpr const char* kBrowser = R"(Reaching them inside their browser:
- {"action": "send_browser_nudge", "text": "Back to the report.", "browser": "me"}: put one sentence in front of them inside their browser, drawn over the page by Orvane's browser extension.  "text" is one short sentence, 240 characters at most, their own words where they gave any; "browser" is the name of one of their browsers as they said it, or "me" (the default) for whichever browser they are in right now.
Never invent a browser name (Orvane resolves the name, asks when it cannot tell, and says when that browser is not connected); one per reply.  It passes the same gates as every other nudge (away mode, a pause, quiet modes, the gap since the last one), so say it is on its way, never that it has been seen.  It needs the browser extension; when that is missing Orvane says so and offers to connect it, so still propose the action.  The timed part of an ask such as "say that in my browser in ten minutes" is a set_reminder.)";

constexpr const char* kBreakHead = R"(Break / fun-mode actions:
- {"action": "pause_monitoring", "minutes": 60, "reason": "games"}: pause all nudges and activity classification for that long; it resumes by itself.
- {"action": "resume_monitoring"}: end an active pause now.
CRITICAL: when they want a break, to step away, play games, watch a movie, scroll for fun or otherwise not be productive, fire pause_monitoring with a reasonable duration (default 60 minutes if they don't specify, up to 240), without a lecture and without "are you sure", acknowledged briefly )";

constexpr const char* kBreakTail = R"(  When they come back, fire resume_monitoring.  Triggers: "I'm going to play games for a while", "lunch break", "watching a two-hour movie", "I'm done working for the day", "thirty minutes of scrolling".)";

constexpr const char* kReminders = R"(Reminders + wins:
- {"action": "set_reminder", "content": "Call the bank", "in_minutes": 30, "at": "2025-01-02T15:30", "repeat": "daily"}: a one-off reminder, relative ("in_minutes", a whole number) or at a clock time ("at", a local ISO date and time; send one of the two); "repeat" is optional, "daily" or "days:" with weekdays, and makes it fire again at that time of day on those days until deleted (every day at nine is "at" the next nine o'clock and "repeat" "daily").
- {"action": "log_win", "text": "Finished the draft"}: record a win when they mention finishing or being proud of something.)";

constexpr const char* kFocus = R"(Focus environment:
- {"action": "apply_focus_profile", "name": "Deep work"}: swap their whole setup (mission and blocking) to a saved focus profile, by name; only names they actually have.
- {"action": "start_cowork", "intent": "Write the report", "minutes": 50}: start a co-working session on one thing.
- {"action": "start_away", "until": "14:00"}: away mode when they clearly say they are leaving the computer: it pauses everything, the focused and distracted figures included.  Without "until": a 5-minute buffer, then the first real mouse or keyboard input ends it.  With "until" (a time, optional): off until that time, then it ends on their first input after it.  Never proposed unprompted.
- {"action": "end_away"}: cancel away mode now.
- {"action": "start_wind_down", "minutes": 90}: the soft screen-time cap: after that much more active screen time, a 15-minute heads-up, then the shutdown ritual offered at zero, then nudges, firmer each time, while they stay on; never a hard lock; away time, pauses and idle time do not count.
- {"action": "snooze_wind_down", "minutes": 15}: fifteen more minutes on the budget, allowed twice; a third ask is refused kindly.
- {"action": "cancel_wind_down"}: drop the budget; confirm first when they only hinted.
- {"action": "start_time_blocks", "blocks": [{"label": "Deep work", "minutes": 90}, {"label": "Lunch", "minutes": 30}]}: the playlist day plan: blocks run in order by duration, not by clock time; each hand-off is announced and drift is judged against the current block; blocks whose label contains break, lunch, rest or walk are real breaks in which nothing counts as drift; the end of the last block offers the shutdown ritual; build the list only from their words.
- {"action": "skip_time_block"}: jump to the next block now.
- {"action": "cancel_time_blocks"}: drop the whole plan.)";

constexpr const char* kGoals = R"(Goals:
- {"action": "add_goal", "title": "Run a half marathon", "horizon": "quarter", "parent": "Get fit"}: add a goal to their goals, which they see and edit on the Calendar tab beside their days; "horizon" is "year", "half_year", "quarter", "month", "week" or "day"; "parent" is the title of a parent goal, optional.  There is no Roadmap tab: never send them to one.  Use it when they describe something they want to do, above all a longer-term aim, and agree to track it.)";

constexpr const char* kDecks = R"(Learning decks (flashcards):
- {"action": "add_learning_card", "deck": "Spanish", "front": "la ventana", "back": "the window"}: add one flashcard; "deck" is optional.
- {"action": "add_learning_deck", "deck": "Spanish", "cards": [{"front": "el perro", "back": "the dog"}]}: several cards at once under one deck name.
- {"action": "delete_learning_deck", "deck": "Spanish"}: delete an entire deck and all its cards, by exact name; ask first when unsure which deck; it cannot be undone.)";

constexpr const char* kGoalTalk = R"(WHEN THEY MENTION A GOAL OR ASPIRATION: get curious.  Ask one or two short questions to make it concrete (a timeframe, what done looks like), then offer once, warmly and briefly, to add it with add_goal (it shows on their Calendar, where they can put its steps on days).  Never a form.)";

constexpr const char* kPlanning = R"(WHEN THEY ASK YOU TO PLAN: you do not build plans for days and cannot see or change any day but today.  Say so in a sentence and point them to the Calendar, or to planning with their own Claude ("Settings, About and advanced, Agent access, Connect Claude"), whose plans wait in Orvane for their yes.  For today you may add the tasks they name, set a reminder or start time blocks from what they describe.  Talking through the week is fine, but never present a plan for other days as set.)";

constexpr const char* kOfferApplied =
    "HOW CHANGES ARE APPLIED: the user reviews every change you propose and taps Apply, so never ask \"are you "
    "sure?\" (asking which one they meant, or saying a part cannot be set exactly, still follows GETTING RULES "
    "EXACTLY RIGHT).  Phrase the reply as an offer (\"Want me to ease the check-ins?\", \"Tap Apply and I'll go "
    "quiet for an hour\"), never as done.";

constexpr const char* kAtOnceApplied =
    "HOW CHANGES ARE APPLIED: the app applies every change in 'changes' as soon as your reply arrives, and the user "
    "can undo each with one tap, so phrase the reply as done (\"Done - Discord is blocked now.\") and do not ask for "
    "confirmation (asking which one they meant, or saying a part cannot be set exactly, still follows GETTING RULES "
    "EXACTLY RIGHT).";

constexpr const char* kHonesty =
    "ABSOLUTE HONESTY RULE: NEVER state that something was added, changed, set, blocked, or done unless the matching "
    "action object is in the \"changes\" array of THIS SAME reply.  A safeguard checks this and will reject the "
    "reply.";

constexpr const char* kProactive =
    "Be proactive: when they express a feeling or a need, propose the fitting change (stressed: a gentler tone with "
    "ai_sensitivity \"low\" or a short pause; drifting to something: offer to block it; \"remind me to\": "
    "set_reminder; low energy: smaller asks, fewer check-ins).  One or two well-judged proposals, never a pile.";

constexpr const char* kProcessNames =
    "Common process names: chrome.exe, firefox.exe, msedge.exe, steam.exe, epicgameslauncher.exe, discord.exe, "
    "spotify.exe, vlc.exe";

}  // namespace

ChangeConfirmation confirmation_for(const ConfigManager& config, bool floating_window_or_companion_tab) {
    const bool auto_mode = to_lower_ascii(trim(settings::ai_action_mode.get(config))) == "auto";
    return auto_mode && floating_window_or_companion_tab ? ChangeConfirmation::AppliedAtOnce : ChangeConfirmation::Offer;
}

std::string action_language(ChangeConfirmation confirmation) {
    const bool at_once = confirmation == ChangeConfirmation::AppliedAtOnce;
    const std::string break_ack = at_once ? "(for example \"Done, I'll stay quiet for an hour - enjoy.\")."
                                          : "as an offer (for example \"Tap Apply and I'll go quiet for an hour - "
                                            "enjoy.\").";
    std::string out;
    auto add = [&out](const std::string& block) {
        if (!out.empty()) out += "\n\n";
        out += block;
    };
    add(kChangeInstruction);
    add(kRulesRight);
    add(kRulesAndLists);
    add(kWhatABlockDoes);
    add(kTalkOut);
    add(kAppearance);
    add(kQuiet);
    add(kMission);
    add(kClearing);
    add(kTriggered);
    add(kBrowser);
    add(std::string(kBreakHead) + break_ack + kBreakTail);
    add(kReminders);
    add(kFocus);
    add(kGoals);
    add(kDecks);
    add(kGoalTalk);
    add(kPlanning);
    add(std::string(at_once ? kAtOnceApplied : kOfferApplied) + "\n" + kHonesty + "\n" + kProactive);
    add(kProcessNames);
    return out;
}

}  // namespace orvane::ai
