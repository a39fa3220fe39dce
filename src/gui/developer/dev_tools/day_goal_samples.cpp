// The developer buttons of the day's no-mission and goal-free states, the
// release notes, the first-run wizard on a throwaway profile, the two goal
// drafts from the setup answers and a Fully local choice finished the way
// setup finishes it.
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <exception>
#include <optional>

#include "ai/goal_draft.h"
#include "ai/profile_store.h"
#include "core/caught.h"
#include "core/config_manager.h"
#include "core/settings.h"
#include "data/day_records.h"
#include "data/goal_reads.h"
#include "data/goal_store.h"
#include "data/mission_store.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/developer/dev_tools/day_samples.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/fixtures.h"
#include "gui/developer/dev_tools/handlers.h"
#include "gui/developer/dev_tools/sample_guard.h"
#include "gui/developer/dev_tools/text_helpers.h"
#include "gui/day/goal_draft_ui/goal_draft_ui.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/window/whats_new/changelog_dialog.h"
#include "monitor/ai_seam.h"
#include "monitor/mission_nudge.h"

namespace orvane::gui::dev_tools {

namespace {

QString what_failed(const std::exception& e) { return q(e.what()); }

// Repaints Today and brings it forward; a failure of either is ignored,
// the write stands.
void show_today(DevTools& dev) {
    try {
        dev.window().refresh_today();
    } catch (...) {
        log_caught("dev samples: Today repaint");
    }
    try {
        dev.window().switch_to_tab(QStringLiteral("Today"));
    } catch (...) {
        log_caught("dev samples: Today tab");
    }
}

// ------------------------------------------------------------ the day

constexpr char kNoMissionTitle[] = "No mission state";

void show_no_mission_today(DevTools& dev) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(q(kNoMissionTitle), QStringLiteral("No mission store."));
        return;
    }
    const std::optional<DailyMission> before = store->today_mission();
    // This one deletes the person's own day rather than adding a sample, so
    // it asks, and the window's undo puts the day back.
    SampleQuestion ask;
    ask.title = QStringLiteral("Today: show the no mission state");
    ask.question = QStringLiteral("Clear today's mission and its tasks?");
    ask.yes_label = QStringLiteral("Clear today");
    ask.lead = QStringLiteral("This is not a sample: it deletes today's record from your real Orvane data.");
    if (before) {
        const auto n = static_cast<long long>(before->tasks.size());
        ask.writes << QStringLiteral("Today's mission record goes, with its %1 %2; the task log marks them removed.")
                          .arg(n)
                          .arg(n == 1 ? QStringLiteral("task") : QStringLiteral("tasks"));
    } else {
        ask.writes << QStringLiteral("Today has no record yet, so nothing of yours goes.");
    }
    ask.undo = QStringLiteral("Ctrl+Z in this window puts today's record and its tasks back.");
    if (!dev_confirm_samples(dev, ask)) return;

    store->reset_today();
    if (before) {
        QPointer<dashboard::Dashboard> w(&dev.window());
        const DailyMission snapshot = *before;
        dev.window().push_undo(
            QStringLiteral("clear today's mission"),
            [w, snapshot] {
                if (!w || !w->stores().mission_store) return;
                w->stores().mission_store->set_mission(snapshot);
                w->refresh_today();
            },
            [w] {
                if (!w || !w->stores().mission_store) return;
                w->stores().mission_store->reset_today();
                w->refresh_today();
            });
    }
    show_today(dev);

    QString message = QStringLiteral("Today's mission is cleared");
    if (before) {
        const auto n = static_cast<long long>(before->tasks.size());
        message += n == 1 ? QStringLiteral(" (it had 1 task)") : QStringLiteral(" (it had %1 tasks)").arg(n);
    }
    message += QStringLiteral(
        ".\n\nThe Today tab now shows a new day: \"What is first today?\" with the add field open. In task mode "
        "there is no mission gate; the first task opens the day by itself.");
    dev.dev_result(q(kNoMissionTitle), message);
}

constexpr char kGoalFreeTitle[] = "Goal free day";

void open_goal_free_day(DevTools& dev) {
    MissionStore* store = dev.window().stores().mission_store;
    if (!store) {
        dev.dev_result(q(kGoalFreeTitle), QStringLiteral("No mission store."));
        return;
    }
    if (const auto today = store->today_mission(); today && !mission_goal_of(*today).empty()) {
        dev.dev_result(q(kGoalFreeTitle),
                       QStringLiteral("Today already has a real mission:\n\n  %1\n\nUse \"Today: show the no mission "
                                      "state\" first if you want to clear it.")
                           .arg(q(mission_goal_of(*today))));
        return;
    }
    const DailyMission day = store->open_day_without_a_mission();
    show_today(dev);
    dev.dev_result(
        q(kGoalFreeTitle),
        QStringLiteral("Today (%1) now has a mission record with no goal, no_goal_day=%2.\n\nThe task field is open, "
                       "and it survives a restart because it is on disk like any other mission. The Insights "
                       "completion rate skips it, and nothing downstream quotes a goal.")
            .arg(q(day.date), is_no_goal_day(day) ? QStringLiteral("True") : QStringLiteral("False")));
}

}  // namespace

QString no_goal_day_copy() {
    static const char* const tones[] = {"gentle", "direct", "firm", "very_strict"};
    QStringList lines;
    for (const char* tone : tones) {
        lines << QStringLiteral("[%1]").arg(q(tone));
        lines << QStringLiteral("  with a mission:  ") +
                     q(mission_nudge::build_mission_nudge("ship the homepage copy", "distracted", tone));
        lines << QStringLiteral("  without one:     ") +
                     q(mission_nudge::build_mission_nudge("", "distracted", tone, false, true));
    }
    lines << QStringLiteral("[blocked, no mission]");
    lines << QStringLiteral("  ") +
                 q(mission_nudge::build_mission_nudge("", "blocked_activity", "gentle", false, true));
    lines << QString() << QStringLiteral("Delete all tasks, on a goal free day:");
    lines << QStringLiteral(
        "  \"Every task on today's list is about to go. You are working without a mission today, so tell me what "
        "happens next.\"");
    lines << QStringLiteral("  buttons: Set a mission instead  /  Keep working without one, make new tasks");
    lines << QString() << QStringLiteral("Wrap up, on a goal free day:");
    lines << QStringLiteral("  \"No mission today  \u00b7  2/3 tasks\"");
    lines << QString()
          << QStringLiteral(
                 "Today tab (task mode):  NOW over the task in hand, or \"What is first today?\" with nothing on "
                 "the list.");
    return lines.join(QLatin1Char('\n'));
}

namespace {

void open_mission_prompt(DevTools& dev) {
    try {
        auto* pages = day_page::day_pages_of(dev.window());
        if (!pages) throw std::runtime_error("the Today page is not built in this window");
        pages->open_daily_mission_prompt();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Mission prompt"), QStringLiteral("Could not open it: ") + what_failed(e));
    }
}

// --------------------------------------------------------- release 0.5.0

void show_release_notes(DevTools& dev) {
    try {
        // Parented to the window, which keeps it alive until it is closed;
        // the seen stamp is left alone.
        auto* dialog = whats_new::show_newest_entry(&dev.window());
        if (!dialog) throw std::runtime_error("no dialog");
        dialog->setObjectName(QStringLiteral("devReleaseNotes"));
        dialog->raise();
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("What's new"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

void scratch_onboarding(DevTools& dev, bool at_day) {
    try {
        // The throwaway profile and everything in its folder go when the
        // wizard closes; with no configuration no answer reaches the real
        // settings, and its completed signal reaches nothing.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/orvane-onboarding-preview-XXXXXX"));
        if (!folder.isValid()) throw std::runtime_error("no temporary folder");
        ai::ProfileStore profiles(folder.filePath(QStringLiteral("profile.json")).toStdString());
        onboarding::OnboardingWizardV2 wizard(dev.window().ui(), profiles, nullptr, &dev.window());
        wizard.setObjectName(QStringLiteral("devScratchOnboarding"));
        if (at_day) wizard.show_step(wizard.day_screen_index());
        dev.window().ui().run_dialog(wizard);
    } catch (const std::exception& e) {
        dev.dev_result(QStringLiteral("Onboarding"), QStringLiteral("Could not open it: ") + what_failed(e), true);
    }
}

json profile_of(DevTools& dev) {
    try {
        if (auto* p = dev.window().stores().profile_store) return p->profile();
    } catch (...) {
        log_caught("dev drafts: profile");
    }
    return nullptr;
}

QString why_not(const std::string& reason) { return draft_why_not(reason); }

constexpr char kPageDraftTitle[] = "Draft the About me page from onboarding answers";
constexpr char kListDraftTitle[] = "Draft Calendar goals from onboarding answers";

// What is on the About me page now: the box's text, saved or not, else the
// saved page.
QString about_me_now(DevTools& dev) {
    if (auto* drafts = goal_draft_ui::drafts_of(&dev.window()))
        if (QPlainTextEdit* box = drafts->goals_input()) {
            const QString typed = box->toPlainText().trimmed();
            if (!typed.isEmpty()) return typed;
        }
    ConfigManager* config = dev.config();
    return config ? q(ai::goal_draft::page_text(*config)) : QString();
}

void draft_my_goals_page(DevTools& dev) {
    const json profile = profile_of(dev);
    const std::string reason = ai::goal_draft::page_skip_reason(profile, dev.config(), true);
    if (!reason.empty()) {
        dev.dev_result(q(kPageDraftTitle), QStringLiteral("Not started.\n\n") + why_not(reason), true);
        return;
    }
    const QString now = about_me_now(dev);
    const QString replaced = now.isEmpty()
                                 ? QStringLiteral("The page is empty now.")
                                 : QStringLiteral("It REPLACES the %1 characters on the page now.").arg(now.size());
    SampleQuestion ask;
    ask.title = q(kPageDraftTitle);
    ask.synced = false;
    ask.question = QStringLiteral("Write the About me page from your setup answers?");
    ask.yes_label = QStringLiteral("Write the page");
    ask.lead = QStringLiteral("This asks the AI once and writes what comes back into your real Orvane settings.");
    ask.writes << QStringLiteral(
                      "The About me page, one or two short paragraphs written by the AI from your saved setup "
                      "answers. ") +
                      replaced;
    ask.writes << QStringLiteral(
        "One AI call: your answers about what you are focused on and why, role, kind of work, focused hours, best "
        "work time, starting or stopping, distracting apps and sites, when you drift, how you get back and anything "
        "else you wrote go to the model, and nothing else does.");
    ask.undo = now.isEmpty() ? QStringLiteral("Clear the box and press Save to take it back out.")
                             : QStringLiteral(
                                   "What is on the page now is not kept anywhere, so copy it first if you want it "
                                   "back.");
    if (!dev_confirm_samples(dev, ask)) return;
    bool started = false;
    try {
        started = dev.window().draft_my_goals_from_onboarding(true, true, true);
    } catch (...) {
        log_caught("dev drafts: about me page");
    }
    if (started) dev.dev_toast(QStringLiteral("Writing the About me page. The line appears when it is in."));
    else
        dev.dev_result(q(kPageDraftTitle),
                       QStringLiteral("Not started: a draft is already under way, or there is no AI to ask. The log "
                                      "line \"my goals draft:\" says which."),
                       true);
}

long long goal_count(DevTools& dev) {
    try {
        if (const GoalReader* goals = dev.window().stores().goal_store)
            return static_cast<long long>(goals->all().size());
    } catch (...) {
        log_caught("dev drafts: goal count");
    }
    return 0;
}

const GoalReader* goal_reader(DevTools& dev) { return dev.window().stores().goal_store; }

void draft_goals_from_onboarding(DevTools& dev) {
    const json profile = profile_of(dev);
    const std::string reason = ai::goal_draft::skip_reason(profile, goal_reader(dev), dev.config());
    if (!reason.empty()) {
        dev.dev_result(q(kListDraftTitle), QStringLiteral("Not started.\n\n") + why_not(reason), true);
        return;
    }
    const long long n = goal_count(dev);
    QString have;
    if (n == 0) have = QStringLiteral("You have no goals yet.");
    else if (n == 1)
        have = QStringLiteral("You have 1 goal already; these are added beside them, nothing is replaced.");
    else have = QStringLiteral("You have %1 goals already; these are added beside them, nothing is replaced.").arg(n);
    SampleQuestion ask;
    ask.title = q(kListDraftTitle);
    ask.synced = true;
    ask.question = QStringLiteral("Draft goals onto the Calendar from your setup answers?");
    ask.yes_label = QStringLiteral("Draft the goals");
    ask.lead = QStringLiteral(
        "This asks the AI once and writes what comes back into your real Orvane data, beside your own goals.");
    ask.writes << QStringLiteral(
                      "One top goal with its steps (20 goals at most) on the Calendar, under Goals, written by the AI "
                      "from your saved setup answers. ") +
                      have;
    ask.writes << QStringLiteral(
        "One AI call: your answers to what you are focused on, why it matters, role, kind of work and focused hours "
        "go to the model, and nothing else does.");
    ask.undo =
        QStringLiteral("Delete the top goal from its Edit form on the Calendar afterwards; its steps go with it.");
    if (!dev_confirm_samples(dev, ask)) return;
    bool started = false;
    try {
        started = dev.window().draft_calendar_goals(true);
    } catch (...) {
        log_caught("dev drafts: calendar goals");
    }
    if (started) dev.dev_toast(QStringLiteral("Drafting goals. The line appears when they are in."));
    else
        dev.dev_result(q(kListDraftTitle),
                       QStringLiteral("Not started: a draft is already under way, or there is no AI to ask. The log "
                                      "line \"goal draft:\" says which."),
                       true);
}

QString verdict(const std::string& reason) {
    return reason.empty() ? QStringLiteral("would run") : QStringLiteral("would not run (%1)").arg(q(reason));
}

// The answer of that key as the drafts read it from the profile, or null.
json answer_of(const json& answers, const std::string& key) {
    const auto it = answers.is_object() ? answers.find(key) : answers.end();
    if (it == answers.end() || it->is_null()) return nullptr;
    if (it->is_string() && QString::fromStdString(it->get<std::string>()).trimmed().isEmpty()) return nullptr;
    return *it;
}

void goal_draft_report(DevTools& dev) {
    const json profile = profile_of(dev);
    ConfigManager* config = dev.config();
    QStringList lines;
    lines << QStringLiteral("THE ABOUT ME PAGE");
    lines << QStringLiteral("After onboarding (automatic): ") +
                 verdict(ai::goal_draft::page_skip_reason(profile, config, false));
    lines << QStringLiteral("Asked for by button: ") +
                 verdict(ai::goal_draft::page_skip_reason(profile, config, true)) +
                 QStringLiteral(" (the button shows only while the box is empty)");
    const QString saved = config ? q(ai::goal_draft::page_text(*config)) : QString();
    lines << QStringLiteral("Characters on the page now: %1").arg(saved.size());
    const bool drafted = config && ai::goal_draft::page_drafted(*config);
    lines << QStringLiteral("Drafted from onboarding before: ") +
                 (drafted ? QStringLiteral("yes") : QStringLiteral("no"));
    lines << QString() << QStringLiteral("What would be sent for the page, and nothing else:");
    const json page_answers = ai::goal_draft::answers_from_profile(profile, ai::goal_draft::PAGE_FIELDS);
    for (const std::string& key : ai::goal_draft::PAGE_FIELDS) {
        const json v = answer_of(page_answers, key);
        QString words;
        if (!v.is_null()) words = q(ai::goal_draft::in_words(key, v));
        if (words.trimmed().isEmpty()) words = QStringLiteral("(not given)");
        lines << QStringLiteral("  ") + q(key) + QStringLiteral(": ") + words;
    }
    lines << QString() << QStringLiteral("THE GOAL LIST ON THE CALENDAR (only when asked for)");
    lines << QStringLiteral("Asked for by button: ") +
                 verdict(ai::goal_draft::skip_reason(profile, goal_reader(dev), config));
    lines << QStringLiteral("Goals now: %1").arg(goal_count(dev));
    lines << QString() << QStringLiteral("What would be sent for the list, and nothing else:");
    const json list_answers = ai::goal_draft::answers_from_profile(profile, ai::goal_draft::DRAFT_FIELDS);
    for (const std::string& key : ai::goal_draft::DRAFT_FIELDS) {
        const json v = answer_of(list_answers, key);
        QString stored = QStringLiteral("(not given)");
        if (!v.is_null()) stored = v.is_string() ? q(v.get<std::string>()) : q(v.dump());
        lines << QStringLiteral("  ") + q(key) + QStringLiteral(": ") + stored;
    }
    dev.dev_result(QStringLiteral("Drafts from onboarding: what would go"), lines.join(QLatin1Char('\n')));
}

void fully_local_from_setup(DevTools& dev) {
    const QString title = QStringLiteral("Setup chose Fully local: what happens after the wizard");
    ConfigManager* config = dev.config();
    std::string mode = "balanced";
    try {
        if (config) mode = config->get({"settings", "privacy_mode"}, "balanced").get<std::string>();
    } catch (...) {
        mode = "balanced";
    }
    if (mode == "fully_local") {
        dev.dev_result(title,
                       QStringLiteral("This install is already in Fully local mode, which is the one case where the "
                                      "step does nothing: the choice was made in Settings before, so nothing is asked "
                                      "again.\n\nPick Balanced in Settings, Companion, AI mode and press this again to "
                                      "see it run."));
        return;
    }
    SampleQuestion ask;
    ask.title = title;
    ask.synced = false;
    ask.question = QStringLiteral("Put this install in Fully local mode, as setup would?");
    ask.yes_label = QStringLiteral("Switch to Fully local mode");
    ask.lead = QStringLiteral("This changes your real Orvane settings: no cloud AI runs until you switch back.");
    ask.writes << QStringLiteral(
                      "The AI mode in your real settings becomes Fully local (it is %1 now), and local AI is switched "
                      "on.")
                      .arg(q(mode));
    ask.writes << QStringLiteral(
        "Then the same box choosing it in Settings shows: the installed model confirmed, or the offer to install one.");
    ask.undo = QStringLiteral("Pick the mode you had in Settings, Companion, AI mode to go back.");
    if (!dev_confirm_samples(dev, ask)) return;
    bool applied = false;
    try {
        if (config) settings::privacy_mode.set(*config, "fully_local");
        applied = dev.window().apply_fully_local_choice_from_setup();
    } catch (...) {
        log_caught("dev fully local from setup");
    }
    dev.dev_toast(applied ? QStringLiteral("Fully local choice finished the way Settings finishes it.")
                          : QStringLiteral("Nothing to finish: the choice was already ticked in Settings."));
}

bool arg_at_day(const json& arg) {
    if (arg.is_boolean()) return arg.get<bool>();
    if (arg.is_object()) {
        const auto it = arg.find("at_day");
        return it != arg.end() && it->is_boolean() && it->get<bool>();
    }
    return false;
}

}  // namespace

void register_day_goal_samples(HandlerRegistry& r) {
    r.add("_dev_show_no_mission_today", [](DevTools& dev, const json&) { show_no_mission_today(dev); });
    r.add("_dev_open_goal_free_day", [](DevTools& dev, const json&) { open_goal_free_day(dev); });
    r.add("_dev_no_goal_day_copy", [](DevTools& dev, const json&) {
        dev.dev_result(QStringLiteral("A goal free day, in words"), no_goal_day_copy());
    });
    r.add("_dev_open_mission_prompt", [](DevTools& dev, const json&) { open_mission_prompt(dev); });
    r.add("_dev_show_release_notes", [](DevTools& dev, const json&) { show_release_notes(dev); });
    r.add("_dev_scratch_onboarding", [](DevTools& dev, const json& arg) { scratch_onboarding(dev, arg_at_day(arg)); });
    r.add("_dev_draft_my_goals_page", [](DevTools& dev, const json&) { draft_my_goals_page(dev); });
    r.add("_dev_draft_goals_from_onboarding", [](DevTools& dev, const json&) { draft_goals_from_onboarding(dev); });
    r.add("_dev_goal_draft_report", [](DevTools& dev, const json&) { goal_draft_report(dev); });
    r.add("_dev_fully_local_from_setup", [](DevTools& dev, const json&) { fully_local_from_setup(dev); });
}

}  // namespace orvane::gui::dev_tools
