#include "gui/anywhere/shortcuts/snippet_expander.h"

#include <algorithm>

#include "oslayer/key_injection.h"

namespace orvane::gui::shortcuts {

namespace {

// UTF-8 to code points; a broken sequence reads as U+FFFD.
std::u32string code_points(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += cp;
        i += len;
    }
    return out;
}

}  // namespace

SnippetExpander::SnippetExpander(Supplier get_shortcuts, OnMatch on_match, int max_buffer)
    : get_shortcuts_(std::move(get_shortcuts)),
      on_match_(std::move(on_match)),
      max_buffer_(static_cast<std::size_t>(std::max(1, max_buffer))) {}

SnippetExpander::~SnippetExpander() { stop(); }

bool SnippetExpander::start(std::string* error) {
    if (listener_) return true;
    try {
        listener_ = os::listen_keys([this](const os::KeyEvent& e) { on_key(e); }, error);
    } catch (...) {
        listener_.reset();
    }
    return listener_ != nullptr;
}

void SnippetExpander::set_guards(Foreground foreground, Paused paused) {
    std::lock_guard lock(mu_);
    foreground_ = std::move(foreground);
    paused_ = std::move(paused);
}

void SnippetExpander::stop() {
    try {
        listener_.reset();
    } catch (...) {
    }
}

void SnippetExpander::on_key(const os::KeyEvent& e) {
    if (e.tagged) return;  // the program's own typing, before anything else
    if (!e.down) return;
    try {
        std::lock_guard lock(mu_);
        if (paused_) {
            bool paused = true;
            try {
                paused = paused_();
            } catch (...) {
            }
            if (paused) {
                buffer_.clear();
                return;
            }
        }
        if (foreground_) {
            std::uint64_t window = 0;
            bool known = true;
            try {
                window = foreground_();
            } catch (...) {
                known = false;
            }
            if (!known || window != last_window_) buffer_.clear();
            last_window_ = window;
        }
        switch (e.vk) {
            case os::vk::BACK:
                if (!buffer_.empty()) buffer_.pop_back();
                return;
            case os::vk::SPACE:
            case os::vk::RETURN:
            case os::vk::TAB:
            case os::vk::ESCAPE:
                buffer_.clear();
                return;
            default:
                break;
        }
        if (e.ch < 0x20 || e.ch == 0x7F) return;  // arrows, modifiers, function keys: unchanged
        buffer_ += e.ch;
        if (buffer_.size() > max_buffer_) buffer_.erase(0, buffer_.size() - max_buffer_);
        check();
    } catch (...) {
        // A key the watch cannot read changes nothing.
    }
}

void SnippetExpander::check() {
    std::vector<std::string> shortcuts;
    try {
        shortcuts = get_shortcuts_ ? get_shortcuts_() : std::vector<std::string>{};
    } catch (...) {
        return;
    }
    std::vector<std::pair<std::u32string, const std::string*>> wanted;
    for (const std::string& s : shortcuts)
        if (!s.empty()) wanted.emplace_back(code_points(s), &s);
    std::stable_sort(wanted.begin(), wanted.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [cps, text] : wanted) {
        if (!buffer_.ends_with(cps)) continue;
        buffer_.clear();
        try {
            if (on_match_) on_match_(*text);
        } catch (...) {
        }
        return;
    }
}

std::u32string SnippetExpander::buffer() const {
    std::lock_guard lock(mu_);
    return buffer_;
}

}  // namespace orvane::gui::shortcuts
