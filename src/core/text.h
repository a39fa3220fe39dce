// Small text helpers shared by every area.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvane {

// Fills a printf-style pattern ("%s", "%d", "%r", "%.1f"-like forms are all
// taken as "the next argument") with already formatted texts, in order.
// "%%" gives "%".  Missing arguments leave the conversion as written.
std::string pformat_list(std::string_view pattern, std::initializer_list<std::string> args);

inline std::string to_text(std::string s) { return s; }
inline std::string to_text(std::string_view s) { return std::string(s); }
inline std::string to_text(const char* s) { return s ? std::string(s) : std::string("None"); }
inline std::string to_text(bool b) { return b ? "True" : "False"; }
std::string to_text(double d);  // shortest form that reads back (like Python's repr)
template <class T>
    requires std::is_integral_v<T>
std::string to_text(T v) {
    return std::to_string(v);
}

template <class... A>
std::string pformat(std::string_view pattern, A&&... args) {
    return pformat_list(pattern, {to_text(std::forward<A>(args))...});
}

// The message of a caught failure ("unknown failure" when it carries none),
// for log lines of handlers that catch everything.
std::string exception_text(std::exception_ptr p);

// Whitespace trimming (ASCII and Unicode white space, as Python's strip()).
std::string trim(std::string_view s);
std::string to_lower_ascii(std::string_view s);

}  // namespace orvane
