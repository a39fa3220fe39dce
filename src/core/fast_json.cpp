#include "core/fast_json.h"

#include "core/json_parse.h"

namespace orvane::fast {

Document::Document(std::string_view text) {
    // The depth is checked as every parse of a file checks it; the tree
    // parser then gives the reason.
    if (json_depth(text) > kMaxJsonDepth) throw Refused("nested too deep");
    if (parser_.parse(text.data(), text.size()).get(root_) != simdjson::SUCCESS) throw Refused("not taken");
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
