// What the stores that sync writes into share about their file: one list
// of records under its own key and the list of tombstones, both read whole
// at load and written whole, and the times that JSON cannot hold written as
// their text form.  Used by the reminder and timer stores, under their own
// locks.
#pragma once

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/log.h"
#include "core/store_document.h"

namespace orvane::synced {

// A time as stored: the number, or "nan", "inf", "-inf" for what JSON
// cannot hold.
json time_value(double d);

// Appends {"id", "deleted_at"} and keeps the newest `max`.
void add_tombstone(std::vector<json>& tombs, const std::string& id, double deleted_at, std::size_t max);
// Drops every tombstone of the id; true when one went.
bool drop_tombstones(std::vector<json>& tombs, std::string_view id);
bool has_tombstone(const std::vector<json>& tombs, std::string_view id);

// The file's text: {"<key>": records, "tombstones": tombs}, indent 2,
// every non-ASCII character escaped.
std::string document_text(const char* key, json records, const std::vector<json>& tombs);

// Reads the records under `key` (each mapping through `decode`; anything
// that is no mapping, or throws, is skipped with `skipped_warning` logged
// once and counted as left out, so a null never becomes a new record) and
// the tombstones as stored.  A document without the list of records, or
// with another kind there, throws std::invalid_argument (records_member),
// which the store treats as an unreadable file; a member beside the two
// lists counts as left out.
template <class R, class Decode>
void read_lists(const json& doc, const char* key, Decode&& decode, const char* skipped_warning, std::vector<R>& records,
                std::vector<json>& tombs) {
    std::vector<R> list;
    const json& stored = records_member(doc, key, json::value_t::array);
    note_unknown_members(doc, {key, "tombstones"});
    std::size_t skipped = 0;
    for (const json& v : stored) {
        if (!v.is_object()) {
            ++skipped;
            continue;
        }
        try {
            list.push_back(decode(v));
        } catch (const std::exception&) {
            ++skipped;
        }
    }
    if (skipped > 0) {
        note_left_out();
        log::warning(skipped_warning);
    }
    std::vector<json> stones;
    if (const auto it = doc.find("tombstones"); it != doc.end() && !it->is_null()) {
        if (!it->is_array()) throw std::invalid_argument("tombstones is not a list");
        for (const json& t : *it) stones.push_back(t);
    }
    records = std::move(list);
    tombs = std::move(stones);
}

}  // namespace orvane::synced
