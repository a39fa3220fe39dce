#include "oslayer/fake/fake_os.h"

namespace orvane::os::fake {

void FakeProcesses::remove(std::int64_t pid) {
    std::lock_guard lock(mu_);
    std::erase_if(table_, [pid](const ProcessInfo& p) { return p.pid == pid; });
}

std::optional<std::string> FakeProcesses::name_of(std::int64_t pid) const {
    std::lock_guard lock(mu_);
    for (const auto& p : table_)
        if (p.pid == pid) return p.name;
    return std::nullopt;
}

void FakePresence::script_foreground(std::vector<std::optional<FakeWindow>> ticks) {
    std::lock_guard lock(mu_);
    foreground_.set(std::move(ticks));
}

void FakePresence::script_idle_ms(std::vector<std::uint64_t> ticks) {
    std::lock_guard lock(mu_);
    idle_ms_.set(std::move(ticks));
}

void FakePresence::script_microphone(std::vector<bool> ticks) {
    std::lock_guard lock(mu_);
    microphone_.set(std::move(ticks));
}

void FakePresence::set_failing(bool failing) {
    std::lock_guard lock(mu_);
    failing_ = failing;
}

int FakePresence::foreground_reads() const {
    std::lock_guard lock(mu_);
    return foreground_reads_;
}

int FakePresence::microphone_reads() const {
    std::lock_guard lock(mu_);
    return microphone_reads_;
}

namespace {
bool fullscreen_first_test(const FakeWindow& w) {
    return w.kind == FakeWindow::Kind::Normal && covers_monitor_within_pixel(w.rect, w.monitor);
}
}  // namespace

std::optional<ForegroundWindow> FakePresence::foreground(bool test_fullscreen) {
    std::optional<FakeWindow> w;
    {
        std::lock_guard lock(mu_);
        ++foreground_reads_;
        if (failing_ || foreground_.empty()) return std::nullopt;
        w = foreground_.take();
        if (!w) return std::nullopt;
        std::erase_if(seen_, [&](const FakeWindow& s) { return s.id == w->id; });
        seen_.push_back(*w);
    }
    // The name comes from the process table, as the real backends read it
    // after the window: a process that has gone by then gives no record.
    const auto name = processes_.name_of(w->pid);
    if (!name || is_own_process(w->pid, *name, system_.pid)) return std::nullopt;
    ForegroundWindow r;
    r.app = *name;
    r.pid = w->pid;
    r.hwnd = w->id;
    r.window_title = w->title;
    if (test_fullscreen) {
        std::lock_guard lock(mu_);
        ++fullscreen_tests_;
    }
    r.is_fullscreen = test_fullscreen && fullscreen_first_test(*w);
    return r;
}

std::optional<FakeWindow> FakePresence::current_window() const {
    if (failing_ || foreground_.empty()) return std::nullopt;
    return foreground_.current();
}

int FakePresence::fullscreen_tests() const {
    std::lock_guard lock(mu_);
    return fullscreen_tests_;
}

bool FakePresence::window_fullscreen(std::uint64_t window) {
    std::lock_guard lock(mu_);
    ++fullscreen_tests_;
    if (window == 0) {
        const auto w = current_window();
        return w && fullscreen_first_test(*w);
    }
    if (failing_) return false;
    for (const auto& s : seen_)
        if (s.id == window) return fullscreen_first_test(s);
    return false;
}

bool FakePresence::foreground_covers_monitor() {
    std::lock_guard lock(mu_);
    const auto w = current_window();
    return w && w->kind != FakeWindow::Kind::Desktop && covers_monitor_exactly(w->rect, w->monitor);
}

double FakePresence::idle_seconds() {
    std::lock_guard lock(mu_);
    if (failing_ || idle_ms_.empty()) return 0.0;
    return idle_seconds_from_ms(idle_ms_.take());
}

void FakePresence::close_window(std::uint64_t id) {
    std::lock_guard lock(mu_);
    closed_.push_back(id);
}

bool FakePresence::window_alive(std::uint64_t window) {
    std::lock_guard lock(mu_);
    if (failing_ || window == 0) return true;
    return std::find(closed_.begin(), closed_.end(), window) == closed_.end();
}

bool FakePresence::microphone_in_use() {
    std::lock_guard lock(mu_);
    ++microphone_reads_;
    if (failing_ || microphone_.empty()) return false;
    return microphone_.take();
}

}  // namespace orvane::os::fake
