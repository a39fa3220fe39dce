// A streaming JSON writer giving exactly the text of dump(value, indent,
// ascii): "key": value pairs, items on their own lines indented by
// `indent` (or, with an indent below 0, the compact form: no spaces, no
// lines), "{}" and "[]" when empty, UTF-8 written as it is (or, with
// `ascii`, every non-ASCII character as a \u escape).  Stores with large
// files write their records through it without building a tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class JsonWriter {
public:
    // `depth` > 0 writes an item as it stands inside that many open
    // containers (its text starts with the newline and indent before it),
    // so a piece written apart can be placed into a larger text later.
    explicit JsonWriter(std::string& out, int indent = 2, bool ascii = false, std::size_t depth = 0)
        : out_(out), indent_(indent), ascii_(ascii), counts_(depth, 0) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view k);

    void value(std::string_view s);
    void value(const std::string& s) { value(std::string_view(s)); }
    void value(const char* s) { value(std::string_view(s)); }
    void value(double d);
    void value(long long i);
    void value(int i) { value(static_cast<long long>(i)); }
    void value(bool b);
    void null();
    void value(const json& j);

    template <class V>
    void field(std::string_view k, const V& v) {
        key(k);
        value(v);
    }

    // An item of the open container whose text is placed in afterwards at
    // the current end of the output (a piece written at this depth, see the
    // constructor): writes the separator before it and counts it.
    void item_placed_apart();

private:
    void before_value();
    void newline(std::size_t depth);

    std::string& out_;
    int indent_;
    bool ascii_;
    std::vector<std::size_t> counts_;  // items written per open container
    bool after_key_ = false;
};

// dump(value, indent, ascii)'s text, written by a JsonWriter: the same
// bytes in a fraction of the time for text-heavy values (the agent
// server's answers).
std::string write_json(const json& value, int indent, bool ascii);

// Streams a record that lists its fields once (see core/record.h): every
// field in the listed order, in the same form record_to_json gives.
template <class T>
void write_record(JsonWriter& w, const T& record);

class RecordStreamer {
public:
    explicit RecordStreamer(JsonWriter& w) : w_(w) {}
    template <class V>
    RecordStreamer& operator()(std::string_view k, const V& v) {
        w_.key(k);
        put(v);
        return *this;
    }

private:
    void put(const std::string& s) { w_.value(s); }
    void put(double d) { w_.value(d); }
    void put(long long i) { w_.value(i); }
    void put(int i) { w_.value(i); }
    void put(bool b) { w_.value(b); }
    void put(const json& j) { w_.value(j); }
    template <class V>
    void put(const std::optional<V>& o) {
        if (o) put(*o);
        else w_.null();
    }
    template <class V>
    void put(const std::vector<V>& items) {
        w_.begin_array();
        for (const auto& item : items) put(item);
        w_.end_array();
    }
    template <class R>
        requires requires(R& r, RecordStreamer& f) { r.fields(f); }
    void put(const R& record) {
        write_record(w_, record);
    }

    JsonWriter& w_;
};

template <class T>
void write_record(JsonWriter& w, const T& record) {
    w.begin_object();
    RecordStreamer streamer(w);
    // fields() only reads the members when given a streamer.
    const_cast<T&>(record).fields(streamer);
    w.end_object();
}

// A double as the JSON dump writes it ("1765000000.0", "0.5", "1e+20").
void append_json_double(std::string& out, double d);

}  // namespace orvane
