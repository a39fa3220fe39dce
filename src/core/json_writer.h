// A streaming JSON writer giving exactly the text of dump(value, indent,
// ascii=false): "key": value pairs, items on their own lines indented by
// `indent`, "{}" and "[]" when empty, UTF-8 written as it is.  Stores with
// large files write their records through it without building a tree.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out, int indent = 2) : out_(out), indent_(indent) {}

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

private:
    void before_value();
    void newline(std::size_t depth);

    std::string& out_;
    int indent_;
    std::vector<std::size_t> counts_;  // items written per open container
    bool after_key_ = false;
};

// A double as the JSON dump writes it ("1765000000.0", "0.5", "1e+20").
void append_json_double(std::string& out, double d);

}  // namespace orvane
