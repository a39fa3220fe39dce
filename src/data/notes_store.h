// NotesStore: the person's markdown notes on notes.json, with soft delete
// (a deleted note stays in the file, marked, and leaves a tombstone for
// sync), the texts the library lists, wiki-link lookup and the store side of
// sync (kind "note").
//
// The Notes tab, the promotion of a capture and agent access reach it on
// the GUI thread; sync calls in from its worker thread.  One mutex guards
// the notes, the tombstones and the text each note was last written as;
// the file is written by the store's writer (core/store_writer.h) on its
// own thread, so no caller waits on the disk.  Readers get copies.  Signals
// and the sync listeners run after the lock is released, on the calling
// thread (Qt queues the signals to receivers on other threads).
//
// The file goes through write_text_atomic, so encryption at rest covers it;
// a file that cannot be decrypted is set aside by the store-file layer
// before the next save, a file that does not parse is set aside as ".bad".
// Unlike the other stores, notes.json writes every non-ASCII character as a
// \u escape.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/store_writer.h"
#include "core/sync_listeners.h"
#include "data/json_metatype.h"
#include "data/library_seam.h"
#include "data/note.h"

namespace orvane {

inline constexpr std::string_view NOTES_FILE = "notes.json";
inline constexpr std::size_t NOTES_MAX_TOMBSTONES = 500;
// The tag a conflict copy carries.
inline constexpr std::string_view NOTE_CONFLICT_TAG = "conflict-copy";

struct NoteTombstone {
    std::string id;
    double deleted_at = 0.0;
    bool operator==(const NoteTombstone&) const = default;
};

class NotesStore : public QObject, public NotesLibrary, public SyncListenerMixin {
    Q_OBJECT
public:
    explicit NotesStore(std::string path, QObject* parent = nullptr);
    ~NotesStore() override;

    // The file's path (sync keeps the keys it does not know beside it).
    std::string path() const override { return path_; }

    // --- Reading (copies) ---------------------------------------------
    // The library order: pinned first, then the newest edit first; equal
    // keys keep file order.  all() is the live notes (also what sync
    // pushes); all(true) every note, deleted ones included.
    std::vector<Note> all() const override;
    std::vector<Note> all(bool include_deleted) const;
    // The note with that id, deleted or not.
    std::optional<Note> get(const std::string& id) const override;
    // Live notes in library order whose title, body and tags (joined by
    // blanks) contain the trimmed query without regard to case; a blank
    // query gives all().
    std::vector<Note> search(std::string_view query) const;
    std::size_t count() const;
    // The distinct tags of live notes with text, sorted without regard to case.
    std::vector<std::string> all_tags() const;
    // Live notes in library order carrying the tag (trimmed, any case).
    std::vector<Note> by_tag(std::string_view tag) const;
    // The first live note in library order whose display title equals the
    // trimmed title without regard to case; nothing for a blank title.
    std::optional<Note> find_by_title(std::string_view title) const;
    std::vector<NoteTombstone> tombstones() const;

    // --- Changes --------------------------------------------------------
    // Appends a note with the trimmed title and the body.
    Note add(std::string_view title = {}, std::string_view body_md = {});
    // Sets each given field that differs (unknown names ignored, the id
    // never changes).  Nothing differing: the note comes back untouched,
    // unstamped and unwritten.  Otherwise stamps updated_at, writes and
    // signals.  Deleted notes can be updated too; nothing for an absent id.
    std::optional<Note> update(std::string_view id, const json& fields);
    std::optional<Note> toggle_pin(std::string_view id);
    // Marks a live note deleted at now and records its tombstone; false for
    // an absent or already deleted note.
    bool soft_delete(std::string_view id);
    // The inverse of soft_delete, stamped strictly after both the note's
    // last edit and its delete; nothing for an absent or live note.
    std::optional<Note> restore(std::string_view id);
    // Appends a tombstone (at now when no time is given) and keeps the
    // newest 500.  Does not save by itself: its caller does.
    void record_tombstone(std::string_view id, std::optional<double> deleted_at = std::nullopt);

    // --- Sync -------------------------------------------------------------
    // An incoming live record; true when the store changed.
    bool sync_upsert(const json& payload);
    // An incoming delete at the remote time (now for 0); true when a note
    // was deleted or a tombstone recorded.  Writes in every case.
    bool sync_delete(std::string_view id, double deleted_at = 0.0);
    // Before an incoming copy replaces a live note both sides changed: a
    // labelled copy of the local note when the words differ; its id.
    std::optional<std::string> sync_conflict_copy(const json& payload);
    // After a push: the live note's updated_at becomes the server's stamp
    // and the file is written, in one step under the lock, with no signal.
    // False when no live note has that id.
    bool stamp_updated(std::string_view id, double updated_at, std::optional<double> expected = std::nullopt);

    // Waits until every change made so far is written (or its write failed).
    void flush();
    StoreWriter& writer() { return writer_; }
    // The file's content as the next save writes it.
    std::string document_text() const;

signals:
    void note_added(const orvane::json& note);
    void note_updated(const orvane::json& note);
    void note_removed(const QString& id);

private:
    struct Entry {
        Note note;
        // Title, body and tags lower-cased, for search.
        std::string haystack;
        // The note's text as it stands in the file; empty after a change.
        mutable std::shared_ptr<const std::string> piece;
    };
    struct Effects {
        bool saved = false;
        std::vector<json> added;
        std::vector<json> updated;
        std::vector<std::string> removed;
    };

    void load_locked();
    void save_locked(Effects& fx);
    void finish(Effects& fx);
    static Entry entry_of(Note note);
    static void touched(Entry& e);
    Entry* find_locked(std::string_view id);
    const Entry* find_locked(std::string_view id) const;
    std::vector<const Entry*> library_locked(bool include_deleted) const;
    void record_tombstone_locked(const std::string& id, double deleted_at);
    bool drop_tombstones_locked(std::string_view id);
    static StoreWriter::Options writer_options();

    const std::string path_;
    mutable std::mutex mu_;
    std::vector<Entry> entries_;
    std::vector<NoteTombstone> tombstones_;
    // Last: destroyed first, so its final write still reads the state above.
    StoreWriter writer_;
};

}  // namespace orvane
