// JSON for the whole program: key order is kept, so files keep their order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace orvane {

using json = nlohmann::ordered_json;

// Python-style truth of a value: null, false, 0, 0.0, "", [] and {} are false.
bool truthy(const json& v);

// Values a read left out because they were not of the kind asked for (a
// text where a number belongs, a null in a list of records), counted per
// thread.  A store's load watches the count: when its decode left something
// out, the save would drop it, so the file as it was is kept aside first
// (StoreWriter::keep_copy_before_next_write).  A missing key is no loss.
void note_left_out();
std::uint64_t left_out_count();

// Each member of `object` whose key is not among `known` counts as left
// out: a member a newer version wrote, or a key a damaged byte changed,
// which the store's save would drop.  Nothing for a value that is no mapping.
void note_unknown_members(const json& object, std::initializer_list<std::string_view> known);

// Counts what the current thread leaves out from its construction on.
class LeftOutWatch {
public:
    LeftOutWatch() : start_(left_out_count()) {}
    bool any() const { return left_out_count() != start_; }

private:
    std::uint64_t start_;
};

// Reading a field never throws: a missing key or a value of the wrong type
// reads as the caller's default (the wrong type counts as left out).
// Numbers convert between whole and fraction; bool is never taken for a
// number (nor a number for a bool).
std::string get_str(const json& obj, std::string_view key, std::string_view def = {});
double get_num(const json& obj, std::string_view key, double def = 0.0);
long long get_int(const json& obj, std::string_view key, long long def = 0);
bool get_bool(const json& obj, std::string_view key, bool def = false);
// The value under key when it has the same JSON kind as `def`, else `def`.
json get_like(const json& obj, std::string_view key, const json& def);

// Serialisation in the forms stores use.  `ascii` escapes every non-ASCII
// character as \uXXXX (surrogate pairs beyond the BMP); otherwise UTF-8 is
// written as is.  indent < 0 gives compact output.  Invalid UTF-8 inside
// strings is replaced rather than thrown.
std::string dump(const json& v, int indent, bool ascii);

// One-line JSON with one space after every item comma and key colon
// ({"a": 1, "b": [1, 2]}): the compact form of the chat history and of the
// JSON put into prompts.  Strings and numbers are written as dump() writes
// them; `ascii` escapes non-ASCII characters.
std::string dump_spaced(const json& v, bool ascii = false);

// Parse; answers a discarded value (is_discarded()) on any error, also for
// nesting deeper than core/json_parse.h allows.
json parse_or_discarded(std::string_view text);

}  // namespace orvane
