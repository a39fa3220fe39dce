// The one process-wide application log (logger name "vardenne").
//
// Lines go to app.log in the log folder (<base>/Vardenne/logs, UTF-8) and to
// the standard error stream, as
//   "2026-12-12 09:30:00 [INFO] vardenne: message"
// app.log is renamed to app.log.YYYY-MM-DD (the day it covers) at the first
// write after local midnight; the 7 newest dated files are kept.
//
// Messages take their values as arguments: log ids, counts, kinds, states
// and timings, never the person's words, window titles, host names or
// credential material.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/text.h"

namespace orvane::log {

enum class Level { Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

const char* level_name(Level l);

inline constexpr const char* kLoggerName = "vardenne";
inline constexpr const char* kLogFileName = "app.log";
inline constexpr int kKeepDatedFiles = 7;

// The process-wide logger.  It sets itself up on first use (log folder,
// app.log, console) and lives until the process ends.  Every line is
// written whole; the logger serialises its outputs.
class Logger {
public:
    const char* name() const { return kLoggerName; }
    // Writes one whole line at the given level (below INFO is dropped).
    void write(Level level, std::string_view message);
    // The log folder; empty when neither it nor the fallback could be made.
    std::string dir() const;

private:
    friend Logger& get_logger();
    Logger() = default;
};

Logger& get_logger();

// The log folder (creating the logger first when needed); empty when unknown.
std::string get_log_dir();

// Points the file output at `dir` (created when missing), or back at the
// default folder when `dir` is empty.  The program never calls it: the
// logger is set up once on first use.  Tests use it to log into a
// temporary folder.
void init(const std::string& dir = {});

// Keeps every later line out of any log folder: the standard error stream
// and the sinks only.  For a developer tool that writes nothing of its own.
void console_only();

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

// How many times this run `key` was asked about, this time included (0
// when it cannot tell): a line said once a run, or at each power of ten, is
// written only when the count says so.  first_time: the count is 1.
std::uint64_t times_asked(std::string_view key);
bool first_time(std::string_view key);
// Whether `state` differs from the one last given under `key` (false the
// first time): a line that says a change is written only when this answers
// true.  forget_state makes the next one a first time again.
bool state_changed(std::string_view key, std::string_view state);
void forget_state(std::string_view key);

}  // namespace orvane::log
