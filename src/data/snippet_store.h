// SnippetStore: the person's saved snippets on snippets.json, reusable
// blocks of text (a signature, a standard reply) inserted from the snippet
// picker or expanded in place when their shortcut (such as ";sig") is typed.
//
// Readers get fresh copies.  Every operation holds the store's one lock for
// its whole length, and a change hands the file to the store's writer
// (core/store_writer.h), which writes it on its own thread: the lock is
// never held across a disk write, so shortcuts() on the key listener's
// thread never waits for the disk.
//
// The file is plain UTF-8 JSON (never encrypted at rest), two-space
// indented, non-ASCII written as it is.  An unreadable one is set aside
// with ".bad" appended and the store starts empty; the next change writes
// a valid file.  Snippets are not synced, although the file keeps the
// tombstones of removed ones (the newest 500).  Bodies are the person's
// words: never logged.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"

namespace orvane {

inline constexpr std::string_view SNIPPETS_FILE = "snippets.json";
inline constexpr std::size_t SNIPPET_SHORTCUT_CHARS = 40;
inline constexpr std::size_t SNIPPET_LABEL_CHARS = 80;
inline constexpr std::size_t SNIPPET_MAX_TOMBSTONES = 500;

struct Snippet {
    std::string id;
    std::string shortcut;  // empty: reachable from the picker only
    std::string label;     // the name the picker shows
    std::string body;      // the text inserted
    double created_at = 0.0;
    double updated_at = 0.0;

    template <class F>
    void fields(F& f) {
        f("id", id)("shortcut", shortcut)("label", label)("body", body)("created_at", created_at)("updated_at",
                                                                                                  updated_at);
    }
    bool operator==(const Snippet&) const = default;
};

// The fields update() sets; those left empty stay as they are.
struct SnippetChange {
    std::optional<std::string> shortcut;
    std::optional<std::string> label;
    std::optional<std::string> body;
};

class SnippetStore {
public:
    explicit SnippetStore(std::string path);
    ~SnippetStore();
    SnippetStore(const SnippetStore&) = delete;
    SnippetStore& operator=(const SnippetStore&) = delete;

    // The shortcut trimmed and cut to 40 characters, the body trimmed, the
    // label trimmed and cut to 80; a fresh id and times.  Saves.
    Snippet add(std::string_view shortcut, std::string_view body, std::string_view label);
    // Sets the given fields exactly as passed (no trim, no cut) and the
    // change time; an unknown id changes nothing.  Saves.
    void update(const std::string& id, const SnippetChange& change);
    // Drops the snippet and records its tombstone when it exists; saves in
    // either case.
    void remove(const std::string& id);
    // Appends a tombstone and keeps the newest 500; no save of its own.
    void record_tombstone(const std::string& id);

    std::vector<json> tombstones() const;
    std::optional<Snippet> get(const std::string& id) const;
    // Every snippet, by the shortcut (the label when there is none) in
    // lower case; equal keys keep store order.
    std::vector<Snippet> all() const;
    // The non-empty shortcuts in store order, repeats included.  A plain
    // walk: asked at every printable key while inline expansion is on.
    std::vector<std::string> shortcuts() const;
    // The first snippet in store order whose shortcut equals the trimmed
    // text exactly (case included); empty text finds nothing.
    std::optional<Snippet> find_by_shortcut(std::string_view text) const;
    // Those of all() whose shortcut, label or body contains the trimmed
    // query, ignoring case; an empty query gives all().
    std::vector<Snippet> search(std::string_view query) const;

    // Waits until every change so far is on disk (or its write failed).
    void flush();
    const std::string& path() const { return path_; }

private:
    void load_locked();
    std::string document_text() const;
    std::vector<Snippet> sorted_locked() const;

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<Snippet> snippets_;  // store order
    std::vector<json> tombstones_;
    StoreWriter writer_;  // last: its snapshot reads the state above
};

}  // namespace orvane
