#include "core/run_marker.h"

#include <QCoreApplication>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/clock.h"
#include "core/crash_report.h"
#include "core/json.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/rounding.h"
#include "core/store_files.h"
#include "core/text.h"
#include "oslayer/os.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// The two files are one short line each; anything bigger is not ours.
constexpr std::uintmax_t kMarkerCap = 64 * 1024;
constexpr std::size_t kLegacyChars = 200;

std::string join(const std::string& dir, const char* name) { return (fs::path(dir) / name).string(); }

std::int64_t crash_log_size(const std::string& dir) {
    std::error_code ec;
    const auto n = fs::file_size(fs::path(dir) / crash::kCrashLogName, ec);
    return ec ? 0 : static_cast<std::int64_t>(n);
}

// The file as a JSON object, or nothing when it is missing, unreadable or
// not an object.
std::optional<json> read_object(const std::string& path) {
    const StoreFile f = read_plain_file(path, kMarkerCap);
    if (f.state != FileState::Plain) return std::nullopt;
    json j = parse_checked(f.text);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

double number_of(const json& j, const char* key, double fallback = 0.0) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<double>() : fallback;
}

// A hand-edited or damaged file can hold any number: held to the type's
// range (a plain cast of 1e300 is undefined), NaN and infinities as 0.
std::int64_t whole_of(const json& j, const char* key) {
    const double d = number_of(j, key);
    return std::isfinite(d) ? to_whole<std::int64_t>(d) : 0;
}

std::string text_of(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One line, no indentation; "<path>.tmp" moved over the file, no fsync.
bool write_line(const std::string& path, const json& j) {
    try {
        write_file_atomic(path, j.dump(), /*force_to_disk=*/false);
        return true;
    } catch (const std::exception&) {
        std::error_code ec;
        fs::remove(path + ".tmp", ec);
        return false;
    }
}

void remove_quietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

double stamp(double t) { return round_half_even(t, 3); }

// The earlier marker: "pid=123 started=1700000000.5", its first 200 characters.
std::optional<PreviousRun> read_legacy(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    const StoreFile f = read_plain_file(path, kMarkerCap);
    if (f.state != FileState::Plain && f.state != FileState::Missing) return std::nullopt;
    PreviousRun run;
    run.verdict = "unclean";
    const std::string head = f.text.substr(0, kLegacyChars);
    std::size_t pos = 0;
    while (pos < head.size()) {
        const std::size_t b = head.find_first_not_of(" \t\r\n", pos);
        if (b == std::string::npos) break;
        const std::size_t e = std::min(head.find_first_of(" \t\r\n", b), head.size());
        const std::string word = head.substr(b, e - b);
        pos = e;
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        try {
            if (key == "pid") run.pid = std::stoll(value);
            else if (key == "started") run.last_seen = std::stod(value);
        } catch (const std::exception&) {
            // A damaged value is unknown; the file still says the run never
            // cleaned up after itself.
        }
    }
    return run;
}

std::string when_text(double t) {
    if (!(t > 0)) return "an unknown time";
    return local_from_epoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

std::string tail_text(const PreviousRun& r) {
    std::string parts;
    if (r.pid != 0) parts = "pid " + std::to_string(r.pid);
    if (!r.version.empty()) parts += (parts.empty() ? "" : ", ") + std::string("version ") + r.version;
    return parts.empty() ? std::string() : " (" + parts + ")";
}

std::int64_t own_pid() { return static_cast<std::int64_t>(QCoreApplication::applicationPid()); }

}  // namespace

std::string summarize(const PreviousRun& r) {
    const std::string when = when_text(r.last_seen);
    const std::string reason = r.reason.empty() ? std::string(exit_reason::SOURCE_NOT_RECORDED) : r.reason;
    const std::string tail = tail_text(r);
    if (r.verdict == "clean") {
        if (r.completed) return "exited cleanly at " + when + ", reason: " + reason + tail;
        return "began a clean exit at " + when + ", reason: " + reason + ", but never finished shutting down" + tail;
    }
    if (r.verdict == "crashed")
        return "CRASHED: no exit was recorded, and crash.log grew by " + std::to_string(r.fault_bytes) +
               " bytes after the last heartbeat at " + when + tail;
    if (r.verdict == "unclean")
        return "did NOT shut down cleanly: no exit was recorded and crash.log holds no new fault, so this was a "
               "kill, a power loss or an out of memory and I cannot tell which. Last alive " +
               when + tail;
    if (r.verdict == "skipped") return "not checked, this process is a selftest and leaves the real marker alone";
    return "nothing on record, so this is a first launch here or the log folder was cleared";
}

std::string run_duration_text(double seconds) {
    if (std::isnan(seconds)) return "?";
    if (!std::isfinite(seconds)) return seconds > 0 ? "?" : "0s";
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    if (s >= 3600) return std::to_string(s / 3600) + "h " + std::to_string((s % 3600) / 60) + "m";
    if (s >= 60) return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
    return std::to_string(s) + "s";
}

PreviousRun describe_previous_run(const std::string& folder, const std::string& legacy_marker) {
    try {
        if (const auto marker = read_object(join(folder, RUN_MARKER_FILE))) {
            PreviousRun r;
            // A negative size on record reads as none, so the difference cannot overflow.
            const std::int64_t recorded = std::max<std::int64_t>(0, whole_of(*marker, "crash_bytes"));
            const std::int64_t growth = std::max<std::int64_t>(0, crash_log_size(folder) - recorded);
            r.verdict = growth > 0 ? "crashed" : "unclean";
            r.pid = whole_of(*marker, "pid");
            r.version = text_of(*marker, "version");
            r.last_seen = number_of(*marker, "last_seen", number_of(*marker, "started_at"));
            r.fault_bytes = growth;
            return r;
        }
        if (const auto last = read_object(join(folder, LAST_EXIT_FILE))) {
            PreviousRun r;
            r.verdict = "clean";
            r.reason = text_of(*last, "reason");
            if (r.reason.empty()) r.reason = exit_reason::SOURCE_NOT_RECORDED;
            r.pid = whole_of(*last, "pid");
            r.version = text_of(*last, "version");
            r.last_seen = number_of(*last, "at");
            const auto it = last->find("completed");
            r.completed = it != last->end() && it->is_boolean() && it->get<bool>();
            return r;
        }
        if (auto legacy = read_legacy(legacy_marker)) return *legacy;
    } catch (...) {
        // Whatever went wrong, nothing is known of the run before.
    }
    return PreviousRun{};
}

double free_space_mb(const std::string& path) {
    try {
        os::System* system = os::platform().system;
        const auto bytes = system ? system->free_disk_bytes(path) : std::nullopt;
        if (!bytes) return kFreeSpaceUnknownMb;
        return static_cast<double>(*bytes) / 1048576.0;
    } catch (...) {
        return kFreeSpaceUnknownMb;
    }
}

bool is_disk_low(const std::string& path, std::optional<double> threshold_mb) {
    if (!threshold_mb || !(*threshold_mb > 0)) return false;
    try {
        return free_space_mb(path) <= *threshold_mb;
    } catch (...) {
        return false;
    }
}

// ------------------------------------------------------------------ marker

RunMarker::RunMarker(std::function<std::int64_t()> pid) : pid_(pid ? std::move(pid) : own_pid) {}

void RunMarker::disable() {
    std::lock_guard lk(mu_);
    enabled_ = false;
}

std::string RunMarker::dir_locked() const {
    if (!folder_.empty()) return folder_;
    try {
        const std::string logs = log::get_log_dir();
        if (!logs.empty()) return logs;
    } catch (...) {
    }
    return ".";
}

bool RunMarker::write_marker_locked(double now) {
    json m = json::object();
    m["pid"] = pid_();
    m["version"] = version_;
    m["started_at"] = stamp(started_at_.value_or(now));
    m["last_seen"] = stamp(now);
    const std::string dir = dir_locked();
    m["crash_bytes"] = crash_log_size(dir);
    return write_line(join(dir, RUN_MARKER_FILE), m);
}

PreviousRun RunMarker::begin_run(const std::string& version, const std::string& folder,
                                 const std::string& legacy_marker) {
    std::lock_guard lk(mu_);
    PreviousRun previous;
    try {
        if (!enabled_) {
            previous.verdict = "skipped";
            previous_ = previous;
            log::infof("Previous run: %s", summarize(previous));
            return previous;
        }
        if (!folder.empty()) folder_ = folder;
        const std::string dir = dir_locked();
        previous = describe_previous_run(dir, legacy_marker);
        previous_ = previous;
        log::infof("Previous run: %s", summarize(previous));
    } catch (...) {
        return previous;
    }
    try {
        const std::string dir = dir_locked();
        make_private_folder(dir);
        folder_ = dir;
        remove_quietly(join(dir, LAST_EXIT_FILE));
        const double now = orvane::now();
        started_at_ = now;
        version_ = version;
        exit_recorded_ = false;
        owned_ = write_marker_locked(now);
        last_touch_ = now;
        if (!legacy_marker.empty()) remove_quietly(legacy_marker);
        if (!owned_) log::info("run marker: could not be written, an unclean exit will not be detectable next boot");
    } catch (const std::exception& e) {
        log::infof("run marker: startup write skipped (%s)", e.what());
    } catch (...) {
        log::info("run marker: startup write skipped (unknown failure)");
    }
    return previous;
}

bool RunMarker::touch() {
    std::lock_guard lk(mu_);
    try {
        if (!enabled_ || !owned_ || exit_recorded_) return false;
        const double now = orvane::now();
        if (now - last_touch_ < TOUCH_MIN_SECONDS) return false;
        last_touch_ = now;
        return write_marker_locked(now);
    } catch (...) {
        return false;
    }
}

void RunMarker::record_exit(const std::string& reason_in) {
    std::lock_guard lk(mu_);
    try {
        std::string reason = trim(reason_in);
        if (reason.empty()) reason = exit_reason::SOURCE_NOT_RECORDED;
        if (exit_recorded_) return;
        exit_recorded_ = true;
        const double now = orvane::now();
        if (owned_ && started_at_)
            log::infof("Exit: %s (up %s)", reason, run_duration_text(now - *started_at_));
        else
            log::infof("Exit: %s", reason);
        if (!enabled_ || !owned_) return;
        const std::string dir = dir_locked();
        json last = json::object();
        last["reason"] = reason;
        last["at"] = stamp(now);
        last["pid"] = pid_();
        last["version"] = version_;
        last["completed"] = false;
        write_line(join(dir, LAST_EXIT_FILE), last);
        // During a hand-over to an elevated or restored copy the new copy may
        // have claimed the marker already: only our own goes.
        const std::string marker = join(dir, RUN_MARKER_FILE);
        std::error_code ec;
        if (!fs::exists(marker, ec)) return;
        const auto m = read_object(marker);
        if (!m || whole_of(*m, "pid") == pid_()) remove_quietly(marker);
    } catch (...) {
        // Nothing here may stop a shutdown.
    }
}

void RunMarker::note_shutdown_complete() {
    std::lock_guard lk(mu_);
    try {
        if (!enabled_ || !owned_ || !exit_recorded_) return;
        const std::string path = join(dir_locked(), LAST_EXIT_FILE);
        json last = read_object(path).value_or(json::object());
        last["completed"] = true;
        last["at"] = stamp(orvane::now());
        write_line(path, last);
    } catch (...) {
    }
}

std::optional<PreviousRun> RunMarker::previous_run() const {
    std::lock_guard lk(mu_);
    return previous_;
}

bool RunMarker::owns_marker() const {
    std::lock_guard lk(mu_);
    return enabled_ && owned_;
}

bool RunMarker::is_enabled() const {
    std::lock_guard lk(mu_);
    return enabled_;
}

std::string RunMarker::marker_dir() const {
    std::lock_guard lk(mu_);
    return dir_locked();
}

std::string RunMarker::marker_path() const { return join(marker_dir(), RUN_MARKER_FILE); }

std::string RunMarker::last_exit_path() const { return join(marker_dir(), LAST_EXIT_FILE); }

RunMarker& run_marker() {
    static RunMarker marker;
    return marker;
}

}  // namespace orvane
