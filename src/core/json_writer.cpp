#include "core/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orvane {

namespace {

bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void append_escaped(std::string& out, std::string_view s, bool ascii) {
    if (ascii && std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        out += dump(json(std::string(s)), -1, true);
        return;
    }
    if (!valid_utf8(s)) {
        // The dump's own replacement rules for broken text.
        out += dump(json(std::string(s)), -1, false);
        return;
    }
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

}  // namespace

void append_json_double(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const auto epos = sci.find('e');
    // At most 17 significant digits: no allocation for them.
    char digit_buf[32];
    std::size_t ndigits = 0;
    for (char ch : sci.substr(0, epos))
        if (ch != '.') digit_buf[ndigits++] = ch;
    const std::string_view digits(digit_buf, ndigits);
    int exp = 0;
    std::from_chars(sci.data() + epos + 1 + (sci[epos + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
    const int k = static_cast<int>(digits.size());
    const int n = exp + 1;  // position of the decimal point
    constexpr int kMinExp = -4;
    constexpr int kMaxExp = 15;
    if (k <= n && n <= kMaxExp) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= kMaxExp) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (kMinExp < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += 'e';
        int e = n - 1;
        out += e < 0 ? '-' : '+';
        e = std::abs(e);
        if (e < 10) out += '0';
        out += std::to_string(e);
    }
}

void JsonWriter::newline(std::size_t depth) {
    if (indent_ < 0) return;
    out_ += '\n';
    out_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (counts_.empty()) return;
    if (counts_.back()++ > 0) out_ += ',';
    newline(counts_.size());
}

void JsonWriter::key(std::string_view k) {
    if (counts_.back()++ > 0) out_ += ',';
    newline(counts_.size());
    append_escaped(out_, k, ascii_);
    out_ += indent_ < 0 ? ":" : ": ";
    after_key_ = true;
}

void JsonWriter::item_placed_apart() {
    if (counts_.back()++ > 0) out_ += ',';
}

void JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    counts_.push_back(0);
}

void JsonWriter::end_object() {
    const std::size_t n = counts_.back();
    counts_.pop_back();
    if (n > 0) newline(counts_.size());
    out_ += '}';
}

void JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    counts_.push_back(0);
}

void JsonWriter::end_array() {
    const std::size_t n = counts_.back();
    counts_.pop_back();
    if (n > 0) newline(counts_.size());
    out_ += ']';
}

void JsonWriter::value(std::string_view s) {
    before_value();
    append_escaped(out_, s, ascii_);
}

void JsonWriter::value(double d) {
    before_value();
    append_json_double(out_, d);
}

void JsonWriter::value(long long i) {
    before_value();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, i);
    out_.append(buf, r.ptr);
}

void JsonWriter::value(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

void JsonWriter::value(const json& j) {
    switch (j.type()) {
        case json::value_t::object:
            begin_object();
            for (const auto& [k, v] : j.items()) {
                key(k);
                value(v);
            }
            end_object();
            break;
        case json::value_t::array:
            begin_array();
            for (const auto& v : j) value(v);
            end_array();
            break;
        case json::value_t::string: value(std::string_view(j.get_ref<const std::string&>())); break;
        case json::value_t::boolean: value(j.get<bool>()); break;
        case json::value_t::number_integer: value(j.get<long long>()); break;
        case json::value_t::number_unsigned: {
            before_value();
            out_ += std::to_string(j.get<unsigned long long>());
            break;
        }
        case json::value_t::number_float: value(j.get<double>()); break;
        default: null(); break;
    }
}

std::string write_json(const json& value, int indent, bool ascii) {
    std::string out;
    JsonWriter w(out, indent, ascii);
    w.value(value);
    return out;
}

}  // namespace orvane
