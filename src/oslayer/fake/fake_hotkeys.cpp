#include "oslayer/fake/fake_hotkeys.h"

namespace orvane::os::fake {

HotkeyBinding FakeHotkeys::bind(const Chord& chord, HotkeyCallback callback) {
    std::lock_guard lock(mu_);
    ++tried_;
    for (const auto& [c, reason] : refused_)
        if (c == chord) return HotkeyBinding{0, reason};
    for (const auto& [id, e] : bound_)
        if (e.chord == chord) return HotkeyBinding{0, "already bound"};
    const int id = next_id_++;
    bound_[id] = Entry{chord, std::move(callback)};
    return HotkeyBinding{id, {}};
}

void FakeHotkeys::unbind(int id) {
    std::lock_guard lock(mu_);
    bound_.erase(id);
}

void FakeHotkeys::unbind_all() {
    std::lock_guard lock(mu_);
    bound_.clear();
}

void FakeHotkeys::refuse(const std::string& chord, std::string reason) {
    if (auto c = parse_chord(chord)) {
        std::lock_guard lock(mu_);
        refused_.emplace_back(*c, std::move(reason));
    }
}

std::vector<Chord> FakeHotkeys::bound() const {
    std::lock_guard lock(mu_);
    std::vector<Chord> out;
    for (const auto& [id, e] : bound_) out.push_back(e.chord);
    return out;
}

bool FakeHotkeys::fire(const Chord& chord, HotkeyEvent event) {
    HotkeyCallback cb;
    {
        std::lock_guard lock(mu_);
        for (const auto& [id, e] : bound_)
            if (e.chord == chord) cb = e.callback;
    }
    if (!cb) return false;
    cb(event);
    return true;
}

bool FakeHotkeys::tap(const std::string& chord) {
    const auto c = parse_chord(chord);
    if (!c || !fire(*c, HotkeyEvent::Pressed)) return false;
    fire(*c, HotkeyEvent::Released);
    return true;
}

int FakeHotkeys::binds_tried() const {
    std::lock_guard lock(mu_);
    return tried_;
}

}  // namespace orvane::os::fake
