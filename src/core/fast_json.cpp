#include "core/fast_json.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <utility>

#include "core/json_parse.h"

namespace orvane::fast {

namespace {

// Each key a mapping of `v`, at any depth, holds a second time counts as
// left out.  A small mapping is compared pair by pair; a large one (a day of
// ten thousand applications) sorts its keys' hashes in `scratch`, a stack
// shared by the walk.
using KeyHash = std::pair<std::size_t, std::string_view>;
void note_repeated_keys(element v, std::vector<KeyHash>& scratch) {
    if (v.is_object()) {
        const object o = object_of(v);
        constexpr std::size_t kSmall = 16;
        std::array<std::string_view, kSmall> small;
        std::size_t n = 0;
        bool large = false;
        for (const auto field : o) {
            if (n == kSmall) {
                large = true;
                break;
            }
            for (std::size_t i = 0; i < n; ++i)
                if (small[i] == field.key) note_left_out();
            small[n++] = field.key;
        }
        if (large) {
            const std::size_t from = scratch.size();
            for (const auto field : o) scratch.emplace_back(std::hash<std::string_view>{}(field.key), field.key);
            const auto begin = scratch.begin() + static_cast<std::ptrdiff_t>(from);
            std::sort(begin, scratch.end(), [](const KeyHash& a, const KeyHash& b) { return a.first < b.first; });
            for (auto it = begin; it != scratch.end(); ++it)
                for (auto same = std::next(it); same != scratch.end() && same->first == it->first; ++same)
                    if (same->second == it->second) note_left_out();
            scratch.resize(from);
        }
        for (const auto field : o) note_repeated_keys(field.value, scratch);
    } else if (v.is_array()) {
        for (const element item : array_of(v)) note_repeated_keys(item, scratch);
    }
}

}  // namespace

void note_repeated_keys(element root) {
    std::vector<KeyHash> scratch;
    note_repeated_keys(root, scratch);
}

bool note_repeated_keys(std::string_view text) {
    simdjson::dom::parser parser;  // its buffers go with it: no file's size stays held
    // The tree parser passes over a byte-order mark; this one refuses it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    element root;
    if (parser.parse(text.data(), text.size()).get(root) != simdjson::SUCCESS) return false;
    note_repeated_keys(root);
    return true;
}

Document::Document(std::string_view text) {
    // The depth is checked as every parse of a file checks it; the tree
    // parser then gives the reason.
    if (json_depth(text) > kMaxJsonDepth) throw Refused("nested too deep");
    if (parser_.parse(text.data(), text.size()).get(root_) != simdjson::SUCCESS) throw Refused("not taken");
    note_repeated_keys(root_);
}

json to_json(element v) {
    using simdjson::dom::element_type;
    switch (v.type()) {
        case element_type::OBJECT: {
            json out = json::object();
            for (const auto field : object_of(v)) out[std::string(field.key)] = to_json(field.value);
            return out;
        }
        case element_type::ARRAY: {
            json out = json::array();
            for (const element item : array_of(v)) out.push_back(to_json(item));
            return out;
        }
        case element_type::STRING: return json(std::string(v.get_string().value_unsafe()));
        case element_type::INT64: {
            // The tree parser reads a whole number without a sign as unsigned.
            const std::int64_t i = v.get_int64().value_unsafe();
            return i >= 0 ? json(static_cast<std::uint64_t>(i)) : json(i);
        }
        case element_type::UINT64: return json(v.get_uint64().value_unsafe());
        case element_type::DOUBLE: return json(v.get_double().value_unsafe());
        case element_type::BOOL: return json(v.get_bool().value_unsafe());
        case element_type::NULL_VALUE: return json(nullptr);
    }
    return json(nullptr);
}

}  // namespace orvane::fast
