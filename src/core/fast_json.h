// Reading a large store file straight into its records, without a JSON
// tree: simdjson parses and checks the whole text into its own compact form,
// and the records read their fields from that through the same fields()
// lists and the same rules as core/record.h (a value of the wrong kind keeps
// the field's default and counts as left out; a list keeps the items of the
// right kind).  A tree of ordered objects costs a scan of the keys for every
// member built and every field read, and its nodes one allocation each:
// most of a large file's load.
//
// simdjson refuses a little that the tree parser takes (a number beyond
// what a double holds, an integer beyond 64 bits, a byte-order mark): the
// reader then throws fast::Refused and the store reads the text through
// its tree as before, so what a file means never depends on the parser.
#pragma once

#include <simdjson.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/record.h"

namespace orvane::fast {

using element = simdjson::dom::element;
using object = simdjson::dom::object;

// The text is not one the fast parser takes; read it the other way.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The array or object `v` holds (its kind checked by the caller), as a
// value: a range-for over `v.get_array().value_unsafe()` would read through
// a reference into a result that is gone by the first item.
inline simdjson::dom::array array_of(element v) { return v.get_array().value_unsafe(); }
inline object object_of(element v) { return v.get_object().value_unsafe(); }

// A parsed document.  Throws Refused for a text the fast parser does not
// take (including one nested deeper than core/json_parse.h allows, which
// the tree parser then names).
class Document {
public:
    explicit Document(std::string_view text);
    element root() const { return root_; }

private:
    simdjson::dom::parser parser_;
    element root_;
};

// A key a mapping holds twice (a flipped bit in its neighbour's key is
// enough) keeps one value whichever parser reads it: each repeat, in any
// mapping of the document, counts as left out (note_left_out), so the store
// keeps the file in a copy.  A Document counts them as it is made.  The text
// form answers false, counting nothing, for a text the fast parser does
// not take (the depth is the caller's to check).
void note_repeated_keys(element root);
bool note_repeated_keys(std::string_view text);

// The value as the tree parser would give it: the same kinds of numbers
// (a whole number from 0 up is unsigned), the same key order, a repeated
// key's last value in its first place.
json to_json(element v);

template <class T>
bool read_value(element v, T& out);

namespace detail {

// Hands one member of a stored mapping to the field of that name.
class FieldDispatch {
public:
    FieldDispatch(std::string_view key, element value) : key_(key), value_(value) {}
    template <class T>
    FieldDispatch& operator()(std::string_view name, T& field) {
        if (taken_ || name != key_) return *this;
        taken_ = true;
        T value = field;
        if (read_value(value_, value)) field = std::move(value);
        else note_left_out();
        return *this;
    }
    bool taken() const { return taken_; }

private:
    std::string_view key_;
    element value_;
    bool taken_ = false;
};

template <class T>
bool read_integral(element v, T& out) {
    switch (v.type()) {
        case simdjson::dom::element_type::INT64: {
            const std::int64_t i = v.get_int64().value_unsafe();
            if constexpr (std::is_unsigned_v<T>) {
                if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return false;
            } else {
                if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
            }
            out = static_cast<T>(i);
            return true;
        }
        case simdjson::dom::element_type::UINT64: {
            const std::uint64_t u = v.get_uint64().value_unsafe();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(u);
            return true;
        }
        case simdjson::dom::element_type::DOUBLE: {
            const double d = std::trunc(v.get_double().value_unsafe());
            if (!std::isfinite(d) || d < static_cast<double>(std::numeric_limits<T>::min()) ||
                d >= std::ldexp(1.0, std::numeric_limits<T>::digits))
                return false;
            out = static_cast<T>(d);
            return true;
        }
        default: return false;
    }
}

}  // namespace detail

// Reads the members of `o` into the record's fields, as from_mapping does
// (keys it does not declare are passed over, and count as left out), then the record's own
// after_read() when it has one.
template <class R>
void read_record(object o, R& record) {
    for (const auto field : o) {
        detail::FieldDispatch dispatch(field.key, field.value);
        record.fields(dispatch);
        if (!dispatch.taken()) note_left_out();
    }
    if constexpr (requires { record.after_read(); }) record.after_read();
}

// Reads `v` into `out` when it has the right kind, with the rules of
// record_detail::read_value; `out` is left untouched otherwise.
template <class T>
bool read_value(element v, T& out) {
    using simdjson::dom::element_type;
    if constexpr (std::is_same_v<T, json>) {
        out = to_json(v);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.type() != element_type::STRING) return false;
        out = std::string(v.get_string().value_unsafe());
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (v.type() != element_type::BOOL) return false;
        out = v.get_bool().value_unsafe();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        return detail::read_integral(v, out);
    } else if constexpr (std::is_floating_point_v<T>) {
        switch (v.type()) {
            case element_type::INT64: out = static_cast<T>(v.get_int64().value_unsafe()); return true;
            case element_type::UINT64: out = static_cast<T>(v.get_uint64().value_unsafe()); return true;
            case element_type::DOUBLE: out = static_cast<T>(v.get_double().value_unsafe()); return true;
            default: return false;
        }
    } else if constexpr (record_detail::is_optional<T>::value) {
        if (v.type() == element_type::NULL_VALUE) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!read_value(v, inner)) return false;
        out = std::move(inner);
        return true;
    } else if constexpr (record_detail::is_vector<T>::value) {
        if (v.type() != element_type::ARRAY) return false;
        const simdjson::dom::array a = array_of(v);
        T items;
        items.reserve(a.size());
        for (const element item : a) {
            typename T::value_type x{};
            if (read_value(item, x)) items.push_back(std::move(x));
            else note_left_out();
        }
        out = std::move(items);
        return true;
    } else if constexpr (record_detail::is_string_map<T>::value) {
        if (v.type() != element_type::OBJECT) return false;
        T items;
        for (const auto field : object_of(v)) {
            typename T::mapped_type x{};
            if (read_value(field.value, x)) items.insert_or_assign(std::string(field.key), std::move(x));
            else note_left_out();
        }
        out = std::move(items);
        return true;
    } else if constexpr (record_detail::NestedRecord<T>) {
        if (v.type() != element_type::OBJECT) return false;
        T record;
        read_record(object_of(v), record);
        out = std::move(record);
        return true;
    } else {
        static_assert(sizeof(T) == 0, "no decoding for this field type");
    }
}

// The records of a stored list, as orvane::records_of reads them: each
// mapping into a record, anything else left out (and counted).
template <class R>
std::vector<R> records_of(element list) {
    std::vector<R> out;
    if (list.type() == simdjson::dom::element_type::NULL_VALUE) return out;
    if (list.type() != simdjson::dom::element_type::ARRAY) {
        note_left_out();
        return out;
    }
    const simdjson::dom::array a = array_of(list);
    std::size_t mappings = 0;
    for (const element v : a) mappings += v.type() == simdjson::dom::element_type::OBJECT ? 1 : 0;
    out.reserve(mappings);
    for (const element v : a) {
        if (v.type() != simdjson::dom::element_type::OBJECT) {
            note_left_out();
            continue;
        }
        R record;
        read_record(object_of(v), record);
        out.push_back(std::move(record));
    }
    return out;
}

}  // namespace orvane::fast
