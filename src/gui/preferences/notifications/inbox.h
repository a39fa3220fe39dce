// The maker's messages as this machine keeps them: the newest 30 in
// config.json (state.notifications_inbox) with their read marks, and the
// ids already seen this run, so a message the server sends again (its
// acknowledgement got lost) never pops up twice.  Plain data and the rules
// over it; the main window owns one and touches it on the GUI thread only.
#pragma once

#include <QString>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::notifications {

inline constexpr int INBOX_MAX = 30;
inline constexpr int PREVIEW_MAX = 140;  // characters of a body shown whole in a capsule
inline constexpr int CAPSULE_MS = 14000;
inline constexpr char CAPSULE_ACCENT[] = "#18C8C8";
inline constexpr char DEFAULT_TITLE[] = "Orvane";
inline constexpr char BELL_TIP[] = "Messages from Orvane: replies and announcements.";

struct Inbox {
    json entries = json::array();  // newest first
    std::set<std::string> seen;    // every id stored or received this run
};

// The stored inbox (an unreadable value: empty) with its ids as seen.
Inbox load_inbox(const ConfigManager& config);
// Writes the entries to config.json (a failed save leaves memory changed).
void save_inbox(ConfigManager& config, const Inbox& inbox);

// The inbox entry of a message as the server sent it: trimmed title
// ("Orvane" when empty) and body, kind ("direct" when missing), created_at
// (0 unless a whole number), unread, and its action vetted again.
json inbox_entry(const json& note);

struct Received {
    std::vector<json> fresh;     // the new entries, in the server's order
    std::set<std::string> held;  // ids of the list that the inbox has taken, now or before
};
// Takes one poll's list: entries without an id, or whose id was seen
// already, add nothing; each new one goes to the front, and the inbox keeps
// its first 30.  Saves nothing.
Received receive(Inbox& inbox, const json& notes);

int unread_count(const Inbox& inbox);
// Whether a mark changed anything.
bool mark_read(Inbox& inbox, const std::string& id);
bool mark_all_read(Inbox& inbox);
// The entry with that id, or null.
json find_entry(const Inbox& inbox, const std::string& id);

// A capsule's words: the title alone, or the title, a line break and the
// body (its first 139 characters and "…" past 140).
QString body_preview(const std::string& body);
QString capsule_text(const json& entry);

// The bell: " N" (" 99+" from 100 on) and nothing at 0; the tooltip names
// the unread messages and the open surveys ("3 unread messages from Orvane
// and 1 survey open.").
QString bell_text(int waiting);
QString bell_tooltip(int unread, int surveys);

}  // namespace orvane::gui::notifications
