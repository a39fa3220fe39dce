#include "oslayer/os.h"
#include "oslayer/process.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define ORVANE_HAVE_CXXABI 1
#endif

#include <atomic>
#include <cstdlib>
#include <typeinfo>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace orvane::os {

namespace {
std::atomic<Platform*> g_override{nullptr};
std::atomic<bool> g_system_changes{false};
std::atomic<bool> g_siblings_closable{false};
}  // namespace

void set_system_changes_allowed(bool allowed) { g_system_changes.store(allowed); }
bool system_changes_allowed() { return g_system_changes.load(); }
void set_siblings_closable_for_tests(bool allowed) { g_siblings_closable.store(allowed); }
bool siblings_closable_for_tests() { return g_siblings_closable.load(); }

Platform& platform() {
    if (Platform* p = g_override.load()) return *p;
    return native_platform();
}

Platform* set_platform(Platform* p) { return g_override.exchange(p); }

HostsWrite edit_by_read_and_write(HostsFile& file, const std::string& path, const HostsFile::HostsEdit& fn,
                                  bool* changed) {
    if (changed) *changed = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<std::string> before = file.read(path);
        if (!before) return HostsWrite::Failed;
        const std::string after = fn(*before);
        if (after == *before) return HostsWrite::Ok;
        if (file.read(path) != before) continue;  // changed meanwhile: again
        const HostsWrite w = file.write(path, after);
        if (w == HostsWrite::Ok && changed) *changed = true;
        return w;
    }
    return HostsWrite::Failed;
}

}  // namespace orvane::os

namespace orvane::os {

bool covers_monitor_within_pixel(const ScreenRect& w, const ScreenRect& m) {
    return w.left <= m.left + 1 && w.top <= m.top + 1 && w.right >= m.right - 1 &&
           w.bottom >= m.bottom - 1;
}

bool covers_monitor_exactly(const ScreenRect& w, const ScreenRect& m) {
    return w.left <= m.left && w.top <= m.top && w.right >= m.right && w.bottom >= m.bottom;
}

bool axis_placed(double c0, double c1, double a0, double a1, double slack) {
    if (c1 - c0 <= (a1 - a0) + slack) return c0 >= a0 - slack && c1 <= a1 + slack;
    return c0 <= a0 + slack && c1 >= a1 - slack;
}

double idle_seconds_from_ms(std::uint64_t elapsed_ms) {
    constexpr std::uint64_t day_ms = 86'400'000;
    if (elapsed_ms > day_ms) return 0.0;
    return static_cast<double>(elapsed_ms) / 1000.0;
}

std::string executable_base_name(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool is_own_process(std::int64_t pid, const std::string& name, std::int64_t own_pid) {
    if (pid == own_pid) return true;
    std::string lower;
    lower.reserve(name.size());
    for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower == "orvane" || lower == "orvane.exe";
}

std::vector<ProcessInfo> own_windowed_processes(Platform& p) {
    std::vector<ProcessInfo> out;
    if (!p.processes || !p.window_stack) return out;
    std::set<std::int64_t> windowed;
    const std::optional<std::vector<std::uint64_t>> tops = p.window_stack->top_level();
    if (!tops) return out;
    for (std::uint64_t w : *tops)
        if (const std::optional<std::int64_t> pid = p.window_stack->pid(w); pid && *pid > 0) windowed.insert(*pid);
    if (windowed.empty()) return out;
    std::set<std::int64_t> seen;
    for (ProcessInfo& info : p.processes->list())
        if (info.same_user && windowed.count(info.pid) && seen.insert(info.pid).second) out.push_back(std::move(info));
    return out;
}

}  // namespace orvane::os

namespace orvane::os {

namespace {
std::mutex g_failures_mu;
std::map<std::string, std::uint64_t> g_failures;
std::atomic<FailureHook> g_failure_hook{nullptr};
}  // namespace

void set_failure_hook(FailureHook hook) { g_failure_hook.store(hook); }

void note_failure(const std::string& kind) {
    std::uint64_t count = 0;
    {
        std::lock_guard lock(g_failures_mu);
        count = ++g_failures[kind];
    }
    std::uint64_t p = 1;
    while (p < count) p *= 10;
    if (p != count) return;
    if (FailureHook hook = g_failure_hook.load()) hook(kind, count);
}

std::uint64_t failure_count(const std::string& kind) {
    std::lock_guard lock(g_failures_mu);
    auto it = g_failures.find(kind);
    return it == g_failures.end() ? 0 : it->second;
}

}  // namespace orvane::os

namespace orvane::os {

bool backdrop_supported_for(std::optional<int> major, std::optional<int> build) {
    if (!major || !build) return false;
    return *major > 10 || (*major == 10 && *build >= 22621);
}

std::string current_exception_type() {
    std::string type = "exception";
#ifdef ORVANE_HAVE_CXXABI
    if (const std::type_info* t = abi::__cxa_current_exception_type()) {
        int status = 0;
        char* plain = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
        type = (status == 0 && plain) ? plain : t->name();
        std::free(plain);
    }
#endif
    return type;
}

}  // namespace orvane::os
