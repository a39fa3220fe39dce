// Stored and synced records: decoding that never fails on a field.
//
// A record is a struct whose members carry their defaults (fresh for each
// record: a new list, a new id, the current time).  It lists its fields once,
// and the shared helpers do the rest:
//
//     struct Goal {
//         std::string id = new_id();
//         std::string title;
//         std::vector<std::string> tags;
//         std::optional<double> done_at;
//
//         template <class F> void fields(F& f) {
//             f("id", id)("title", title)("tags", tags)("done_at", done_at);
//         }
//         json to_json() const { return record_to_json(*this); }
//         static Goal from_json(const json& j) { return from_mapping<Goal>(j); }
//     };
//
// A record with its own stored form can use FieldReader directly:
//
//     Goal g;
//     FieldReader(j)("id", g.id)("title", g.title);
//
// Decoding rules (from_mapping / FieldReader):
// - null counts as an empty mapping; anything else that is not a mapping (a
//   list, a text, a number) throws RecordError, which a store's load handles
//   like any unreadable content;
// - keys the record does not declare are ignored, and count as left out
//   (below): a store's save would drop them;
// - a missing key, or a value of the wrong kind, leaves the field's default.
//   Whole numbers and fractions convert into each other's fields (a fraction
//   is cut towards zero for a whole-number field); true/false is never a
//   number.  A std::optional field takes null as "no value"; a json field
//   takes any value as it is;
// - lists and mappings keep the items of the right kind and drop the others;
//   nested records (types with a static from_json) decode from mappings;
// - whatever a read leaves out (a value of the wrong kind, an item dropped
//   from a list) counts as left out (note_left_out in core/json.h), so a
//   store's load knows its save would drop it.
// A stored list of records is read with records_of, which skips anything
// that is no mapping: a null in the list is never taken for a new record.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"

namespace orvane {

// Stored content that should be a mapping is not one.
class RecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace record_detail {

template <class T>
concept NestedRecord = requires(const json& j) {
    { T::from_json(j) } -> std::same_as<T>;
};

template <class T>
concept WritableRecord = requires(const T& t) {
    { t.to_json() } -> std::convertible_to<json>;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
struct is_string_map : std::false_type {};
template <class T, class C, class A>
struct is_string_map<std::map<std::string, T, C, A>> : std::true_type {};

// Reads `v` into `out` when it has the right kind; answers whether it did.
// `out` is left untouched otherwise.
template <class T>
bool read_value(const json& v, T& out) {
    if constexpr (std::is_same_v<T, json>) {
        out = v;
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (v.is_number_integer()) {
            if (v.is_number_unsigned()) {
                const auto u = v.get<std::uint64_t>();
                if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
                out = static_cast<T>(u);
                return true;
            }
            const auto i = v.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return false;
            } else {
                if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
            }
            out = static_cast<T>(i);
            return true;
        }
        if (v.is_number_float()) {
            const double d = std::trunc(v.get<double>());
            // 2^digits is one above the largest value of T.
            if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                return false;
            out = static_cast<T>(d);
            return true;
        }
        return false;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!v.is_number()) return false;
        out = v.get<T>();
        return true;
    } else if constexpr (is_optional<T>::value) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!read_value(v, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (is_vector<T>::value) {
        if (!v.is_array()) return false;
        T items;
        items.reserve(v.size());
        for (const json& item : v) {
            typename T::value_type x{};
            if (read_value(item, x)) items.push_back(std::move(x));
            else note_left_out();
        }
        out = std::move(items);
        return true;
    } else if constexpr (is_string_map<T>::value) {
        if (!v.is_object()) return false;
        T items;
        for (auto it = v.begin(); it != v.end(); ++it) {
            typename T::mapped_type x{};
            if (read_value(it.value(), x)) items.emplace(it.key(), std::move(x));
            else note_left_out();
        }
        out = std::move(items);
        return true;
    } else if constexpr (NestedRecord<T>) {
        if (!v.is_object()) return false;
        out = T::from_json(v);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "no decoding for this field type");
    }
}

template <class T>
json write_value(const T& v) {
    if constexpr (is_optional<T>::value) {
        return v ? write_value(*v) : json(nullptr);
    } else if constexpr (is_vector<T>::value) {
        json out = json::array();
        for (const auto& x : v) out.push_back(write_value(x));
        return out;
    } else if constexpr (is_string_map<T>::value) {
        json out = json::object();
        for (const auto& [k, x] : v) out[k] = write_value(x);
        return out;
    } else if constexpr (WritableRecord<T>) {
        return v.to_json();
    } else {
        return json(v);
    }
}

}  // namespace record_detail

// Reads fields of a stored mapping into a record's members.
class FieldReader {
public:
    // Throws RecordError when `mapping` is neither a mapping nor null.
    explicit FieldReader(const json& mapping) : m_(mapping) {
        if (!m_.is_object() && !m_.is_null()) throw RecordError(std::string("record is not a mapping but ") + m_.type_name());
    }

    template <class T>
    FieldReader& operator()(std::string_view key, T& field) {
        if (!m_.is_object()) return *this;
        auto it = m_.find(key);
        if (it == m_.end()) return *this;
        ++found_;
        T value = field;
        if (record_detail::read_value(*it, value)) field = std::move(value);
        else note_left_out();
        return *this;
    }

    // Counts as left out each member of the mapping that no field read.
    void note_undeclared() const {
        if (!m_.is_object()) return;
        for (std::size_t n = found_; n < m_.size(); ++n) note_left_out();
    }

private:
    const json& m_;
    std::size_t found_ = 0;
};

// Writes a record's members into a mapping, in the order they are listed.
class FieldWriter {
public:
    template <class T>
    FieldWriter& operator()(std::string_view key, const T& field) {
        out_[std::string(key)] = record_detail::write_value(field);
        return *this;
    }
    json take() { return std::move(out_); }

private:
    json out_ = json::object();
};

// Builds a record from a stored or received mapping (see the rules above).
template <class T>
T from_mapping(const json& mapping) {
    FieldReader reader(mapping);
    T record;
    record.fields(reader);
    reader.note_undeclared();
    return record;
}

// The same, with the defaults taken from `prototype` (a field_defaults
// mapping) where it has them.
template <class T>
T from_mapping(const json& mapping, const json& prototype) {
    FieldReader reader(mapping);
    FieldReader defaults(prototype);
    T record;
    record.fields(defaults);
    record.fields(reader);
    reader.note_undeclared();
    return record;
}

// The records of a stored list, each mapping through `decode` (a record's
// from_json); anything that is no mapping (a null, a text, a number, a list),
// and a mapping whose decode throws RecordError, is skipped and counts as
// left out.  A value that is no list reads as no records and counts too; a
// missing list (null) is simply empty.
template <class R, class Decode>
std::vector<R> records_of(const json& list, Decode&& decode) {
    std::vector<R> out;
    if (list.is_null()) return out;
    if (!list.is_array()) {
        note_left_out();
        return out;
    }
    std::size_t mappings = 0;
    for (const json& v : list) mappings += v.is_object() ? 1 : 0;
    out.reserve(mappings);  // a list of nulls costs no room
    for (const json& v : list) {
        if (!v.is_object()) {
            note_left_out();
            continue;
        }
        try {
            out.push_back(decode(v));
        } catch (const RecordError&) {
            note_left_out();
        }
    }
    return out;
}

// The record's stored form: every listed field, in the listed order.
template <class T>
json record_to_json(const T& record) {
    FieldWriter writer;
    // fields() only reads the members when given a writer.
    const_cast<T&>(record).fields(writer);
    return writer.take();
}

// The defaults of every field, from one freshly built record.
template <class T>
json field_defaults() {
    return record_to_json(T{});
}

}  // namespace orvane
