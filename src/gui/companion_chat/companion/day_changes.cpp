// The handlers of the changes that act on the person's day rather than on
// rules: today's tasks, clearing tasks by a phrase and putting them back,
// pausing nudges, reminders, wins, focus profiles, co-working, away time,
// wind-down, time blocks, goals, flashcards and a message in a browser.
//
// A handler that finds nothing to change, or whose store or monitor call
// is not there, writes _done false and a sentence: the read-back reports
// it and it is never confirmed as done.  The task, clearing and pause
// handlers let a store failure through (it stops the list); the others
// catch and log theirs by kind and the list goes on.
#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/caught.h"
#include "core/change_applier.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/prose.h"
#include "core/settings.h"
#include "core/text.h"
#include "data/cowork.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "data/task_in_hand.h"
#include "data/task_match.h"
#include "data/today_tasks.h"
#include "gui/companion_chat/companion/change_text.h"
#include "gui/companion_chat/companion/change_fields.h"
#include "gui/companion_chat/companion/dispatcher.h"

namespace orvane::gui::companion {

namespace {

using fields::field;
using fields::first_text;
using fields::lower;
using fields::text_of;

namespace keys = change_keys;

bool given(const json& v) { return !v.is_null() && !(v.is_string() && trim(v.get<std::string>()).empty()); }

// A number given as a number or as a text holding one.
std::optional<double> number_of(const json& v) {
    const auto d = json_number_or_text(v);
    if (d && std::isfinite(*d)) return d;
    return std::nullopt;
}

void refuse(json& change, std::string why) {
    change[keys::DONE] = false;
    change[keys::WHY] = std::move(why);
}

void done(json& change) { change[keys::DONE] = true; }

std::string unavailable(std::string_view what) {
    return std::string(what) + " isn't available in this Orvane session yet.";
}

// Runs a handler that catches its own failures: the failure is logged by
// the action's name and its kind, and the change is told as not landed.
template <class F>
void caught(json& change, const char* action, F&& fn) {
    try {
        fn();
    } catch (...) {
        log::warningf("Change %s failed (%s); the list goes on", std::string(action), caught_kind());
        if (!change.contains(keys::DONE)) refuse(change, "Something went wrong, so nothing was changed.");
    }
}

void say(const std::function<void(const QString&)>& slot, const std::string& text) {
    if (!slot || text.empty()) return;
    try {
        slot(QString::fromStdString(text));
    } catch (...) {
        log_caught("day change: toast");
    }
}

void quietly(const std::function<void()>& fn, const char* what) {
    if (!fn) return;
    try {
        fn();
    } catch (...) {
        log_caught(what);
    }
}

std::string plural(long long n, const char* one, const char* many) { return n == 1 ? one : many; }

// ------------------------------------------------------------------ tasks

void add_task(json& change, Dispatch& run) {
    MissionStore* store = run.dispatcher.mission_store();
    if (!store) return refuse(change, unavailable("Today's list"));
    const std::string title = first_text(change, {"title", "value"});
    if (title.empty()) return refuse(change, "There was no task to add.");
    json record = change;
    record["title"] = title;
    const auto task = mission_add_task(*store, &run.config, record);
    if (!task) return refuse(change, "The task could not be added to today's list.");
    const std::string priority = lower(trim(text_of(field(change, "priority"))));
    if (!priority.empty() && priority != task->priority) {
        store->update(today_str(), [&](DailyMission& day) {
            for (Task& t : day.tasks)
                if (t.id == task->id) t.priority = priority;
        });
    }
    change[keys::TASK_ID] = task->id;
    done(change);
    quietly(run.dispatcher.day_parts().refresh_today, "day change: Today repaint");
}

void one_task(json& change, Dispatch& run, bool complete) {
    MissionStore* store = run.dispatcher.mission_store();
    if (!store) return refuse(change, unavailable("Today's list"));
    const auto day = store->today_mission();
    if (!day) return refuse(change, "There is no list for today yet.");
    // The undo of an added task names it by id.
    const std::string id = trim(text_of(field(change, "id")));
    std::optional<Task> task;
    if (!id.empty()) {
        for (const Task& t : day->tasks)
            if (t.id == id) task = t;
    } else {
        task = find_task(*day, first_text(change, {"title", "value"}));
    }
    if (!task) return refuse(change, "Nothing on today's list is called that.");
    bool counted = false;
    store->update(day->date, [&](DailyMission& d) {
        if (complete) {
            for (Task& t : d.tasks)
                if (t.id == task->id && t.status != "completed") {
                    t.status = "completed";
                    counted = true;
                }
        } else {
            std::erase_if(d.tasks, [&](const Task& t) { return t.id == task->id; });
        }
    });
    if (counted) store->increment({{"tasks_completed", 1}});
    done(change);
    quietly(run.dispatcher.day_parts().refresh_today, "day change: Today repaint");
}

void update_main_goal(json& change, Dispatch& run) {
    MissionStore* store = run.dispatcher.mission_store();
    const std::string goal = first_text(change, {"value", "goal"});
    if (goal.empty()) return refuse(change, "There was no goal to set.");
    if (!store) return refuse(change, unavailable("Today's list"));
    const auto day = store->today_mission();
    if (!day) return refuse(change, "There is no day started yet to set a goal on.");
    store->update(day->date, [&](DailyMission& d) { d.main_goal = goal; });
    done(change);
    quietly(run.dispatcher.day_parts().refresh_today, "day change: Today repaint");
}

// The phrase of a clearing change, white space folded.
std::string phrase_of(const json& change) {
    const std::string raw = first_text(change, {"match", "value", "title"});
    std::string out;
    bool blank = false;
    for (char c : raw) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool refused_clear(json& change, const std::string& phrase, long long n) {
    change[keys::PHRASE] = phrase;
    change["_matched"] = n;
    change[keys::CLEARED] = 0;
    if (is_vague(phrase)) {
        change[keys::WHY] = "That phrase is too vague to match safely, so everything was left as it was.";
        return true;
    }
    const auto c = change.find("confirmed");
    const bool confirmed = c != change.end() && c->is_boolean() && c->get<bool>();
    if (n > ASK_ABOVE && !confirmed) {
        change[keys::WHY] = "It matches " + std::to_string(n) + " tasks, and clearing more than ten needs your yes first.";
        return true;
    }
    return false;
}

void let_go_tasks(json& change, Dispatch& run) {
    const std::string phrase = phrase_of(change);
    auto& log = run.dispatcher.task_log();
    if (!run.dispatcher.has_task_log()) {
        change[keys::PHRASE] = phrase;
        change["_matched"] = 0;
        change[keys::CLEARED] = 0;
        change[keys::WHY] = "The task log isn't on in this window.";
        return;
    }
    json waiting = json::array();
    for (const json& e : log.unfinished_earlier()) waiting.push_back(e);
    const json found = matching(phrase, waiting);
    if (refused_clear(change, phrase, static_cast<long long>(found.size()))) return;
    std::vector<std::string> ids;
    for (const json& e : found) ids.push_back(get_str(e, "id"));
    const auto gone = ids.empty() ? std::vector<std::string>{} : log.let_go_many(ids, "companion: " + cut_chars(phrase, 80));
    change[keys::CLEARED] = static_cast<long long>(gone.size());
    quietly(run.dispatcher.day_parts().refresh_unfinished_panel, "day change: earlier days panel");
    if (gone.empty()) return;
    const long long n = static_cast<long long>(gone.size());
    const QString message =
        QString::fromStdString("Let go of " + std::to_string(n) + " " + plural(n, "task", "tasks") + " from earlier days");
    if (const auto& offer = run.dispatcher.day_parts().offer_undo_let_go) {
        try {
            offer(gone, message);
        } catch (...) {
            log_caught("day change: let-go undo offer");
        }
    }
}

void remove_tasks(json& change, Dispatch& run) {
    const std::string phrase = phrase_of(change);
    MissionStore* store = run.dispatcher.mission_store();
    const auto day = store ? store->today_mission() : std::nullopt;
    json snapshot = json::array();
    std::vector<std::string> ids;
    if (day)
        for (std::size_t i = 0; i < day->tasks.size(); ++i) {
            const Task& t = day->tasks[i];
            if (!is_open(t) || !matches(phrase, t.title)) continue;
            snapshot.push_back({{"index", static_cast<long long>(i)}, {"task", task_to_dict(t)}});
            ids.push_back(t.id);
        }
    if (refused_clear(change, phrase, static_cast<long long>(ids.size()))) return;
    if (!store || !day || ids.empty()) return;
    const int removed = remove_today_tasks(*store, ids);
    change[keys::CLEARED] = removed;
    quietly(run.dispatcher.day_parts().refresh_today, "day change: Today repaint");
    if (removed <= 0) return;
    const std::string tasks = plural(removed, "task", "tasks");
    const QString toast = QString::fromStdString("Removed " + std::to_string(removed) + " " + tasks + " from today's list");
    const QString label = QString::fromStdString("removed " + std::to_string(removed) + " " + tasks);
    if (const auto& push = run.dispatcher.day_parts().push_undo) {
        ChangeDispatcher* d = &run.dispatcher;
        try {
            push(label, [d, snapshot] { d->restore_tasks_at(snapshot); }, toast);
        } catch (...) {
            log_caught("day change: removed tasks undo");
        }
    }
}

void undo_let_go_tasks(json& change, Dispatch& run) {
    if (!run.dispatcher.has_task_log()) return refuse(change, "The task log isn't on in this window.");
    std::vector<std::string> ids;
    if (const json& list = field(change, "ids"); list.is_array())
        for (const json& id : list)
            if (id.is_string()) ids.push_back(id.get<std::string>());
    const auto back = run.dispatcher.task_log().undo_let_go(ids);
    quietly(run.dispatcher.day_parts().refresh_unfinished_panel, "day change: earlier days panel");
    if (back.empty()) return refuse(change, "Those tasks were already back.");
    done(change);
}

void restore_tasks(json& change, Dispatch& run) {
    const json& snapshot = field(change, "tasks");
    if (run.dispatcher.restore_tasks_at(snapshot.is_array() ? snapshot : json::array()) == 0)
        return refuse(change, "Those tasks were already back on today's list.");
    done(change);
}

// ------------------------------------------------------------------ pauses

void pause_monitoring(json& change, Dispatch& run) {
    int minutes = parse_pause_minutes(change);
    if (minutes <= 0) minutes = 60;
    std::string reason = first_text(change, {"reason"});
    if (reason.empty() && field(change, "value").is_string() && !number_of(field(change, "value")))
        reason = trim(field(change, "value").get<std::string>());
    settings::pause_until.set(run.config, orvane::now() + minutes * 60.0);
    settings::pause_reason.set(run.config, cut_chars(reason, 120));
}

void resume_monitoring(json&, Dispatch& run) {
    settings::pause_until.set(run.config, 0);
    settings::pause_reason.set(run.config, "");
}

// ------------------------------------------------------------------ reminders

// "today 2:00 PM", "tomorrow 9:30 AM", "Thu Jun 11 9:30 AM".
std::string when_words(double at) {
    const QDateTime t = local_from_epoch(at);
    const QDate today = local_now().date();
    const QLocale c = QLocale::c();
    std::string day;
    if (t.date() == today) day = "today";
    else if (t.date() == today.addDays(1)) day = "tomorrow";
    else day = c.toString(t.date(), QStringLiteral("ddd MMM d")).toStdString();
    return day + " " + c.toString(t.time(), QStringLiteral("h:mm AP")).toStdString();
}

void set_reminder(json& change, Dispatch& run) {
    ReminderStore* store = run.dispatcher.reminders();
    const std::string text = first_text(change, {"content", "text", "value"});
    if (text.empty()) return refuse(change, "There were no words for the reminder.");
    if (!store) return refuse(change, unavailable("Setting reminders"));
    const double now = orvane::now();
    std::optional<double> at;
    if (change.contains("in_minutes")) {
        if (const auto m = number_of(field(change, "in_minutes"))) at = now + *m * 60.0;
    } else if (change.contains("at")) {
        const QDateTime t = QDateTime::fromString(QString::fromStdString(trim(text_of(field(change, "at")))), Qt::ISODate);
        if (t.isValid()) at = static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0;
    }
    if (!at) return refuse(change, "That reminder had no time Orvane could read, so it wasn't set.");
    if (!(*at > now)) return refuse(change, "That time has already passed, so no reminder was set.");
    const std::string repeat = trim(text_of(field(change, "repeat")));
    caught(change, "set_reminder", [&] {
        store->add({.content = cut_chars(text, 200), .fire_at = *at, .source = "ai_chat", .repeat = repeat});
        done(change);
        std::string note = "Reminder set: " + cut_chars(text, 60) + " (" + when_words(*at);
        if (!repeat.empty()) {
            std::string rule = to_lower_ascii(repeat);
            if (rule.starts_with("days:")) rule = rule.substr(5);
            note += ", repeats " + rule;
        }
        run.handler_notes.push_back(note + ")");
    });
}

// ------------------------------------------------------------------ wins, profiles

void log_win(json& change, Dispatch& run) {
    const std::string text = first_text(change, {"text", "value", "content"});
    if (text.empty()) return refuse(change, "There was no win to log.");
    caught(change, "log_win", [&] {
        if (run.dispatcher.wins().add(cut_chars(text, 300), "ai_chat")) done(change);
        else refuse(change, unavailable("Logging wins"));
    });
}

void apply_focus_profile(json& change, Dispatch& run) {
    const std::string name = lower(trim(first_text(change, {"name", "value"})));
    if (name.empty()) return refuse(change, "There was no focus profile named.");
    caught(change, "apply_focus_profile", [&] {
        const std::vector<json> all = run.dispatcher.focus_profiles().all();
        std::string id;
        for (const json& p : all)
            if (lower(trim(get_str(p, "name"))) == name) {
                id = get_str(p, "id");
                break;
            }
        // A part of a name picks a profile only when it fits one alone: a
        // wrong guess would swap the whole blocking set-up.
        if (id.empty()) {
            std::vector<const json*> fits;
            for (const json& p : all)
                if (lower(trim(get_str(p, "name"))).find(name) != std::string::npos) fits.push_back(&p);
            if (fits.size() > 1) {
                std::string names;
                for (const json* p : fits) names += (names.empty() ? "\u201c" : ", \u201c") + trim(get_str(*p, "name")) + "\u201d";
                return refuse(change, "More than one focus profile fits that name (" + names + "). Which one?");
            }
            if (fits.size() == 1) id = get_str(*fits.front(), "id");
        }
        if (id.empty()) return refuse(change, "No saved focus profile is called that.");
        if (!run.dispatcher.focus_profiles().apply(id)) return refuse(change, unavailable("Applying a focus profile"));
        done(change);
    });
}

// ------------------------------------------------------------------ co-working

void start_cowork(json& change, Dispatch& run) {
    const std::string intent = first_text(change, {"intent", "value", "content"});
    CoworkStore* store = run.dispatcher.cowork();
    if (intent.empty()) return refuse(change, "Co-working needs one thing to work on.");
    if (!store) return refuse(change, unavailable("Co-working"));
    long long minutes = 50;
    const json& given_minutes = given(field(change, "minutes")) ? field(change, "minutes") : field(change, "duration_minutes");
    if (given(given_minutes)) {
        const auto m = number_of(given_minutes);
        minutes = m ? to_whole<long long>(*m) : 50;
    } else {
        minutes = settings::cowork_default_minutes.get(run.config);
    }
    caught(change, "start_cowork", [&] {
        if (const auto running = store->active()) store->end(running->id);
        const CoworkSession s = store->start(cut_chars(intent, 160), std::clamp(minutes, 5LL, 240LL),
                                             settings::cowork_suggestions_enabled.get(run.config));
        done(change);
        if (const auto& enter = run.dispatcher.day_parts().enter_cowork_mode) enter(s.to_json(), QString());
    });
}

// ------------------------------------------------------------------ the monitor's day modes

bool day_modes(json& change, Dispatch& run, const char* what) {
    if (run.monitor.present() && run.monitor.runs_day_modes()) return true;
    refuse(change, unavailable(what));
    return false;
}

// "HH:MM" as (hour, minute), or nothing.
std::optional<std::pair<int, int>> hours_minutes(const std::string& s) {
    const auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || s.size() - colon - 1 != 2) return std::nullopt;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != colon && (s[i] < '0' || s[i] > '9')) return std::nullopt;
    const int h = std::stoi(s.substr(0, colon)), m = std::stoi(s.substr(colon + 1));
    if (h > 23 || m > 59) return std::nullopt;
    return std::make_pair(h, m);
}

void start_away(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Away mode")) return;
    caught(change, "start_away", [&] {
        std::optional<double> deadline;
        const std::string until = trim(text_of(field(change, "until")));
        if (!until.empty()) {
            const auto hm = hours_minutes(until);
            if (!hm) {
                log::info("Change start_away: an until that is not hours and minutes; nothing done");
                return refuse(change, "That time isn't hours and minutes, so away mode wasn't started.");
            }
            const QDateTime now = local_now();
            QDateTime at(now.date(), QTime(hm->first, hm->second), Qt::LocalTime);
            if (at <= now) at = QDateTime(now.date().addDays(1), QTime(hm->first, hm->second), Qt::LocalTime);
            deadline = static_cast<double>(at.toMSecsSinceEpoch()) / 1000.0;
        }
        std::optional<double> minutes;
        if (given(field(change, "minutes"))) minutes = number_of(field(change, "minutes"));
        const double end = run.monitor.start_away(minutes, deadline);
        if (!(end > 0)) return refuse(change, "Away mode didn't start.");
        done(change);
        std::string text = "Paused everything. I'll wake up when I see you're back";
        if (deadline) text += " (after " + local_from_epoch(end).toString(QStringLiteral("HH:mm")).toStdString() + ")";
        say(run.dispatcher.window_parts().toast_info, text + ".");
    });
}

void end_away(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Away mode")) return;
    caught(change, "end_away", [&] {
        run.monitor.end_away("user asked");
        done(change);
    });
}

std::string budget_words(int minutes) {
    if (minutes >= 90) {
        char hours[32];
        std::snprintf(hours, sizeof hours, "%.1f", minutes / 60.0);
        return std::string(hours) + " hours";
    }
    return std::to_string(minutes) + " minutes";
}

void start_wind_down(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Wind-down")) return;
    caught(change, "start_wind_down", [&] {
        json minutes = given(field(change, "minutes")) ? field(change, "minutes") : field(change, "value");
        if (!given(minutes)) minutes = 60;
        const int budget = run.monitor.start_wind_down(minutes);
        if (budget <= 0) return refuse(change, "The wind-down wasn't set.");
        done(change);
        say(run.dispatcher.window_parts().toast_info,
            "Wind-down set: about " + budget_words(budget) +
                " of screen time left today. I'll give you a heads-up near the end.");
    });
}

void snooze_wind_down(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Wind-down")) return;
    caught(change, "snooze_wind_down", [&] {
        const auto m = given(field(change, "minutes")) ? number_of(field(change, "minutes")) : std::optional<double>(15);
        if (!run.monitor.snooze_wind_down(m ? to_whole<int>(*m) : 15))
            return refuse(change, "No snoozes left on today's wind-down. Time to wrap up.");
        done(change);
        say(run.dispatcher.window_parts().toast_info, "Added a little more time.");
    });
}

void cancel_wind_down(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Wind-down")) return;
    caught(change, "cancel_wind_down", [&] {
        run.monitor.cancel_wind_down("user asked");
        done(change);
    });
}

void start_time_blocks(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Time blocks")) return;
    caught(change, "start_time_blocks", [&] {
        const json& blocks = field(change, "blocks");
        const int n = run.monitor.start_time_blocks(blocks.is_array() ? blocks : json::array());
        if (n <= 0) return refuse(change, "Couldn't read those blocks. Each one needs a label and minutes.");
        done(change);
        say(run.dispatcher.window_parts().toast_info,
            "Day plan started: " + std::to_string(n) + " blocks. I'll tell you at every hand-off.");
    });
}

void skip_time_block(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Time blocks")) return;
    caught(change, "skip_time_block", [&] {
        if (!run.monitor.skip_time_block()) return refuse(change, "No plan of blocks is running.");
        done(change);
    });
}

void cancel_time_blocks(json& change, Dispatch& run) {
    if (!day_modes(change, run, "Time blocks")) return;
    caught(change, "cancel_time_blocks", [&] {
        run.monitor.cancel_time_blocks("user asked");
        done(change);
    });
}

// ------------------------------------------------------------------ goals, flashcards

void add_goal(json& change, Dispatch& run) {
    const std::string title = first_text(change, {"title", "value"});
    if (title.empty()) return refuse(change, "There was no goal to add.");
    static const char* horizons[] = {"year", "half_year", "quarter", "month", "week", "day"};
    std::string horizon = lower(trim(text_of(field(change, "horizon"))));
    if (std::find(std::begin(horizons), std::end(horizons), horizon) == std::end(horizons)) horizon = "month";
    caught(change, "add_goal", [&] {
        GoalsSeam& goals = run.dispatcher.goals();
        const std::string parent = lower(trim(text_of(field(change, "parent"))));
        const std::string parent_id = parent.empty() ? std::string() : goals.titled(parent).value_or("");
        if (goals.add(cut_chars(title, 200), horizon, parent_id)) done(change);
        else refuse(change, unavailable("Goals"));
    });
}

void add_learning_card(json& change, Dispatch& run) {
    LearningStore* store = run.dispatcher.learning();
    if (!store) return refuse(change, unavailable("Flashcards"));
    const std::string front = first_text(change, {"front", "value"});
    if (front.empty()) return refuse(change, "A flashcard needs a front.");
    caught(change, "add_learning_card", [&] {
        if (store->add(front, trim(text_of(field(change, "back"))), trim(text_of(field(change, "deck"))))) done(change);
        else refuse(change, "The flashcard wasn't added.");
    });
}

void add_learning_deck(json& change, Dispatch& run) {
    LearningStore* store = run.dispatcher.learning();
    if (!store) return refuse(change, unavailable("Flashcards"));
    const json& cards = field(change, "cards");
    if (!cards.is_array() || cards.empty()) return refuse(change, "There were no cards to add.");
    caught(change, "add_learning_deck", [&] {
        std::vector<json> list(cards.begin(), cards.end());
        if (store->add_many(list, trim(text_of(field(change, "deck")))) > 0) done(change);
        else refuse(change, "None of those cards had a front.");
    });
}

void delete_learning_deck(json& change, Dispatch& run) {
    LearningStore* store = run.dispatcher.learning();
    if (!store) return refuse(change, unavailable("Flashcards"));
    const std::string deck = first_text(change, {"deck", "value"});
    if (deck.empty()) return refuse(change, "There was no deck named.");
    caught(change, "delete_learning_deck", [&] {
        if (store->delete_deck(deck) > 0) done(change);
        else refuse(change, "No cards were in a deck of that name.");
    });
}

// ------------------------------------------------------------------ browser messages

inline constexpr char kTooManyBrowserNudges[] =
    "That was more browser nudges than go out in one go. The first 2 went, the rest did not.";
inline constexpr int kBrowserNudgesPerList = 2;

void send_browser_nudge(json& change, Dispatch& run) {
    change[keys::BROWSER_SENT] = "";
    if (++run.browser_messages > kBrowserNudgesPerList) {
        say(run.dispatcher.window_parts().toast_error, kTooManyBrowserNudges);
        return refuse(change, "Only two browser messages go out at a time.");
    }
    BrowserMessages& browser = run.dispatcher.browser();
    if (!browser.present()) return refuse(change, unavailable("Sending a message to your browser"));
    caught(change, "send_browser_nudge", [&] {
        const std::string text = first_text(change, {"text", "message", "value"});
        const std::string wanted = first_text(change, {"browser", "target"});
        BrowserPlan plan = browser.plan(text, wanted);
        const BrowserAsker& asker = run.dispatcher.browser_asker();
        if (plan.status == "ask") {
            BrowserBox box{QStringLiteral("Which browser?"), QString::fromStdString(browser.ask_sentence(plan)),
                           plan.choices.size() == 1
                               ? QStringLiteral("Send it to %1?").arg(QString::fromStdString(plan.choices[0]))
                               : QStringLiteral("Which one should get it?"),
                           {}};
            for (std::size_t i = 0; i < plan.choices.size() && i < 4; ++i)
                box.buttons.push_back(QStringLiteral("Send to %1").arg(QString::fromStdString(plan.choices[i])));
            std::optional<std::size_t> pick;
            if (!plan.choices.empty() && asker.which_browser) pick = asker.which_browser(box);
            if (pick && *pick < plan.choices.size() && *pick < 4) plan = browser.choose(plan, *pick);
            else plan.status = "cancelled";
        }
        if (plan.status == "not_connected" || plan.status == "nothing") {
            const std::string why = browser.refusal_sentence(plan, std::nullopt);
            log::infof("Browser message not sent (%s)", plan.status);
            refuse(change, why.empty() ? "No browser is connected to send that to." : why);
            BrowserBox box{QStringLiteral("No browser to send that to"), QString::fromStdString(why),
                           QString::fromStdString(browser.connect_steps()),
                           {QStringLiteral("Show me a code instead"), QStringLiteral("Close")}};
            if (asker.offer_connect && asker.offer_connect(box)) browser.connect_by_code();
            return;
        }
        if (plan.status != "ready") {
            const std::string why = browser.refusal_sentence(plan, std::nullopt);
            say(run.dispatcher.window_parts().toast_error, why);
            return refuse(change, why.empty() ? std::string("Nothing was sent.") : why);
        }
        const BrowserSent sent = browser.send(plan);
        if (!sent.ok) {
            const std::string why = browser.refusal_sentence(plan, sent);
            say(run.dispatcher.window_parts().toast_error, why);
            return refuse(change, why.empty() ? std::string("That one could not be sent.") : why);
        }
        change[keys::BROWSER_SENT] = sent.browser;
        change[keys::BROWSER_SOURCE] = sent.source;
        done(change);
        say(run.dispatcher.window_parts().toast_success, browser.sent_sentence(sent));
    });
}

}  // namespace

int ChangeDispatcher::restore_tasks_at(const json& snapshot) {
    if (!snapshot.is_array() || snapshot.empty() || !missions_) return 0;
    std::vector<json> items(snapshot.begin(), snapshot.end());
    std::stable_sort(items.begin(), items.end(), [](const json& a, const json& b) {
        return get_num(a, "index", 0) < get_num(b, "index", 0);
    });
    if (!missions_->today_mission()) missions_->open_day_without_a_mission();
    int back = 0;
    missions_->update(today_str(), [&](DailyMission& day) {
        for (const json& item : items) {
            if (!item.is_object()) continue;
            const json& mapping = item.contains("task") ? item["task"] : json();
            if (!mapping.is_object() || mapping.empty()) continue;
            Task task = Task::from_json(mapping);
            if (std::any_of(day.tasks.begin(), day.tasks.end(), [&](const Task& t) { return t.id == task.id; })) continue;
            const auto at = item.find("index");
            std::size_t place = day.tasks.size();
            if (at != item.end() && at->is_number())
                place = static_cast<std::size_t>(std::clamp<long long>(to_whole<long long>(at->get<double>()), 0,
                                                                        static_cast<long long>(day.tasks.size())));
            day.tasks.insert(day.tasks.begin() + static_cast<std::ptrdiff_t>(place), std::move(task));
            ++back;
        }
    });
    quietly(day_parts_.refresh_today, "day change: Today repaint");
    return back;
}

void add_day_handlers(ChangeDispatcher& d) {
    d.set_handler("add_task", add_task);
    d.set_handler("complete_task", [](json& c, Dispatch& run) { one_task(c, run, true); });
    d.set_handler("remove_task", [](json& c, Dispatch& run) { one_task(c, run, false); });
    d.set_handler("update_main_goal", update_main_goal);
    d.set_handler("let_go_tasks", let_go_tasks);
    d.set_handler("remove_tasks", remove_tasks);
    d.set_handler("undo_let_go_tasks", undo_let_go_tasks);
    d.set_handler("restore_tasks", restore_tasks);
    d.set_handler("pause_monitoring", pause_monitoring);
    d.set_handler("resume_monitoring", resume_monitoring);
    d.set_handler("set_reminder", set_reminder);
    d.set_handler("log_win", log_win);
    d.set_handler("apply_focus_profile", apply_focus_profile);
    d.set_handler("start_cowork", start_cowork);
    d.set_handler("start_away", start_away);
    d.set_handler("end_away", end_away);
    d.set_handler("start_wind_down", start_wind_down);
    d.set_handler("snooze_wind_down", snooze_wind_down);
    d.set_handler("cancel_wind_down", cancel_wind_down);
    d.set_handler("start_time_blocks", start_time_blocks);
    d.set_handler("skip_time_block", skip_time_block);
    d.set_handler("cancel_time_blocks", cancel_time_blocks);
    d.set_handler("add_goal", add_goal);
    d.set_handler("add_learning_card", add_learning_card);
    d.set_handler("add_learning_deck", add_learning_deck);
    d.set_handler("delete_learning_deck", delete_learning_deck);
    d.set_handler("send_browser_nudge", send_browser_nudge);
}

}  // namespace orvane::gui::companion
