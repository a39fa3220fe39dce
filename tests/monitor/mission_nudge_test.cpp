#include <gtest/gtest.h>

#include "core/config_manager.h"
#include "core/log.h"
#include "fakes/test_util.h"
#include "monitor/mission_nudge.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::mission_nudge {
namespace {

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
    return s;
}

struct NudgeRow {
    int kase;
    const char* line;
    const char* text;
};

// Every template line: five cases of six lines.
const NudgeRow kRows[] = {
        {1, "blocked", "This is on your blocked list. Close it and get back to '{task}'."},
        {1, "multitasking", "That's up alongside a few other things. Is it helping with '{task}', or has it pulled you away?"},
        {1, "very strict", "Do not negotiate. Close it and get back to '{task}'."},
        {1, "firm", "This isn't what you sat down to do. Close the distraction and get back to '{task}'."},
        {1, "direct", "'{task}' is the one in hand. Let's get back to it."},
        {1, "gentle", "Looks like you may have drifted. You were on '{task}'. Want to get back to it?"},
        {2, "blocked", "This is on your blocked list while you're working on '{goal_phrase}'. Close it and get back to '{task}'."},
        {2, "multitasking", "That's up alongside a few other things. Still on '{task}' for today's mission ({goal_phrase}), or is it there to help you focus?"},
        {2, "very strict", "Do not negotiate. You said '{goal_phrase}' was today's mission. Back to '{task}'."},
        {2, "firm", "This isn't aligned with what you set out to do today: {goal_phrase}. Close the distraction and get back to '{task}'."},
        {2, "direct", "You said today's mission was {goal_phrase}. The task in hand is '{task}', so let's return to it."},
        {2, "gentle", "Looks like you may have drifted. The task in hand is '{task}', towards today's mission: {goal_phrase}. Want to get back to it?"},
        {3, "blocked", "This is on your blocked list. Close it and pick the next thing off your list."},
        {3, "multitasking", "That's up alongside a few other things. Is it helping, or has it pulled you away?"},
        {3, "very strict", "Do not negotiate. Close it and get back to your list."},
        {3, "firm", "This isn't what you sat down to do. Close the distraction and take the next step."},
        {3, "direct", "You have tasks waiting. Let's get back to them."},
        {3, "gentle", "Looks like you may have drifted. Want to get back to your list?"},
        {4, "blocked", "This is on your blocked list. Close it and get back to what you sat down to do."},
        {4, "multitasking", "That's up alongside a few other things. Is it helping, or has it pulled you away?"},
        {4, "very strict", "Do not negotiate. Close it and get back to work."},
        {4, "firm", "This isn't what you sat down to do. Close the distraction and get back to it."},
        {4, "direct", "Nothing's on today's list yet. What are you here to do?"},
        {4, "gentle", "Looks like you may have drifted. Want to put what you're working on at the top of today's list?"},
        {5, "blocked", "This is on your blocked list while you're working on '{goal_phrase}'. Close it and take the next step."},
        {5, "multitasking", "That's up alongside a few other things. Still working on {goal_phrase}, or is it there to help you focus?"},
        {5, "very strict", "Do not negotiate. You said '{goal_phrase}' was today's mission. Return to the work."},
        {5, "firm", "This isn't aligned with what you set out to do today: {goal_phrase}. Close the distraction and take the next step."},
        {5, "direct", "You said today's mission was {goal_phrase}. Let's return to that now."},
        {5, "gentle", "Looks like you may have drifted. Today's mission is {goal_phrase}. Want to get back to it?"},
};

TEST(MissionNudge, EveryTemplateLine) {
    const std::string goal = "  Ship the quarterly report. Then relax.  ";
    const std::string task_raw = "Write   the\tsummary";
    int n = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::to_string(row.kase) + " " + row.line);
        const bool has_task = row.kase <= 2;
        const bool has_goal = row.kase == 2 || row.kase == 5;
        const bool no_goal_day = row.kase == 3;
        const std::string line = row.line;
        const std::string state = line == "blocked" ? "blocked_activity" : "distracted";
        // The blocked line wins over multitasking and every tone; multitasking over every tone.
        const bool multitasking = line == "blocked" || line == "multitasking";
        const std::string tone = line == "very strict" ? "very_strict"
                                 : line == "gentle"    ? "something else"
                                 : (line == "blocked" || line == "multitasking") ? "very_strict"
                                                                                 : line;
        std::string expect = replace_all(row.text, "{task}", "Write the summary");
        expect = replace_all(expect, "{goal_phrase}",
                             row.kase == 2 ? "Ship the quarterly report" : "Ship the quarterly report. Then relax.");
        EXPECT_EQ(build_mission_nudge(has_goal ? goal : " \t ", state, tone, multitasking, no_goal_day,
                                      has_task ? task_raw : ""),
                  expect);
        ++n;
    }
    EXPECT_EQ(n, 30);
    // The default tone is gentle; a no-goal-day flag does not matter with a goal.
    EXPECT_EQ(build_mission_nudge("Focus", "distracted", "gentle", false, true),
              "Looks like you may have drifted. Today's mission is Focus. Want to get back to it?");
    // The task is cut to its first 120 characters (code points).
    const std::string long_task = std::string(119, 'a') + "\xC3\xA9" + "zzz";
    EXPECT_EQ(build_mission_nudge("", "distracted", "direct", false, false, long_task),
              "'" + std::string(119, 'a') + "\xC3\xA9" + "' is the one in hand. Let's get back to it.");
}

TEST(MissionNudge, ShortGoal) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string words110 = "Finish the migration of every customer record into the new billing system and verify the totals twice";
    const std::vector<Case> cases = {
        {"Write the report. Then email it.", "Write the report"},
        {"  Write\n the   report!  Then rest ", "Write the report"},
        {"Why? Because.", "Why"},
        {". Leading stop. Then", ". Leading stop. Then"},  // a separator at the very start cuts nothing
        {"Done...", "Done"},
        {words110, "Finish the migration of every customer record into the new billing system and verify the..."},
        {std::string(120, 'x'), std::string(90, 'x') + "..."},
        {"Plan, " + std::string(100, 'y'), "Plan..."},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(short_goal(c.in), c.out);
    }
    EXPECT_LE(QString::fromStdString(short_goal(words110)).size(), 93);
    // Characters, not bytes: 95 two-byte letters are cut to 90 of them.
    std::string accents;
    for (int i = 0; i < 95; ++i) accents += "\xC3\xA9";
    std::string expect;
    for (int i = 0; i < 90; ++i) expect += "\xC3\xA9";
    EXPECT_EQ(short_goal(accents), expect + "...");
    EXPECT_EQ(short_goal("one two three four", 9), "one two...");
}

TEST(MissionNudge, AutoCompleteOffers) {
    AutoComplete ac;
    const std::vector<TaskFacts> tasks = {
        {"t1", "Write the quarterly report", "pending", false},
        {"t2", "Report", "pending", false},
        {"t3", "Email Bob", "completed", false},
        {"t4", "Email Bob again", "pending", true},
        {"t5", "Call the bank", "pending", false},
    };
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& m) { lines.push_back(m); });
    const double t0 = 1'765'000'000.0;
    // A title inside an open task's title, another case: the first such task in list order,
    // even though a later one equals it exactly.
    EXPECT_EQ(ac.candidates({"  REPORT "}, tasks, t0), (std::vector<Candidate>{{"t1", "Write the quarterly report"}}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Auto-complete confirm: asking about ['Write the quarterly report']");
    // Within two hours the same title yields nothing (t2 is not tried instead).
    EXPECT_TRUE(ac.candidates({"report"}, tasks, t0 + 7199).empty());
    // Completed and opted-out tasks are never offered; empty titles are skipped.
    EXPECT_TRUE(ac.candidates({"email bob", "", "   "}, tasks, t0).empty());
    // Two titles matching one task yield it once; another title its own task.
    EXPECT_EQ(ac.candidates({"call", "the bank", "quarterly"}, tasks, t0 + 7200),
              (std::vector<Candidate>{{"t5", "Call the bank"}, {"t1", "Write the quarterly report"}}));
    EXPECT_EQ(lines.back(), "Auto-complete confirm: asking about ['Call the bank', 'Write the quarterly report']");
    EXPECT_TRUE(ac.candidates({}, tasks, t0).empty());
    log::remove_sink(sink);
}

TEST(MissionNudge, TaskInHand) {
    const auto title = [] { return std::string("Draft intro"); };
    EXPECT_EQ(task_in_hand_of(std::nullopt, title), "");
    EXPECT_EQ(task_in_hand_of("Completed", title), "");
    EXPECT_EQ(task_in_hand_of("done", title), "");
    EXPECT_EQ(task_in_hand_of("active", title), "Draft intro");
    EXPECT_EQ(task_in_hand_of("", [] () -> std::string { throw std::runtime_error("x"); }), "");
    // A completed day's nudges name no task.
    EXPECT_EQ(build_mission_nudge("", "distracted", "direct", false, false, task_in_hand_of("completed", title)),
              "Nothing's on today's list yet. What are you here to do?");
}

TEST(MissionNudge, VisibleAppsAndScreenLayout) {
    os::fake::ScopedFakePlatform scoped;
    auto& stack = scoped.fake.window_stack;
    auto w = [](std::uint64_t h, std::string title, std::int64_t pid) {
        os::fake::FakeStackWindow f;
        f.handle = h;
        f.title = std::move(title);
        f.pid = pid;
        f.rect = os::ScreenRect{0, 0, 800, 600};
        return f;
    };
    auto hidden = w(4, "Hidden", 3);
    hidden.visible = false;
    auto gone = w(5, "Gone", 9);
    stack.set_windows({w(1, "Doc", 1), w(2, "Doc 2", 1), w(3, "Taskbar", 2), hidden, gone, w(6, "", 4),
                       w(7, "Chat", 5)});
    stack.set_process(1, "Code.exe");
    stack.set_process(2, "explorer.exe");
    stack.set_process(3, "secret.exe");
    stack.set_process(4, "untitled.exe");
    stack.set_process(5, "Slack");
    stack.set_process(9, std::nullopt);
    stack.set_foreground(1);
    EXPECT_EQ(get_visible_apps(), (std::vector<std::string>{"code.exe", "slack"}));
    stack.refuse_list(true);
    EXPECT_TRUE(get_visible_apps().empty());
    stack.refuse_list(false);

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const auto ctx = screen_context_safe(config);
    ASSERT_TRUE(ctx);
    EXPECT_TRUE(ctx->ok);
    EXPECT_EQ(ctx->visible_count, 5);  // every visible titled window, whatever its process
    config.set({"settings", "window_title_tracking_enabled"}, false);
    EXPECT_FALSE(screen_context_safe(config));
}

TEST(MissionNudge, SensitiveEvent) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    std::vector<SensitiveEvent> events;
    const auto append = [&](const SensitiveEvent& e) { events.push_back(e); };
    EXPECT_FALSE(log_sensitive_event(config, false, append));
    EXPECT_TRUE(log_sensitive_event(config, true, append));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].app, "[sensitive app]");
    EXPECT_EQ(events[0].title, "[sensitive content]");
    EXPECT_EQ(events[0].note, "Sensitive activity detected. Monitoring limited.");
    EXPECT_EQ(events[0].classification, "sensitive_context");
    EXPECT_EQ(events[0].confidence, 1.0);
    config.set({"settings", "store_activity_summaries"}, false);
    EXPECT_FALSE(log_sensitive_event(config, true, append));
    EXPECT_EQ(events.size(), 1u);

    config.set({"settings", "store_activity_summaries"}, true);
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& m) { lines.push_back(m); });
    EXPECT_FALSE(log_sensitive_event(config, true, [](const SensitiveEvent&) { throw std::runtime_error("disk full"); }));
    log::remove_sink(sink);
    EXPECT_EQ(lines, (std::vector<std::string>{"Failed to log sensitive event: disk full"}));
}

}  // namespace
}  // namespace orvane::mission_nudge
