// Note: one markdown note of the notes store, its stored form and the texts
// the library shows for it (the display title and the snippet).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane {

struct Note {
    std::string id;
    std::string title;
    std::string body_md;
    std::vector<std::string> tags;
    bool pinned = false;
    double created_at = 0.0;
    double updated_at = 0.0;
    bool deleted = false;
    double deleted_at = 0.0;

    // A fresh note: a new random id, created and updated at the clock's now.
    Note();

    // The nine fields in their stored and wire order.
    template <class F>
    void fields(F& f) {
        f("id", id)("title", title)("body_md", body_md)("tags", tags)("pinned", pinned)("created_at", created_at)(
            "updated_at", updated_at)("deleted", deleted)("deleted_at", deleted_at);
    }

    // The nine names in order (sync reads them to tell which incoming keys
    // this build does not know).
    static const std::vector<std::string>& field_names();

    // The trimmed title, else the first body line with text (leading "#"
    // removed, cut to 80 characters), else "(untitled note)".
    std::string display_title() const;
    // The body's non-empty lines trimmed and joined by blanks, without the
    // display title when the text starts with it, cut to `length`
    // characters with "…" after a cut.
    std::string snippet(std::size_t length = 90) const;

    // All nine fields as a mapping; a time JSON cannot hold as its text form.
    json to_json() const;
    // Forgiving decode: undeclared keys ignored, missing or mistyped ones
    // take the defaults of a fresh note.  Throws RecordError for a value that
    // is no mapping.
    static Note from_json(const json& j);

    bool operator==(const Note&) const = default;
};

}  // namespace orvane
