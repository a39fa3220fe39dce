#include "gui/shortcuts/hotkey_manager.h"

#include <QMetaObject>
#include <QPointer>

#include "core/caught.h"
#include "core/config_manager.h"
#include "core/log.h"

namespace orvane::gui::shortcuts {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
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
    return default_chord;
}

os::HotkeyBinding HotkeyManager::bind(const std::string& chord, const std::function<void()>& action) {
    const auto parsed = os::parse_chord(chord);
    if (!parsed) return os::HotkeyBinding{0, "not a chord this program can bind"};
    // A chord with a main key acts when pressed; modifiers alone act when let
    // go, so a longer press that turns into another shortcut does nothing.
    const bool on_release = parsed->key.empty();
    QPointer<HotkeyManager> self(this);
    return hotkeys_->bind(*parsed, [self, action, on_release](os::HotkeyEvent e) {
        const bool fire = on_release ? e == os::HotkeyEvent::Released : e == os::HotkeyEvent::Pressed;
        if (!fire || !action) return;
        // The hotkeys' own thread: the action runs on the GUI thread, and
        // not at all once the manager is gone.
        QMetaObject::invokeMethod(
            self.data(),
            [self, action] {
                if (!self) return;
                try {
                    action();
                } catch (...) {
                    log_caught("hotkeys: an action");
                }
            },
            Qt::QueuedConnection);
    });
}

bool HotkeyManager::register_hotkey(const std::string& config_key, const std::string& default_chord,
                                    std::function<void()> action) {
    const std::string chord = current(config_key, default_chord);
    if (auto old = registered_.find(config_key); old != registered_.end() && old->second.binding)
        hotkeys_->unbind(old->second.binding);
    const os::HotkeyBinding b = bind(chord, action);
    registered_[config_key] = Registration{default_chord, chord, std::move(action), b.id};
    if (!b) {
        last_refusal_ = b.reason;
        log::warningf("Hotkey %s ('%s') did NOT bind: %s", config_key, chord, b.reason);
        return false;
    }
    return true;
}

bool HotkeyManager::is_registered(const std::string& config_key) { return registered_.count(config_key) > 0; }

void HotkeyManager::save(const std::string& config_key, const std::string& chord) {
    if (config_) config_->set({"settings", config_key}, chord);
}

bool HotkeyManager::rebind(const std::string& config_key, const std::string& chord_in) {
    auto it = registered_.find(config_key);
    std::string chord = trimmed(chord_in);
    if (it == registered_.end()) {
        // The feature is off: the chord waits in the settings for its start.
        if (!chord.empty()) {
            try {
                save(config_key, chord);
            } catch (...) {
                log_caught("hotkeys: save a chord");
            }
        }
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
    const os::HotkeyBinding b = bind(chord, r.action);
    if (!b) {
        last_refusal_ = b.reason;
        log::warningf("Hotkey %s ('%s') did NOT bind: %s", config_key, chord, b.reason);
        return false;
    }
    if (r.binding) hotkeys_->unbind(r.binding);
    r.binding = b.id;
    r.chord = chord;
    save(config_key, chord);
    return true;
}

void HotkeyManager::stop_all() {
    for (auto& [key, r] : registered_)
        if (r.binding) {
            hotkeys_->unbind(r.binding);
            r.binding = 0;
        }
}

}  // namespace orvane::gui::shortcuts
