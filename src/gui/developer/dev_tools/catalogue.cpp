#include "gui/developer/dev_tools/catalogue.h"

#include "gui/developer/dev_probes/dev_monitor.h"
#include "gui/developer/dev_tools/text_helpers.h"

namespace orvane::gui::dev_tools {

namespace {

// Agent access and the browser extension: rows whose handlers are the
// agent, pairing and browser probes (agent_probe_handlers.cpp) and the
// browser nudge probes (browser_nudge_sync_handlers.cpp).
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
        {q("Panels: what every surface is painted from"),
         q("Prints the four panel values every floating surface is painted from, and the last verdict of the "
           "build's scan of the GUI sources for hand typed greys and for a gradient back in the two popup "
           "shells. Changes nothing."),
         "_dev_surface_report", json()},
        {q("Pages: are the long lists one scroll"),
         q("Counts the scroll areas of the Brain Dump, Reminders and History pages and how many have a capped "
           "height. Reads only; a page whose tab was never opened says so."),
         "_dev_page_scroll_report", json()},
    };
}

std::vector<DevRow> family_40() {
    return {
        {q("Feedback: the thank you after a send"),
         q("Opens the feedback form already switched to the thank-you it shows after a send. Nothing is posted "
           "and no send is started."),
         "_dev_feedback_thanks", json()},
        {q("Feedback: show the Today note again"),
         q("Un-hides the feedback note at the bottom of Today and says whether it was hidden. Writes that one "
           "setting; the same as the note coming back after you hid it with its own button."),
         "_dev_feedback_note_back", json()},
        {q("Feedback: every place I ask for it"),
         q("Collects the words of the seven places that ask for feedback: the header button, the last setup "
           "screen, the Today note, Settings About, and the feedback form's first line, empty box and thank-you. "
           "Changes nothing."),
         "_dev_feedback_ask_report", json()},
    };
}

// The rest of the families, in page order.
std::vector<DevRow> family_1() {
    return {
        {q("Teleprompter"),
         q("Shows or hides the teleprompter overlay, the same as its hotkey. Changes nothing stored. The hotkey lives "
           "under Settings, Appearance, Shortcuts."),
         "toggle_teleprompter", json()},
        {q("Notification: fire a sample"),
         q("Shows the notification an app trigger fires, the small card at the top of the screen, for 12 seconds, and "
           "counts it toward the gap between nudges. Arms nothing and changes no setting. Needs the running program's "
           "nudge handlers; without them nothing shows."),
         "_dev_test_triggered_nudge", json()},
        {q("Preview a nudge (write your own)"),
         q("Opens the hand-written warning dialog of Apps & Sites with no rule picked: write a message, pick a "
           "severity, and it shows as a real nudge card. Changes no setting. The same dialog opens on Apps & Sites for "
           "a selected rule."),
         "_dev_manual_warning", json()},
        {q("Arm: notification in Notepad"),
         q("Arms a one-time notification that fires when Notepad comes to the front, shown as the small card at the "
           "top of the screen. Writes a trigger into your settings, marked as a developer sample; it goes once it "
           "fires. Needs the monitor running."),
         "_dev_arm_test_triggered_nudge", json("notification")},
        {q("Arm: nudge in Notepad"),
         q("Arms a one-time nudge that fires when Notepad comes to the front, shown as the full card that dims the "
           "screen. Writes a trigger into your settings, marked as a developer sample; it goes once it fires. Needs "
           "the monitor running."),
         "_dev_arm_test_triggered_nudge", json("nudge")},
        {q("Companion: rules it sees"),
         q("Shows the rules block that goes with every message to the companion, read from your settings now. Reads "
           "only."),
         "_dev_show_companion_rules", json()},
        {q("Read back: a change that didn't land"),
         q("Asks the read-back for its sentence on removing a blocked website that was on no list, and shows it as the "
           "red toast a real apply shows when a change did not land. Changes nothing."),
         "_dev_preview_readback_miss", json()},
        {q("Notes: add a test note"),
         q("Adds a note titled Test note with a heading, a checkbox, bold and code to your real notes, so the Notes "
           "tab's Markdown can be looked at. Sync may carry it; delete it on the Notes tab."),
         "_dev_add_test_note", json()},
        {q("Summon companion (Ctrl+Alt+C)"),
         q("Puts the floating companion up, docked on the right, or away when it is showing, as Ctrl+Alt+C does "
           "anywhere. Changes nothing."),
         "_dev_toggle_companion", json()},
        {q("Arm: pin to Notepad (vision lock)"),
         q("Arms a pin on Notepad: a quick vision check locks onto the window, and leaving it brings up a nudge card. "
           "Writes a trigger into your settings, marked as a developer sample, that stays until cleared. Needs the "
           "monitor running and cloud screenshots on (Settings, Privacy & data)."),
         "_dev_arm_pin_trigger", json()},
        {q("Arm: 1-min interval reminder (Notepad)"),
         q("Arms a notification that comes after each full minute of time on Notepad, added up across visits, again "
           "and again. Writes a trigger into your settings, marked as a developer sample, that stays until Clear "
           "notifications and nudges on apps. Needs the monitor running."),
         "_dev_arm_interval_trigger", json()},
        {q("Wind-down: 2-min test budget"),
         q("Arms a wind-down budget of 2 minutes of active screen time; when it runs out the land-the-plane capsule "
           "offers to wrap up the day. Replaces a budget armed today. Needs the monitor running."),
         "_dev_start_wind_down_test", json()},
        {q("Wind-down: status"),
         q("Shows the minutes left of today's wind-down budget and the snoozes still available. Reads only. Needs the "
           "monitor running."),
         "_dev_wind_down_status", json()},
        {q("Wind-down: cancel"),
         q("Drops today's wind-down budget, whoever armed it. Needs the monitor running; without it nothing changes."),
         "_dev_cancel_wind_down", json()},
        {q("Reminder: repeating (1 min, daily)"),
         q("Adds a real daily reminder that fires in about a minute, then comes back as pending for the same time "
           "tomorrow. Delete it on the Clock tab's Reminders page when done; sync may carry it."),
         "_dev_add_repeating_reminder", json()},
        {q("Time blocks: 3\u00d71-min test plan"),
         q("Starts a day plan of three one-minute blocks, Test work block A, Test break and Test work block B, with a "
           "hand-off capsule each minute and drift nudges held back during the break. Replaces a plan already running. "
           "Needs the monitor running."),
         "_dev_start_time_blocks_test", json()},
        {q("Time blocks: status"),
         q("Shows the block running now, its minutes left and the block after it. Reads only. Needs the monitor "
           "running."),
         "_dev_time_blocks_status", json()},
        {q("Time blocks: cancel"),
         q("Ends the day plan that is running, whoever started it. Needs the monitor running; without it nothing "
           "changes."),
         "_dev_cancel_time_blocks", json()},
        {q("Churn: fire sprint offer"),
         q("Shows the app-switching offer now, as after six apps in eight minutes, past its threshold and its "
           "45-minute cooldown. Changes nothing unless you answer: Start the sprint begins a 15 minute co-work sprint, "
           "Turn this off switches the offer off (Settings, Companion, Nudges and blocking). Needs the monitor "
           "running."),
         "_dev_fire_churn_nudge", json()},
        {q("Admin: preview blocking warning"),
         q("Shows the box saying website blocks need administrator rights, as a start without them and with blocks set "
           "up would. Preview only: nothing restarts. Changes nothing."),
         "_dev_preview_admin_warning", json()},
        {q("Clear notifications and nudges on apps"),
         q("Removes the notifications and nudges on apps that the developer buttons armed. Asks first. Your own "
           "triggers stay."),
         "_dev_clear_triggered_nudges", json()},
        {q("Sticky warning (10s lock)"),
         q("Shows a nudge card that cannot be dismissed for 10 seconds, even while nudges are quiet. Changes nothing. "
           "Needs the running program's nudge handlers."),
         "_dev_test_sticky_overlay", json()},
        {q("Clock: 5s test timer"),
         q("Starts a real 5-second countdown that chimes and drops a capsule when done. Watch it on the Clock tab or "
           "in the header pill; sync may carry it to your phone."),
         "_dev_test_clock", json()},
        {q("Clock: three timers and a stopwatch"),
         q("Starts three real countdowns (Tea, Deep work, Stretch break) and a Reading stopwatch side by side, and "
           "says how many run. Only the first reaches the phone. Clock: stop everything ends them."),
         "_dev_three_timers", json()},
        {q("Clock: stop everything"),
         q("Stops every running or paused timer and puts away every popped-out timer window, and says how many of "
           "each. The same as stopping each one on the Clock tab."),
         "_dev_stop_all_timers", json()},
        {q("Alarms: ring one now"),
         q("Shows the card a real alarm shows, with its tone, for a 7:00 sample alarm that is never stored. Snooze and "
           "Dismiss only close it. Alarm sounds follow Settings."),
         "_dev_ring_alarm", json()},
        {q("Show the launch splash"),
         q("Shows the launch splash as a start does, even when the splash is turned off for starts. Click it, press "
           "Esc or wait about 8 seconds. Changes nothing."),
         "_dev_show_splash", json()},
    };
}

std::vector<DevRow> family_2() {
    return {
        {q("Daily Reflection"),
         q("Runs the end-of-day reflection now, whatever the time and the once-a-day mark say, and posts it to the "
           "companion chat. One model call; when nothing comes back the dialog says the likely reason. Needs the "
           "monitor running with its AI engine. Also in the search palette as \"Dev: Force daily reflection\"."),
         "_dev_force_reflection", json()},
        {q("Adaptive Tuning"),
         q("Runs the weekly adaptive tuning pass now, past its 7-day cooldown, and lists its proposals with their "
           "confidence. In automatic mode the high-confidence changes are applied for real, with undo; with adaptive "
           "mode off nothing comes back. Needs the AI engine. The proposals wait in Settings, Companion, Review "
           "Orvane's suggestions."),
         "_dev_force_adaptive", json()},
        {q("Memory Consolidation"),
         q("Runs the weekly memory tidy now, past its cooldown: merges, retires and refreshes memories and shows the "
           "counts. Changes the memory bank. Needs the AI engine and memories on file; fully local mode gives nothing. "
           "See the result in the Memory tab."),
         "_dev_force_consolidation", json()},
        {q("Daily Summary"),
         q("Asks the provider chain for a summary of today from today's goal, tasks, statistics and up to three "
           "confirmed memories, and shows it. Posts nothing and writes nothing. Needs the AI engine."),
         "_dev_force_summary", json()},
        {q("Compassion Message (F5)"),
         q("Generates the compassion message for a day whose mission was not finished, whatever today's status, and "
           "posts it to the companion chat. Needs the AI engine. Also in the search palette as \"Dev: Force compassion "
           "message\"."),
         "_dev_force_compassion", json()},
        {q("Refresh Rhythm (F6)"),
         q("Runs the rhythm analysis now and replaces the stored rhythm report; the Rhythm page follows on its own. "
           "Only a refresh that returned a report restarts the weekly refresh's cooldown. Gives nothing with the "
           "rhythm switched off in Settings, Companion. Also in the search palette as \"Dev: Refresh rhythm\"."),
         "_dev_force_rhythm", json()},
        {q("Start Co-working (F7)"),
         q("Opens the co-working start dialog, the same as the header's Co-work pill. A session you start goes into "
           "your co-working history."),
         "_dev_force_cowork", json()},
        {q("Fire Cowork Halfway"),
         q("Fires the running co-working session's halfway check-in now: marks it done and posts the companion's "
           "check-in line to the chat. Needs an active session; start one first."),
         "_dev_force_cowork_halfway", json()},
        {q("Fire Cowork Suggestion"),
         q("Asks for a next-step suggestion in the running co-working session now, as its suggestion timer would. "
           "Needs an active session started with 'Suggest next steps along the way' ticked; the per-session limit and "
           "the quiet gate still apply."),
         "_dev_force_cowork_suggestion", json()},
        {q("Clear Stale Cowork"),
         q("Ends the running co-working session as abandoned and clears the chat window's session banner, for a "
           "session a crash left behind. Changes your co-working history; with no session running it only clears the "
           "banner."),
         "_dev_clear_stale_cowork", json()},
        {q("Weekly Retrospective (F8)"),
         q("Generates the weekly retrospective now, whatever the weekday and interval, and posts it to the companion "
           "chat; the weekly mark is not stamped. Needs the AI engine. Also in the search palette as \"Dev: Force "
           "weekly retrospective\"."),
         "_dev_force_weekly_retro", json()},
        {q("Open Calm-Down (F9)"),
         q("Opens the calm-down dialog, as the Today page's Take a breath button and F9 do. Nothing is stored until "
           "you start it."),
         "_open_calm_down_dialog", json()},
        {q("Health Check"),
         q("Checks the main stores, their files and counts, the AI client, the chat provider chain and the chat "
           "window, and lists each as passed or failed. Reads only. Also in the search palette as \"Dev: Run health "
           "check\"."),
         "_dev_run_health_check", json()},
        {q("Backup Data Now"),
         q("Writes a snapshot of your data files into backups/data in your data folder now, the same plain copy the "
           "weekly snapshot makes (the newest 10 are kept). Changes nothing else. Also in the search palette as \"Dev: "
           "Backup data now\"; encrypted backups are in Settings, Privacy & data, Backup & restore."),
         "_dev_backup_data_now", json()},
        {q("Restore: rehearse on a scratch copy"),
         q("Rehearses a staged restore on a scratch copy under the temporary folder: a backup, later writes, staging "
           "while live stores still save, the next start, then every store compared with the backup. Your data, "
           "backups and keyring are never touched, and the scratch folder is deleted afterwards. The real restore is "
           "in Settings, Privacy & data, Backup & restore."),
         "_dev_restore_rehearsal", json()},
        {q("Delete all: rehearse on a scratch copy"),
         q("Rehearses Delete all data on a scratch folder with a pretend credential store holding every kind of "
           "credential Orvane keeps, one orphan and two foreign ones, and says what is left. Your data and your "
           "keyring are never touched. The real button is in Settings, Privacy & data, Delete all Orvane data."),
         "_dev_delete_all_rehearsal", json()},
        {q("Rerun Tour (R44)"),
         q("Ends any running chip tour, switches to the Today tab and starts the guided chip tour of the window again. "
           "Changes nothing; pressed twice it still leaves one tour."),
         "_dev_rerun_tour", json()},
    };
}

std::vector<DevRow> family_3() {
    return {
        {q("Quiet Learning (2 min)"),
         q("Quiets learning pop-ups for 2 minutes, then they come back by themselves. The same as the Quiet menu in "
           "the header, Learning, with a short time."),
         "_quiet_set", json{{"category", "learning"}, {"minutes", 2}}},
        {q("Quiet Learning (until off)"),
         q("Quiets learning pop-ups until you turn them back on. The same as the Quiet menu in the header, Learning, "
           "Until I turn it on."),
         "_quiet_set", json{{"category", "learning"}, {"minutes", "off"}}},
        {q("Quiet Reminders (2 min)"),
         q("Quiets reminders for 2 minutes, then they come back by themselves. The same as the Quiet menu in the "
           "header, Reminders, with a short time."),
         "_quiet_set", json{{"category", "reminders"}, {"minutes", 2}}},
        {q("Turn all notifications on"),
         q("Lifts every mute, timed or not, so every kind of pop-up is back on. The same as the Quiet menu's Turn all "
           "notifications on."),
         "_dnd_clear_mutes", json()},
    };
}

std::vector<DevRow> family_4() {
    return {
        {q("Preview nudge with reasoning panel"),
         q("Fires the real nudge card with the next of 13 reasoning cases, past the nudge gates and with no AI call, "
           "and lists the rows its panel renders. Changes nothing: no allowlist buttons, and \"I meant to do this\" "
           "holds nothing. Needs the monitor running."),
         "_dev_preview_reason_panel", json()},
        {q("Preview overlay at laptop size"),
         q("Builds the tallest nudge card (every reasoning row open) in a window as tall as the next laptop screen, "
           "down to 1366x540, and says whether its main button is on screen. Changes nothing; Esc closes the card."),
         "_dev_preview_overlay_laptop", json()},
        {q("Preview nudge on the other monitor"),
         q("Seats the real nudge card on a monitor the mouse is not on and dims the others; after you close the card, "
           "reports where it sat and whether the safety net had to move it. Changes nothing. Needs two monitors."),
         "_dev_preview_overlay_other_monitor", json()},
        {q("Show amnesty state"),
         q("Lists every live \"I meant to do this\" amnesty with its minutes left. Reads only; amnesties live in "
           "memory and die with the app. Needs the monitor running."),
         "_dev_amnesty_status", json()},
        {q("Blocks: 15s warning (dry run)"),
         q("Starts a pretend block countdown with a 15-second warning: the real warning card, reminder and closed card "
           "follow. Dry run: nothing is ever closed. Needs the monitor running."),
         "_dev_block_warning_sim", json()},
        {q("Blocks: warning held for a game pause"),
         q("Starts a pretend countdown that waits for 10 seconds of pretend play, then a 15-second warning, as Wait "
           "for a break in a game does. Dry run: nothing is ever closed."),
         "_dev_block_held_sim", json()},
        {q("Blocks: companion hold on a countdown"),
         q("Starts a 30-second pretend countdown and, 4 seconds later, applies a real 60-minute hold through the "
           "companion's changes (logged and undoable); a capsule says whether the countdown was called off. Dry run: "
           "nothing is ever closed."),
         "_dev_block_hold_sim", json()},
        {q("Blocks: show countdowns and holds"),
         q("Lists the block settings, every pending countdown (simulations marked DRY RUN), every companion hold and "
           "the block text the companion is told. Reads only. Needs the monitor running."),
         "_dev_block_status", json()},
        {q("Warn"),
         q("Asks the AI engine for a warning sentence and shows it on the nudge card through the usual gates (full "
           "screen, muted nudges, the gap between nudges). Counts one nudge toward firmness. Needs the AI engine."),
         "_dev_preview_overlay", json{{"event_type", "warn"}, {"severity", "warn"}}},
        {q("Hard Block"),
         q("Asks the AI engine for a hard-block sentence and shows it on the nudge card through the usual gates. The "
           "card offers no allowlist button. Needs the AI engine."),
         "_dev_preview_overlay", json{{"event_type", "hard_block"}, {"severity", "block"}}},
        {q("Encourage"),
         q("Asks the AI engine for an encouraging sentence and shows it through the usual nudge gates. Changes "
           "nothing. Needs the AI engine."),
         "_dev_preview_overlay", json{{"event_type", "encourage"}, {"severity", "encourage"}}},
        {q("Celebrate Focus (E4)"),
         q("Asks the AI engine for the sentence it says after 30 focused minutes and shows it through the usual nudge "
           "gates. Changes nothing. Needs the AI engine."),
         "_dev_preview_overlay",
         json{{"event_type", "celebrate_focus"}, {"severity", "encourage"}, {"extra", {{"focus_minutes", 30}}}}},
        {q("Late-Day Offer (E4)"),
         q("Asks the AI engine for the late-day offer as if it were 17:00 and shows it through the usual nudge gates. "
           "Changes nothing. Needs the AI engine."),
         "_dev_preview_overlay",
         json{{"event_type", "late_day_offer"}, {"severity", "warn"}, {"extra", {{"local_hour", 17}}}}},
        {q("Idle Return (E4)"),
         q("Asks the AI engine for the welcome after 20 idle minutes away from chrome.exe and shows it through the "
           "usual nudge gates. Changes nothing. Needs the AI engine."),
         "_dev_preview_overlay",
         json{{"event_type", "idle_return"},
              {"severity", "encourage"},
              {"extra", {{"idle_minutes", 20}, {"previously_focused_app", "chrome.exe"}}}}},
        {q("Stuck View (E4)"),
         q("Asks the AI engine for the nudge after 30 minutes on one view of claude.exe and shows it through the usual "
           "nudge gates. Changes nothing. Needs the AI engine."),
         "_dev_preview_overlay",
         json{{"event_type", "stuck_view"},
              {"severity", "encourage"},
              {"extra", {{"view_minutes", 30}, {"view_app", "claude.exe"}}}}},
        {q("Friction Prompt"),
         q("Opens the friction prompt for the first limited app, or chrome.exe when none is limited. Your answer is "
           "logged as a real answer. It stays away within the gap between nudges or while one is open."),
         "_dev_force_friction_prompt", json()},
        {q("Self-care: Posture"),
         q("Fires the posture break now, as the full-screen break or the gentle toast your self-care setting picks, "
           "whatever its own switch says. Needs the monitor running; the switches are in Settings, Focus and "
           "wellbeing."),
         "_dev_self_care", json("posture")},
        {q("Self-care: Eye rest"),
         q("Fires the eye-rest break now, as the full-screen break or the gentle toast your self-care setting picks, "
           "whatever its own switch says. Needs the monitor running."),
         "_dev_self_care", json("eyerest")},
        {q("Self-care: Water"),
         q("Fires the water break now, as the full-screen break or the gentle toast your self-care setting picks, "
           "whatever its own switch says. Needs the monitor running."),
         "_dev_self_care", json("water")},
        {q("Self-care: breaks taken today"), q("Shows how many self-care breaks were marked Done today. Reads only."),
         "_dev_dump_self_care_breaks", json()},
        {q("Proactive 'take a breath'"),
         q("Makes the monitor offer its Take a breath suggestion now, whatever the stretch and cooldown say. Changes "
           "nothing stored. Needs the monitor."),
         "_dev_calm_down_suggestion", json()},
    };
}

std::vector<DevRow> family_5() {
    return {
        {q("Dump today's mission"), q("Shows today's mission record as JSON. Reads only."), "_dev_dump_mission",
         json()},
        {q("Dump today's stats"),
         q("Shows today's statistics as JSON: focused and distracted minutes, nudges, tasks done. A day with nothing "
           "yet reads as zeros. Reads only."),
         "_dev_dump_stats", json()},
        {q("Dump active memories"),
         q("Lists what the companion remembers, one active memory a line with its confidence, type and id. Reads only. "
           "The same list lives in Settings, Companion, What Orvane remembers."),
         "_dev_dump_memories", json()},
        {q("Pause state across surfaces"),
         q("Shows the shared pause state beside what each surface shows: the stored pause, the monitor's own flag, the "
           "header and Settings labels, and the listeners. Reads only."),
         "_dev_pause_state_across_surfaces", json()},
        {q("Reset reflection-fired-today"),
         q("Clears the stamp that says the end-of-day reflection already ran today, so the 21:00 pass runs again. "
           "Touches only that key."),
         "_dev_reset_reflection_flag", json()},
        {q("Reset adaptive-cooldown"),
         q("Clears the adaptive tuning pass's stamp, so the weekly pass runs at the next launch. Touches only that "
           "key."),
         "_dev_reset_adaptive_cooldown", json()},
        {q("Reset consolidation-cooldown"),
         q("Clears the weekly memory tidy's stamp, so it runs at the next launch. Touches only that key."),
         "_dev_reset_consolidation_cooldown", json()},
        {q("Test reminder detection\u2026"),
         q("Opens a small window where any sentence goes through reminder detection, with the verdict on top and the "
           "whole answer below. Calls the model for real and costs what a detection costs. Nothing is stored. Needs "
           "the AI engine."),
         "_dev_open_reminder_tester", json()},
        {q("Check app block-hours now"),
         q("Lists every blocked app and site with its block hours and whether it blocks right now. Reads only. Hours "
           "are set on Apps & Sites, Schedules."),
         "_dev_check_block_hours", json()},
        {q("Preview Block hours dialog\u2026"),
         q("Opens the block hours dialog on a made-up rule and shows the window it would save. Nothing is written to "
           "config."),
         "_dev_preview_block_hours_dialog", json()},
        {q("Preview a finished window row"),
         q("Shows how a finished one-date window and a live weekday window read on a rule row. Changes nothing."),
         "_dev_preview_finished_window_row", json()},
        {q("Preview companion hours (dry run)"),
         q("Runs three sample hours changes through the companion's normaliser and labels: a day window, one past "
           "midnight and one on a date gone by. Dry run: nothing is written."),
         "_dev_preview_companion_hours", json()},
        {q("Show what the extension is told to block"),
         q("Shows the parts of sites in force now and which connected browsers can enforce them. Reads only. Needs the "
           "browser extension for parts to block."),
         "_dev_show_part_rules", json()},
        {q("Check fullscreen now"),
         q("Shows the app in front, whether it counts as full screen and the Only-flag-when-fullscreen list. Reads "
           "only; pressed here it reports Orvane itself, which is in front."),
         "_dev_check_fullscreen", json()},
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
        {q("Run brain-dump stale-archive"),
         q("Archives open, unpinned brain dump captures untouched for longer than the auto-archive days, as the "
           "start-up pass does. Pinned captures are never archived. At 0 days it does nothing."),
         "_dev_brain_dump_archive_stale", json()},
        {q("Seed sample mission history"),
         q("Writes up to five sample past days with a mission, tasks and focused minutes, only on days that have "
           "nothing. Goes into your real data and sync may carry it. Asks first."),
         "_dev_seed_mission_history", json()},
        {q("How did the last run end?"),
         q("Shows how the previous run ended as worked out at start-up, with the run marker files. Reads only."),
         "_dev_last_run_end", json()},
        {q("Preview crash-recovery toast"),
         q("Shows the toast that follows a run that did not close cleanly. Changes nothing."),
         "_dev_crash_recovery_toast", json()},
        {q("Check disk space now"),
         q("Shows the free space on the data drive and the warning threshold, and fires the low-disk toast whatever "
           "the space. Reads only."),
         "_dev_check_disk_space", json()},
        {q("Force encrypted backup"),
         q("Writes an encrypted backup now, even with scheduled backups off, and shows the archive. Needs a backup "
           "password, set in Settings, Privacy & data, Backup & restore. The button waits until the archive is "
           "written."),
         "_dev_force_encrypted_backup", json()},
        {q("Seed sample focus profile"),
         q("Adds the focus profile Deep work (sample), which blocks nothing until applied. Does nothing when it is "
           "already there. Goes into your real data. Asks first."),
         "_dev_seed_focus_profile", json()},
        {q("Seed sample learning cards"),
         q("Adds five sample flashcards, due now, to a deck named sample. Does nothing when they are already there. "
           "Goes into your real data and sync may carry it. Asks first."),
         "_dev_seed_learning_cards", json()},
        {q("Learning: fold every deck"),
         q("Forgets which decks were open and rebuilds the Learning tab with every deck folded. Touches only that "
           "remembered list."),
         "_dev_fold_learning_decks", json()},
        {q("Surface a learning card now"),
         q("Shows the ambient review card at once, whatever its cadence and daily caps say. Grading it counts as a "
           "real review. Settings for it live on the Learning tab."),
         "_preview_ambient_card", json()},
        {q("Surface an AUDIO learning card now"),
         q("Writes a 1.3 second A4 test tone once into the flashcards' media folder and shows it on an ambient "
           "flashcard that is never added to your decks. Shows nothing while learning pop-ups are quiet."),
         "_dev_preview_audio_card", json()},
        {q("Send test usage ping"),
         q("Sends one anonymous dev_test usage event while the usage stats switch is on, else says why not. The switch "
           "lives in Settings, Privacy & data. The button waits until it has gone."),
         "_dev_send_test_usage_ping", json()},
        {q("Send the optional OS share now"),
         q("Sends the optional OS share now, the OS line or the clearing value, and shows what went. Nothing goes "
           "while signed out. The switch lives in Settings, Privacy & data."),
         "_dev_push_os_share", json()},
        {q("Show analytics opt-in ask"),
         q("Shows the one-time question whether anonymous usage counts may be sent, even when it was asked before. Yes "
           "or No writes the usage stats switch, as the real ask does. The switch lives in Settings, Privacy & data."),
         "_maybe_show_analytics_ask", json{{"force", true}}},
        {q("Show quiet avoidance check-in"),
         q("Shows the capsule that asks, after about 3 hours of full quiet, whether the quiet is on purpose. Changes "
           "nothing unless you answer it."),
         "_show_quiet_checkin", json(3)},
        {q("Bump drift level (test roast / firmness)"),
         q("Counts eight drift nudges against today, a heavy drift day, and shows the drift level that gives. It stays "
           "in today's drift history, so every later nudge today comes as firm as on a heavy day. Pair it with a Nudge "
           "personality or progressive firmness in Settings, Companion, Nudges and blocking."),
         "_dev_bump_drift", json()},
        {q("Preview auto-enforce countdown"),
         q("Shows the 20-second closing countdown for a made-up app, with Give me 2 minutes while today's allowance "
           "lasts. Dry run: nothing is ever closed. Taking the 2 minutes counts against the allowance; Reset the "
           "2-minute allowance hands it back. Needs the monitor running."),
         "_dev_preview_enforce", json()},
        {q("Reset the 2-minute allowance"),
         q("Hands back today's Give me 2 minutes allowance and shows the daily and per-task caps. Changes only today's "
           "allowance; the caps are in Settings, Companion, Nudges and blocking."),
         "_dev_reset_enforce_reprieve", json()},
        {q("Open Quick Capture"),
         q("Opens the voice quick-capture popup, or raises the open one, as its hotkey does. Says so when the opener "
           "is not wired."),
         "_dev_open_quick_capture", json()},
        {q("Preview reminder capsule"),
         q("Shows a sample reminder capsule at the top of the screen for 8 seconds; its View button brings the window "
           "forward. Changes nothing."),
         "_dev_preview_capsule", json()},
        {q("Preview a notification on every monitor"),
         q("Shows one sample capsule with a copy on every monitor for 12 seconds, whatever the every-monitor setting "
           "says. Changes nothing; with one monitor it says so instead."),
         "_dev_preview_capsule_every_monitor", json()},
        {q("Start tab tour"),
         q("Marks every page's help unread again and starts the guided page tour from the first page. Empties the list "
           "of pages whose help you read."),
         "_dev_start_tab_tour", json()},
        {q("Show 'running in tray' notice"),
         q("Clears the shown-once flag of the \"still running in the tray\" balloon and shows it again. Needs the tray "
           "icon; without one nothing shows."),
         "_dev_show_tray_notice", json()},
        {q("Do Not Disturb: 1 minute"),
         q("Starts a one-minute Do Not Disturb in place of any pause, as the Focus pill in the header does; nudges are "
           "silenced until it runs out."),
         "_dev_dnd_one_minute", json()},
        {q("Check fullscreen state (4s)"),
         q("Waits 4 seconds for you to switch to a full-screen app, then says in a toast whether the window in front "
           "counts as full screen. Reads only."),
         "_dev_check_fullscreen_delayed", json()},
        {q("Preview: finished-mission choice"),
         q("Shows the All done question that normally follows the last task of the day. Answering it acts for real."),
         "_offer_post_mission_choice", json()},
        {q("Preview: restart-as-admin prompt"),
         q("Asks whether to restart with administrator rights, the question the website blocks ask for. Confirming "
           "really relaunches the program elevated. Where that cannot be done it says so."),
         "_restart_as_admin", json()},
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
        {q("Preview: resume-yesterday fork"),
         q("Opens the start-of-day question on yesterday's goal when yesterday is unfinished, else on a sample goal, "
           "and says which answer you gave. Changes nothing."),
         "_dev_preview_resume_fork", json()},
        {q("Mission: parse a long paragraph"),
         q("Sends a hundred-word sample day through the real mission parse on a worker and reports how many of its six "
           "things survived, or that it fell back to the local split. One AI call; stores nothing."),
         "_dev_long_paragraph_mission", json()},
        {q("Break first task into subtasks"),
         q("Runs Break into subtasks on the first unfinished task of today's mission: an AI split, then the review. "
           "Using the steps changes today's list for real, with undo. Needs a task on Today."),
         "_dev_preview_break_subtasks", json()},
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
        {q("Preview: welcome-back capsule"),
         q("Shows the welcome-back capsule on a fixed sample, the one a return after a long time away brings. Changes "
           "nothing. It needs the hook the program puts on the main window at start."),
         "_preview_welcome_back", json()},
        {q("Sync: force a cycle now"),
         q("Clears the back-off and runs one real sync cycle now, then shows what it pulled, pushed and skipped "
           "and where the cursors stand. Needs sync switched on with consent on record and a signed-in session. "
           "The same as Sync now in Settings, About and advanced, Sync across devices."),
         "_dev_sync_now", json()},
        {q("Sync: consent state"),
         q("Shows the recorded sync consent, with two ways to forget it: reset and switch sync off, or reset and "
           "leave sync on so the consent sheet comes back by itself. Changes nothing unless you pick a reset."),
         "_dev_sync_consent", json()},
        {q("Sync: re-ask for the wider scope"),
         q("Puts the recorded consent back to the narrow brain dump and notes scope, keeping its time, and shows "
           "the re-consent sheet at once. Accepting rewinds both sync cursors. Needs sync switched on with "
           "consent on record."),
         "_dev_sync_rescope", json()},
        {q("Sync: what would leave this machine"),
         q("Counts, per kind, the live records, the new ones a cycle would send and the delete markers, with the "
           "biggest payload against the 64 KB ceiling. Sends nothing and shows no content; works with sync off."),
         "_dev_sync_inventory", json()},
        {q("Sync: when each part of today was written"),
         q("Lists today's day record's own stamp and when each of its parts was written and what it replaced. "
           "Reads only; works with sync off."),
         "_dev_sync_day_field_times", json()},
        {q("Sync: cycle the tab sync widget states"),
         q("Shows the next of six made-up states on the sync line of the Notes and Brain Dump tabs. Changes "
           "nothing: the next real refresh shows the true state again. Open one of those tabs first."),
         "_dev_cycle_tab_sync_lines", json()},
        {q("Preview: screenshot \u2192 AI help"),
         q("Starts the region capture that asks the AI about what you select, as Ctrl+Alt+S does anywhere."),
         "_dev_preview_screenshot_assist", json()},
        {q("Preview: clipboard history"), q("Opens the clipboard history popup, as Ctrl+Alt+V does anywhere."),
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
        {q("Open: snippet manager"), q("Opens the snippet manager. Snippets changed there change for real."),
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
        {q("Sidebar: fold or unfold"),
         q("Folds the sidebar to its icons, or opens it when folded, as its own fold control does, and remembers the "
           "choice the same way. Press twice to put it back."),
         "_dev_toggle_sidebar_fold", json()},
        {q("Preview: wins dialog"),
         q("Opens the wins timeline with its entry field focused, as the Today page does. Reads only until you add a "
           "win."),
         "_open_wins", json{{"focus_input", true}}},
        {q("Toggle auto-quiet (call) state"),
         q("Flips the in-call flag as if a call started or ended: the Quiet call pill shows while quiet in calls "
           "is on in Settings, and nudge cards are held back as in a real call."),
         "_dev_toggle_call_state", json()},
        {q("Preview: companion activity log"),
         q("Adds three sample entries (source dev) to the companion's real activity log, then opens the log. They are "
           "saved and carry no undo. Settings, Companion opens the same log."),
         "_dev_preview_companion_activity", json()},
        {q("Delete all tasks\u2026"),
         q("Opens the real Delete all tasks question on today's mission. Going on deletes today's tasks for real, with "
           "undo. Needs tasks on Today."),
         "_dev_preview_delete_all_tasks", json()},
        {q("Suggest tasks for today's mission"),
         q("Runs the Today page's Suggest tasks: one AI call whose tasks go to the end of today's list, with undo. "
           "Needs a mission today; one request at a time."),
         "_dev_suggest_tasks", json()},
    };
}

std::vector<DevRow> family_6() {
    return {
        {q("Simulate a direct message"),
         q("Delivers a made-up direct message from the maker through the same call the poll uses: its capsule pops, "
           "the bell counts it and it stays in your inbox among the real ones. Each press is a new message. Nothing "
           "goes to the backend."),
         "_dev_sim_direct_notification", json()},
        {q("Simulate a broadcast"),
         q("Delivers a made-up announcement to everyone through the poll's own call; it lands in the bell and the "
           "inbox like a real one. Nothing goes to the backend."),
         "_dev_sim_broadcast_notification", json()},
        {q("Simulate a message with a button"),
         q("Delivers a made-up direct message whose button opens the feedback form with the subject filled in, both "
           "from the capsule and from the bell's row. Nothing goes to the backend."),
         "_dev_sim_action_notification", json()},
        {q("Simulate a message with a mailto button"),
         q("Delivers a made-up direct message whose button hands a mail link with a subject to this machine's mail "
           "program. Nothing goes to the backend."),
         "_dev_sim_mailto_notification", json()},
        {q("Poll notifications now"),
         q("Starts the real background poll for the maker's messages now, as the 5-minute timer does. Needs a "
           "signed-in account; what it finds lands in the bell."),
         "_dev_poll_notifications", json()},
        {q("Notifications: open the popover"),
         q("Opens the bell's list of messages, as the bell in the header does. Changes nothing."),
         "_dev_open_notifications_inbox", json()},
        {q("Simulate session expiry"),
         q("Shows the signed-out capsule and the amber pill as if the backend had turned the session down. You stay "
           "signed in: the saved session is kept. \"Clear signed-out state\" takes it back."),
         "_dev_sim_session_expired", json()},
        {q("Clear signed-out state"),
         q("Clears the signed-out flag and hides the pill, as a sign-in would. Changes only that flag."),
         "_dev_clear_session_expired", json()},
    };
}

std::vector<DevRow> family_7() {
    return {
        {q("Simulate an open survey"),
         q("Puts the sample survey in the bell as an open survey, beside any of your own. No capsule and nothing sent; "
           "\"Clear simulated surveys\" takes it out."),
         "_dev_sim_survey", json()},
        {q("Open the survey panel"),
         q("Opens the survey panel on the sample survey. Answers go nowhere: nothing is sent or stored."),
         "_dev_open_sample_survey", json()},
        {q("Simulate an answered survey"),
         q("Puts the sample survey in the bell and marks it answered: the row stays, its button goes and the bell "
           "count drops. Nothing is sent."),
         "_dev_sim_answered_survey", json()},
        {q("Poll surveys now"),
         q("Starts the real background fetch of open surveys now, as the 5-minute timer does. Needs a signed-in "
           "account; a backend without surveys answers none."),
         "_dev_poll_surveys", json()},
        {q("Clear simulated surveys"), q("Takes the sample survey out of the bell. Your own open surveys stay."),
         "_dev_clear_surveys", json()},
    };
}

std::vector<DevRow> family_8() {
    return {
        {q("Simulate: finish setup reminder"),
         q("Shows the once-a-day ask to finish setting up the AI now, whatever its condition, and stamps today so the "
           "real check stays quiet until tomorrow. Needs the start-up's reminder check."),
         "_dev_sim_finish_setup_reminder", json()},
        {q("Simulate: no mission reminder"),
         q("Shows the once-a-day pointer to today's mission box now, whatever its condition, and stamps today. Needs "
           "the start-up's reminder check."),
         "_dev_sim_no_mission_reminder", json()},
        {q("Simulate: sync stuck reminder"),
         q("Shows the once-a-day notice that sync stopped (its words follow whether the session expired) now, and "
           "stamps today. Needs the start-up's reminder check."),
         "_dev_sim_sync_stuck_reminder", json()},
        {q("Reset daily reminder stamps"),
         q("Clears the three shown-today stamps of the daily reminders, so each is due at the next check if it still "
           "holds. Touches nothing else."),
         "_dev_reset_daily_reminder_stamps", json()},
    };
}

std::vector<DevRow> family_9() {
    return {
        {q("Today: show the no mission state"),
         q("Clears today's mission record and its tasks, then shows the Today tab as a new day. Asks first, since this "
           "deletes your own day and sync carries the deletion; Ctrl+Z in the window puts the day back. Needs the "
           "mission store. Reset today in the Today page's mission menu clears the day the same way."),
         "_dev_show_no_mission_today", json()},
        {q("Today: open a goal free day"),
         q("Gives today a mission record with no goal, so the task field opens without a mission. Writes nothing when "
           "today already has a goal; a goal-less day keeps its tasks and is only flagged. Needs the mission store."),
         "_dev_open_goal_free_day", json()},
        {q("Today: what a goal free day reads like"),
         q("Shows the nudge lines with and without a mission for each tone, and the goal-free wording of Delete all "
           "tasks and of the wrap-up. No AI call. Changes nothing."),
         "_dev_no_goal_day_copy", json()},
        {q("Mission prompt: open it"),
         q("Opens the daily mission prompt the way the Today page opens it. Nothing is saved unless you confirm the "
           "form. Needs the Today page."),
         "_dev_open_mission_prompt", json()},
    };
}

std::vector<DevRow> family_10() {
    return {
        {q("What's new: show this release's notes"),
         q("Shows the newest release notes without marking them seen, so the real notes still appear once after an "
           "update. Changes nothing."),
         "_dev_show_release_notes", json()},
        {q("Onboarding: walk it on a scratch profile"),
         q("Runs the first-run setup from its first screen on a throwaway profile in a temporary folder, deleted when "
           "the setup closes. No answer reaches your real settings. Changes nothing."),
         "_dev_scratch_onboarding", json{{"at_day", false}}},
        {q("Onboarding: open on How a day works"),
         q("Runs the same scratch setup, opened on its How a day works screen. The throwaway profile is deleted when "
           "it closes. Changes nothing."),
         "_dev_scratch_onboarding", json{{"at_day", true}}},
        {q("Draft the About me page from onboarding answers"),
         q("Asks the AI once to write the About me page from your saved setup answers, in place of what is on the "
           "page. Asks first. Stops in Fully local mode or when setup holds no answer to go on. The About me page's "
           "Draft from what I told you button starts the same draft."),
         "_dev_draft_my_goals_page", json()},
        {q("Draft Calendar goals from onboarding answers"),
         q("Asks the AI once for a top goal with its steps from your saved setup answers, added on the Calendar beside "
           "your own goals. Asks first; sync carries the goals. Stops in Fully local mode or when setup holds no "
           "answer to go on."),
         "_dev_draft_goals_from_onboarding", json()},
        {q("Drafts from onboarding: what would go, and whether"),
         q("Shows whether each goal draft would run, and exactly which setup answers each would send. No AI call. "
           "Reads only."),
         "_dev_goal_draft_report", json()},
        {q("Setup chose Fully local: what happens after the wizard"),
         q("Switches your real AI mode to Fully local and finishes the choice the way Settings does: local AI on, then "
           "the model confirmed or the installer offered. Asks first, and does nothing when the mode is already Fully "
           "local. Settings, Companion, AI mode switches it back."),
         "_dev_fully_local_from_setup", json()},
    };
}

std::vector<DevRow> family_11() {
    return {
        {q("Task log: open it"),
         q("Opens the task log window. Changes nothing by itself. The Task log button on the Today page opens the same "
           "window."),
         "_dev_open_task_log", json()},
        {q("Task mode: fill a sample day"),
         q("Adds five sample tasks to the end of today's list, one of them done, skipping titles already there. Asks "
           "first; sync carries them. A second press adds nothing."),
         "_dev_task_mode_sample_day", json()},
        {q("Task mode: move Now to the next task"),
         q("Makes the next open task the task in hand; the old one goes up next and nothing is marked done. Needs two "
           "open tasks on today's list."),
         "_dev_task_mode_advance_now", json()},
        {q("Task mode: what the nudge is told"),
         q("Shows the mission part of the drift nudge prompt, the local nudge line for each tone and the companion's "
           "mission lines, built from today's list. No AI call. Reads only."),
         "_dev_task_mode_prompt_preview", json()},
        {q("Task log: show removed on or off"),
         q("Flips the task log's Show removed tasks switch, then opens the log. Changes that one setting. The switch "
           "in the task log window does the same."),
         "_dev_task_log_flip_removed", json()},
        {q("Task log: try Clear on a scratch copy"),
         q("Opens the task log window on a copy of your log in a temporary folder, with three sample earlier tasks "
           "when it has none, so Clear earlier days and its Undo can be tried. Your real log is not touched. The copy "
           "is deleted when the window closes."),
         "_dev_task_log_scratch_clear", json()},
        {q("Unfinished: fill three earlier days"),
         q("Writes five sample tasks, four of them unfinished, onto yesterday, three days ago and ten days ago. Asks "
           "first; sync carries them. A title the task log already holds is skipped."),
         "_dev_unfinished_sample_days", json()},
        {q("Unfinished: let go of the week old ones"),
         q("Runs the earlier-days panel's let go of the tasks waiting more than a week, which asks with the count and "
           "offers Undo. Writes nothing when none is that old. Needs the task log."),
         "_dev_unfinished_let_go_old", json()},
        {q("Unfinished: open the panel"),
         q("Opens the From earlier days panel on the Today tab. Changes nothing. The Review tasks from earlier days "
           "button opens the same panel."),
         "_dev_unfinished_open_panel", json()},
        {q("Unfinished: what is waiting"),
         q("Lists what the earlier-days panel would offer, day by day, with counts of the tasks let go and brought "
           "forward so far. Reads only. Needs the task log."),
         "_dev_unfinished_report", json()},
        {q("Day page: open as a new morning"),
         q("Opens the day page over the whole window, as a new morning shows it. Nothing is saved unless you finish "
           "the page."),
         "_dev_open_day_page_new", json()},
        {q("Pretend a new day began"),
         q("Tells the day watch that a new day began and that you just came back, so the morning arrives the way your "
           "When I log in answer delivers it. The clock is not changed, and nothing is saved unless you start the "
           "day."),
         "_dev_pretend_new_day", json()},
        {q("Day page: open as Edit mission"),
         q("Opens the day page on today's mission, as Edit mission in the Today page's menu does. Nothing is saved "
           "unless you finish the page."),
         "_dev_open_day_page_edit", json()},
        {q("Day page: open as New mission"),
         q("Opens the day page for a next mission, as New mission in the Today page's menu does. Nothing is saved "
           "unless you finish the page."),
         "_dev_open_day_page_next", json()},
        {q("Morning page: straight to the list"),
         q("Opens the morning page over the whole window, takes its write-them-myself path with an empty box and puts "
           "the cursor in the new-distraction field. No AI call. Nothing is saved unless you finish the page."),
         "_dev_morning_page_list", json()},
        {q("Stat cards: fill a sample day"),
         q("Adds about 87 focused and 28 distracted sample minutes and five back-dated sample nudges to today's real "
           "statistics, each source tagged dev-sample. Asks first; none of it syncs. There is no undo: today's numbers "
           "stay higher until tomorrow."),
         "_dev_fill_stat_sample", json()},
        {q("Preview: the Today ring"),
         q("Steps the Today ring through four sample focused and distracted splits, one every 2400 ms, then shows the "
           "real split again. Changes nothing."),
         "_dev_preview_today_ring", json()},
        {q("Clear by phrase: preview"),
         q("Asks for a phrase and lists what the companion's clear by phrase would let go from earlier days and remove "
           "from today's list. Changes nothing."),
         "_dev_clear_phrase_preview", json()},
    };
}

std::vector<DevRow> family_12() {
    return {
        {q("Calendar: fill a sample fortnight"),
         q("Writes five sample days gone by, four planned days ahead, three goals (one with a step on a day), a "
           "weekday Deep work schedule that blocks nothing and a rhythm report, each only where nothing of its kind "
           "is yet. Asks first. Needs the mission store. Clear a day from its panel on the Calendar."),
         "_dev_calendar_sample_fortnight", json()},
        {q("Calendar: open it"),
         q("Switches to the Calendar tab on this week with today selected, as This week does there. Changes "
           "nothing."),
         "_dev_open_calendar", json()},
        {q("Calendar: what each day holds"),
         q("Writes the week the Calendar shows (in the month view, the week of the selected day) as text, exactly "
           "as the page reads it: weekly items, missions, tasks, timed items, time blocks, goals and focus. Reads "
           "only."),
         "_dev_calendar_report", json()},
        {q("Calendar: fill a sample week of reminders, alarms and blocks"),
         q("Adds five sample reminders, two silent one-time alarms on the Clock tab and time blocks for today and "
           "the day after tomorrow; none is added twice and a time already gone is refused. Asks first. They are "
           "real and go off at their times."),
         "_dev_calendar_sample_timed", json()},
        {q("Calendar: check when things go off"),
         q("Asks the reminders' due rule and the alarm rule whether each coming reminder and dated alarm goes off "
           "at its minute and not a minute or a day before. Fires nothing. Changes nothing."),
         "_dev_calendar_firing_check", json()},
        {q("Calendar: start today's planned blocks"),
         q("Starts today's planned time blocks through the monitor, then takes them off today's day, as Start on "
           "the Calendar's time blocks does. Needs the monitor running and blocks planned for today."),
         "_dev_start_planned_blocks", json()},
        {q("Calendar: today's planned blocks start by themselves in a minute"),
         q("Sets today's plan to start at the first whole minute at least a minute away, putting the sample plan "
           "on today first when nothing is planned, and says what could hold it back. Refuses just before "
           "midnight. Clear the time on today's panel on the Calendar."),
         "_dev_blocks_start_in_a_minute", json()},
        {q("Calendar: today's planned blocks, as text"),
         q("Reports today's planned blocks, their start time, what runs, what is in the way and what the start "
           "rule would do this minute. Reads only."),
         "_dev_blocks_today_report", json()},
        {q("Calendar: preview the start notice and the late question"),
         q("Shows the notice a set start time gives and the question asked when it is 40 minutes late, each as a "
           "capsule for 20 seconds, for today's plan or the sample one. Nothing starts. Changes nothing."),
         "_dev_blocks_start_preview", json()},
        {q("Calendar: pretend it is tomorrow morning"),
         q("Opens Start your day over the whole window with tomorrow's plan in preview; nothing on that page is "
           "saved. When tomorrow has nothing planned, a small sample plan is written there first. Asks first."),
         "_dev_pretend_tomorrow_morning", json()},
    };
}

std::vector<DevRow> family_14() {
    return {
        {q("Mission prompt: nine tasks"),
         q("Opens the Start your day form in a window of its own at its review page, on a sample mission with nine "
           "tasks and three rules, so the page shows them at full height and scrolls. Confirming there writes "
           "nothing."),
         "_dev_mission_prompt_many_tasks", json()},
        {q("Scroll wheel: try the guard"),
         q("Opens a small scrolling page with a dropdown, a number box, a time box, a date box and a slider. The "
           "wheel over them should leave each value alone and scroll the page. Changes nothing."),
         "_dev_wheel_guard_playground", json()},
        {q("Smooth scrolling: on/off for this session"),
         q("Switches smooth wheel scrolling off or on until the program ends and says which it is now. Reduce "
           "motion in Settings, Appearance holds it off. Saves nothing."),
         "_dev_toggle_smooth_scroll", json()},
    };
}

std::vector<DevRow> family_15() {
    return {
        {q("Review ask: preview the capsule"),
         q("Shows the public review ask's capsule now whatever its rule says; neither answer stamps anything (Sure "
           "still opens the listing). Needs the start-up's once-a-day check."),
         "_dev_preview_review_ask", json()},
        {q("Review ask: state"),
         q("Shows the finished days of the last year, the three review-ask stamps, whether the rule would ask now and "
           "where Sure leads. Reads only."),
         "_dev_review_ask_state", json()},
        {q("Review ask: reset"),
         q("Clears the three review-ask stamps, so the ask is due again once there are 10 finished days. Touches "
           "nothing else."),
         "_dev_reset_review_ask", json()},
    };
}

std::vector<DevRow> family_16() {
    return {
        {q("Ratings capsule: show it again"),
         q("Clears the rating capsule's two stamps and lets the header decide again: it comes back right of the "
           "wordmark when you are signed in and the window is wide enough."),
         "_dev_rating_capsule_show", json()},
        {q("Ratings capsule: open the dropdown"),
         q("Opens the rating dropdown as if 4 stars had been clicked, in a dry run: Submit only shows its thank-you "
           "and nothing is sent or stamped."),
         "_dev_rating_capsule_dropdown", json()},
        {q("Ratings capsule: state"),
         q("Shows the capsule's two stamps, whether there is a session to send a rating with, and whether the header's "
           "capsule is wanted, folded for a narrow window and on screen. Reads only."),
         "_dev_rating_capsule_state", json()},
    };
}

std::vector<DevRow> family_17() {
    return {
        {q("First launch note: show it"),
         q("Opens the note a fresh install starts with, modally, whatever its stamp says. Stamps nothing."),
         "_dev_show_feedback_welcome", json()},
        {q("First launch note: reset"),
         q("Clears the first-launch note's stamp, so it shows again on a launch that has not finished setup. Touches "
           "nothing else."),
         "_dev_reset_feedback_welcome", json()},
    };
}

std::vector<DevRow> family_18() {
    return {
        {q("Phone app: open the card"),
         q("Opens the phone app card with its QR code, the same card as Settings and the timer pill's menu. Changes "
           "nothing."),
         "_dev_open_phone_app_card", json()},
        {q("Phone app: preview the capsule"),
         q("Shows the one-time phone app capsule now, even when it was shown before. Nothing is stamped."),
         "_dev_preview_phone_app_intro", json()},
        {q("Phone app: reset the one-time card"),
         q("Clears the phone capsule's stamp, so it is due again at the next check. Touches only that key."),
         "_dev_reset_phone_app_intro", json()},
    };
}

std::vector<DevRow> family_19() {
    return {
        {q("Brain dump: seed a month of sample captures"),
         q("Adds thirty sample captures over the last 31 days, each starting with [sample], for the calendar and the "
           "topic chips. Goes into your real data and sync may carry it. Asks first."),
         "_dev_seed_brain_dump_month", json()},
        {q("Brain dump: remove the samples"),
         q("Deletes every brain dump capture whose text starts with the sample prefix, and nothing else. The deletes "
           "sync."),
         "_dev_clear_brain_dump_samples", json()},
        {q("Brain dump: assign topics now"),
         q("Runs the topic namer once now, past the quiet check, and reports what it named. Calls the model for real. "
           "Sample captures are never sent."),
         "_dev_assign_brain_dump_topics", json()},
        {q("Brain dump: topics state"),
         q("Shows the topics in play, how many captures wait for one, the next batch, whether a run is out and the "
           "last run. Reads only."),
         "_dev_brain_dump_topics_state", json()},
    };
}

std::vector<DevRow> family_20() {
    return {
        {q("Send heard-from now"),
         q("Sends the where-you-heard-of-Orvane answer now, past the once-only guard, and reports the outcome. Needs "
           "an answer on file and a signed-in account."),
         "_dev_send_heard_from_now", json()},
        {q("Reset heard-from stamp"),
         q("Clears the heard-from stamp, so the answer goes again at the next check while signed in. Touches only that "
           "key."),
         "_dev_reset_heard_from_stamp", json()},
    };
}

std::vector<DevRow> family_37() {
    return {
        {q("Timers: simulate a phone Pomodoro (2 min)"),
         q("Applies a real 2-minute Pomodoro that says it came from your phone, through the same call a pull makes; a "
           "timer running in the shared lane is marked replaced. Sync carries it later."),
         "_dev_timer_phone_pomodoro", json()},
        {q("Timers: end the active timer now"),
         q("Winds the running countdown back past its end so it finishes now, with the real capsule and bell; a "
           "stopwatch is stopped instead. Changes the timer for real."),
         "_dev_timer_end_now", json()},
        {q("Timers: state"),
         q("Readout of the running timer, the co-work mirror, the last six ended timers, the store's counts and the "
           "server clock offset timers are measured on. Reads only."),
         "_dev_timer_state", json()},
        {q("Timers: sync cadence"),
         q("Readout of the brisk sync cadence after timer changes, its gates, today's share of 4000 extra cycles and "
           "the last cycles with their reasons. Reads only."),
         "_dev_timer_sync_cadence", json()},
        {q("Timers: wait channel state"),
         q("Readout of the held wait request to the backend, the server clock and the phone's ring bookings. Reads "
           "only. The channel runs while sync across devices is on and consented."),
         "_dev_timer_wait_channel", json()},
        {q("Push: send a test to my phone"),
         q("Asks the backend to ring every phone signed in to your account now, on a worker thread, and shows what the "
           "push service took. Needs a signed-in account; the phone must have allowed notifications."),
         "_dev_push_test", json()},
    };
}

std::vector<DevRow> family_38() {
    return {
        {q("Narrow window: 793 px"),
         q("Narrows the main window to 793 pixels wide (at least 700 high) so the header shows icons; press "
           "again to put the window back as it was. Nothing is saved."),
         "_dev_narrow_window", json()},
        {q("Narrow window: what the header measured"),
         q("Reports the width the header row needs with every label showing and after each control collapses to "
           "its icon, and which are collapsed now. Changes nothing."),
         "_dev_header_thresholds", json()},
        {q("Narrow window: audit this page now"),
         q("Opens every section of the page on screen and lists what is clipped at the window's present width: "
           "widgets past their edge and words cut without an ellipsis. Reads only."),
         "_dev_audit_this_page", json()},
    };
}

std::vector<DevRow> family_41() {
    return {
        {q("Conflicts: write one and show it"),
         q("Adds questforge to Blocked Apps and to Never block me for, so both rows get the red mark, then opens Apps "
           "& Sites and lists every rule conflict found. Changes your rules; writes nothing when questforge is in both "
           "lists already. Undo by removing the two rows on Apps & Sites."),
         "_dev_make_rule_conflict", json()},
    };
}

std::vector<DevRow> family_42() {
    return {
        {q("Settings that disagree: show every note"),
         q("Paints every note beside the settings that can disagree, from made-up settings, so all fourteen kinds can "
           "be looked at. Your settings are neither read nor changed. Lasts until Settings that disagree: end the "
           "preview, or a restart."),
         "_dev_preview_setting_conflicts", json()},
        {q("Settings that disagree: end the preview"),
         q("Ends the note preview: the notes show what your real settings say again. Changes nothing."),
         "_dev_end_setting_conflict_preview", json()},
        {q("Settings that disagree: write the auto-enforce clash"),
         q("Writes Auto-enforce on and the block behaviour Never close into your settings, so the two disagree, and "
           "remembers what they held before. Changes your settings; put back what that changed restores them, also "
           "after a restart. The controls are in Settings, Companion, Nudges and blocking and on Apps & Sites."),
         "_dev_write_setting_conflict", json()},
        {q("Settings that disagree: put back what that changed"),
         q("Puts back the two settings the auto-enforce clash replaced, as they were before its first press. Changes "
           "your settings; says so when there is nothing to put back."),
         "_dev_undo_setting_conflict", json()},
        {q("Settings that disagree: list what disagrees now"),
         q("Lists what disagrees in your real settings now, worst first, with the setting that wins and where each "
           "control lives. Reads only; a note preview does not count."),
         "_dev_list_setting_conflicts", json()},
    };
}

}  // namespace

// Each family's rows are entered by the work that builds its handlers, in
// the family's order; a family with no rows yet shows its subheader alone.
const std::vector<DevFamily>& catalogue() {
    static const std::vector<DevFamily> families = {
        // 1
        {q("Content tools"), family_1()},
        // 2
        {q("Section E - long-cycle AI"), family_2()},
        // 3
        {q("Quiet notifications (R57)"), family_3()},
        // 4
        {q("Overlay Nudges (preview every event type)"), family_4()},
        // 5
        {q("State helpers"), family_5()},
        // 6
        {q("Notifications (founder \u2192 user channel)"), family_6()},
        // 7
        {q("Surveys (in the bell)"), family_7()},
        // 8
        {q("Daily reminders (once a day while it is still true)"), family_8()},
        // 9
        {q("Tasks need a mission (items 9n(a) and 9p(a))"), family_9()},
        // 10
        {q("Release 0.5.0: What's new and onboarding"), family_10()},
        // 11
        {q("Task mode demo (item 9r)"), family_11()},
        // 12
        {q("Calendar"), family_12()},
        // 13: the planning side's three and the Claude checks.
        {q("Planning by a connected app"), family_13()},
        // 14
        {q("Scroll and wheel (2026-09-18)"), family_14()},
        // 15
        {q("Reviews (item 9c)"), family_15()},
        // 16
        {q("Ratings capsule (9aa)"), family_16()},
        // 17
        {q("First launch feedback note (9z)"), family_17()},
        // 18
        {q("Orvane on your phone"), family_18()},
        // 19
        {q("Brain dump (item 9d)"), family_19()},
        // 20
        {q("Heard from (where a new user found Orvane, sent once)"), family_20()},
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
        // 35
        {q("Voice input (cloud transcribe, and the local fallback)"), family_35()},
        // 36
        {q("Logon start (how Orvane appears when Windows starts it)"), family_36()},
        // 37
        {q("Timers (item 9b: the header pill and the phone)"), family_37()},
        // 38
        {q("Narrow windows (item 9h: nothing clipped, anywhere)"), family_38()},
        // 39
        {q("One surface (every pop-out is the same panel)"), family_39()},
        // 40
        {q("Asking for feedback (2026-09-19)"), family_40()},
        // 41
        {q("Rules that fight each other (item 9l part 7)"), family_41()},
        // 42
        {q("Settings that disagree (2026-09-21)"), family_42()},
    };
    return families;
}

const std::vector<std::string>& outside_handlers() {
    static const std::vector<std::string> names = {
        "_dev_plan_simulate",
        "_dev_plan_brief",
        "_dev_plan_toggle_no_ask",
        // The start-up puts the welcome-back capsule's preview on the window.
        "_preview_welcome_back",
    };
    return names;
}

}  // namespace orvane::gui::dev_tools
