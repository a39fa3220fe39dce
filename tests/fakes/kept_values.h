// Damages a store file with values of the wrong kind, everywhere a value
// can be, or with members it does not know, and checks that one ordinary
// change afterwards drops none of them: each is still in the file, or the
// file as it was sits beside it as a damaged copy, byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/store_files.h"
#include "fakes/test_util.h"

namespace orvane::test {

// A value of another kind put at `pointer`, holding a text found nowhere
// else (so it can be looked for after the save).
struct WrongKind {
    json::json_pointer pointer;
    json value;
    bool appended = false;  // added to the list at `pointer` instead of replacing
};

// A value of another kind than `v`, holding `mark`.
inline json other_kind(const json& v, const std::string& mark) {
    if (v.is_string()) return json::array({mark});
    if (v.is_array()) return json{{"text", mark}};
    if (v.is_object()) return json::array({mark});
    return mark;  // a number, true/false or null: a text
}

// Every place of `doc`: each member of each mapping and each item of each
// list, at every depth, replaced by a value of another kind; and a null, a
// text and a number appended to each list.
inline std::vector<WrongKind> wrong_kinds_of(const json& doc) {
    std::vector<WrongKind> out;
    int n = 0;
    const auto mark = [&] { return "kept value " + std::to_string(++n); };
    std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& v,
                                                                             const json::json_pointer& at) {
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                out.push_back({at / it.key(), other_kind(it.value(), mark())});
                walk(it.value(), at / it.key());
            }
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                out.push_back({at / i, other_kind(v[i], mark())});
                walk(v[i], at / i);
            }
            out.push_back({at, json(nullptr), true});  // a null never becomes a record
            out.push_back({at, mark(), true});
            out.push_back({at, json::array({mark(), 7}), true});
        }
    };
    walk(doc, json::json_pointer());
    return out;
}

inline json with_wrong_kind(json doc, const WrongKind& w) {
    if (w.appended) doc[w.pointer].push_back(w.value);
    else doc[w.pointer] = w.value;
    return doc;
}

// Whether `value` is somewhere in `doc`, as a whole.
inline bool holds(const json& doc, const json& value) {
    if (doc == value) return true;
    if (doc.is_structured())
        for (const json& x : doc)
            if (holds(x, value)) return true;
    return false;
}

inline std::string bytes_of_file(const std::string& path) { return read_bytes(path).toStdString(); }

// Where a value went: "file", "copy" (a damaged copy holds the file as it
// was, byte for byte) or "" when it is lost.
inline std::string kept_where(const std::string& path, const std::string& damaged_bytes, const json& value) {
    const json now = parse_or_discarded(bytes_of_file(path));
    if (!now.is_discarded() && holds(now, value)) return "file";
    for (const std::string& copy : damaged_copies(path))
        if (bytes_of_file(copy) == damaged_bytes) return "copy";
    return {};
}

inline void remove_copies(const std::string& path) {
    std::error_code ec;
    for (const std::string& copy : damaged_copies(path)) std::filesystem::remove(copy, ec);
}

// One damaged form of a store's file: the document and a value in it,
// found nowhere else, that must not be lost.
struct Damaged {
    std::string what;  // where the damage is, for the failure's words
    json doc;
    json value;
    std::string text = {};  // the file's bytes when they are not doc's own
};

// The forms wrong_kinds_of(good) gives.
inline std::vector<Damaged> wrong_kind_forms(const json& good) {
    std::vector<Damaged> out;
    for (const WrongKind& w : wrong_kinds_of(good))
        out.push_back(
            {(w.appended ? "appended to " : "at ") + w.pointer.to_string(), with_wrong_kind(good, w), w.value});
    return out;
}

// Every mapping of `doc`, at every depth, with one member more that the
// store does not know (as a newer version writes it): a text, and on the
// top level a mapping too.
inline std::vector<Damaged> unknown_key_forms(const json& doc) {
    std::vector<Damaged> out;
    int n = 0;
    std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& v,
                                                                           const json::json_pointer& at) {
        if (v.is_object()) {
            const std::string key = "later_field_" + std::to_string(++n);
            const json value = "kept value " + std::to_string(n);
            json d = doc;
            d[at][key] = value;
            out.push_back({"a member " + key + " in " + at.to_string(), std::move(d), value});
            for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), at / it.key());
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at / i);
        }
    };
    walk(doc, json::json_pointer());
    json d = doc;
    const json value = {{"later_setting", "kept value top"}, {"count", 3}};
    d["later_section"] = value;
    out.push_back({"a mapping later_section on top", std::move(d), value});
    return out;
}

// Every mapping of `doc`, at every depth, with its first member written
// twice (as a flipped bit in a neighbouring key writes it): the first time
// with a marked text.  A parse keeps the second, so the marked one is what
// a save would lose.  Each form's text is in `Damaged::text`.
inline std::vector<Damaged> repeated_key_forms(const json& doc, int indent) {
    std::vector<Damaged> out;
    int n = 0;
    const std::string stand_in = "repeated_key_stand_in";
    std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& v,
                                                                           const json::json_pointer& at) {
        if (v.is_object()) {
            if (!v.empty()) {
                const json value = "kept value " + std::to_string(++n);
                json twice = json::object();
                twice[stand_in] = value;
                for (auto it = v.begin(); it != v.end(); ++it) twice[it.key()] = it.value();
                json d = doc;
                d[at] = twice;
                std::string text = dump(d, indent, false);
                const std::string quoted = "\"" + stand_in + "\"";
                text.replace(text.find(quoted), quoted.size(), "\"" + v.begin().key() + "\"");
                out.push_back({"the member " + v.begin().key() + " twice in " + at.to_string(), std::move(d), value,
                               std::move(text)});
            }
            for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), at / it.key());
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at / i);
        }
    };
    walk(doc, json::json_pointer());
    return out;
}

// Loads `good` (the store's own file, as it wrote it) into the store at
// `path` through `change` (which opens the store, makes one ordinary
// change, flushes and closes it): that leaves no damaged copy.  Then each
// damaged form in turn: after `change`, its value is in the file or in a
// damaged copy of the file as it was.  `indent` is the file's own indent, so
// the damaged file looks like the store's.
inline void expect_values_kept(const std::string& path, const json& good, const std::vector<Damaged>& forms,
                               const std::function<void(const std::string&)>& change, int indent = 2) {
    remove_copies(path);
    write_bytes(path, QByteArray::fromStdString(dump(good, indent, false)));
    change(path);
    EXPECT_TRUE(damaged_copies(path).empty()) << "a file without damage was kept aside";
    ASSERT_FALSE(forms.empty());
    for (const Damaged& f : forms) {
        remove_copies(path);
        const std::string bytes = f.text.empty() ? dump(f.doc, indent, false) : f.text;
        write_bytes(path, QByteArray::fromStdString(bytes));
        change(path);
        const std::string where = kept_where(path, bytes, f.value);
        EXPECT_NE(where, "") << f.what << ": " << dump(f.value, -1, false) << " was dropped";
    }
    remove_copies(path);
}

// Every wrong kind of wrong_kinds_of(good), as expect_values_kept checks.
inline void expect_no_value_dropped(const std::string& path, const json& good,
                                    const std::function<void(const std::string&)>& change, int indent = 2) {
    expect_values_kept(path, good, wrong_kind_forms(good), change, indent);
}

}  // namespace orvane::test
