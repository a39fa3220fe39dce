// Crash reports: the crash-report client (a minimal sender of Sentry
// envelopes), the scrubbing of every outgoing event, the handling of
// uncaught failures and the crash.log fault handler.
//
// Start-up order: the log first, then init_sentry(version), then
// install_excepthook(), all before the GUI application object exists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane::crash {

inline constexpr const char* kDsnVariable = "ZUVEVE_SENTRY_DSN";
inline constexpr const char* kCrashLogName = "crash.log";
inline constexpr const char* kRedacted = "<redacted>";

// The built-in crash-report address, a build setting (CMake ORVANE_SENTRY_DSN).
// Empty leaves crash reporting off unless ZUVEVE_SENTRY_DSN names an address.
std::string builtin_dsn();

// Starts crash reporting once.  The address is ZUVEVE_SENTRY_DSN when that
// variable exists (empty: off), else the built-in one.  Answers whether
// reporting is active; a second call answers true at once when it is.
bool init_sentry(const std::string& version);
bool reporting_active();

// The anonymous user id every later report carries (the profile's id);
// empty: none.
void set_user_id(const std::string& id);
std::string user_id();

// Installs the handler of uncaught failures (std::terminate, for any thread)
// and opens crash.log in the log folder for the fatal-fault handler.
void install_excepthook();

// Handles a failure that nothing caught.  Thread bodies and the GUI's event
// dispatch catch what escapes them and call this.  On the main thread it
// logs "Uncaught exception:\n<traceback>" and shows the crash dialog (when
// the GUI set a presenter); on other threads it logs "Uncaught exception in
// thread <name>:\n<traceback>" ("?" for a nameless thread) and shows nothing.
// Both send the failure when reporting is active.  `what` is the one-line
// description ("std::runtime_error: boom"); `stack` is the stack text, taken
// here when empty.  Never throws and never re-enters itself.
void report_uncaught(std::string_view thread_name, std::string_view what, std::string_view stack = {});

// Inside a catch block: report_uncaught for the exception being handled.
void report_current_exception(std::string_view thread_name = {});

// Inside a catch block: "type: what()" of the exception being handled.
std::string current_exception_text();

// The full traceback text: the stack, then the description as its last line.
std::string format_traceback(std::string_view what, std::string_view stack);

// The GUI sets this to show the crash dialog with the traceback (core does
// not link the widgets).  Called only on the main thread.
using FailurePresenter = std::function<void(const std::string& traceback)>;
void set_gui_failure_presenter(FailurePresenter presenter);

// ------------------------------------------------------------------ client

// A Sentry DSN: scheme://public_key@host[:port]/[path/]project_id
struct Dsn {
    std::string scheme;
    std::string public_key;
    std::string host;  // with ":port" when given
    std::string path;  // prefix before the project id, "" or "/some/path"
    std::string project_id;

    std::string envelope_url() const;                       // .../api/<project>/envelope/
    std::string auth_header(const std::string& client) const;  // value of X-Sentry-Auth
};
std::optional<Dsn> parse_dsn(std::string_view text);

// Replaces secret-looking values in free text: the value after a key that
// contains api_key, token, secret or password (any case), in key=value,
// key: value and "key": "value" forms.
std::string scrub_text(std::string_view text);

// The scrubbing step run on every event before it leaves the machine:
// removes breadcrumbs and frame locals, redacts extra data under secret
// keys, redacts secret values in exception values and messages, and writes
// the home folder as "~" in every text.  Answers false when the event could
// not be scrubbed; such an event is dropped, never sent.
bool scrub_event(json& event);

// An event for an uncaught failure (level "error", or "fatal" when the
// process is about to end).
json make_event(std::string_view what, std::string_view stack, std::string_view thread_name, bool fatal);

// Scrubs and sends an event in the background.  Answers false when
// reporting is off or the event was dropped.
bool capture_event(json event);

// Waits until every send under way has finished or `timeout_seconds` passed.
bool flush(double timeout_seconds);

// Tests only: reporting off, no presenter.
void reset_for_tests();

}  // namespace orvane::crash
