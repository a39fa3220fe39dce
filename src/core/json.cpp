#include "core/json.h"

#include <cmath>
#include <limits>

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
    return std::string(def);
}

double get_num(const json& obj, std::string_view key, double def) {
    const json* v = field(obj, key);
    if (v && v->is_number()) return v->get<double>();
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
        if (std::isnan(d)) return def;
        if (d >= 9.2e18) return std::numeric_limits<long long>::max();
        if (d <= -9.2e18) return std::numeric_limits<long long>::min();
        return static_cast<long long>(d);
    }
    return def;
}

bool get_bool(const json& obj, std::string_view key, bool def) {
    const json* v = field(obj, key);
    if (v && v->is_boolean()) return v->get<bool>();
    return def;
}

json get_like(const json& obj, std::string_view key, const json& def) {
    const json* v = field(obj, key);
    if (!v) return def;
    const bool same = (v->is_number() && def.is_number() && !v->is_boolean() && !def.is_boolean()) ||
                      v->type() == def.type();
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

json parse_or_discarded(std::string_view text) {
    return json::parse(text.begin(), text.end(), nullptr, false);
}

}  // namespace orvane
