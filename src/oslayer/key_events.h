// The stream of key events of the whole machine, for a listener that only
// watches (it never takes a key from anyone): each event says which key,
// down or up, whether the program injected it itself, and for a press the
// character it types under the active keyboard layout with Shift and AltGr.
// Each listener has its own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace orvane::os {

struct KeyEvent {
    unsigned vk = 0;       // virtual key (Windows numbering); 0 when unknown
    bool down = false;     // else up
    bool tagged = false;   // the program's own synthetic key
    char32_t ch = 0;       // the printable character a press types; 0 for none
};

// Running while it lives; destroying it stops the thread (it is never
// called again after that).
class KeyListener {
public:
    virtual ~KeyListener() = default;
};

using KeyEventCallback = std::function<void(const KeyEvent&)>;

// Starts a listener on a thread of its own; nullptr, with why in `error`,
// when the system offers no such stream or it cannot start.
std::unique_ptr<KeyListener> listen_keys(KeyEventCallback on_key, std::string* error = nullptr);

// The backend's own.
std::unique_ptr<KeyListener> native_listen_keys(KeyEventCallback on_key, std::string* error);

// Tests put a factory in place of the backend; an empty one gives the
// backend back.
using KeyListenerFactory = std::function<std::unique_ptr<KeyListener>(KeyEventCallback, std::string*)>;
void set_key_listener_factory(KeyListenerFactory factory);

}  // namespace orvane::os
