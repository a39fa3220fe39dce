#include "data/clipboard_history.h"

#include <algorithm>

#include "core/prose.h"
#include "core/text.h"

namespace orvane {

ClipboardHistory::ClipboardHistory(int cap, int max_len) : cap_(std::max(cap, 0)), max_len_(max_len) {}

void ClipboardHistory::add(const std::string& raw) {
    const std::string text = trim(raw);
    if (text.empty() || char_count(text) > static_cast<std::size_t>(std::max(max_len_, 0))) return;
    std::lock_guard lock(mu_);
    items_.erase(std::remove(items_.begin(), items_.end(), text), items_.end());
    items_.insert(items_.begin(), text);
    if (static_cast<int>(items_.size()) > cap_) items_.resize(static_cast<std::size_t>(cap_));
}

std::vector<std::string> ClipboardHistory::items() const {
    std::lock_guard lock(mu_);
    return items_;
}

int ClipboardHistory::count() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(items_.size());
}

}  // namespace orvane
