// The texts the person copied during this run, newest first, for the
// clipboard tool to put an earlier one back on the clipboard.  Held in
// memory only: what was copied (a password among it, perhaps) ends with the
// run and is never written to a file.
//
// Thread-safe; in the program every call comes from the GUI thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace orvane {

class ClipboardHistory {
public:
    static constexpr int kCap = 60;         // most texts kept
    static constexpr int kMaxLen = 20000;   // longest text kept, in characters

    explicit ClipboardHistory(int cap = kCap, int max_len = kMaxLen);

    // Trims the text; a blank one, or one longer than the limit, is ignored.
    // A text already listed moves to the front; the oldest go past the cap.
    void add(const std::string& text);
    // A copy of the list, newest first.
    std::vector<std::string> items() const;
    int count() const;

private:
    const int cap_;
    const int max_len_;
    mutable std::mutex mu_;
    std::vector<std::string> items_;
};

}  // namespace orvane
