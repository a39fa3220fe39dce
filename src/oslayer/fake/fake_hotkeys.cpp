#include "oslayer/fake/fake_hotkeys.h"

namespace orvane::os::fake {

HotkeyBinding FakeHotkeys::bind(const std::string& combo, HotkeyCallback callback) {
    std::lock_guard lock(mu_);
    ++tried_;
    const auto chord = parse_chord(combo);
    if (!chord) return HotkeyBinding{0, unusable_reason(combo), false};
    for (const auto& [c, reason] : refused_)
        if (c == *chord) return HotkeyBinding{0, reason, false};
    if (!gestures_ && chord->modifier_only()) return HotkeyBinding{0, modifiers_only_passive_reason(combo), false};
    const int id = next_id_++;
    bound_[id] = Entry{*chord, callback};
    if (gestures_) hook_.add(id, *chord, std::move(callback));
    return HotkeyBinding{id, {}, gestures_};
}

void FakeHotkeys::unbind(int id) {
    std::lock_guard lock(mu_);
    bound_.erase(id);
    hook_.remove(id);
}

void FakeHotkeys::unbind_all() {
    std::lock_guard lock(mu_);
    bound_.clear();
    hook_.clear();
}

void FakeHotkeys::refuse(const std::string& chord, std::string reason) {
    if (auto c = parse_chord(chord)) {
        std::lock_guard lock(mu_);
        refused_.emplace_back(*c, std::move(reason));
    }
}

void FakeHotkeys::set_gestures(bool gestures) {
    std::lock_guard lock(mu_);
    gestures_ = gestures;
}

std::vector<Chord> FakeHotkeys::bound() const {
    std::lock_guard lock(mu_);
    std::vector<Chord> out;
    for (const auto& [id, e] : bound_) out.push_back(e.chord);
    return out;
}

bool FakeHotkeys::fire(const Chord& chord, HotkeyEvent event, double held_s) {
    std::vector<HotkeyCallback> callbacks;
    {
        std::lock_guard lock(mu_);
        for (const auto& [id, e] : bound_)
            if (e.chord == chord) callbacks.push_back(e.callback);
    }
    for (const auto& cb : callbacks) call_hotkey(cb, event, held_s);
    return !callbacks.empty();
}

bool FakeHotkeys::tap(const std::string& text) {
    const auto c = parse_chord(text);
    if (!c) return false;
    if (c->modifier_only()) {
        if (!fire(*c, HotkeyEvent::Pressed)) return false;
        fire(*c, HotkeyEvent::Released, 0.05);
        fire(*c, HotkeyEvent::Activated);
        return true;
    }
    if (!fire(*c, HotkeyEvent::Activated)) return false;
    fire(*c, HotkeyEvent::Pressed);
    fire(*c, HotkeyEvent::Released, 0.05);
    return true;
}

SharedHook::Result FakeHotkeys::key(unsigned vk, bool down, double now, bool tagged) {
    std::lock_guard lock(mu_);
    return hook_.filter(KeyInput{vk, down, !down, tagged}, now);
}

int FakeHotkeys::binds_tried() const {
    std::lock_guard lock(mu_);
    return tried_;
}

}  // namespace orvane::os::fake
