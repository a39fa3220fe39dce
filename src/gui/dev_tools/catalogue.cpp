#include "gui/dev_tools/catalogue.h"

#include "gui/dev_probes/dev_monitor.h"

namespace orvane::gui::dev_tools {

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

// Agent access and the browser extension: rows whose handlers are the
// agent, pairing and browser probes (agent_probe_handlers.cpp), and the
// browser nudge rows, whose queue the window does not hand over yet.
std::vector<DevRow> family_21() {
    return {
        {q("Register a throwaway test client"),
         q("Registers a read-only test client pinned to a made-up browser-extension origin and shows its id, token, "
           "origin, scopes and the curl lines that prove its gate. Adds a client to the agent access registry; "
           "needs agent access switched on."),
         "_dev_register_test_client", json()},
        {q("Local clients: list / clean up"),
         q("Lists every client in the agent access registry and offers to revoke the throwaway test clients. Revokes "
           "only on Yes."),
         "_dev_list_local_clients", json()},
    };
}

std::vector<DevRow> family_22() {
    return {
        {q("Connect the browser extension"),
         q("Hands out (or shows again) the code for one browser, switching agent access on when needed, and offers "
           "to copy it. The same call as Connect in Settings, About and advanced, Agent access."),
         "_dev_connect_browser_extension", json()},
        {q("Prove the bridge end to end"),
         q("Five checks against the running agent server with the extension client's token and pinned origin, "
           "including the preflight. Needs agent access switched on and a connected extension."),
         "_dev_prove_extension_bridge", json()},
    };
}

std::vector<DevRow> family_23() {
    return {
        {q("Report fake browsing time over the bridge"),
         q("Calls declare_activity over the bridge with three sample sites and one label carrying a path and a "
           "query, and shows the server's answer. Writes sample browsing time into your real store."),
         "_dev_declare_fake_activity", json()},
        {q("Show what the browser reported"),
         q("Every day and site of browsing time the browser reported, and the live claims, with a way to forget "
           "all of it. Reads only unless you forget."),
         "_dev_show_declared_activity", json()},
    };
}

std::vector<DevRow> family_24() {
    return {
        {q("Queue a test nudge for the browser"),
         q("Asks which browser and what words, queues one browser nudge and says whether it would go out now."),
         "_dev_queue_browser_nudge", json()},
        {q("Collect it over the bridge, as Chrome would"),
         q("Calls next_nudge over the bridge with the extension's token and origin, then acknowledges the nudge as "
           "shown and dismissed. Needs agent access switched on."),
         "_dev_collect_browser_nudge", json()},
        {q("Show the browser nudge queue"),
         q("Every queued browser nudge with its status and age, the counts and the hold, with a way to clear the "
           "queue."),
         "_dev_show_browser_nudges", json()},
    };
}

std::vector<DevRow> family_25() {
    return {
        {q("Queue a nudge that draws on the page"),
         q("Queues a browser nudge and lists the three conditions for its card to be drawn on the page."),
         "_dev_queue_page_nudge", json()},
        {q("Queue one for when you get back to the browser"),
         q("Queues a nudge while the main window is in front and lists the four steps the extension takes to draw "
           "it with no click."),
         "_dev_queue_return_nudge", json()},
        {q("Queue one that runs out of time while you are here"),
         q("Queues a nudge with a 90-second life: going to the browser after two minutes should draw nothing."),
         "_dev_queue_stale_nudge", json()},
    };
}

std::vector<DevRow> family_26() {
    return {
        {q("What the browser is doing, and what I make of it"),
         q("The live judgment of the site in front, the sentence a browser nudge would carry and the idle "
           "discounts, with a button to queue that sentence. Reads only unless you queue."),
         "_dev_show_browser_focus", json()},
    };
}

std::vector<DevRow> family_27() {
    return {
        {q("Would this moment buy a screenshot"),
         q("The screenshot trigger gate by gate, what a look would cost now, and the two sentences. Takes no "
           "screenshot and calls no model; the hourly throttle is not touched."),
         "_dev_show_vision_trigger", json()},
    };
}

std::vector<DevRow> family_28() {
    return {
        {q("Queue a nudge, drawn the way you chose"),
         q("Queues a browser nudge and shows the presentation that travels with it and what you should see."),
         "_dev_queue_presented_nudge", json()},
        {q("How fresh is what the browser told me"),
         q("The age of the newest browser report and of the live \"on this right now\" claim, against the window "
           "in which a claim is believed. Reads only."),
         "_dev_browser_report_freshness", json()},
    };
}

std::vector<DevRow> family_29() {
    return {
        {q("Which browser would get the next nudge"),
         q("The routing decision for the next browser nudge, row by row, without any host name. Reads only."),
         "_dev_show_browser_routing", json()},
        {q("Which browsers are connected"),
         q("One row per registered browser: its name, whether its code was used, where its browsing time is filed, "
           "its scopes, when it last called and whether it is switched on. Reads only."),
         "_dev_show_browser_clients", json()},
    };
}

std::vector<DevRow> family_30() {
    return {
        {q("Send a browser nudge, as the companion would"),
         q("Asks for a browser name (or \"me\") and words, then sends the nudge through the companion's own change "
           "dispatcher and says where it went."),
         "_dev_send_browser_message", json()},
    };
}

std::vector<DevRow> family_31() {
    return {
        {q("What each browser is for, and what it changes"),
         q("Every connected browser with its character and lean, then the site in front decided twice: verdict "
           "and lean. Reads only."),
         "_dev_show_browser_characters", json()},
    };
}

std::vector<DevRow> family_32() {
    return {
        {q("Get the extension: the browser picker"),
         q("Opens the browser picker for the extension, the one Settings and the extension offer open."),
         "_open_extension_picker", json()},
        {q("Show the one contextual offer"), q("Draws the extension offer capsule without spending the real offer."),
         "_dev_preview_extension_offer", json()},
        {q("Extension offer: where it stands"),
         q("The extension offer's ledger: how often it was blind, on how many days, and whether the offer was "
           "made. Reads only."),
         "_dev_extension_offer_state", json()},
        {q("Extension offer: reset the ledger"),
         q("Forgets the extension offer's ledger so that the offer can come again. Asks first."),
         "_dev_reset_extension_offer", json()},
        {q("Extension offer: set the store URL"),
         q("Sets the extension store address the picker opens: https only, empty clears it back to the built-in "
           "one."),
         "_dev_set_store_url", json()},
    };
}

std::vector<DevRow> family_33() {
    return {
        {q("Why is nothing happening: walk the chain"),
         q("Opens the browser diagnostics, the chain of reasons why a browser nudge does not appear: the same view "
           "as in Settings, About and advanced, Agent access."),
         "_dev_open_browser_diagnostics", json()},
        {q("Copy the whole browser diagnostics dump"),
         q("Builds the browser diagnostics dump and offers to copy it. Changes nothing."),
         "_dev_copy_browser_diagnostics", json()},
        {q("Pretend a browser is three versions behind"),
         q("Makes the first connected browser report an old extension version, to see the out-of-date warning; "
           "press again to put the real version back."),
         "_dev_fake_stale_extension", json()},
    };
}

std::vector<DevRow> family_34() {
    return {
        {q("Raise a pairing request, as a browser would"),
         q("Asks which browser name to knock under and how long to wait, then knocks on the pairing desk so the "
           "real consent card comes up. Needs agent access switched on."),
         "_dev_raise_pairing_request", json()},
        {q("Prove pairing end to end over the socket"),
         q("Drives the whole tokenless pairing handshake over the loopback socket on a worker thread, proves four "
           "refusals and the happy path, and cleans up what it minted. Needs agent access switched on."),
         "_dev_prove_pairing", json()},
        {q("Pairing: show the state, and let browsers ask again"),
         q("The pairing desk's pending request, its hourly budget, the noes and the back-off rules, with a button "
           "to forget every no."),
         "_dev_show_pairing_state", json()},
    };
}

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
        {q("Agent access (local client registry)"), family_21()},
        // 22
        {q("Browser extension (phase 2)"), family_22()},
        // 23
        {q("Browser extension (phase 3: browsing time)"), family_23()},
        // 24
        {q("Browser extension (phase 4a: nudges in the browser)"), family_24()},
        // 25
        {q("Browser extension (phase 4b: the nudge on the page)"), family_25()},
        // 26
        {q("Browser extension (phase 5: the site in the decision)"), family_26()},
        // 27
        {q("Browser extension (phase 10: the site decides when to look)"), family_27()},
        // 28
        {q("Browser extension (phase 4c: presentation, and reporting on the event)"), family_28()},
        // 29
        {q("Browser extension (phase 7: one client per browser)"), family_29()},
        // 30
        {q("Browser extension (item 1e A: the companion sends one)"), family_30()},
        // 31
        {q("Browser extension (item 1e B: what each browser is for)"), family_31()},
        // 32
        {q("Browser extension (item 1b: discovery)"), family_32()},
        // 33
        {q("Browser extension (phase 9: why is nothing happening)"), family_33()},
        // 34
        {q("Browser extension (phase 8: pairing by consent card)"), family_34()},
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
        // The browser nudge queue lives with the start-up, which fills these
        // actions once it hands the queue to the window.
        "_dev_queue_browser_nudge",
        "_dev_collect_browser_nudge",
        "_dev_show_browser_nudges",
        "_dev_queue_page_nudge",
        "_dev_queue_return_nudge",
        "_dev_queue_stale_nudge",
        "_dev_queue_presented_nudge",
        "_dev_show_browser_routing",
        "_dev_send_browser_message",
    };
    return names;
}

}  // namespace orvane::gui::dev_tools
