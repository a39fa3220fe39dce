#include "gui/anywhere/shortcuts/hotkey_manager.h"

#include <QMetaObject>
#include <QPointer>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/handover.h"
#include "core/log.h"

namespace orvane::gui::shortcuts {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// What the GUI thread does with one event of a binding.
void deliver(os::HotkeyEvent e, double held, const std::function<void()>& action, HotkeyGesture* gesture,
             bool gestures) {
    if (gesture && gestures) {
        switch (e) {
            case os::HotkeyEvent::Pressed: gesture->pressed(); break;
            case os::HotkeyEvent::Released: gesture->released(held); break;
            case os::HotkeyEvent::Aborted: gesture->aborted(); break;
            case os::HotkeyEvent::Activated: break;  // a tap is the gesture's, never also an action
        }
        return;
    }
    if (e == os::HotkeyEvent::Activated && action) action();
}

}  // namespace

HotkeyManager::HotkeyManager(ConfigManager* config, os::GlobalHotkeys* hotkeys, QObject* parent)
    : QObject(parent), config_(config), hotkeys_(hotkeys ? hotkeys : &os::global_hotkeys()) {}

HotkeyManager::~HotkeyManager() { stop_all(); }

std::string HotkeyManager::current(const std::string& config_key, const std::string& default_chord) {
    if (config_) {
        try {
            const json v = config_->setting(config_key);
            if (v.is_string()) {
                const std::string s = trimmed(v.get<std::string>());
                if (!s.empty()) return s;
            }
        } catch (...) {
            log_caught("hotkeys: read a chord");
        }
    }
    return trimmed(default_chord);
}

os::HotkeyBinding HotkeyManager::bind(const std::string& config_key, const std::string& chord, const Registration& r) {
    os::HotkeyBinding b;
    try {
        // Whether the binding reports gestures is known once bind answers;
        // every event reaches the GUI thread after that.
        auto gestures = std::make_shared<std::atomic<bool>>(false);
        QPointer<HotkeyManager> self(this);
        b = hotkeys_->bind(chord, [self, action = r.action, gesture = r.gesture, gestures](os::HotkeyEvent e,
                                                                                           double held) {
            // The hotkeys' own thread: the work runs on the GUI thread, and
            // not at all once the manager is gone.
            queue_on(self.data(), [self, action, gesture, gestures, e, held] {
                if (!self) return;
                try {
                    deliver(e, held, action, gesture, gestures->load());
                } catch (...) {
                    log_caught("hotkeys: an action");
                }
            });
        });
        gestures->store(b.gestures);
    } catch (const std::exception& e) {
        log::warningf("Hotkey %s ('%s') failed to bind: %s", config_key, chord, std::string(e.what()));
        last_refusal_ = e.what();
        return os::HotkeyBinding{};
    }
    if (!b) {
        last_refusal_ = b.reason.empty() ? "unknown reason" : b.reason;
        log::warningf("Hotkey %s ('%s') did NOT bind: %s", config_key, chord, last_refusal_);
    }
    return b;
}

bool HotkeyManager::register_hotkey(const std::string& config_key, const std::string& default_chord,
                                    std::function<void()> action) {
    return register_gesture(config_key, default_chord, std::move(action), nullptr);
}

bool HotkeyManager::register_gesture(const std::string& config_key, const std::string& default_chord,
                                     std::function<void()> action, HotkeyGesture* gesture) {
    const std::string chord = current(config_key, default_chord);
    if (auto old = registered_.find(config_key); old != registered_.end() && old->second.binding)
        hotkeys_->unbind(old->second.binding);
    Registration r{trimmed(default_chord), chord, std::move(action), gesture, 0};
    r.binding = bind(config_key, chord, r).id;
    const bool ok = r.binding != 0;
    registered_[config_key] = std::move(r);
    return ok;
}

bool HotkeyManager::is_registered(const std::string& config_key) { return registered_.count(config_key) > 0; }

void HotkeyManager::save(const std::string& config_key, const std::string& chord) {
    if (!config_) return;
    try {
        config_->set({"settings", config_key}, chord);
    } catch (...) {
        log_caught("hotkeys: save a chord");
    }
}

bool HotkeyManager::rebind(const std::string& config_key, const std::string& chord_in) {
    auto it = registered_.find(config_key);
    std::string chord = trimmed(chord_in);
    if (it == registered_.end()) {
        // The feature is off: the chord waits in the settings for its start.
        if (!chord.empty()) save(config_key, chord);
        return false;
    }
    Registration& r = it->second;
    if (chord.empty()) chord = r.default_chord;
    if (r.binding && os::parse_chord(chord) == os::parse_chord(r.chord)) {
        save(config_key, chord);
        r.chord = chord;
        return true;
    }
    // The new chord first: on a refusal the old binding and setting stay.
    const os::HotkeyBinding b = bind(config_key, chord, r);
    if (!b) return false;
    if (r.binding) hotkeys_->unbind(r.binding);
    r.binding = b.id;
    r.chord = chord;
    save(config_key, chord);
    return true;
}

bool HotkeyManager::reset(const std::string& config_key, const std::string& default_chord) {
    std::string chord = trimmed(default_chord);
    if (chord.empty())
        if (auto it = registered_.find(config_key); it != registered_.end()) chord = it->second.default_chord;
    if (chord.empty()) return false;
    return rebind(config_key, chord);
}

void HotkeyManager::stop_all() {
    for (auto& [key, r] : registered_)
        if (r.binding) {
            try {
                hotkeys_->unbind(r.binding);
            } catch (...) {
            }
            r.binding = 0;
        }
}

}  // namespace orvane::gui::shortcuts
