#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/fast_json.h"
#include "core/json_parse.h"

namespace orvane {

bool truthy(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return false;
        case json::value_t::boolean: return v.get<bool>();
        case json::value_t::number_integer: return v.get<long long>() != 0;
        case json::value_t::number_unsigned: return v.get<unsigned long long>() != 0;
        case json::value_t::number_float: return v.get<double>() != 0.0;
        case json::value_t::string: return !v.get_ref<const std::string&>().empty();
        case json::value_t::array:
        case json::value_t::object: return !v.empty();
        default: return false;
    }
}

namespace {
thread_local std::uint64_t t_left_out = 0;
}  // namespace

void note_left_out() { ++t_left_out; }
std::uint64_t left_out_count() { return t_left_out; }

void note_unknown_members(const json& object, std::initializer_list<std::string_view> known) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(known.begin(), known.end(), std::string_view(it.key())) == known.end()) note_left_out();
}

namespace {
const json* field(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}
}  // namespace

std::string get_str(const json& obj, std::string_view key, std::string_view def) {
    const json* v = field(obj, key);
    if (v && v->is_string()) return v->get<std::string>();
    if (v) note_left_out();
    return std::string(def);
}

double get_num(const json& obj, std::string_view key, double def) {
    const json* v = field(obj, key);
    if (v && v->is_number()) return v->get<double>();
    if (v) note_left_out();
    return def;
}

long long get_int(const json& obj, std::string_view key, long long def) {
    const json* v = field(obj, key);
    if (!v) return def;
    if (v->is_number_unsigned()) {
        const auto u = v->get<unsigned long long>();
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    if (v->is_number_integer()) return v->get<long long>();
    if (v->is_number_float()) {
        // Out-of-range fractions would be undefined behaviour to convert.
        const double d = v->get<double>();
        if (std::isnan(d)) {
            note_left_out();
            return def;
        }
        if (d >= 9.2e18) return std::numeric_limits<long long>::max();
        if (d <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(d);
    }
    note_left_out();
    return def;
}

bool get_bool(const json& obj, std::string_view key, bool def) {
    const json* v = field(obj, key);
    if (v && v->is_boolean()) return v->get<bool>();
    if (v) note_left_out();
    return def;
}

json get_like(const json& obj, std::string_view key, const json& def) {
    const json* v = field(obj, key);
    if (!v) return def;
    const bool same = (v->is_number() && def.is_number() && !v->is_boolean() && !def.is_boolean()) ||
                      v->type() == def.type();
    if (!same) note_left_out();
    return same ? *v : def;
}

std::string dump(const json& v, int indent, bool ascii) {
    return v.dump(indent, ' ', ascii, json::error_handler_t::replace);
}

namespace {

void append_spaced(std::string& out, const json& v, bool ascii) {
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& [k, item] : v.items()) {
            if (!first) out += ", ";
            first = false;
            out += dump(json(k), -1, ascii);
            out += ": ";
            append_spaced(out, item, ascii);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : v) {
            if (!first) out += ", ";
            first = false;
            append_spaced(out, item, ascii);
        }
        out += ']';
    } else {
        out += dump(v, -1, ascii);
    }
}

}  // namespace

std::string dump_spaced(const json& v, bool ascii) {
    std::string out;
    append_spaced(out, v, ascii);
    return out;
}

int json_depth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') ++i;  // the escaped character never ends the string
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

json parse_or_discarded(std::string_view text) { return parse_checked(text); }

json parse_checked(std::string_view text, std::string* why) {
    if (json_depth(text) > kMaxJsonDepth) {
        if (why) *why = "nested too deep";
        return json(json::value_t::discarded);
    }
    // A key a mapping holds twice keeps only its last value: the first
    // counts as left out.  The fast parser finds them at a fraction of the
    // tree's cost; a text it does not take is watched as the tree is built.
    if (fast::note_repeated_keys(text)) {
        json out = json::parse(text.begin(), text.end(), nullptr, false);
        if (why && out.is_discarded()) *why = "invalid JSON";
        return out;
    }
    std::vector<std::unordered_set<std::string>> keys;
    const json::parser_callback_t note_repeats = [&keys](int, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::object_start) keys.emplace_back();
        else if (event == json::parse_event_t::object_end && !keys.empty()) keys.pop_back();
        else if (event == json::parse_event_t::key && !keys.empty() && !keys.back().insert(parsed.get<std::string>()).second)
            note_left_out();
        return true;
    };
    json out = json::parse(text.begin(), text.end(), note_repeats, false);
    if (why && out.is_discarded()) *why = "invalid JSON";
    return out;
}

bool parse_sax(std::string_view text, JsonSax& reader, std::string* why) {
    if (json_depth(text) > kMaxJsonDepth) {
        if (why) *why = "nested too deep";
        return false;
    }
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true, false);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok && why) *why = "invalid JSON";
    return ok;
}

}  // namespace orvane
