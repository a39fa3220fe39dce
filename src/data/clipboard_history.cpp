#include "data/clipboard_history.h"

#include <algorithm>

#include "core/prose.h"
#include "core/text.h"

namespace orvane {

namespace {

auto with_text(const std::string& text) {
    return [&text](const ClipboardEntry& e) { return e.text == text; };
}

}  // namespace

ClipboardHistory::ClipboardHistory(int cap, int max_len) : cap_(std::max(cap, 0)), max_len_(max_len) {}

void ClipboardHistory::add(const std::string& raw) {
    const std::string text = trim(raw);
    if (text.empty() || char_count(text) > static_cast<std::size_t>(std::max(max_len_, 0))) return;
    std::lock_guard lock(mu_);
    bool pinned = false;
    if (const auto it = std::find_if(items_.begin(), items_.end(), with_text(text)); it != items_.end()) {
        pinned = it->pinned;
        items_.erase(it);
    }
    items_.insert(items_.begin(), ClipboardEntry{text, pinned});
    trim_locked();
}

void ClipboardHistory::trim_locked() {
    if (static_cast<int>(items_.size()) <= cap_) return;
    std::vector<ClipboardEntry> kept;
    kept.reserve(items_.size());
    for (const ClipboardEntry& e : items_)
        if (e.pinned) kept.push_back(e);
    const int room = std::max(cap_ - static_cast<int>(kept.size()), 0);
    int taken = 0;
    for (const ClipboardEntry& e : items_) {
        if (e.pinned) continue;
        if (taken++ >= room) break;
        kept.push_back(e);
    }
    items_ = std::move(kept);
}

std::vector<ClipboardEntry> ClipboardHistory::items() const {
    std::lock_guard lock(mu_);
    std::vector<ClipboardEntry> out;
    out.reserve(items_.size());
    for (const ClipboardEntry& e : items_)
        if (e.pinned) out.push_back(e);
    for (const ClipboardEntry& e : items_)
        if (!e.pinned) out.push_back(e);
    return out;
}

std::vector<std::string> ClipboardHistory::texts() const {
    std::vector<std::string> out;
    for (ClipboardEntry& e : items()) out.push_back(std::move(e.text));
    return out;
}

void ClipboardHistory::toggle_pin(const std::string& text) {
    std::lock_guard lock(mu_);
    if (const auto it = std::find_if(items_.begin(), items_.end(), with_text(text)); it != items_.end())
        it->pinned = !it->pinned;
}

void ClipboardHistory::remove(const std::string& text) {
    std::lock_guard lock(mu_);
    items_.erase(std::remove_if(items_.begin(), items_.end(), with_text(text)), items_.end());
}

void ClipboardHistory::clear() {
    std::lock_guard lock(mu_);
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const ClipboardEntry& e) { return !e.pinned; }),
                 items_.end());
}

int ClipboardHistory::count() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(items_.size());
}

}  // namespace orvane
