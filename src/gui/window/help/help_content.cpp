#include "gui/window/help/help_content.h"

#include "gui/toolkit/surfaces/system_words.h"

namespace orvane::gui::help {

namespace {

// The explainers, with where a reminder can show named as this system has
// it: the Windows tray on Windows, the system tray elsewhere.
std::map<QString, HelpText> help_content_for(bool windows) {
    const QString tray_words = windows ? QStringLiteral("the Windows tray") : QStringLiteral("the system tray");
    return {
        {QStringLiteral("Today"),
         {QStringLiteral("Today"),
          {QStringLiteral("Your day at a glance.  Write down what you want to get done and put it in order.  The top "
                          "one is your current task, and when you drift, that is what Orvane brings you back to."),
           QStringLiteral("A mission is optional: one line about what the day is for.  Add one from the \u22ee menu "
                          "on the card and it is kept in mind alongside the task."),
           QStringLiteral("The ring fills as you rack up focused minutes.  Click Focused, Distraction time or Nudges "
                          "sent to see what the minutes were on."),
           QStringLiteral("Nothing carries over by itself.  When earlier days left something undone, Review tasks "
                          "from earlier days brings back what you still want.")}}},
        {QStringLiteral("Calendar"),
         {QStringLiteral("Calendar"),
          {QStringLiteral("Your days, a week or a month at a time: what each one is for, its tasks, and for days gone "
                          "by, what got done."),
           QStringLiteral("Plan a day ahead and it opens on Start your day that morning, already filled in, ready to "
                          "confirm or change."),
           QStringLiteral("Your goals sit beside the days. A goal with a date shows on its day, and \"Put a step on a "
                          "day\" turns a step into a task there."),
           QStringLiteral("Block schedules and rules show on the days they run, and the days ahead say when you "
                          "usually focus best.")}}},
        {QStringLiteral("About me"),
         {QStringLiteral("About me"),
          {QStringLiteral("What you tell Orvane about yourself: who you are, what you are working on, and what pulls "
                          "you off it."),
           QStringLiteral("The more it knows here, the more personal and on-point its nudges get.")}}},
        {QStringLiteral("Apps && Sites"),
         {QStringLiteral("Apps & Sites"),
          {QStringLiteral("Choose which apps and websites to block outright or just get warned about, and during "
                          "which hours."),
           QStringLiteral("This is what powers the focus nudges when you drift."),
           QStringLiteral("The Schedules tab here switches whole rule sets on automatically at set times, like a "
                          "standing 'deep work, 9-11am' block.")}}},
        {QStringLiteral("Companion"),
         {QStringLiteral("Companion"),
          {QStringLiteral("Your companion, front and center. Tell it what to change in plain English, like \"block "
                          "YouTube after 20 minutes\" or \"no games on weekday afternoons\", and it sets the rules "
                          "for you. Faster than digging through settings."),
           QStringLiteral("It's also just there to talk to: check in, think out loud, review the day. Use \"Pop out "
                          "companion\" to keep it in a small floating window on top of any app."),
           QStringLiteral("Tune its check-in schedule and active hours from the gear (or Settings, Companion).")}}},
        {QStringLiteral("Brain Dump"),
         {QStringLiteral("Brain Dump"),
          {QStringLiteral("Capture any loose thought instantly: type it, or press Ctrl+Alt+A and just say it."),
           QStringLiteral("Orvane sorts each one into task / idea / note / reminder, and \"remind me\u2026\" becomes "
                          "a real scheduled reminder."),
           QStringLiteral("Use Edit to tidy or bulk-delete captures.")}}},
        {QStringLiteral("Notes"),
         {QStringLiteral("Notes"),
          {QStringLiteral("Pick a note on the left (or hit + New note) and it opens on the right. Real markdown: # "
                          "headings, **bold**, lists, `code`. Everything autosaves as you type."),
           QStringLiteral("The \u22ee menu on each note holds its actions: Pin, Preview, Export, Delete. Deleting is "
                          "always undoable."),
           QStringLiteral("Search finds any word across every note instantly; filter by tag with the dropdown."),
           in_key_words(QStringLiteral("Link related notes with [[title]] and follow links in Preview. Tap "
                                       "Ctrl+Shift+Win, or hold it while you talk, to dictate straight into the "
                                       "editor."))}}},
        {QStringLiteral("Learning"),
         {QStringLiteral("Learning"),
          {QStringLiteral("Spaced-repetition flashcards (import your Anki decks) that resurface throughout the day "
                          "so things actually stick."),
           QStringLiteral("Pick the style: a full-screen card that makes you do it, or a quiet corner card you "
                          "address when you're ready.")}}},
        {QStringLiteral("Settings"),
         {QStringLiteral("Settings"),
          {QStringLiteral("The control room: AI behavior, privacy, sounds, self-care breaks, quick-capture, "
                          "accessibility."),
           QStringLiteral("History lives here too: your past days and how long each app had you."),
           QStringLiteral("Everything is opt-in and auto-saves.")}}},
        {QStringLiteral("Account"),
         {QStringLiteral("Account"),
          {QStringLiteral("Your Orvane account: sign in or out here, see which account this computer uses, and keep "
                          "your days and settings in step across your devices.")}}},
        {QStringLiteral("Schedules"),
         {QStringLiteral("Schedules"),
          {QStringLiteral("Recurring focus windows that switch on automatically at set times and days."),
           QStringLiteral("Great for a standing 'deep work, 9-11am, no distractions' block.")}}},
        {QStringLiteral("Reminders"),
         {QStringLiteral("Reminders"),
          {QStringLiteral("Time-anchored prompts.  Set them here, or just say \"remind me at 3pm to call Mom\" "
                          "anywhere and Orvane offers to schedule it."),
           QStringLiteral("Choose how they appear when they fire: a notification (the small card at the top of the "
                          "screen), a nudge (the full card that dims the screen), a corner toast, or %1.")
               .arg(tray_words)}}},
        {QStringLiteral("Rhythm"),
         {QStringLiteral("Rhythm"),
          {QStringLiteral("Your weekly patterns: peak focus window, best and drift-prone days, top distractions."),
           QStringLiteral("Work with your natural rhythm instead of against it.")}}},
        {QStringLiteral("History"),
         {QStringLiteral("History"),
          {QStringLiteral("Your past missions and daily summaries."),
           QStringLiteral("Look back to see how your days have actually been going.")}}},
    };
}

}  // namespace

const std::map<QString, HelpText>& HELP_CONTENT() {
    // Both kept for the run, so an entry stays put while a test pretends
    // the other system.
    static const std::map<QString, HelpText> windows = help_content_for(true);
    static const std::map<QString, HelpText> elsewhere = help_content_for(false);
    return windows_system() ? windows : elsewhere;
}

const HelpText* help_for(const QString& label) {
    const auto& content = HELP_CONTENT();
    const auto it = content.find(label);
    return it == content.end() ? nullptr : &it->second;
}

}  // namespace orvane::gui::help
