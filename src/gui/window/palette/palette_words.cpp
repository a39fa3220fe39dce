#include "gui/window/palette/palette_words.h"

#include <QRegularExpression>
#include <QStringList>
#include <utility>

namespace orvane::gui::palette {

namespace {

// An entry's label, then the words people use for it.
constexpr std::pair<const char*, const char*> kCommonWords[] = {
    // The pages.
    {"Go to Today", "home day tasks todo to-do list mission plan overview"},
    {"Go to Calendar", "schedule events agenda week month plans"},
    {"Go to About me", "profile me values why"},
    {"Go to Apps & Sites", "block blocking blocked websites website sites site apps programs rules limits "
                           "distractions distracting allow allowed"},
    {"Go to Companion", "ai assistant coach personality"},
    {"Go to Brain Dump", "capture captures inbox thoughts ideas jot dump"},
    {"Go to Notes", "note notebook write writing"},
    {"Go to Learning", "flashcards flashcard cards decks deck study anki review"},
    {"Go to Clock", "countdown pomodoro time"},
    {"Go to Settings", "preferences options configuration config setup"},
    {"Go to Account", "login signin signout logout subscription plan"},
    // The Settings categories.
    {"Settings: Companion", "ai behaviour behavior nudges nudge"},
    {"Settings: Focus & wellbeing", "wellbeing wellness"},
    {"Settings: Appearance", "theme look colours colors font"},
    {"Settings: Privacy & data", "privacy data screenshots delete wipe"},
    {"Settings: Account", "login signin signout logout"},
    {"Settings: About & advanced", "version updates update diagnostics logs advanced"},
    // Their sections.
    {"Settings: Anthropic API key", "anthropic key own"},
    {"Settings: AI mode", "cloud local hosted privacy"},
    {"Settings: Local AI (experimental)", "model offline llama"},
    {"Settings: Diagnostics", "health check checks test"},
    {"Settings: Re-run onboarding & profile", "onboarding wizard setup profile"},
    {"Settings: Nudges & blocking", "nudge nudges strict warn"},
    {"Settings: Sounds", "sound audio volume mute"},
    {"Settings: Self-care", "break breaks stretch water eyes posture rest"},
    {"Settings: Keyboard shortcuts", "shortcut hotkey hotkeys keys keybindings"},
    {"Settings: Accessibility", "font text size bigger larger motion contrast"},
    {"Settings: Voice input", "dictation dictate voice microphone mic speech"},
    {"Settings: Daily & weekly summaries", "summary summaries reflection retrospective"},
    {"Settings: What Orvane remembers", "memory memories remember forget"},
    {"Settings: Backup & restore", "backup backups restore export import download archive"},
    {"Settings: About", "version updates update feedback"},
    {"Settings: Sync across devices", "sync phone devices"},
    {"Settings: Agent access (MCP)", "claude mcp agent agents connect"},
    // Other places and actions.
    {"Settings: Theme (dark / light)", "theme dark light appearance colours colors"},
    {"Quit Orvane", "quit exit close stop leave"},
};

// A phrase typed, and the words the entries know it by.
constexpr std::pair<const char*, const char*> kPhrases[] = {
    {"dark mode", "theme"},       {"light mode", "theme"},   {"night mode", "theme"},
    {"dark theme", "theme"},      {"light theme", "theme"},  {"colour scheme", "theme"},
    {"color scheme", "theme"},    {"log in", "login"},       {"sign in", "login"},
    {"log out", "logout"},        {"sign out", "logout"},    {"shut down", "quit"},
    {"hot keys", "hotkeys"},      {"key bindings", "keybindings"},
};

// What follows these words names something of the person's (a site, an
// application), which no entry holds.
constexpr const char* kVerbsWithAThing[] = {"block", "unblock"};

}  // namespace

QString common_words(const QString& label) {
    for (const auto& [entry, words] : kCommonWords)
        if (label == QString::fromUtf8(entry)) return QString::fromUtf8(words);
    return {};
}

QString search_words(const QString& query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList words = query.toLower().split(blanks, Qt::SkipEmptyParts);
    if (!words.isEmpty())
        for (const char* verb : kVerbsWithAThing)
            if (words.front() == QLatin1String(verb)) {
                words = QStringList{QStringLiteral("block")};
                break;
            }
    QString out = words.join(QLatin1Char(' '));
    for (const auto& [phrase, means] : kPhrases) {
        const QRegularExpression whole(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(QString::fromUtf8(phrase))));
        out.replace(whole, QString::fromUtf8(means));
    }
    return out;
}

}  // namespace orvane::gui::palette
