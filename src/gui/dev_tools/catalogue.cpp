#include "gui/dev_tools/catalogue.h"

#include "gui/dev_probes/dev_monitor.h"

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

std::vector<DevRow> family_5() {
    return {
        {q("Busy-wait status"),
         q("Asks the monitor afresh whether a build or a download is running, which holds nudges back, and toasts "
           "the answer with the seconds left. Reads only. Needs the monitor running."),
         "_dev_busy_status", json()},
        {q("Immersion status"),
         q("Toasts whether the monitor thinks you are in a game, at a break in it, or not, and how long an owed "
           "nudge has been held. Reads only. The switch is in Settings, Focus and wellbeing."),
         "_dev_immersion_status", json()},
        {q("Show the window I'd judge"),
         q("Takes the classifier's screenshot with the judged window boxed in green and shows it, scaled to 900 "
           "pixels wide. Held in memory only: nothing is saved or sent. Needs cloud screenshots on."),
         "_dev_preview_judged_window", json()},
        {QString::fromLatin1(dev_probes::SENT_SHOT_BUTTON), QString::fromLatin1(dev_probes::SENT_SHOT_HELP),
         "_dev_preview_sent_screenshot", json()},
        {q("Goal focus words"),
         q("Toasts the words that make the monitor count a window as goal work, the first 20 in alphabetical order. "
           "They come from your unfinished goals on the Calendar. Reads only."),
         "_dev_roadmap_focus_tokens", json()},
        {q("Dump context thread"),
         q("Shows the monitor's short-term context thread, what the AI reads of the last hour: at most 40 lines of "
           "app switches. Reads only. Needs the monitor running."),
         "_dev_dump_context_thread", json()},
        {q("Away mode: 1 min buffer test"),
         q("Starts a real away mode with a one-minute buffer: nudges, stats, app timers and self-care counters "
           "pause, and the first input after the buffer resumes them with the welcome-back capsule. Needs the "
           "monitor running."),
         "_dev_start_away_test", json()},
        {q("Away mode: status / resume"),
         q("Says whether away mode is on and, when it is, ends it now, as your first input after the buffer would. "
           "Changes nothing when it is off."),
         "_dev_away_status", json()},
        {q("MCP: self-test"),
         q("Sends one tools/list request to the agent-access server on this computer, from a worker thread, and "
           "lists the tools it answers with. Needs agent access switched on in Settings, About and advanced, Agent "
           "access. Changes nothing."),
         "_dev_mcp_selftest", json()},
        {q("Surface an AUDIO learning card now"),
         q("Writes a 1.3 second A4 test tone once into the flashcards' media folder and shows it on an ambient "
           "flashcard that is never added to your decks. Shows nothing while learning pop-ups are quiet."),
         "_dev_preview_audio_card", json()},
        {q("DNS filter: show the plan (changes nothing)"),
         q("Shows the adult DNS filter's plan: administrator or not, the switch, the chosen filter and its "
           "addresses, each connected adapter's current servers and the way back. Read on a worker thread. Changes "
           "nothing."),
         "_dev_dns_filter_plan", json()},
        {q("Work machine check: what Orvane thinks"),
         q("Asks afresh whether this computer is joined to a domain or to Entra ID, and shows the verdict with what "
           "it turns off: website blocking and the DNS filter on a work or school machine. Reads only."),
         "_dev_managed_machine_check", json()},
        {q("Toggle offline indicator"),
         q("Flips the program's offline flag so the amber Offline pill in the header shows or hides, without "
           "really going offline. The program's own detection may flip it back."),
         "_dev_toggle_offline", json()},
        {q("Preview: quick-add task popup"),
         q("Opens the quick-add box, as Ctrl+Alt+T does anywhere. Adding a task there adds it to today for real."),
         "_dev_preview_quick_add", json()},
        {q("Preview: the Rera overlay"),
         q("Opens the Rera, as its hotkey does, or closes it when it is already up. No AI, no cost."),
         "_dev_preview_helm", json()},
        {q("Test: companion changes (agency)"),
         q("Hands the companion's change dispatcher two changes, accent rose and focus nudges quiet for 5 minutes, "
           "exactly as the companion would. Both really take effect; change the accent back in Settings, "
           "Appearance."),
         "_dev_test_companion_changes", json()},
        {q("Showcase: motion polish"),
         q("A timed tour of entrances and exits: the Rera comes up, drops away after four and a half seconds, the "
           "companion bubble shows, then a sample nudge card slides up. Dismiss the card yourself. Changes "
           "nothing."),
         "_dev_showcase_motion", json()},
        {q("Preview: auto-complete confirm"),
         q("Asks the auto-complete question for the first unfinished task of today. Yes really marks that task "
           "done and the opt-out really stops asking about it; with no such task a sample question changes "
           "nothing."),
         "_dev_preview_autocomplete_confirm", json()},
        {q("Preview: celebrations"),
         q("Runs the mission-complete celebration over the window: the hero card's flash, confetti and the check "
           "mark. Changes nothing."),
         "_dev_preview_celebrations", json()},
        {q("Preview: shutdown ritual"),
         q("Runs the end-of-day dialog on a sample day that is never stored. Whatever you choose in it is dropped."),
         "_dev_preview_shutdown_ritual", json()},
        {q("Preview: screenshot \u2192 AI help"),
         q("Starts the region capture that asks the AI about what you select, as Ctrl+Alt+S does anywhere."),
         "_dev_preview_screenshot_assist", json()},
        {q("Preview: clipboard history"),
         q("Opens the clipboard history popup, as Ctrl+Alt+V does anywhere."),
         "_dev_preview_clipboard", json()},
        {q("Preview: dictation history"),
         q("Adds three sample dictations to your real dictation history, backdated, then opens the history window. "
           "Delete them there. With the history switched off nothing is added."),
         "_dev_preview_dictation_history", json()},
        {q("Companion: when may it speak today"),
         q("Shows the companion's days and hours as stored, whether today is one of them, when the daily "
           "reflection is due and the check-in interval. Reads only. The settings are in Settings, Companion."),
         "_dev_companion_schedule_today", json()},
        {q("Preview: the export question"),
         q("Asks the question Download my data asks about dictation transcripts, then says what the export would "
           "have been handed. No archive is built and no file is written."),
         "_dev_preview_export_choice", json()},
        {q("Preview: text transform"),
         q("Opens the text transform popup on the clipboard's text, as Ctrl+Alt+X does anywhere."),
         "_dev_preview_text_transform", json()},
        {q("Preview: write into field"),
         q("Starts write-into-field, as Ctrl+Alt+W does anywhere; pressed from here it writes into this window."),
         "_dev_preview_write_into_field", json()},
        {q("Preview: rewrite selection"),
         q("Opens the rewrite-selection popup on a sample sentence with its tone presets. Nothing is sent to a "
           "model and nothing is pasted."),
         "_dev_preview_rewrite_selection", json()},
        {q("Preview: selection actions"),
         q("Opens the selection-actions popup on a sample holding a deadline, an e-mail address, an amount and a "
           "sum, so its chips can be seen. Nothing is sent or pasted."),
         "_dev_preview_selection_actions", json()},
        {q("Open: snippet manager"),
         q("Opens the snippet manager. Snippets changed there change for real."),
         "_dev_open_snippet_manager", json()},
        {q("Open: AI deck generator"),
         q("Opens the Learning page's AI deck generator. Generating a deck costs one AI request and adds the deck."),
         "_dev_preview_deck_generator", json()},
        {q("Open: find a deck online"),
         q("Opens the Learning page's find-a-deck window. An import adds the deck to your cards."),
         "_dev_preview_find_deck", json()},
        {q("Toggle: mute all pop-ups (DND)"),
         q("Flips the master mute of every pop-up and repaints the header's quiet button. Saved until you flip it "
           "back, here or in the header's Quiet menu."),
         "_dev_toggle_mute_all", json()},
        {q("Quiet: which AI paths are gated now"),
         q("Shows whether background AI is allowed now and why, every background AI path marked running or gated, "
           "and what keeps running regardless. Reads only."),
         "_dev_ai_gate_report", json()},
        {q("Open: dictation dictionary"),
         q("A dry run of your dictation dictionary on a sample sentence: the priming terms, what the clean-up pass "
           "would see and what would be typed. Then opens the dictionary window. Changes nothing."),
         "_dev_open_dictation_dictionary", json()},
        {q("Toggle: dictation anywhere"),
         q("Starts a dictation, or confirms the running one, as the dictation key does. Needs dictation anywhere "
           "switched on in Settings, Voice input."),
         "_dev_toggle_dictation", json()},
        {q("Dictation key: tap or hold, live"),
         q("Opens a live readout of how the dictation key reads each press, a tap or a hold. It only watches. "
           "Needs dictation anywhere switched on in Settings, Voice input."),
         "_dev_dictation_gesture_readout", json()},
        {q("Preview: the hands free bubble"),
         q("Shows the hands-free tip above the dictation pill, over the real pill when one is listening, else over "
           "a silent one that records nothing. The tip's seen mark is left alone."),
         "_dev_preview_hands_free_bubble", json()},
        {q("Dictation: what is in use right now"),
         q("Shows who transcribes (the cloud or the local model), whether the local fallback is downloaded and "
           "warm, and how the words will reach the field: typed or pasted. Reads only."),
         "_dev_dictation_backend", json()},
        {q("Dictation: time it"),
         q("Runs the dictation speed bench, a developer tool of developer builds, on a worker thread. Asks first: "
           "it uses one cloud transcription and takes about half a minute."),
         "_dev_dictation_bench", json()},
        {q("Dictation: feel the typing speed"),
         q("After a 5 second countdown types a sample paragraph into the text field in front, as a dictation "
           "would, and reports the milliseconds a keystroke took. Click into another app's field during the "
           "countdown."),
         "_dev_dictation_typing_test", json()},
        {q("Dictation: typing stopped by a window switch"),
         q("Shows the Typing pill for a moment, then the notice that replaces it when typing stops because you "
           "switched windows; each press shows the next of its three wordings. Nothing is typed or stored."),
         "_dev_dictation_stopped_notice", json()},
        {q("Preview: a long toast"),
         q("Shows a long toast that wraps at its fixed width, then on the next press the short Saved toast. "
           "Changes nothing."),
         "_dev_show_long_toast", json()},
        {q("Preview: the message after a hotkey"),
         q("Shows the floating message card a hotkey leaves at the bottom of the screen, short and long in turn. "
           "It never takes focus. Changes nothing."),
         "_dev_show_floating_message", json()},
        {q("Preview: a message while Orvane is behind another window"),
         q("Three seconds after the press says a sample message wherever you are looking: a toast here, or the "
           "floating card when another app is in front. Switch apps to see it. Changes nothing."),
         "_dev_say_wherever", json()},
        {q("Toggle auto-quiet (call) state"),
         q("Flips the in-call flag as if a call started or ended: the Quiet call pill shows while quiet in calls "
           "is on in Settings, and nudge cards are held back as in a real call."),
         "_dev_toggle_call_state", json()},
    };
}

std::vector<DevRow> family_35() {
    return {
        {q("Cloud transcribe: fallback status"),
         q("Shows the cloud transcriber's failure counters, the notices shown and the local-model warm-ups, with "
           "the sentence a person reads for the last failure. Reads only."),
         "_dev_cloud_transcribe_status", json()},
        {q("Simulate: cloud fails, no credits"),
         q("Runs the real reaction to a cloud transcription failing with an out-of-credits answer: the failure "
           "streak, the local-model warm-up and the capsule, once per run of failures. Reset below to hear it "
           "again."),
         "_dev_sim_cloud_transcribe_failure", json("no_credits")},
        {q("Simulate: cloud fails, offline"),
         q("Runs the real reaction to a cloud transcription failing because the machine is offline. Pressed twice, "
           "the second stays quiet, as in a real run of failures."),
         "_dev_sim_cloud_transcribe_failure", json("offline")},
        {q("Reset the cloud fallback state"),
         q("Clears the cloud transcriber's failure counters and the notice cooldown, so the next failure speaks up "
           "again. The local model stays loaded."),
         "_dev_reset_cloud_transcribe_state", json()},
    };
}

std::vector<DevRow> family_36() {
    return {
        {q("Simulate logon: open the window (default)"),
         q("Hides the window, then brings it up as a sign-in start in window mode does: visible, without taking "
           "your focus. Changes no setting."),
         "_dev_sim_logon_start", json("window")},
        {q("Simulate logon: say hello"),
         q("Hides the window, then replays a sign-in start in hello mode: the hello capsule slides in and its "
           "button opens Plan today. Changes no setting."),
         "_dev_sim_logon_start", json("hello")},
        {q("Simulate logon: wait in the tray"),
         q("Hides the window, then replays a sign-in start in tray mode: only the tray balloon shows and the "
           "window stays hidden; open it from the tray. Changes no setting."),
         "_dev_sim_logon_start", json("tray")},
    };
}

std::vector<DevRow> family_39() {
    return {
        {q("Panels: open all four header pop-outs"),
         q("Opens the header's four pop-outs one after another: Send feedback, All features, then Search and "
           "Notifications together once All features is closed. A panel that fails is skipped. Changes nothing."),
         "_dev_open_every_panel", json()},
    };
}

std::vector<DevRow> family_40() {
    return {
        {q("Feedback: the thank you after a send"),
         q("Opens the feedback form already switched to the thank-you it shows after a send. Nothing is posted "
           "and no send is started."),
         "_dev_feedback_thanks", json()},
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
        {q("State helpers"), family_5()},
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
        {q("Voice input (cloud transcribe, and the local fallback)"), family_35()},
        // 36  // rows: surface previews
        {q("Logon start (how Orvane appears when Windows starts it)"), family_36()},
        // 37
        {q("Timers (item 9b: the header pill and the phone)"), {}},
        // 38
        {q("Narrow windows (item 9h: nothing clipped, anywhere)"), {}},
        // 39  // rows: surface previews
        {q("One surface (every pop-out is the same panel)"), family_39()},
        // 40  // rows: surface previews
        {q("Asking for feedback (2026-09-19)"), family_40()},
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
