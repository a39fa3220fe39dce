#include "gui/dev_tools/catalogue.h"

namespace orvane::gui::dev_tools {

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

std::vector<DevRow> family_13() {
    return {
        {q("Planning: a plan arrives from a pretend app"),
         q("A three-day sample plan with a note from the pretend planning app, proposed through the planning "
           "engine, as a connected app would send one. When the pretend app may plan without asking it asks first, "
           "since the plan would go straight into your real days."),
         "_dev_plan_simulate", json()},
        {q("Planning: show the brief as text"),
         q("The planning brief a connected app reads before it plans: your days, goals and what is already "
           "booked, as text. Reads only."),
         "_dev_plan_brief", json()},
        {q("Planning: switch 'without asking' for the pretend app"),
         q("Flips the pretend planning app's plans-without-asking switch and says where it stands now. The same "
           "switch is on its card in Settings, About and advanced, Agent access."),
         "_dev_plan_toggle_no_ask", json()},
        {q("Claude Desktop: set up and show the lines"),
         q("Runs the manual Claude Desktop set-up and shows the configuration lines and the settings file they go "
           "into. Nothing is written to that file. Needs agent access switched on."),
         "_dev_claude_desktop_lines", json()},
        {q("Claude Desktop: check the bridge"),
         q("Launches the bridge program as Claude Desktop would, with the pretend app's key, and reports the "
           "server's answer and the tools that key sees. Needs agent access switched on; takes up to 25 seconds."),
         "_dev_check_bridge", json()},
        {q("Claude: simulate Claude asking to pair"),
         q("Shows Claude's consent card for a pretend pairing request and reports the choice. Nothing is "
           "connected and no key is made."),
         "_dev_claude_pair_card", json()},
        {q("Claude: open the bundled extension"),
         q("Hands the bundled extension to the Claude app and reports how the app was found and what happened. "
           "The same step as Connect Claude in Settings, About and advanced, Agent access."),
         "_dev_claude_open_bundle", json()},
    };
}

}  // namespace

// Each family's rows are entered by the work that builds its handlers, in
// the family's order; a family with no rows yet shows its subheader alone.
const std::vector<DevFamily>& catalogue() {
    static const std::vector<DevFamily> families = {
        // 1
        {q("Content tools"), {}},
        // 2
        {q("Section E - long-cycle AI"), {}},
        // 3
        {q("Quiet notifications (R57)"), {}},
        // 4
        {q("Overlay Nudges (preview every event type)"), {}},
        // 5  // rows: surface previews, monitor readouts, dictation bench
        {q("State helpers"), {}},
        // 6
        {q("Notifications (founder \u2192 user channel)"), {}},
        // 7
        {q("Surveys (in the bell)"), {}},
        // 8
        {q("Daily reminders (once a day while it is still true)"), {}},
        // 9
        {q("Tasks need a mission (items 9n(a) and 9p(a))"), {}},
        // 10
        {q("Release 0.5.0: What's new and onboarding"), {}},
        // 11
        {q("Task mode demo (item 9r)"), {}},
        // 12
        {q("Calendar"), {}},
        // 13: the planning side's three and the Claude checks.
        {q("Planning by a connected app"), family_13()},
        // 14
        {q("Scroll and wheel (2026-09-18)"), {}},
        // 15
        {q("Reviews (item 9c)"), {}},
        // 16
        {q("Ratings capsule (9aa)"), {}},
        // 17
        {q("First launch feedback note (9z)"), {}},
        // 18
        {q("Orvane on your phone"), {}},
        // 19
        {q("Brain dump (item 9d)"), {}},
        // 20
        {q("Heard from (where a new user found Orvane, sent once)"), {}},
        // 21
        {q("Agent access (local client registry)"), {}},
        // 22
        {q("Browser extension (phase 2)"), {}},
        // 23
        {q("Browser extension (phase 3: browsing time)"), {}},
        // 24
        {q("Browser extension (phase 4a: nudges in the browser)"), {}},
        // 25
        {q("Browser extension (phase 4b: the nudge on the page)"), {}},
        // 26
        {q("Browser extension (phase 5: the site in the decision)"), {}},
        // 27
        {q("Browser extension (phase 10: the site decides when to look)"), {}},
        // 28
        {q("Browser extension (phase 4c: presentation, and reporting on the event)"), {}},
        // 29
        {q("Browser extension (phase 7: one client per browser)"), {}},
        // 30
        {q("Browser extension (item 1e A: the companion sends one)"), {}},
        // 31
        {q("Browser extension (item 1e B: what each browser is for)"), {}},
        // 32
        {q("Browser extension (item 1b: discovery)"), {}},
        // 33
        {q("Browser extension (phase 9: why is nothing happening)"), {}},
        // 34
        {q("Browser extension (phase 8: pairing by consent card)"), {}},
        // 35  // rows: dictation bench
        {q("Voice input (cloud transcribe, and the local fallback)"), {}},
        // 36  // rows: surface previews
        {q("Logon start (how Orvane appears when Windows starts it)"), {}},
        // 37
        {q("Timers (item 9b: the header pill and the phone)"), {}},
        // 38
        {q("Narrow windows (item 9h: nothing clipped, anywhere)"), {}},
        // 39  // rows: surface previews
        {q("One surface (every pop-out is the same panel)"), {}},
        // 40  // rows: surface previews
        {q("Asking for feedback (2026-09-19)"), {}},
        // 41
        {q("Rules that fight each other (item 9l part 7)"), {}},
        // 42
        {q("Settings that disagree (2026-09-21)"), {}},
    };
    return families;
}

const std::vector<std::string>& outside_handlers() {
    static const std::vector<std::string> names = {
        "_dev_plan_simulate",
        "_dev_plan_brief",
        "_dev_plan_toggle_no_ask",
    };
    return names;
}

}  // namespace orvane::gui::dev_tools
