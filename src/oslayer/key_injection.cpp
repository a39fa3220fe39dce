#include "oslayer/key_injection.h"

#include <algorithm>
#include <atomic>

namespace orvane::os {

namespace {

std::atomic<KeyInjector*> g_installed_key_injection{nullptr};

void ctrl_chord(std::uint16_t key) {
    KeyInjector& k = key_injector();
    k.wait_for_keys_up();
    k.release_held_modifiers();
    k.send({{KeyStroke::Kind::Key, vk::CONTROL, false, 0},
            {KeyStroke::Kind::Key, key, false, 0},
            {KeyStroke::Kind::Key, key, true, 0},
            {KeyStroke::Kind::Key, vk::CONTROL, true, 0}});
}

}  // namespace

KeyInjector& key_injector() {
    if (KeyInjector* k = g_installed_key_injection.load()) return *k;
    return native_key_injector();
}

void set_key_injector(KeyInjector* injector) { g_installed_key_injection.store(injector); }

std::uint64_t foreground_window() { return key_injector().foreground_window(); }

bool focus_window(std::uint64_t window) { return window != 0 && key_injector().focus_window(window); }

void release_held_modifiers() { key_injector().release_held_modifiers(); }

void send_paste() { ctrl_chord(0x56); }

void send_copy() { ctrl_chord(0x43); }

void send_backspaces(int n) {
    if (n <= 0) return;
    std::vector<KeyStroke> batch;
    batch.reserve(static_cast<std::size_t>(std::min(n, MAX_BACKSPACES)) * 2);
    for (int i = 0; i < std::min(n, MAX_BACKSPACES); ++i) {
        batch.push_back({KeyStroke::Kind::Key, vk::BACK, false, 0});
        batch.push_back({KeyStroke::Kind::Key, vk::BACK, true, 0});
    }
    key_injector().send(batch);
}

}  // namespace orvane::os
