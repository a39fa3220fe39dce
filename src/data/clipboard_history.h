// The texts the person copied during this run, newest first, for the
// clipboard tool to put an earlier one back on the clipboard.  Held in
// memory only: what was copied (a password among it, perhaps) ends with the
// run and is never written to a file.  Pinned entries are listed first and
// survive the cap and clear().
//
// Thread-safe; in the program every call comes from the GUI thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace orvane {

struct ClipboardEntry {
    std::string text;
    bool pinned = false;
    bool operator==(const ClipboardEntry&) const = default;
};

class ClipboardHistory {
public:
    static constexpr int kCap = 60;         // most entries kept after an addition (pins may pass it)
    static constexpr int kMaxLen = 20000;   // longest text kept, in characters

    explicit ClipboardHistory(int cap = kCap, int max_len = kMaxLen);

    // Trims the text; a blank one, or one longer than the limit, is ignored.
    // A text already listed moves to the front and keeps its pin; past the
    // cap the oldest unpinned entries go.
    void add(const std::string& text);
    // Copies of the entries: the pinned first, then the others, each group
    // newest first.
    std::vector<ClipboardEntry> items() const;
    // The texts of items(), in the same order.
    std::vector<std::string> texts() const;
    // Flips the pin of the entry with exactly this text; none: nothing.
    void toggle_pin(const std::string& text);
    // Drops the entry with exactly this text, pinned or not.
    void remove(const std::string& text);
    // Drops every entry that is not pinned.
    void clear();
    int count() const;

private:
    void trim_locked();

    const int cap_;
    const int max_len_;
    mutable std::mutex mu_;
    std::vector<ClipboardEntry> items_;  // newest first, pins anywhere
};

}  // namespace orvane
