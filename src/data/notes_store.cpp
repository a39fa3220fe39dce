#include "data/notes_store.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/log.h"
#include "core/prose.h"
#include "core/record.h"
#include "core/store_document.h"
#include "core/store_files.h"
#include "core/text.h"
#include "data/conflict_copy.h"
#include "data/store_helpers.h"

namespace orvane {

namespace {

constexpr std::string_view kNotesUnreadable = "Notes file unreadable (%s); backing up to .bad and starting empty";
constexpr std::string_view kNotesSaveFailed = "Notes: saving notes.json failed (%s); keeping the data in memory";
constexpr std::string_view kNotesNotSetAside =
    "Notes: notes.json could not be set aside; it is left as it is and changes are kept in memory only for this run";
constexpr std::string_view kNotesReadOnly = "Notes: %s; changes are kept in memory only for this run";
constexpr std::size_t kConflictTitleChars = 300;

// Lower case as the search compares: plain ASCII the short way.
std::string lowered(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
    return to_lower_ascii(s);
}

std::string haystack_of(const Note& n) {
    std::string joined_tags;
    for (const std::string& t : n.tags) {
        if (!joined_tags.empty()) joined_tags += ' ';
        joined_tags += t;
    }
    std::string text;
    text.reserve(n.title.size() + n.body_md.size() + joined_tags.size() + 2);
    text += n.title;
    text += '\n';
    text += n.body_md;
    text += '\n';
    text += joined_tags;
    return lowered(text);
}

// One note as it stands in the file (inside the top object and the notes
// list), written apart from the rest.
std::shared_ptr<const std::string> note_piece(const Note& n) {
    std::string text;
    JsonWriter w(text, 2, true, 2);
    w.begin_object();
    w.field("id", n.id);
    w.field("title", n.title);
    w.field("body_md", n.body_md);
    w.key("tags");
    w.begin_array();
    for (const std::string& t : n.tags) w.value(t);
    w.end_array();
    w.field("pinned", n.pinned);
    write_time(w, "created_at", n.created_at);
    write_time(w, "updated_at", n.updated_at);
    w.field("deleted", n.deleted);
    write_time(w, "deleted_at", n.deleted_at);
    w.end_object();
    return std::make_shared<const std::string>(std::move(text));
}

// A stamp strictly later than both times: an undo within one tick of the
// clock must not tie with its own delete, which sync settles for the delete.
double after(double a, double b) {
    const double latest = std::max(a, b);
    const double t = orvane::now();
    return t > latest ? t : latest + 0.001;
}

}  // namespace

// --------------------------------------------------------------- the store

StoreWriter::Options NotesStore::writer_options() {
    StoreWriter::Options o;
    o.failure_warning = std::string(kNotesSaveFailed);
    o.read_only_warning = std::string(kNotesReadOnly);
    // The default write: write_text_atomic, encrypted when the person asked.
    return o;
}

NotesStore::NotesStore(std::string path, QObject* parent)
    : QObject(parent), path_(std::move(path)), writer_(path_, [this] { return document_text(); }, writer_options()) {
    std::lock_guard lk(mu_);
    load_locked();
}

// The writer, the last member, goes first and writes what is still pending.
NotesStore::~NotesStore() = default;

NotesStore::Entry NotesStore::entry_of(Note note) {
    Entry e{std::move(note), {}, nullptr};
    e.haystack = haystack_of(e.note);
    return e;
}

void NotesStore::touched(Entry& e) {
    e.haystack = haystack_of(e.note);
    e.piece.reset();
}

void NotesStore::load_locked() {
    const StoreFile file = read_store_file(path_);
    // Missing: an empty library.  Undecryptable (the key is gone): empty
    // too, and the store-file layer moves the file aside before the first
    // save could write over it.
    if (file.state == FileState::Missing || file.state == FileState::Undecryptable) return;
    const LeftOutWatch left_out;
    try {
        json data = store_document(file);
        std::vector<Note> notes =
            records_of<Note>(records_member(data, "notes", json::value_t::array), Note::from_json);
        note_unknown_members(data, {"notes", "tombstones"});
        std::vector<Entry> entries;
        entries.reserve(notes.size());
        for (Note& n : notes) {
            if (trim(n.id).empty()) n.id = Note().id;
            entries.push_back(entry_of(std::move(n)));
        }
        std::vector<NoteTombstone> tombs;
        if (const auto it = data.find("tombstones"); it != data.end() && !it->is_null()) {
            if (!it->is_array()) throw std::invalid_argument("tombstones is not a list");
            for (const json& v : *it) {
                if (!v.is_object()) {
                    note_left_out();
                    continue;
                }
                note_unknown_members(v, {"id", "deleted_at"});
                NoteTombstone t{get_str(v, "id"), get_num(v, "deleted_at")};
                if (!t.id.empty()) tombs.push_back(std::move(t));
                else note_left_out();
            }
        }
        entries_ = std::move(entries);
        tombstones_ = std::move(tombs);
        if (left_out.any()) writer_.keep_copy_before_next_write();
    } catch (const std::exception& e) {
        // RecordError, json errors and the reasons above: the kind of
        // damage, never the file's words.
        log::warningf(kNotesUnreadable, e.what());
        writer_.set_aside_unreadable(std::string(kNotesNotSetAside));
        entries_.clear();
        tombstones_.clear();
    }
}

// The file: the notes' texts are kept between saves, so a save holds the
// lock only to write the notes that changed; the pieces are joined after
// the lock is released.
std::string NotesStore::document_text() const {
    std::vector<std::shared_ptr<const std::string>> pieces;
    std::vector<NoteTombstone> tombs;
    std::size_t size = 64;
    {
        std::lock_guard lk(mu_);
        pieces.reserve(entries_.size());
        for (const Entry& e : entries_) {
            if (!e.piece) e.piece = note_piece(e.note);
            size += e.piece->size() + 1;
            pieces.push_back(e.piece);
        }
        tombs = tombstones_;
    }
    std::string text;
    text.reserve(size + tombs.size() * 90);
    JsonWriter w(text, 2, true);
    w.begin_object();
    w.key("notes");
    w.begin_array();
    for (const auto& p : pieces) {
        w.item_placed_apart();
        text += *p;
    }
    w.end_array();
    w.key("tombstones");
    w.begin_array();
    for (const NoteTombstone& t : tombs) {
        w.begin_object();
        w.field("id", t.id);
        write_time(w, "deleted_at", t.deleted_at);
        w.end_object();
    }
    w.end_array();
    w.end_object();
    return text;
}

void NotesStore::save_locked(Effects& fx) {
    // Written on the writer's thread from a snapshot taken under the lock;
    // a failed write is logged there and tried again.
    writer_.changed(SaveUrgency::Soon);
    fx.saved = true;
}

void NotesStore::flush() { writer_.flush(); }

void NotesStore::finish(Effects& fx) {
    if (fx.saved) notify_sync_listeners();
    for (const json& n : fx.added) emit note_added(n);
    for (const json& n : fx.updated) emit note_updated(n);
    for (const std::string& id : fx.removed) emit note_removed(QString::fromStdString(id));
}

NotesStore::Entry* NotesStore::find_locked(std::string_view id) {
    for (Entry& e : entries_)
        if (e.note.id == id) return &e;
    return nullptr;
}

const NotesStore::Entry* NotesStore::find_locked(std::string_view id) const {
    for (const Entry& e : entries_)
        if (e.note.id == id) return &e;
    return nullptr;
}

std::vector<const NotesStore::Entry*> NotesStore::library_locked(bool include_deleted) const {
    std::vector<const Entry*> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_)
        if (include_deleted || !e.note.deleted) out.push_back(&e);
    std::stable_sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) {
        if (a->note.pinned != b->note.pinned) return a->note.pinned;
        return a->note.updated_at > b->note.updated_at;
    });
    return out;
}

void NotesStore::record_tombstone_locked(const std::string& id, double deleted_at) {
    tombstones_.push_back({id, deleted_at});
    if (tombstones_.size() > NOTES_MAX_TOMBSTONES)
        tombstones_.erase(tombstones_.begin(),
                          tombstones_.begin() + static_cast<std::ptrdiff_t>(tombstones_.size() - NOTES_MAX_TOMBSTONES));
}

bool NotesStore::drop_tombstones_locked(std::string_view id) {
    return std::erase_if(tombstones_, [&](const NoteTombstone& t) { return t.id == id; }) > 0;
}

// --------------------------------------------------------------- reading

std::vector<Note> NotesStore::all() const { return all(false); }

std::vector<Note> NotesStore::all(bool include_deleted) const {
    std::lock_guard lk(mu_);
    std::vector<Note> out;
    const auto order = library_locked(include_deleted);
    out.reserve(order.size());
    for (const Entry* e : order) out.push_back(e->note);
    return out;
}

std::optional<Note> NotesStore::get(const std::string& id) const {
    std::lock_guard lk(mu_);
    if (const Entry* e = find_locked(id)) return e->note;
    return std::nullopt;
}

std::vector<Note> NotesStore::search(std::string_view query) const {
    const std::string q = lowered(trim(query));
    if (q.empty()) return all();
    std::vector<Note> out;
    std::lock_guard lk(mu_);
    for (const Entry* e : library_locked(false))
        if (e->haystack.find(q) != std::string::npos) out.push_back(e->note);
    return out;
}

std::size_t NotesStore::count() const {
    std::lock_guard lk(mu_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.note.deleted; }));
}

std::vector<std::string> NotesStore::all_tags() const {
    std::vector<std::string> tags;
    {
        std::lock_guard lk(mu_);
        for (const Entry& e : entries_) {
            if (e.note.deleted) continue;
            for (const std::string& t : e.note.tags)
                if (!trim(t).empty()) tags.push_back(t);
        }
    }
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
    std::stable_sort(tags.begin(), tags.end(),
                     [](const std::string& a, const std::string& b) { return lowered(a) < lowered(b); });
    return tags;
}

std::vector<Note> NotesStore::by_tag(std::string_view tag) const {
    const std::string wanted = lowered(trim(tag));
    std::vector<Note> out;
    std::lock_guard lk(mu_);
    for (const Entry* e : library_locked(false))
        if (std::any_of(e->note.tags.begin(), e->note.tags.end(),
                        [&](const std::string& t) { return lowered(trim(t)) == wanted; }))
            out.push_back(e->note);
    return out;
}

std::optional<Note> NotesStore::find_by_title(std::string_view title) const {
    const std::string wanted = lowered(trim(title));
    if (wanted.empty()) return std::nullopt;
    std::lock_guard lk(mu_);
    for (const Entry* e : library_locked(false))
        if (lowered(trim(e->note.display_title())) == wanted) return e->note;
    return std::nullopt;
}

std::vector<NoteTombstone> NotesStore::tombstones() const {
    std::lock_guard lk(mu_);
    return tombstones_;
}

// --------------------------------------------------------------- changes

Note NotesStore::add(std::string_view title, std::string_view body_md) {
    Note n;
    n.title = trim(title);
    n.body_md = std::string(body_md);
    Effects fx;
    {
        std::lock_guard lk(mu_);
        entries_.push_back(entry_of(n));
        save_locked(fx);
    }
    fx.added.push_back(n.to_json());
    finish(fx);
    return n;
}

std::optional<Note> NotesStore::update(std::string_view id, const json& fields) {
    std::optional<Note> out;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Entry* e = find_locked(id);
        if (!e) return std::nullopt;
        Note changed = e->note;
        if (fields.is_object()) {
            FieldReader reader(fields);
            changed.fields(reader);
        }
        // The id is the note's identity on every device.
        changed.id = e->note.id;
        if (changed == e->note) return e->note;
        changed.updated_at = orvane::now();
        e->note = std::move(changed);
        touched(*e);
        out = e->note;
        save_locked(fx);
    }
    fx.updated.push_back(out->to_json());
    finish(fx);
    return out;
}

std::optional<Note> NotesStore::toggle_pin(std::string_view id) {
    const std::optional<Note> n = get(std::string(id));
    if (!n) return std::nullopt;
    return update(id, json{{"pinned", !n->pinned}});
}

bool NotesStore::soft_delete(std::string_view id) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Entry* e = find_locked(id);
        if (!e || e->note.deleted) return false;
        const double t = orvane::now();
        e->note.deleted = true;
        e->note.deleted_at = t;
        e->note.updated_at = t;
        touched(*e);
        record_tombstone_locked(e->note.id, t);
        save_locked(fx);
        fx.removed.push_back(e->note.id);
    }
    finish(fx);
    return true;
}

std::optional<Note> NotesStore::restore(std::string_view id) {
    std::optional<Note> out;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Entry* e = find_locked(id);
        if (!e || !e->note.deleted) return std::nullopt;
        const double deleted_at = e->note.deleted_at;
        e->note.deleted = false;
        e->note.deleted_at = 0.0;
        e->note.updated_at = after(e->note.updated_at, deleted_at);
        touched(*e);
        drop_tombstones_locked(e->note.id);
        out = e->note;
        save_locked(fx);
    }
    fx.updated.push_back(out->to_json());
    finish(fx);
    return out;
}

void NotesStore::record_tombstone(std::string_view id, std::optional<double> deleted_at) {
    std::lock_guard lk(mu_);
    record_tombstone_locked(std::string(id), deleted_at ? *deleted_at : orvane::now());
}

// --------------------------------------------------------------- sync

bool NotesStore::sync_upsert(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty()) return false;
    Note incoming = Note::from_json(payload);
    incoming.id = id;
    bool changed = false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const bool dropped = !incoming.deleted && drop_tombstones_locked(id);
        if (Entry* e = find_locked(id)) {
            if (e->note == incoming) {
                // Nothing new; only a dropped tombstone needs the file.
                if (dropped) save_locked(fx);
            } else {
                e->note = incoming;
                touched(*e);
                fx.updated.push_back(incoming.to_json());
                changed = true;
                save_locked(fx);
            }
        } else {
            entries_.push_back(entry_of(incoming));
            fx.added.push_back(incoming.to_json());
            changed = true;
            save_locked(fx);
        }
    }
    finish(fx);
    return changed;
}

bool NotesStore::sync_delete(std::string_view raw_id, double deleted_at) {
    const std::string id = trim(raw_id);
    if (id.empty()) return false;
    const double t = deleted_at != 0.0 ? deleted_at : orvane::now();
    bool deleted = false;
    bool recorded = false;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        if (Entry* e = find_locked(id); e && !e->note.deleted) {
            // The remote time, so the tombstone is not pushed back as a
            // fresh delete of this device.
            e->note.deleted = true;
            e->note.deleted_at = t;
            e->note.updated_at = t;
            touched(*e);
            deleted = true;
            fx.removed.push_back(id);
        }
        const bool known = std::any_of(tombstones_.begin(), tombstones_.end(),
                                       [&](const NoteTombstone& tomb) { return tomb.id == id; });
        if (!known) {
            record_tombstone_locked(id, t);
            recorded = true;
        }
        save_locked(fx);
    }
    finish(fx);
    return deleted || recorded;
}

std::optional<std::string> NotesStore::sync_conflict_copy(const json& payload) {
    const std::string id = trim(get_str(payload, "id"));
    if (id.empty() || !payload.is_object()) return std::nullopt;
    // What the other device holds, read the forgiving way: a missing or
    // mistyped value reads as empty.
    Note theirs;
    theirs.title.clear();
    FieldReader reader(payload);
    reader("title", theirs.title)("body_md", theirs.body_md)("tags", theirs.tags);
    Note copy;
    Effects fx;
    {
        std::lock_guard lk(mu_);
        const Entry* local = find_locked(id);
        if (!local || local->note.deleted) return std::nullopt;
        const Note& mine = local->note;
        // A different pin or time alone is no conflict: only the words.
        if (mine.title == theirs.title && mine.body_md == theirs.body_md && mine.tags == theirs.tags)
            return std::nullopt;
        copy.title = cut_chars(mine.display_title() + " " + conflict_label(), kConflictTitleChars);
        copy.body_md = mine.body_md;
        copy.tags = mine.tags;
        copy.tags.emplace_back(NOTE_CONFLICT_TAG);
        entries_.push_back(entry_of(copy));
        save_locked(fx);
    }
    fx.added.push_back(copy.to_json());
    finish(fx);
    return copy.id;
}

bool NotesStore::stamp_updated(std::string_view id, double updated_at, std::optional<double> expected) {
    Effects fx;
    {
        std::lock_guard lk(mu_);
        Entry* e = find_locked(id);
        if (!e || e->note.deleted || (expected && e->note.updated_at != *expected)) return false;
        e->note.updated_at = updated_at;
        e->piece.reset();
        save_locked(fx);
    }
    finish(fx);
    return true;
}

}  // namespace orvane
