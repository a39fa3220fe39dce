#include "oslayer/fake/fake_key_events.h"

#include <algorithm>

namespace orvane::os::fake {

struct FakeKeyEvents::Listener final : KeyListener {
    Listener(FakeKeyEvents* owner, KeyEventCallback cb) : owner(owner), on_key(std::move(cb)) {}
    ~Listener() override {
        std::lock_guard lock(owner->mu_);
        std::erase(owner->live_, this);
    }
    FakeKeyEvents* owner;
    KeyEventCallback on_key;
};

FakeKeyEvents::FakeKeyEvents() {
    set_key_listener_factory([this](KeyEventCallback cb, std::string* error) -> std::unique_ptr<KeyListener> {
        std::lock_guard lock(mu_);
        if (!refuse_.empty()) {
            if (error) *error = refuse_;
            return nullptr;
        }
        auto l = std::make_unique<Listener>(this, std::move(cb));
        live_.push_back(l.get());
        return l;
    });
}

FakeKeyEvents::~FakeKeyEvents() { set_key_listener_factory({}); }

void FakeKeyEvents::refuse(std::string why) {
    std::lock_guard lock(mu_);
    refuse_ = std::move(why);
}

int FakeKeyEvents::listeners() const {
    std::lock_guard lock(mu_);
    return static_cast<int>(live_.size());
}

void FakeKeyEvents::send(const KeyEvent& e) {
    std::vector<KeyEventCallback> callbacks;
    {
        std::lock_guard lock(mu_);
        for (Listener* l : live_) callbacks.push_back(l->on_key);
    }
    for (const auto& cb : callbacks) cb(e);
}

void FakeKeyEvents::press(unsigned vk, char32_t ch, bool tagged) {
    send(KeyEvent{vk, true, tagged, tagged ? char32_t(0) : ch});
    send(KeyEvent{vk, false, tagged, 0});
}

void FakeKeyEvents::type(const std::u32string& text, bool tagged) {
    for (char32_t c : text) {
        unsigned vk = 0xFF;
        if (c >= U'a' && c <= U'z') vk = 0x41 + (c - U'a');
        else if (c >= U'A' && c <= U'Z') vk = 0x41 + (c - U'A');
        else if (c >= U'0' && c <= U'9') vk = c;
        else if (c == U' ') vk = 0x20;
        press(vk, c, tagged);
    }
}

}  // namespace orvane::os::fake
