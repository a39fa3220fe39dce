// Reading the fields of a change record, as every handler reads them.
#pragma once

#include <QString>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/text.h"

namespace orvane::gui::companion::fields {

inline std::string lower(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toLower().toStdString();
}

// The field's value, or null when the change has none.
inline const json& field(const json& change, const char* key) {
    static const json none;
    const auto it = change.find(key);
    return it == change.end() ? none : *it;
}

// A field as the person would read it: a text as it is, a number or a truth
// value as written, anything else empty.
inline std::string text_of(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    return {};
}

// The first of the fields that has a non-empty text, trimmed.
inline std::string first_text(const json& change, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        const std::string t = trim(text_of(field(change, k)));
        if (!t.empty()) return t;
    }
    return {};
}

}  // namespace orvane::gui::companion::fields
