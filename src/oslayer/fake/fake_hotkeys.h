// Scriptable global hotkeys for tests: chords can be refused in advance,
// bound chords are listed, and a test either fires their events by hand or
// feeds key events through the real shared filter (on its own thread, as
// the real hotkeys fire on theirs).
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
    HotkeyBinding bind(const std::string& combo, HotkeyCallback callback) override;
    void unbind(int id) override;
    void unbind_all() override;

    // Binding this chord (its stored text, any form parse_chord reads) is
    // refused from now on, with `reason`.
    void refuse(const std::string& chord, std::string reason = "taken by another program");
    // false: bind as the passive path does (no gestures, modifiers alone refused).
    void set_gestures(bool gestures);
    // The chords bound now, in the order they were bound.
    std::vector<Chord> bound() const;
    // Fires an event of every binding of the chord: false when nothing is bound to it.
    bool fire(const Chord& chord, HotkeyEvent event, double held_s = 0);
    // A quick tap as the system reports it: Activated, Pressed, Released for
    // a main key; Pressed, Released, Activated for modifiers alone.
    bool tap(const std::string& chord);
    // One key event through the shared filter of the bound chords.
    SharedHook::Result key(unsigned vk, bool down, double now, bool tagged = false);
    int binds_tried() const;

private:
    struct Entry {
        Chord chord;
        HotkeyCallback callback;
    };
    mutable std::recursive_mutex mu_;
    std::map<int, Entry> bound_;
    std::vector<std::pair<Chord, std::string>> refused_;
    SharedHook hook_;
    bool gestures_ = true;
    int next_id_ = 1;
    int tried_ = 0;
};

}  // namespace orvane::os::fake
