#include "ai/screenshots.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QImage>
#include <algorithm>
#include <cmath>

#include "ai/ai_engine.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "core/rounding.h"
#include "core/settings.h"
#include "monitor/lanczos.h"
#include "monitor/privacy.h"
#include "monitor/screen_capture.h"

namespace orvane::ai {

std::string image_key(const std::string& image) {
    return QCryptographicHash::hash(QByteArray::fromStdString(image), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

namespace {

// The number of a monitor choice: a whole number, or a text of digits.
std::optional<long long> monitor_number(const json& choice) {
    if (choice.is_number_integer()) return choice.get<long long>();
    if (choice.is_number_float()) {
        const double d = choice.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9) return static_cast<long long>(d);
        return std::nullopt;
    }
    if (!choice.is_string()) return std::nullopt;
    const std::string s = choice.get<std::string>();
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(s);
}

void fill(QImage& image, int x0, int y0, int x1, int y1, QRgb colour) {
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width() - 1); ++x) image.setPixel(x, y, colour);
}

// A rectangle outline `width` pixels wide, drawn inwards from the box
// (corners inclusive).
void outline(QImage& image, int x0, int y0, int x1, int y1, int width, QRgb colour) {
    if (x1 < x0 || y1 < y0) return;
    fill(image, x0, y0, x1, std::min(y0 + width - 1, y1), colour);
    fill(image, x0, std::max(y1 - width + 1, y0), x1, y1, colour);
    fill(image, x0, y0, std::min(x0 + width - 1, x1), y1, colour);
    fill(image, std::max(x1 - width + 1, x0), y0, x1, y1, colour);
}

}  // namespace

// ------------------------------------------------------------ capture memory

void CaptureMemory::note_hidden(const std::string& key, int hidden) {
    if (hidden <= 0) return;
    auto it = std::find_if(redactions.begin(), redactions.end(), [&](const auto& e) { return e.first == key; });
    if (it != redactions.end()) redactions.erase(it);
    redactions.emplace_back(key, hidden);
    while (redactions.size() > REDACTION_MEMORY) redactions.pop_front();
}

int CaptureMemory::hidden_of(const std::string& key) const {
    for (const auto& [k, n] : redactions)
        if (k == key) return n;
    return 0;
}

void CaptureMemory::remember_recent(double at, std::string image) {
    recent.push_back({at, std::move(image)});
    while (recent.size() > RECENT_SCREENS) recent.pop_front();
}

// ----------------------------------------------------------- monitor choice

std::optional<os::MonitorArea> monitor_for_rect(const std::vector<os::MonitorArea>& monitors,
                                                const os::ScreenRect& rect) {
    std::optional<os::MonitorArea> best;
    long long best_area = 0;
    for (const auto& m : monitors) {
        if (m.width <= 0 || m.height <= 0) continue;
        const long long w = static_cast<long long>(std::min(rect.right, m.left + m.width)) - std::max(rect.left, m.left);
        const long long h = static_cast<long long>(std::min(rect.bottom, m.top + m.height)) - std::max(rect.top, m.top);
        if (w <= 0 || h <= 0) continue;
        if (w * h > best_area) {
            best_area = w * h;
            best = m;
        }
    }
    return best;
}

std::optional<os::MonitorArea> choose_monitor(const std::vector<os::MonitorArea>& monitors, const json& choice,
                                              std::uint64_t hwnd) {
    if (monitors.empty()) return std::nullopt;
    // The shared pipeline counts real monitors from 0 and takes the primary
    // for anything it cannot use.
    const json primary = "primary";
    const bool is_auto = choice.is_string() && choice.get<std::string>() == "auto";
    if (!is_auto) {
        const auto n = monitor_number(choice);
        const long long real = static_cast<long long>(monitors.size()) - 1;
        if (n && *n >= 1 && *n <= real) return screen::pick_monitor(monitors, json(*n - 1));
        return screen::pick_monitor(monitors, primary);
    }
    try {
        if (monitors.size() > 1) {
            os::WindowStack* ws = os::platform().window_stack;
            const std::uint64_t w = hwnd ? hwnd : (ws ? ws->foreground() : 0);
            const auto rect = (ws && w) ? ws->rect(w) : std::nullopt;
            if (rect) {
                const std::vector<os::MonitorArea> real(monitors.begin() + 1, monitors.end());
                if (auto m = monitor_for_rect(real, *rect)) return m;
            }
        }
    } catch (const std::exception& e) {
        log::infof("monitor of the judged window unreadable, capturing the primary: %s", e.what());
    }
    return screen::pick_monitor(monitors, primary);
}

// -------------------------------------------------------------------- box

bool highlight_active_window(QImage& image, const os::MonitorArea& monitor, std::uint64_t hwnd) {
    try {
        os::WindowStack* ws = os::platform().window_stack;
        if (!ws || image.isNull()) return false;
        const std::uint64_t w = hwnd ? hwnd : ws->foreground();
        if (!w) return false;
        const auto rect = ws->rect(w);
        if (!rect) return false;
        // A minimised window shows nowhere, whatever rectangle it keeps.
        if (ws->is_minimised(w).value_or(true)) return false;
        if (monitor.width <= 0 || monitor.height <= 0) return false;
        const double sx = static_cast<double>(image.width()) / monitor.width;
        const double sy = static_cast<double>(image.height()) / monitor.height;
        const auto map = [](int v, int origin, double scale, int limit) {
            const double p = round_half_even((v - origin) * scale);
            return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(limit - 1)));
        };
        const int x0 = map(rect->left, monitor.left, sx, image.width());
        const int x1 = map(rect->right, monitor.left, sx, image.width());
        const int y0 = map(rect->top, monitor.top, sy, image.height());
        const int y1 = map(rect->bottom, monitor.top, sy, image.height());
        if (x1 - x0 < MIN_BOX_PX || y1 - y0 < MIN_BOX_PX) return false;
        const QRgb green = qRgb((HIGHLIGHT_RGB >> 16) & 0xFF, (HIGHLIGHT_RGB >> 8) & 0xFF, HIGHLIGHT_RGB & 0xFF);
        outline(image, x0, y0, x1, y1, HIGHLIGHT_PX + 2, qRgb(0, 0, 0));
        outline(image, x0 + HIGHLIGHT_PX, y0 + HIGHLIGHT_PX, x1 - HIGHLIGHT_PX, y1 - HIGHLIGHT_PX, HIGHLIGHT_PX, green);
        return true;
    } catch (const std::exception& e) {
        log::infof("judged-window box not drawn: %s", e.what());
        return false;
    }
}

// ------------------------------------------------------------ the engine

Capture AIEngine::approved_capture(std::string image) const {
    Capture c;
    c.hidden = hidden_in({image});
    c.image = std::move(image);
    return c;
}

Capture AIEngine::take_screenshot(std::uint64_t hwnd, bool highlight) {
    try {
        os::ScreenGrabber* grabber = os::platform().screen_grabber;
        if (!grabber) throw std::runtime_error("no screen-capture facility");
        const auto monitor = choose_monitor(grabber->monitors(), orvane::settings::screenshot_monitor.get(config_), hwnd);
        if (!monitor) throw std::runtime_error("no monitor to capture");
        // The stack is read before the grab: an unreadable stack, or a
        // private window being judged, means no picture at all.
        const auto layout = screen::read_layout(privacy::sensitive_window_test(&config_), *monitor, hwnd);
        if (!layout) return {};
        const auto grabbed = grabber->grab(*monitor);
        if (!grabbed || grabbed->width <= 0 || grabbed->height <= 0 ||
            grabbed->bgra.size() < static_cast<std::size_t>(grabbed->width) * grabbed->height * 4)
            throw std::runtime_error("the screen could not be grabbed");
        const QImage wrapped(grabbed->bgra.data(), grabbed->width, grabbed->height, grabbed->width * 4,
                             QImage::Format_RGB32);
        const QImage rgb = wrapped.convertToFormat(QImage::Format_RGB888);
        const auto [w, h] =
            screen::downscaled_size(rgb.width(), rgb.height(), orvane::settings::screenshot_max_dim_px.get(config_));
        QImage image = screen::lanczos3_resize(rgb, w, h);
        if (image.isNull()) throw std::runtime_error("the picture could not be resized");
        // Blackout on the pixels that are sent; the box after it, so
        // nothing paints over the box.
        Capture c;
        c.hidden = screen::hide_private_windows(image, *monitor, *layout);
        if (highlight) c.highlighted = highlight_active_window(image, *monitor, layout->judged);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "JPEG", orvane::settings::screenshot_jpeg_quality.get(config_)))
            throw std::runtime_error("JPEG encoding failed");
        c.image = bytes.toBase64().toStdString();
        const double t = now();
        const std::string key = image_key(*c.image);
        std::lock_guard lock(mu_);
        captures_.note_hidden(key, c.hidden);
        captures_.remember_recent(t, *c.image);
        return c;
    } catch (const std::exception& e) {
        log::warningf(CAPTURE_FAILED, e.what());
    }
    return {};
}

void AIEngine::note_hidden(const std::string& image, int hidden) {
    const std::string key = image_key(image);
    std::lock_guard lock(mu_);
    captures_.note_hidden(key, hidden);
}

int AIEngine::hidden_in(const std::vector<std::string>& images) const {
    std::vector<std::string> keys;
    for (const auto& image : images) keys.push_back(image_key(image));
    std::lock_guard lock(mu_);
    int n = 0;
    for (const auto& key : keys) n += captures_.hidden_of(key);
    return n;
}

std::string AIEngine::hidden_windows_note(const std::vector<std::string>& images) const {
    return hidden_in(images) > 0 ? std::string(screen::HIDDEN_WINDOWS_NOTE) : std::string();
}

std::vector<RecentScreen> AIEngine::recent_screens() const {
    std::lock_guard lock(mu_);
    return {captures_.recent.begin(), captures_.recent.end()};
}

}  // namespace orvane::ai
