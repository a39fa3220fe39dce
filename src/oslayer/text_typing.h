// Typing a text into the window in front as Unicode key events, in pieces
// the system sends whole, and the background typist that takes long texts
// off the caller's thread.  Counts and kinds only ever reach a log line,
// never the text.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "oslayer/key_injection.h"

namespace orvane::os {

// Wait after refocusing a window before inserting into it.
inline constexpr int FOCUS_SETTLE_MS = 120;
// The longest text (in characters, code points) that is typed, not pasted.
inline constexpr std::size_t MAX_TYPE_CHARS = 4000;
// The longest text typed on the calling thread; longer goes to the typist.
inline constexpr std::size_t SYNC_TYPE_CHARS = 400;
// The largest piece (in UTF-16 units) sent in one call.
inline constexpr int CHUNK_UNITS = 160;

// The text cut between characters into pieces of at most `limit` UTF-16
// units (at least 2), each ending just after a blank wherever one fits, never
// inside a surrogate pair; joined again they give the text exactly.
std::vector<std::u16string> text_pieces(const std::u16string& text, int limit);

// The key events of a text: CR LF pairs read as LF; lines separated by
// Enter down and up; within a line, per character a down for each of its
// UTF-16 units, then an up for each.  Every event is tagged.
std::vector<KeyStroke> text_events(const std::u16string& text);

// Characters (code points) in a UTF-16 text.
std::size_t code_points(const std::u16string& text);

// Typed rather than pasted: not empty, at most MAX_TYPE_CHARS characters,
// no line feed, carriage return, tab or NUL.
bool is_typeable(const std::u16string& text);

// What a typing run did (counts only).
struct TypeStats {
    int calls = 0;       // batches sent
    int keystrokes = 0;  // events of the whole text
    int accepted = 0;    // events the system accepted
    std::string stopped;  // "", "window changed" or "refused"
};

// "typed", "stopped" (the window changed), "partial" (refused part way) or
// "failed" (nothing went in).
std::string outcome_of(const TypeStats& stats, bool ok);

struct TypeOptions {
    bool dry_run = false;  // build and count, send nothing
    int chunk_units = CHUNK_UNITS;
    double gap_s = 0.0;  // pause between pieces
    std::function<void(const std::string&)> log;  // counts only
};

// Unicode key injection is available.
bool can_type();

// Types the text into the window in front, piece by piece, stopping when
// another window comes to the front or the system refuses part of a piece.
// One run at a time in the whole process.  True when at least one event was
// accepted (a run that stopped part way answers true as well: pasting the
// whole text after it would repeat its start).
bool type_text(const std::u16string& text, const TypeOptions& options = {}, TypeStats* stats = nullptr);

// The background typist: one thread named "dictation-type" that takes jobs
// first in, first out, started on the first job (or after it died).
void queue_typing(std::function<void()> job);
// The typist still has a job queued or running.
bool typing_queued();

}  // namespace orvane::os
