#include "gui/window/whats_new/changelog.h"

#include <QStringList>
#include <algorithm>
#include <initializer_list>

namespace orvane::gui::whats_new {

namespace {

QString u(const char* text) { return QString::fromUtf8(text); }

std::vector<QString> texts(std::initializer_list<const char*> list) {
    std::vector<QString> out;
    out.reserve(list.size());
    for (const char* t : list) out.push_back(u(t));
    return out;
}

ChangelogEntry flat(const char* version, const char* also_show, const char* title,
                    std::initializer_list<const char*> highlights) {
    ChangelogEntry e;
    e.version = u(version);
    e.also_show = u(also_show);
    e.title = u(title);
    e.highlights = texts(highlights);
    return e;
}

ChangelogSection items(const char* label, std::initializer_list<const char*> list) {
    return {u(label), texts(list), {}};
}

ChangelogSection moved(const char* label, std::initializer_list<std::pair<const char*, const char*>> pairs) {
    ChangelogSection s;
    s.label = u(label);
    for (const auto& [from, to] : pairs) s.moved.emplace_back(u(from), u(to));
    return s;
}

std::vector<ChangelogEntry> build() {
    std::vector<ChangelogEntry> list;

    list.push_back(flat(
        "0.5.1.3", "0.5.1.2", "Stars next to the logo, for when you feel like rating me",
        {"**Stars sit next to the logo.** When I ask how Orvane is doing, the stars wait quietly beside the name "
         "instead of popping up over your work. The X puts them away for good.",
         "**All features** at the top of the window lists everything I can do, with a search and an Open button "
         "that takes you straight there.",
         "**What's new only shows what you haven't read.** After an update you get the notes since your last "
         "version, oldest first, and then it stays out of the way."}));

    list.push_back(flat(
        "0.5.1.2", "0.5.1.1", "The companion does what you ask",
        {"**When you ask me for something, I do that thing.** I read your request more carefully before I touch "
         "a rule, a task or a setting, and I no longer pick a nearby one that sounds similar.",
         "**If I can't do it, I say so.** No more answers that sound done when nothing changed.",
         "**Every change I make is listed in the chat,** so you can see exactly what moved."}));

    list.push_back(flat(
        "0.5.1.1", "0.5.1", "Three log lines no longer write your words",
        {"**Fixed: reminder detection still wrote the start of a message into the log file on this computer.** "
         "0.5.1 said this was fixed, and one of the two places that did it was missed. Both are fixed now.",
         "**Two more log lines of the same kind are gone.** One wrote the start of a companion reply, the other "
         "the start of a summary of your habits. The log file stays on this computer, and these lines record "
         "lengths only now."}));

    {
        ChangelogEntry e;
        e.version = u("0.5.1");
        e.also_show = u("0.5.0.2");
        e.title = u("Start your day arrives on its own, and the ring shows where the time went");
        e.lead = u("Many small fixes, and a few things with new names.  If you go looking for My Goals, Moderated "
                   "Apps or the Focused card, the New names list below says where each one is.");
        e.sections.push_back(items(
            "What's different",
            {"**Start your day opens on a new morning, even if Orvane was never closed.** If your computer stayed "
             "on overnight, the first time you come back the next day I ask about the new day. Nothing from "
             "yesterday is lost.",
             "**The ring on Today shows focused against distracted time.** It takes the place of the two cards "
             "that used to sit under it. One look tells you how the day is going.",
             "**Suggest tasks.** On Start your day I can suggest a few tasks from what you wrote. Keep the ones "
             "you like and drop the rest.",
             "**A new mission starts blank.** Yesterday's words no longer sit in the box on a new day. Type what "
             "today is for, or leave it empty.",
             "**Messages reach you where you are.** When the main window is hidden, a short message shows in a "
             "small card at the bottom of your screen. It never takes the keyboard from what you are typing.",
             "**One name for each app.** An app has the same friendly name on every page. The blocking page, "
             "your day and the nudges all call it the same thing.",
             "**Smooth scrolling.** The wheel glides instead of jumping. A list inside a page no longer steals "
             "the wheel from the page around it.",
             "**Connect Claude from the Calendar.** The Calendar has a button that connects the Claude app, so "
             "it can suggest plans for your days. Nothing changes until you say yes.",
             "**Plainer words.** Buttons and messages say what they do. Moderated is now Limited, and a few "
             "other names changed too; the list below has them all."}));
        e.sections.push_back(
            moved("New names", {{"My Goals", "About me. The same page, with everything you wrote on it."},
                                {"Focused and Distraction time cards", "The ring on Today's mission card."},
                                {"Moderated Apps, Moderated Websites", "Limited Apps, Limited Websites."},
                                {"Threshold... and Hours...", "Time limit... and Limit hours..."},
                                {"Only flag when fullscreen", "Only nudge when fullscreen."}}));
        e.sections.push_back(items(
            "Smaller things",
            {"The window opens on the page you left it on.",
             "Search finds pages by their old names too, so My Goals still takes you to About me.",
             "Escape closes every panel that drops down from the header.",
             "When the window gets narrow, the header's buttons fold to their icons one at a time.",
             "Ctrl+Z undoes your last change anywhere in the window, up to 25 steps back.",
             "The sidebar folds to icons on a narrow window and remembers when you fold it yourself."}));
        e.sections.push_back(items(
            "Fixed",
            {"**Reminder detection no longer writes the start of your message into the log file on this "
             "computer.**",
             "Pausing from the tray and from the window could disagree. There is one pause now, and both show it.",
             "An undo that could not be done still said Undone. It now says so and keeps the step.",
             "The window could open a little further down and to the right after every restart. It stays put "
             "now.",
             "Two rules that fought each other were saved without a word. Both are now marked, with what to do "
             "about it."}));
        list.push_back(std::move(e));
    }

    list.push_back(flat(
        "0.5.0.2", "0.5.0.1", "A nudge can no longer leave a screen dimmed with nothing to press",
        {"**On a computer with more than one screen, a nudge could dim a screen and put its card somewhere "
         "else.** I now check where the card landed and move it back, or say my piece in a small message "
         "instead.",
         "The dim on your other screens lifts as soon as the card closes."}));

    list.push_back(flat(
        "0.5.0.1", "0.5.0", "\"Give me 2 minutes\" has a limit now",
        {"**When I'm about to close an app, \"Give me 2 minutes\" works once a day, and at most twice for the "
         "same app on the same task.** After that the countdown offers only Close it now.",
         "The countdown tells you when the extra time is used up, so it is never a surprise."}));

    {
        ChangelogEntry e;
        e.version = u("0.5.0");
        e.title = u("Your day is a list now, and the days ahead can be planned");
        e.lead = u("This is the biggest change since you started using Orvane.  One thing first: if you ever made "
                   "a backup with Back up now, it came out empty, so make a fresh one in Settings, Privacy & "
                   "data.  Below is what is new and where everything went.");
        e.sections.push_back(items(
            "What's different",
            {"**Your day is a list.** Today shows the tasks you set for the day, and you tick them off as you "
             "go. A mission on top is there if you want one.",
             "**Plan the days ahead.** The Calendar shows the coming days. Give any of them a mission and tasks "
             "before it arrives.",
             "**Goals live on the Calendar.** Each goal sits on its date beside your days, with its notes.",
             "**Start your day.** A short page in the morning asks what today is for and turns your answer into "
             "tasks. You can always skip it.",
             "**Reminders and alarms show on their days,** so you see what is coming before you plan.",
             "**History moved into Settings.** Past days, time per app and past co-working sessions are in "
             "Settings, History."}));
        e.sections.push_back(moved(
            "Where things went",
            {{"Roadmap", "Goals, on the Calendar beside your days. Your goals and their notes came with them."},
             {"Insights, History", "Settings, History."},
             {"Rhythm", "The focus line on the Calendar's days ahead."},
             {"Check-ins", "A switch of their own, Check in on me while I work, in Settings, Companion. Off "
                           "unless you turn it on."}}));
        e.sections.push_back(items(
            "Smaller things",
            {"The sidebar groups the pages and folds to icons when the window is narrow.",
             "Every page has a small ? that explains what it is for.",
             "Ctrl+Z undoes the last change you made in the window.",
             "Search finds any page, setting or action from one box.",
             "After setup, a short tour shows you around the window."}));
        e.sections.push_back(items(
            "Fixed, and one thing to do",
            {"**Back up now made an empty backup.** It saves everything now. If you made a backup before this "
             "version, make a fresh one in Settings, Privacy & data.",
             "The Today page no longer redraws itself every few seconds when nothing on it changed.",
             "The window opens where you left it, also on a second screen.",
             "Closing the window keeps Orvane running in the tray, and the first time it tells you so.",
             "A nudge card that could not be placed on screen says its piece in a small message instead of "
             "getting lost.",
             "Quiet until tomorrow morning, set after midnight, now ends at seven that morning and not a day "
             "later."}));
        list.push_back(std::move(e));
    }

    list.push_back(flat("0.4.23", "", "Blocking that does what it says",
                        {"**A blocked app closes when I say it will.** The countdown and the close agree to the "
                         "second.",
                         "If I can't close something, I tell you so instead of saying it's closed."}));
    list.push_back(flat("0.4.22", "", "I warn you before I close anything",
                        {"**Before I close a blocked app, you get a warning with a countdown.** Save your work, "
                         "or close it yourself.",
                         "Choose whether I warn first, wait for a break in a game, or close at once."}));
    list.push_back(flat("0.4.21", "", "Timers on both your devices, and off finally means off",
                        {"**Timers run on your phone and your computer at once.** Start one here and it rings "
                         "there too.",
                         "**Switching a feature off switches it off.** Nothing of it keeps running in the "
                         "background."}));
    list.push_back(flat("0.4.20", "", "The Chrome extension can connect now",
                        {"**The browser extension connects to Orvane on this computer.** Once it is connected I "
                         "can tell which site is in front, not only that a browser is.",
                         "The connection stays on this computer. Nothing goes through the internet."}));
    list.push_back(flat("0.4.19", "", "The browser half is finished, and still waiting on Chrome",
                        {"The extension's side is done and tested. It is waiting for review in the Chrome Web "
                         "Store, so you can't install it yet.",
                         "Until then, website blocking works as before."}));
    list.push_back(flat("0.4.18", "", "Groundwork for the browser, before you can use it",
                        {"I can now take messages from a browser extension on this computer. There is nothing to "
                         "install yet: this is the part that will listen."}));
    list.push_back(flat("0.4.17", "", "You choose how I show up",
                        {"**Pick how Orvane opens when your computer starts:** the full window, a short hello, "
                         "or only the tray icon.",
                         "The splash at start-up can be switched off."}));
    list.push_back(flat("0.4.16.1", "", "A crash fix for sync",
                        {"Sync could stop Orvane when a record came back in an unexpected shape. It now leaves "
                         "that record alone and carries on."}));
    list.push_back(flat("0.4.16", "", "Your work, on your other devices",
                        {"**Sign in and your day, tasks, goals and captures follow you** to your other devices.",
                         "Sync stays off until you turn it on, and you can turn it off again at any time."}));
    list.push_back(flat("0.4.15", "", "Nudges that show their work",
                        {"**Every nudge says why it came:** the app, the time spent and the rule that applies "
                         "are on the card.",
                         "Answer in your own words and I take it into account."}));
    list.push_back(flat("0.4.14", "", "Teleprompter, day plans, and messages from Orvane",
                        {"**A teleprompter** that scrolls your script at your pace and stays out of screen "
                         "recordings.",
                         "**Day plans:** tell me what the day holds and I lay it out in time blocks.",
                         "**Messages from us** arrive under the bell in the header."}));
    list.push_back(flat("0.4.13.1", "", "Screen awareness by default, and Agent Access",
                        {"**New installs see the screen by default.** Snapshots are read in the moment and never "
                         "stored, and you can switch it off in Settings.",
                         "**Agent Access** lets an AI app on this computer, such as the Claude app, read your day "
                         "and suggest plans, only once you allow it."}));
    list.push_back(flat("0.4.12", "", "Away mode, body doubling, and personalities",
                        {"**Away mode:** tell me you are stepping away and I stand down until you are back.",
                         "**Body doubling:** work alongside me for a set time on one thing."}));
    list.push_back(flat("0.4.11.1", "", "Sharper dictation, simpler Notes",
                        {"Dictation hears names and technical words better, and no longer adds stray words in "
                         "the silences.",
                         "Notes has fewer buttons and keeps your text exactly as you typed it."}));
    list.push_back(flat("0.4.11", "", "Notes, and a smoother first day",
                        {"**Notes:** a page for longer writing, kept on this computer.",
                         "Setup asks fewer questions up front and lets you skip the rest."}));
    list.push_back(flat("0.4.10", "", "Stay locked on the one thing that matters",
                        {"**Focus profiles** keep everything but the apps and sites you chose quiet until the "
                         "time is up.",
                         "Mark the task you are on, and a nudge points you back to it when you drift."}));
    list.push_back(flat("0.4.6", "", "Talk to capture, and sturdier than ever",
                        {"**Speak a thought into Brain Dump** instead of typing it.",
                         "Your files are written safely, so a crash or a power cut no longer damages them."}));
    list.push_back(flat("0.4.5", "", "Smarter reminders and a quieter UI",
                        {"**Write a reminder the way you'd say it,** like \"call Mum on Friday at 6\", and I set "
                         "it.",
                         "Fewer colours and borders, so the page you are on stands out."}));
    list.push_back(flat("0.4.4", "", "Full visual overhaul",
                        {"**A new look from top to bottom:** darker, calmer, with one accent colour you choose.",
                         "Larger text and more room between things, and a setting for bigger text still."}));
    return list;
}

long long version_part(const QString& part) {
    bool ok = false;
    const long long n = part.trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

const ChangelogEntry* find_entry(const std::vector<ChangelogEntry>& list, const QString& version) {
    for (const ChangelogEntry& e : list)
        if (e.version == version) return &e;
    return nullptr;
}

}  // namespace

const std::vector<ChangelogEntry>& CHANGELOG() {
    static const std::vector<ChangelogEntry> list = build();
    return list;
}

int compare_versions(const QString& a, const QString& b) {
    const QStringList pa = a.split(QLatin1Char('.'));
    const QStringList pb = b.split(QLatin1Char('.'));
    const qsizetype n = std::min(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const long long x = version_part(pa[i]);
        const long long y = version_part(pb[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (pa.size() == pb.size()) return 0;
    return pa.size() < pb.size() ? -1 : 1;
}

std::vector<ChangelogEntry> get_unseen_entries(const QString& running, const QString& seen) {
    std::vector<ChangelogEntry> out;
    if (running.isEmpty() || running == seen) return out;
    const std::vector<ChangelogEntry>& list = CHANGELOG();
    for (const ChangelogEntry& entry : list) {
        // Notes can be written ahead of a version bump; a build never
        // announces a version it is not.
        if (version_before(running, entry.version)) continue;
        if (entry.version == seen) break;
        out.push_back(entry);
        if (entry.version != running) continue;
        // The running version's own entry: the unseen links of its chain go
        // ahead of it, each further one ahead of the one before.
        const std::size_t at = out.size() - 1;
        QString link = entry.also_show;
        int guard = static_cast<int>(list.size());
        while (!link.isEmpty() && (seen.isEmpty() || version_before(seen, link)) && guard-- > 0) {
            const ChangelogEntry* earlier = find_entry(list, link);
            if (!earlier) break;
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), *earlier);
            link = earlier->also_show;
        }
        break;
    }
    return out;
}

QString bullet_html(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    bool bold = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('*') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('*')) {
            out += bold ? QStringLiteral("</b>") : QStringLiteral("<b>");
            bold = !bold;
            ++i;
        } else if (c == QLatin1Char('<')) {
            out += QStringLiteral("&lt;");
        } else if (c == QLatin1Char('>')) {
            out += QStringLiteral("&gt;");
        } else if (c == QLatin1Char('&')) {
            out += QStringLiteral("&amp;");
        } else {
            out += c;
        }
    }
    if (bold) out += QStringLiteral("</b>");
    return out;
}

}  // namespace orvane::gui::whats_new
