// What agent access reads and adds of the person's library: the notes and
// the brain dump captures.  NotesStore implements NotesLibrary itself; the
// brain dump store is shown through agent/library_adapters.h.  Without a
// store agent access says the library is not available.  Every call is made
// on the GUI thread and answers copies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/note.h"

namespace orvane {

// The notes store's own record (data/note.h): the tools read its fields.
using LibraryNote = Note;

// The trimmed title, else the first non-empty body line without leading "#"
// cut to 80 characters, else "(untitled note)".
std::string note_display_title(std::string_view title, std::string_view body_md);

class NotesLibrary {
public:
    virtual ~NotesLibrary() = default;
    // The store's file (empty when it has none).
    virtual std::string path() const = 0;
    // The notes that are not deleted: pinned first, then newest edit first.
    virtual std::vector<LibraryNote> all() const = 0;
    // The note with that id, deleted ones included.
    virtual std::optional<LibraryNote> get(const std::string& id) const = 0;
};

// The categories a capture can have.
inline constexpr const char* CAPTURE_CATEGORIES[] = {"task", "reminder", "idea", "note", "question"};

struct LibraryCapture {
    std::string id;
    std::string content;
    std::string category = "note";
    std::string status = "open";
    bool pinned = false;
    double created_at = 0;
    double updated_at = 0;
};

class BrainDumpLibrary {
public:
    virtual ~BrainDumpLibrary() = default;
    virtual std::string path() const = 0;
    // The captures with that status in stored order (every one for nothing).
    virtual std::vector<LibraryCapture> all(const std::optional<std::string>& status) const = 0;
    // Adds a capture exactly as one typed in the program (content trimmed,
    // an unknown category read as "note", saved at once, its signals fire)
    // and answers it.
    virtual LibraryCapture add(const std::string& content, const std::string& category) = 0;
};

}  // namespace orvane
