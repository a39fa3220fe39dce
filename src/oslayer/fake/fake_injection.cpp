#include "oslayer/fake/fake_injection.h"

#include <algorithm>

namespace orvane::os::fake {

FakeKeyInjector::FakeKeyInjector() { set_key_injector(this); }

FakeKeyInjector::~FakeKeyInjector() { set_key_injector(nullptr); }

bool FakeKeyInjector::can_type() {
    std::lock_guard lock(mu_);
    return can_type_;
}

std::size_t FakeKeyInjector::send(const std::vector<KeyStroke>& batch) {
    std::lock_guard lock(mu_);
    std::size_t accepted = batch.size();
    if (refuse_all_) accepted = 0;
    if (budget_) {
        accepted = std::min(accepted, *budget_);
        *budget_ -= accepted;
    }
    batches_.emplace_back(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(accepted));
    if (switch_after_ >= 0 && static_cast<int>(batches_.size()) >= switch_after_) {
        foreground_ = switch_to_;
        switch_after_ = -1;
    }
    return accepted;
}

std::uint64_t FakeKeyInjector::foreground_window() {
    std::lock_guard lock(mu_);
    return foreground_;
}

bool FakeKeyInjector::focus_window(std::uint64_t window) {
    std::lock_guard lock(mu_);
    focus_requests_.push_back(window);
    if (focus_works_ && window != 0) foreground_ = window;
    return window != 0 && foreground_ == window;
}

void FakeKeyInjector::release_held_modifiers() {
    std::lock_guard lock(mu_);
    ++releases_;
}

void FakeKeyInjector::set_can_type(bool can) {
    std::lock_guard lock(mu_);
    can_type_ = can;
}

void FakeKeyInjector::refuse_everything(bool refuse) {
    std::lock_guard lock(mu_);
    refuse_all_ = refuse;
}

void FakeKeyInjector::refuse_after(std::size_t n) {
    std::lock_guard lock(mu_);
    budget_ = n;
}

void FakeKeyInjector::switch_foreground_after(int batches, std::uint64_t window) {
    std::lock_guard lock(mu_);
    switch_after_ = batches;
    switch_to_ = window;
}

void FakeKeyInjector::set_foreground(std::uint64_t window) {
    std::lock_guard lock(mu_);
    foreground_ = window;
}

void FakeKeyInjector::set_focus_works(bool works) {
    std::lock_guard lock(mu_);
    focus_works_ = works;
}

std::vector<std::vector<KeyStroke>> FakeKeyInjector::batches() const {
    std::lock_guard lock(mu_);
    return batches_;
}

std::vector<KeyStroke> FakeKeyInjector::all_events() const {
    std::lock_guard lock(mu_);
    std::vector<KeyStroke> out;
    for (const auto& b : batches_) out.insert(out.end(), b.begin(), b.end());
    return out;
}

std::vector<std::uint64_t> FakeKeyInjector::focus_requests() const {
    std::lock_guard lock(mu_);
    return focus_requests_;
}

int FakeKeyInjector::modifier_releases() const {
    std::lock_guard lock(mu_);
    return releases_;
}

}  // namespace orvane::os::fake
