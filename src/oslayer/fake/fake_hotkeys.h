// Scriptable global hotkeys for tests: chords can be refused in advance,
// bound chords are listed, and a test fires their events by hand (on its
// own thread, as the real hotkeys fire on theirs).
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "oslayer/hotkeys.h"

namespace orvane::os::fake {

class FakeHotkeys final : public GlobalHotkeys {
public:
    HotkeyBinding bind(const Chord& chord, HotkeyCallback callback) override;
    void unbind(int id) override;
    void unbind_all() override;

    // Binding this chord (its stored text, any form parse_chord reads) is
    // refused from now on, with `reason`.
    void refuse(const std::string& chord, std::string reason = "taken by another program");
    // The chords bound now, in the order they were bound.
    std::vector<Chord> bound() const;
    // Fires the events of a bound chord: false when nothing is bound to it.
    bool fire(const Chord& chord, HotkeyEvent event);
    // Pressed then Released.
    bool tap(const std::string& chord);
    int binds_tried() const;

private:
    struct Entry {
        Chord chord;
        HotkeyCallback callback;
    };
    mutable std::mutex mu_;
    std::map<int, Entry> bound_;
    std::vector<std::pair<Chord, std::string>> refused_;
    int next_id_ = 1;
    int tried_ = 0;
};

}  // namespace orvane::os::fake
