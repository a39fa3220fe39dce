// Scriptable key injection for tests: every batch sent is recorded; the
// system can refuse everything, accept only so many events in all, or bring
// another window to the front after a given batch.  Installs itself while
// it lives.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "oslayer/key_injection.h"

namespace orvane::os::fake {

class FakeKeyInjector final : public KeyInjector {
public:
    FakeKeyInjector();
    ~FakeKeyInjector() override;
    FakeKeyInjector(const FakeKeyInjector&) = delete;
    FakeKeyInjector& operator=(const FakeKeyInjector&) = delete;

    bool can_type() override;
    std::size_t send(const std::vector<KeyStroke>& batch) override;
    std::uint64_t foreground_window() override;
    bool focus_window(std::uint64_t window) override;
    void release_held_modifiers() override;

    // Scripting.
    void set_can_type(bool can);
    void refuse_everything(bool refuse);
    // At most `n` events accepted in all; the batch that crosses it is cut.
    void refuse_after(std::size_t n);
    // Once `batches` batches were sent, `window` is in front.
    void switch_foreground_after(int batches, std::uint64_t window);
    void set_foreground(std::uint64_t window);
    // focus_window brings the window to the front (else it stays behind).
    void set_focus_works(bool works);

    // What happened.
    std::vector<std::vector<KeyStroke>> batches() const;
    std::vector<KeyStroke> all_events() const;
    std::vector<std::uint64_t> focus_requests() const;
    int modifier_releases() const;

private:
    mutable std::mutex mu_;
    bool can_type_ = true;
    bool refuse_all_ = false;
    std::optional<std::size_t> budget_;
    int switch_after_ = -1;
    std::uint64_t switch_to_ = 0;
    std::uint64_t foreground_ = 0x100;
    bool focus_works_ = true;
    std::vector<std::vector<KeyStroke>> batches_;
    std::vector<std::uint64_t> focus_requests_;
    int releases_ = 0;
};

}  // namespace orvane::os::fake
