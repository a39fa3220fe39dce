#include "data/note.h"

#include <QUuid>
#include <cmath>

#include "core/clock.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/text.h"
#include "data/library_seam.h"
#include "data/synced_lists.h"

namespace orvane {

Note::Note() : id(QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()) {
    const double t = orvane::now();
    created_at = t;
    updated_at = t;
}

const std::vector<std::string>& Note::field_names() {
    static const std::vector<std::string> names = {"id",         "title",      "body_md", "tags",      "pinned",
                                                   "created_at", "updated_at", "deleted", "deleted_at"};
    return names;
}

std::string Note::display_title() const { return note_display_title(title, body_md); }

std::string Note::snippet(std::size_t length) const {
    std::string joined;
    std::size_t start = 0;
    while (start <= body_md.size()) {
        std::size_t end = body_md.find('\n', start);
        if (end == std::string::npos) end = body_md.size();
        const std::string line = trim(std::string_view(body_md).substr(start, end - start));
        if (!line.empty()) {
            if (!joined.empty()) joined += ' ';
            joined += line;
        }
        start = end + 1;
    }
    const std::string shown = display_title();
    if (joined.starts_with(shown)) joined = trim(std::string_view(joined).substr(shown.size()));
    if (char_count(joined) > length) joined = cut_chars(joined, length) + "…";
    return joined;
}

json Note::to_json() const {
    json out = json::object();
    out["id"] = id;
    out["title"] = title;
    out["body_md"] = body_md;
    out["tags"] = tags;
    out["pinned"] = pinned;
    out["created_at"] = synced::time_value(created_at);
    out["updated_at"] = synced::time_value(updated_at);
    out["deleted"] = deleted;
    out["deleted_at"] = synced::time_value(deleted_at);
    return out;
}

Note Note::from_json(const json& j) { return from_mapping<Note>(j); }

}  // namespace orvane
