#include "core/crash_report.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <thread>

#include "core/caught.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/text.h"
#include "core/worker_threads.h"
#include "oslayer/files.h"
#include "oslayer/process.h"

#ifndef ORVANE_SENTRY_DSN
#define ORVANE_SENTRY_DSN ""
#endif

namespace orvane::crash {

namespace {

constexpr double kSendTimeoutSeconds = 10.0;
constexpr double kFatalFlushSeconds = 3.0;

struct State {
    std::mutex mu;
    std::atomic<bool> active{false};
    Dsn dsn;
    std::string dsn_text;
    std::string release;
    std::string user_id;
    FailurePresenter presenter;
    std::thread::id main_thread = std::this_thread::get_id();

    std::mutex flight_mu;
    std::condition_variable flight_cv;
    int in_flight = 0;
};

State& state() {
    // Never destroyed: a send may still run while the process ends.
    static State* s = new State();
    return *s;
}

bool on_main_thread() {
    if (auto* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == state().main_thread;
}

std::string current_thread_name() {
    const QString name = QThread::currentThread()->objectName();
    return name.toStdString();
}

bool contains_secret_key(std::string_view key) {
    const std::string k = to_lower_ascii(key);
    for (const char* p : {"api_key", "token", "secret", "password"}) {
        if (k.find(p) != std::string::npos) return true;
    }
    return false;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (size_t pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
        s.replace(pos, from.size(), to);
    }
}

void strip_home(json& v, const std::string& home) {
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        replace_all(s, home, "~");
        v = s;
    } else if (v.is_structured()) {
        for (auto& child : v) strip_home(child, home);
    }
}

// The frames of a holder's "stacktrace" lose their local variables.
void drop_frame_vars(json& holder) {
    if (!holder.is_object()) throw std::invalid_argument("exception entry is not a mapping");
    auto st = holder.find("stacktrace");
    if (st == holder.end() || st->is_null()) return;
    if (!st->is_object()) throw std::invalid_argument("stacktrace is not a mapping");
    auto frames = st->find("frames");
    if (frames == st->end() || frames->is_null()) return;
    if (!frames->is_array()) throw std::invalid_argument("frames is not a list");
    for (auto& frame : *frames) {
        if (!frame.is_object()) throw std::invalid_argument("frame is not a mapping");
        frame.erase("vars");
    }
}

// "exception" and "threads" come as {"values": [...]} or as a bare list.
json* values_of(json& event, const char* key) {
    auto it = event.find(key);
    if (it == event.end() || it->is_null()) return nullptr;
    if (it->is_array()) return &*it;
    if (!it->is_object()) throw std::invalid_argument("exception container is not a mapping");
    auto values = it->find("values");
    if (values == it->end() || values->is_null()) return nullptr;
    if (!values->is_array()) throw std::invalid_argument("values is not a list");
    return &*values;
}

void scrub_message(json& holder, const char* key) {
    auto it = holder.find(key);
    if (it == holder.end()) return;
    if (it->is_string()) {
        *it = scrub_text(it->get<std::string>());
    } else if (it->is_object()) {
        for (const char* sub : {"message", "formatted"}) {
            auto s = it->find(sub);
            if (s != it->end() && s->is_string()) *s = scrub_text(s->get<std::string>());
        }
    }
}

std::string iso_utc_now() {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(now() * 1000.0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))
        .toStdString();
}

size_t discard_body(char*, size_t size, size_t n, void*) { return size * n; }

// One blocking POST of an envelope.  Answers the HTTP status (0: no answer).
long post_envelope(const Dsn& dsn, const std::string& client, const std::string& body) {
    CURL* curl = curl_easy_init();
    if (!curl) return 0;
    const std::string url = dsn.envelope_url();
    const std::string auth = "X-Sentry-Auth: " + dsn.auth_header(client);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-sentry-envelope");
    headers = curl_slist_append(headers, auth.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(kSendTimeoutSeconds * 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return status;
}

}  // namespace

// --------------------------------------------------------------- the DSN

std::optional<Dsn> parse_dsn(std::string_view text) {
    static const std::regex re(R"(^(https?)://([^:@/]+)(?::[^@/]*)?@([^/@]+)(/(?:[^/]+/)*?)?([^/]+)/?$)");
    std::smatch m;
    const std::string s(trim(text));
    if (s.size() > 2048 || !std::regex_match(s, m, re)) return std::nullopt;
    Dsn d;
    d.scheme = m[1];
    d.public_key = m[2];
    d.host = m[3];
    std::string path = m[4];
    while (!path.empty() && path.back() == '/') path.pop_back();
    d.path = path;
    d.project_id = m[5];
    if (d.public_key.empty() || d.host.empty() || d.project_id.empty()) return std::nullopt;
    return d;
}

std::string Dsn::envelope_url() const {
    return scheme + "://" + host + path + "/api/" + project_id + "/envelope/";
}

std::string Dsn::auth_header(const std::string& client) const {
    return "Sentry sentry_version=7, sentry_client=" + client + ", sentry_key=" + public_key;
}

std::string builtin_dsn() { return ORVANE_SENTRY_DSN; }

// ------------------------------------------------------------- scrubbing

// A plain scanner rather than a regular expression: std::regex recurses per
// character and overflows the stack on long texts.
std::string scrub_text(std::string_view text) {
    static constexpr std::string_view kPatterns[] = {"api_key", "token", "secret", "password"};
    const auto key_char = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-';
    };
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    const std::string lower = to_lower_ascii(text);
    const size_t n = text.size();
    std::string out;
    out.reserve(n);
    size_t copied = 0;  // text[0, copied) is in out
    size_t i = 0;
    while (i < n) {
        size_t hit = std::string_view::npos;
        for (auto p : kPatterns) {
            if (lower.compare(i, p.size(), p) == 0) {
                hit = i + p.size();
                break;
            }
        }
        if (hit == std::string_view::npos) {
            ++i;
            continue;
        }
        size_t j = hit;
        while (j < n && key_char(text[j])) ++j;
        if (j < n && (text[j] == '"' || text[j] == '\'')) ++j;
        while (j < n && space(text[j])) ++j;
        if (j >= n || (text[j] != ':' && text[j] != '=')) {
            i = hit;
            continue;
        }
        ++j;
        while (j < n && space(text[j])) ++j;
        size_t value_start = j;
        size_t value_end = j;
        if (j < n && (text[j] == '"' || text[j] == '\'')) {
            const char quote = text[j];
            value_start = j + 1;
            value_end = value_start;
            while (value_end < n && text[value_end] != quote && text[value_end] != '\n') {
                value_end += (text[value_end] == '\\' && value_end + 1 < n) ? 2 : 1;
            }
            value_end = std::min(value_end, n);
        } else {
            static constexpr std::string_view kStops = " \t\r\n\"',;&)}]";
            while (value_end < n && kStops.find(text[value_end]) == std::string_view::npos) ++value_end;
            if (value_end == value_start) {
                i = j;
                continue;
            }
        }
        out.append(text.substr(copied, value_start - copied));
        out += kRedacted;
        copied = value_end;
        i = std::max(value_end, i + 1);
    }
    out.append(text.substr(copied));
    return out;
}

bool scrub_event(json& event) {
    try {
        if (!event.is_object()) return false;
        event.erase("breadcrumbs");
        for (const char* container : {"exception", "threads"}) {
            json* values = values_of(event, container);
            if (!values) continue;
            for (auto& entry : *values) {
                drop_frame_vars(entry);
                if (std::string_view(container) == "exception") scrub_message(entry, "value");
            }
        }
        if (event.contains("stacktrace")) drop_frame_vars(event);
        if (auto extra = event.find("extra"); extra != event.end() && !extra->is_null()) {
            if (!extra->is_object()) return false;
            for (auto& [k, v] : extra->items()) {
                if (contains_secret_key(k)) v = kRedacted;
            }
        }
        scrub_message(event, "message");
        scrub_message(event, "logentry");
        const std::string home = os::home_folder();
        if (home.size() > 1) strip_home(event, home);
        return true;
    } catch (...) {
        // An event we cannot scrub is never sent: the caller drops it and
        // logs the drop.
        return false;
    }
}

// ---------------------------------------------------------------- events

json make_event(std::string_view what, std::string_view stack, std::string_view thread_name, bool fatal) {
    std::string type = "Error";
    std::string value(what);
    if (const auto colon = value.find(": "); colon != std::string::npos && colon > 0) {
        type = value.substr(0, colon);
        value = value.substr(colon + 2);
    }
    // Sentry lists frames oldest first; the stack text has the innermost first.
    json frames = json::array();
    std::string rest(stack);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= rest.size();) {
        const size_t end = rest.find('\n', start);
        const std::string line = trim(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!line.empty()) lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) frames.push_back({{"function", *it}});

    json exc = {{"type", type}, {"value", value}, {"mechanism", {{"type", "generic"}, {"handled", false}}}};
    if (!frames.empty()) exc["stacktrace"] = {{"frames", frames}};

    json event = {
        {"event_id", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
        {"timestamp", now()},
        {"platform", "native"},
        {"level", fatal ? "fatal" : "error"},
    };
    {
        State& s = state();
        std::lock_guard lock(s.mu);
        if (!s.release.empty()) event["release"] = s.release;
        if (!s.user_id.empty()) event["user"] = {{"id", s.user_id}};
    }
    event["exception"] = {{"values", json::array({exc})}};
    event["extra"] = {{"thread", thread_name.empty() ? std::string("?") : std::string(thread_name)}};
    return event;
}

bool capture_event(json event) {
    State& s = state();
    if (!s.active.load()) return false;
    if (!scrub_event(event)) {
        log::warning("Crash report dropped: the event could not be scrubbed");
        return false;
    }
    Dsn dsn;
    std::string dsn_text, client;
    {
        std::lock_guard lock(s.mu);
        dsn = s.dsn;
        dsn_text = s.dsn_text;
        client = "orvane/" + (s.release.empty() ? std::string("0") : s.release);
    }
    const std::string payload = dump(event, -1, false);
    const json header = {{"event_id", get_str(event, "event_id")}, {"dsn", dsn_text}, {"sent_at", iso_utc_now()}};
    const json item = {{"type", "event"}, {"length", payload.size()}, {"content_type", "application/json"}};
    std::string body = dump(header, -1, false) + "\n" + dump(item, -1, false) + "\n" + payload + "\n";

    {
        std::lock_guard lock(s.flight_mu);
        ++s.in_flight;
    }
    workers::start("crash-report", [dsn, client, body = std::move(body)] {
        State& st = state();
        try {
            const long status = post_envelope(dsn, client, body);
            if (status < 200 || status >= 300) log::infof("Crash report not delivered (status %s)", status);
        } catch (...) {
            log_caught("crash_report: capture_event");
        }
        std::lock_guard lock(st.flight_mu);
        --st.in_flight;
        st.flight_cv.notify_all();
    });
    return true;
}

bool flush(double timeout_seconds) {
    State& s = state();
    std::unique_lock lock(s.flight_mu);
    return s.flight_cv.wait_for(lock, std::chrono::duration<double>(timeout_seconds),
                                [&] { return s.in_flight == 0; });
}

// -------------------------------------------------------------- start-up

bool init_sentry(const std::string& version) {
    State& s = state();
    if (s.active.load()) return true;
    const char* from_env = std::getenv(kDsnVariable);
    const std::string dsn_text = trim(from_env ? std::string(from_env) : builtin_dsn());
    if (dsn_text.empty()) return false;
    static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curl_ready) {
        log::info("Crash reporting is disabled: no crash-report client");
        return false;
    }
    const auto dsn = parse_dsn(dsn_text);
    if (!dsn) {
        // The address itself is never logged: it carries the project key.
        log::infof("Sentry init failed: %s", "the crash-report address is not a valid DSN");
        return false;
    }
    {
        std::lock_guard lock(s.mu);
        s.dsn = *dsn;
        s.dsn_text = dsn_text;
        s.release = version;
    }
    s.active.store(true);
    log::infof("Sentry initialized (release=%s)", version);
    return true;
}

bool reporting_active() { return state().active.load(); }

void reset_for_tests() {
    State& s = state();
    flush(kSendTimeoutSeconds);
    s.active.store(false);
    std::lock_guard lock(s.mu);
    s.dsn = {};
    s.dsn_text.clear();
    s.release.clear();
    s.user_id.clear();
    s.presenter = nullptr;
}

void set_user_id(const std::string& id) {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.user_id = id;
}

std::string user_id() {
    State& s = state();
    std::lock_guard lock(s.mu);
    return s.user_id;
}

// ------------------------------------------------------ uncaught failures

std::string current_exception_text() {
    const std::exception_ptr ep = std::current_exception();
    if (!ep) return "unknown exception";
    const std::string type = os::current_exception_type();
    try {
        std::rethrow_exception(ep);
    } catch (const std::exception& e) {
        return type + ": " + e.what();
    } catch (...) {
        return type;
    }
}

std::string format_traceback(std::string_view what, std::string_view stack) {
    std::string out;
    if (!stack.empty()) {
        out = "Stack (most recent call first):\n";
        out += stack;
        if (out.back() != '\n') out += '\n';
    }
    out += what;
    return out;
}

namespace {

void handle_failure(std::string_view thread_name, std::string_view what, std::string_view stack, bool fatal) {
    thread_local bool inside = false;
    if (inside) return;
    inside = true;
    try {
        const bool main = on_main_thread();
        const std::string traceback = format_traceback(what, stack);
        std::string name(thread_name);
        if (name.empty() && !main) name = current_thread_name();
        if (name.empty()) name = "?";
        if (main) log::errorf("Uncaught exception:\n%s", traceback);
        else log::errorf("Uncaught exception in thread %s:\n%s", name, traceback);
        if (reporting_active()) {
            try {
                capture_event(make_event(what, stack, main ? "MainThread" : name, fatal));
            } catch (...) {
                log_caught("crash_report: handle_failure (capture_event)");
            }
        }
        if (main && !fatal) {
            FailurePresenter presenter;
            {
                State& s = state();
                std::lock_guard lock(s.mu);
                presenter = s.presenter;
            }
            if (presenter) {
                try {
                    presenter(traceback);
                } catch (...) {
                    // The failure is in the log with its stack already; a
                    // dialog that cannot show must not add a second report.
                }
            }
        }
    } catch (...) {
        log_caught("crash_report: handle_failure (on_main_thread)");
    }
    inside = false;
}

[[noreturn]] void on_terminate() {
    static std::atomic<bool> busy{false};
    if (!busy.exchange(true)) {
        try {
            if (std::current_exception()) {
                handle_failure({}, current_exception_text(), os::stack_trace(1), true);
                flush(kFatalFlushSeconds);
            }
        } catch (...) {
            log_caught("crash_report: on_terminate");
        }
    }
    // The fault handler writes the stack into crash.log on the way out.
    std::abort();
}

}  // namespace

void report_uncaught(std::string_view thread_name, std::string_view what, std::string_view stack) {
    try {
        if (stack.empty()) {
            const std::string taken = os::stack_trace(1);
            handle_failure(thread_name, what, taken, false);
        } else {
            handle_failure(thread_name, what, stack, false);
        }
    } catch (...) {
        log_caught("crash_report: report_uncaught");
    }
}

void report_current_exception(std::string_view thread_name) {
    try {
        report_uncaught(thread_name, current_exception_text(), os::stack_trace(1));
    } catch (...) {
        log_caught("crash_report: report_current_exception");
    }
}

void set_gui_failure_presenter(FailurePresenter presenter) {
    State& s = state();
    std::lock_guard lock(s.mu);
    s.presenter = std::move(presenter);
}

void install_excepthook() {
    static std::once_flag once;
    std::call_once(once, [] {
        state().main_thread = std::this_thread::get_id();
        std::set_terminate(on_terminate);
        const std::string dir = log::get_log_dir();
        if (dir.empty() || !os::install_fault_handler(dir + "/" + kCrashLogName)) {
            log::warning("crash.log could not be opened; fatal faults will leave no stack");
        }
    });
}

}  // namespace orvane::crash
