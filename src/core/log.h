// The one process-wide application log (logger name "vardenne").
//
// Messages take their values as arguments: log ids, counts, kinds, states
// and timings, never the person's words, window titles, host names or
// credential material.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace orvane::log {

enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

const char* level_name(Level l);

// Writes one whole line at the given level (below INFO is dropped).
void write(Level level, std::string_view message);

inline void debug(std::string_view m) { write(Level::Debug, m); }
inline void info(std::string_view m) { write(Level::Info, m); }
inline void warning(std::string_view m) { write(Level::Warning, m); }
inline void error(std::string_view m) { write(Level::Error, m); }

template <class... A>
void infof(std::string_view pattern, A&&... a) { write(Level::Info, pformat(pattern, std::forward<A>(a)...)); }
template <class... A>
void warningf(std::string_view pattern, A&&... a) { write(Level::Warning, pformat(pattern, std::forward<A>(a)...)); }
template <class... A>
void errorf(std::string_view pattern, A&&... a) { write(Level::Error, pformat(pattern, std::forward<A>(a)...)); }

// Extra outputs, for tests that check what was logged.  A sink sees the
// level and the message (without the time prefix).  Answers an id for
// remove_sink.
using Sink = std::function<void(Level, const std::string& message)>;
int add_sink(Sink sink);
void remove_sink(int id);

}  // namespace orvane::log
