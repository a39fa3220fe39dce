// Fields of synced records that this build does not know, kept beside the
// stores so that they are not lost on the way through this computer.
//
// The phone may write a field this build has never heard of; the store's
// record drops it on decode, and without this the next push would send the
// record back without it.  The sync adapters hand over what an incoming
// payload carried that the record type does not declare, and ask for it
// back when the record goes out.  The record, the store file, the screens,
// the export and the log never see these fields.
//
// One file per data folder, shared by every kind: "sync_unknown.json",
// {"version": 1, "kinds": {kind: {record id: {field: value}}}}, read and
// written through the secure store (so encryption at rest covers it) and
// written after every change, never batched.  A file that exists but cannot
// be read is never written over: a damaged one is set aside as ".bad", an
// undecryptable one by the store-file layer at the next write.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/json.h"

namespace orvane::sync {

inline constexpr const char* PRESERVE_FILENAME = "sync_unknown.json";
inline constexpr std::size_t MAX_RECORDS_PER_KIND = 5000;

class PreservedFields {
public:
    // Loads the file at once.
    explicit PreservedFields(std::string file_path);
    PreservedFields(const PreservedFields&) = delete;
    PreservedFields& operator=(const PreservedFields&) = delete;

    const std::string& file_path() const { return path_; }

    // A copy of what is kept for the record (an empty object when nothing).
    json extras(const std::string& kind, const std::string& record_id) const;
    // The payload with every kept field added that it does not carry.  A kept
    // field the payload does carry is dropped from the file: this build owns
    // it now, so the local value wins.
    json merge_into(const std::string& kind, const std::string& record_id, json payload);
    // Replaces what is kept for the record with `extras` (an object): the
    // complete set of unknown fields it arrived with; none removes the entry.
    // Past MAX_RECORDS_PER_KIND records of the kind, the oldest go.
    void remember(const std::string& kind, const std::string& record_id, const json& extras);
    // The record was deleted: its kept fields go with it.
    void forget(const std::string& kind, const std::string& record_id);

    // How many records of the kind have kept fields.
    std::size_t count(const std::string& kind) const;

private:
    void load();
    void save_locked();

    const std::string path_;
    mutable std::recursive_mutex mu_;
    json kinds_ = json::object();  // kind -> record id -> fields, oldest first
    // The file could not be read and could not be moved aside: it is never
    // written over for the rest of the run.
    bool frozen_ = false;
    // The load left out values it could not keep: the next save keeps the
    // file as it was aside first.
    bool copy_first_ = false;
};

// The one instance for the folder that holds `store_path` (made, and its
// file read, on first use); nothing for an empty path, and then the caller
// keeps nothing.
std::shared_ptr<PreservedFields> store_for(const std::string& store_path);
// Forgets every instance: the next store_for reads the file again.
void reset_cache();

}  // namespace orvane::sync
