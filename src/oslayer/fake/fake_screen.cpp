#include <algorithm>

#include "oslayer/fake/fake_os.h"

namespace orvane::os::fake {

// ------------------------------------------------------------ window stack

void FakeWindowStack::set_windows(std::vector<FakeStackWindow> windows) {
    std::lock_guard lock(mu_);
    windows_ = std::move(windows);
    ++changes_;
}

void FakeWindowStack::set_foreground(std::uint64_t window) {
    std::lock_guard lock(mu_);
    foreground_ = window;
}

void FakeWindowStack::refuse_list(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_ = refuse;
}

void FakeWindowStack::set_process(std::int64_t pid, std::optional<std::string> name) {
    std::lock_guard lock(mu_);
    processes_[pid] = std::move(name);
    ++changes_;
}

void FakeWindowStack::count_changes(bool on) {
    std::lock_guard lock(mu_);
    counting_ = on;
}

void FakeWindowStack::changed() {
    std::lock_guard lock(mu_);
    ++changes_;
}

int FakeWindowStack::counting_stops() const {
    std::lock_guard lock(mu_);
    return counting_stops_;
}

std::optional<std::uint64_t> FakeWindowStack::change_count() {
    std::lock_guard lock(mu_);
    if (!counting_) return std::nullopt;
    return changes_;
}

void FakeWindowStack::stop_counting_changes() {
    std::lock_guard lock(mu_);
    ++counting_stops_;
}

int FakeWindowStack::title_reads() const {
    std::lock_guard lock(mu_);
    return title_reads_;
}

int FakeWindowStack::process_name_reads() const {
    std::lock_guard lock(mu_);
    return process_name_reads_;
}

std::optional<FakeStackWindow> FakeWindowStack::find(std::uint64_t window) const {
    for (const auto& w : windows_)
        if (w.handle == window) return w;
    return std::nullopt;
}

std::optional<std::vector<std::uint64_t>> FakeWindowStack::top_level() {
    std::lock_guard lock(mu_);
    if (refuse_) return std::nullopt;
    std::vector<std::uint64_t> out;
    for (const auto& w : windows_)
        if (w.handle != 0) out.push_back(w.handle);
    return out;
}

std::uint64_t FakeWindowStack::foreground() {
    std::lock_guard lock(mu_);
    return foreground_;
}

#define FAKE_FACT(method, field, type)                    \
    std::optional<type> FakeWindowStack::method(std::uint64_t window) { \
        std::lock_guard lock(mu_);                         \
        auto w = find(window);                             \
        if (!w) return std::nullopt;                       \
        return w->field;                                   \
    }

FAKE_FACT(is_visible, visible, bool)
FAKE_FACT(is_minimised, minimised, bool)
FAKE_FACT(is_cloaked, cloaked, bool)
FAKE_FACT(rect, rect, ScreenRect)
FAKE_FACT(opacity, opacity, WindowOpacity)
FAKE_FACT(pid, pid, std::int64_t)
FAKE_FACT(is_tool_window, tool_window, bool)
FAKE_FACT(work_area, work_area, ScreenRect)
#undef FAKE_FACT

std::optional<std::string> FakeWindowStack::title(std::uint64_t window) {
    std::lock_guard lock(mu_);
    ++title_reads_;
    auto w = find(window);
    if (!w) return std::nullopt;
    return w->title;
}

std::optional<std::string> FakeWindowStack::process_name(std::int64_t pid) {
    std::lock_guard lock(mu_);
    ++process_name_reads_;
    auto it = processes_.find(pid);
    if (it == processes_.end()) return std::nullopt;
    return it->second;
}

// ------------------------------------------------------------- screen grab

void FakeScreenGrabber::set_monitors(std::vector<MonitorArea> monitors) {
    std::lock_guard lock(mu_);
    monitors_ = std::move(monitors);
}

void FakeScreenGrabber::set_background(std::uint32_t rgb) {
    std::lock_guard lock(mu_);
    background_ = rgb;
}

void FakeScreenGrabber::set_paint(std::vector<Paint> paint) {
    std::lock_guard lock(mu_);
    paint_ = std::move(paint);
}

void FakeScreenGrabber::fail_grabs(bool fail) {
    std::lock_guard lock(mu_);
    fail_ = fail;
}

void FakeScreenGrabber::on_grab(std::function<void(const MonitorArea&)> hook) {
    std::lock_guard lock(mu_);
    hook_ = std::move(hook);
}

int FakeScreenGrabber::grabs() const {
    std::lock_guard lock(mu_);
    return grabs_;
}

std::optional<MonitorArea> FakeScreenGrabber::last_grab() const {
    std::lock_guard lock(mu_);
    return last_;
}

std::vector<MonitorArea> FakeScreenGrabber::monitors() {
    std::lock_guard lock(mu_);
    return monitors_;
}

std::optional<ScreenImage> FakeScreenGrabber::grab(const MonitorArea& area) {
    std::function<void(const MonitorArea&)> hook;
    {
        std::lock_guard lock(mu_);
        hook = hook_;
    }
    if (hook) hook(area);
    std::lock_guard lock(mu_);
    ++grabs_;
    last_ = area;
    if (fail_ || area.width <= 0 || area.height <= 0) return std::nullopt;
    ScreenImage img;
    img.width = area.width;
    img.height = area.height;
    img.bgra.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height) * 4);
    auto fill = [&](int x0, int y0, int x1, int y1, std::uint32_t rgb) {
        x0 = std::max(x0 - area.left, 0);
        y0 = std::max(y0 - area.top, 0);
        x1 = std::min(x1 - area.left, area.width);
        y1 = std::min(y1 - area.top, area.height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = &img.bgra[(static_cast<std::size_t>(y) * area.width + x) * 4];
                p[0] = rgb & 0xFF;
                p[1] = (rgb >> 8) & 0xFF;
                p[2] = (rgb >> 16) & 0xFF;
                p[3] = 0xFF;
            }
    };
    fill(area.left, area.top, area.left + area.width, area.top + area.height, background_);
    for (const auto& p : paint_) fill(p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, p.rgb);
    return img;
}

}  // namespace orvane::os::fake
