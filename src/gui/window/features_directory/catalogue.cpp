#include "gui/window/features_directory/catalogue.h"

#include <QStringList>
#include <initializer_list>

#include "gui/anywhere/shortcuts/hotkey_table.h"

namespace orvane::gui::features_directory {

namespace {

struct Row {
    const char* name;
    const char* destination;
    const char* blurb;
};

Category category(const char* name, std::initializer_list<Row> rows) {
    Category c;
    c.name = QString::fromUtf8(name);
    for (const Row& r : rows)
        c.features.push_back({QString::fromUtf8(r.name), QString::fromUtf8(r.blurb), QString::fromUtf8(r.destination), {}});
    return c;
}

constexpr char kDictateAnywhere[] =
    "Tap %1 to talk into ANY app and tap again when you are done, or hold it while you talk and let go. "
    "A live-waveform pill shows it is listening. Your clipboard is left alone.";

}  // namespace

const std::vector<Panel>& PANELS() {
    static const std::vector<Panel> panels = {
        {PANEL_PHONE, "phone app QR android iphone"},
        {PANEL_COWORK, "co-work body doubling header"},
        {PANEL_HISTORY, "history settings past days app time"},
        {PANEL_AGENT, "claude connect agent access planning plan settings advanced"},
    };
    return panels;
}

const char* panel_words(const QString& key) {
    for (const Panel& p : PANELS())
        if (key == QLatin1String(p.key)) return p.search_words;
    return nullptr;
}

QString panel_key(const QString& destination) {
    const QString prefix = QString::fromLatin1(PANEL_PREFIX);
    return destination.startsWith(prefix) ? destination.mid(prefix.size()) : QString();
}

std::vector<Category> catalogue(const ConfigManager* config) {
    std::vector<Category> list;
    list.push_back(category(
        "Your day",
        {{"Today's tasks, one at a time", "Today",
          "Your day as a short list. Tick a task off and the next one comes forward."},
         {"A mission, if you want one", "Today",
          "One line about what today is for. Nudges measure drift against it; leave it empty if a list is enough."},
         {"Start your day", "Today",
          "A short page in the morning that turns what you want to do into today's tasks. Skip it any time."},
         {"Tasks from earlier days", "Today",
          "Unfinished tasks from earlier days wait for you to bring them into today or let them go."},
         {"Task log", "Today", "Every task you added, finished or removed, day by day."},
         {"Today's numbers open up", "Today", "Click the ring or a number on Today to see where the time went."},
         {"Time blocks", "Today", "Give parts of the day to one thing each, and I keep you to the block you are in."},
         {"Focus profiles", "Today",
          "Saved sets of allowed apps and sites for the kinds of work you do. Start one when you sit down."},
         {"Co-working sessions", "panel:cowork", "Body-double with the companion for a set time on one thing."},
         {"Wrap up the day", "Today", "Close the day with what got done and what moves to tomorrow."},
         {"Welcome-back capsule", "Today", "Back from a break? A small note says where you left off."}}));
    list.push_back(category(
        "On your phone",
        {{"Orvane on your phone", "panel:phone",
          "Your day, timers and captures on your phone. Scan the QR code to get the app."}}));
    list.push_back(category(
        "Calendar & goals",
        {{"Calendar", "Calendar", "Your days ahead and behind, as a week or a month."},
         {"Plan a day ahead", "Calendar", "Give any coming day a mission and tasks before it arrives."},
         {"Reminders and alarms on the days", "Calendar",
          "Reminders and alarms sit on the days they ring, so you see them while you plan."},
         {"Time blocks on a day", "Calendar", "Lay out a coming day in blocks of time."},
         {"Goals on their dates", "Calendar", "Each goal sits on its date, with its notes and the tasks that lead to it."},
         {"Your rhythm on the days", "Calendar",
          "A focus line on the days ahead shows when you usually do your best work."}}));
    list.push_back(category(
        "Planning with your own AI",
        {{"Plan with the Claude app", "panel:agent",
          "Ask the Claude app to plan your week. It reads your days and proposes changes here."},
         {"Connect Claude", "panel:agent",
          "Three presses: Connect Claude here, Install in the Claude app, Allow on Orvane's card. Nothing to copy "
          "or paste. Settings, About and advanced, Agent access."},
         {"Every plan waits for your yes", "Calendar",
          "A plan from a connected app shows as a card on the Calendar. Nothing changes until you confirm it, and "
          "Undo takes it back."},
         {"Let it go ahead, if you choose", "panel:agent",
          "Allow a connected app to apply its plans without asking each time. You can take that back whenever you "
          "like."}}));
    list.push_back(category(
        "Blocking & limits",
        {{"Block apps", "Apps & Sites", "Apps that should not run while you work. I warn first, then close them."},
         {"Time-limit apps", "Apps & Sites",
          "Give an app its minutes a day. I warn you near the end and close it when they run out."},
         {"Block websites", "Apps & Sites", "Sites that stay unreachable on this computer, or only one part of a site."},
         {"Block whole categories", "Apps & Sites",
          "Switch off a whole kind of site or app, like social media or games, with its own hours."},
         {"Only nudge when fullscreen", "Apps & Sites",
          "For apps that are fine in a corner of the screen but not when they take all of it."},
         {"Schedules", "Apps & Sites", "Sets of rules that switch on by themselves on the days and hours you pick."}}));
    {
        Category c = category(
            "Your companion",
            {{"About me", "About me",
              "What you are working towards and how you like to work, in your words. I read it before I nudge or "
              "plan."},
             {"Proactive check-ins", "Settings",
              "If you like, I check in while you work to ask how it's going. Off unless you turn it on."},
             {"Nudges & hard blocks", "Settings", "How soon I nudge when you drift, and whether I warn, wait or close."},
             {"Active hours & days", "Settings", "The hours and days I keep an eye on. Outside them I stay quiet."},
             {"Quiet modes", "Settings", "Hold nudges, reminders or breaks for a while, or everything at once."},
             {"Settings that disagree", "Settings",
              "When two settings work against each other, a note beside each says so and takes you to the other."}});
        c.features.front().extra_words = QStringLiteral("my goals profile goals intentions");
        list.push_back(std::move(c));
    }
    list.push_back(category(
        "Talk to Orvane (Companion)",
        {{"Set rules in plain English", "Companion", "Say \"keep YouTube closed until five\" and I set the rule."},
         {"Manage tasks & today's goal", "Companion", "Add, finish, move or reword tasks by asking in the chat."},
         {"Take a break", "Companion", "Ask for a break and I hold nudges until it is over."},
         {"Set reminders & log wins", "Companion", "Tell me when to remind you, or what went well today."},
         {"Build goals & decks", "Companion",
          "Describe a goal and I break it into steps, or name a topic and I make flashcards for it."},
         {"Start focus modes", "Companion", "Ask me to start a focus profile or a timer."},
         {"See your screen (optional)", "Companion",
          "When you allow it, I can look at your screen to answer a question about it. Snapshots are never "
          "stored."}}));
    list.push_back(category(
        "Capture & memory",
        {{"Brain Dump", "Brain Dump", "Drop any thought here in a second, typed or spoken, and get back to work."},
         {"Auto-categorize", "Brain Dump", "Captures sort themselves into tasks, ideas and notes."},
         {"Smart reminders", "Brain Dump", "A capture with a time in it becomes a reminder at that time."},
         {"Search, pin & archive", "Brain Dump",
          "Find any capture, keep the important ones on top, and clear the rest away."},
         {"Reminders", "Reminders", "Every reminder you set, in one list, with the time it rings."}}));
    list.push_back(category(
        "Learning",
        {{"Spaced-repetition flashcards", "Learning", "Cards come back just before you would forget them."},
         {"Audio cards", "Learning", "Cards read aloud, for languages and pronunciation."},
         {"Import Anki decks", "Learning", "Bring your existing cards over, with their review history."},
         {"AI deck generator", "Learning", "Give a topic or paste your notes and get a set of cards to review."},
         {"Ambient review", "Learning", "Now and then, a single card to answer between tasks."}}));
    {
        Category c = category(
            "Dictation",
            {{"Dictate anywhere", "", ""},
             {"Cleanup & rewrite styles", "Settings",
              "Dictated text comes out with punctuation and without the ums, in the style you pick."},
             {"In-field mic", "", "A small mic beside the text field you are in starts dictation with one click."},
             {"Dictation history", "Settings", "Everything you dictated, kept on this computer, so nothing you said is lost."}});
        // The chord in force, so a rebound key is the one the row names.
        c.features.front().blurb =
            QString::fromUtf8(kDictateAnywhere).arg(shortcuts::pretty_for("dictation_hotkey", config));
        list.push_back(std::move(c));
    }
    list.push_back(category(
        "History",
        {{"History", "panel:history",
          "Past days: what each was for and what got done, time per app, past co-working sessions. In Settings, "
          "History."}}));
    list.push_back(category(
        "Make it yours",
        {{"Color palettes", "Settings", "Pick the accent colour the whole program wears."},
         {"Theme & accessibility", "Settings", "Bigger text, calmer motion and stronger contrast."},
         {"Keyboard shortcuts", "Settings", "See every hotkey and change the ones you use."}}));
    list.push_back(category(
        "Your data",
        {{"Local-first", "Settings",
          "Your days, tasks and notes live on this computer. The cloud is used only when you turn it on."},
         {"Export & backups", "Settings", "Download everything as a file, or keep automatic backups on this computer."},
         {"Account & sync", "Account", "Sign in to have your day on your other devices too."}}));
    return list;
}

QString search_text(const Feature& feature, const QString& category) {
    QString words;
    const QString key = panel_key(feature.destination);
    if (feature.destination.startsWith(QLatin1String(PANEL_PREFIX))) {
        if (const char* w = panel_words(key)) words = QString::fromUtf8(w);
    } else {
        words = feature.destination;
    }
    return QStringList{feature.name, feature.blurb, words, category, feature.extra_words}
        .join(QLatin1Char(' '))
        .toLower();
}

}  // namespace orvane::gui::features_directory
