#include "core/text.h"

#include <QString>
#include <cstdio>
#include <vector>

#include "core/ascii_trim.h"

namespace orvane {

std::string pformat_list(std::string_view pattern, std::initializer_list<std::string> args) {
    std::vector<std::string> a(args);
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 >= pattern.size()) {
            out += c;
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // Skip flags, width and precision up to the conversion letter.
        std::size_t j = i + 1;
        while (j < pattern.size() && std::string_view("-+ #0123456789.").find(pattern[j]) != std::string_view::npos) ++j;
        if (j >= pattern.size() || std::string_view("sdrfi").find(pattern[j]) == std::string_view::npos ||
            next >= a.size()) {
            out += c;
            continue;
        }
        out += a[next++];
        i = j;
    }
    return out;
}

std::string to_text(double d) {
    char buf[64];
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, d);
        if (std::strtod(buf, nullptr) == d) break;
    }
    std::string s(buf);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string exception_text(std::exception_ptr p) {
    try {
        if (p) std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
    return "unknown failure";
}

std::string trim(std::string_view s) {
    // The stores trim every title and status on every save: plain ASCII
    // takes the short way.
    if (const auto plain = ascii_trimmed(s)) return std::string(*plain);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).trimmed().toStdString();
}

std::string to_lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace orvane
