// Binds the program's hotkeys through the OS layer's global hotkeys: one
// registration per feature, the chord read from the configuration, the
// action (or the gesture's press, release and abort) run on the GUI thread.
// A rebind tries the new chord before it lets the old one go, so a refused
// chord never leaves a feature without its hotkey.
#pragma once

#include <QObject>
#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "core/shell_services.h"
#include "oslayer/hotkeys.h"

namespace orvane::gui::shortcuts {

class HotkeyManager final : public QObject, public HotkeyService {
    Q_OBJECT
public:
    // `hotkeys` null: the ones in use (os::global_hotkeys()).
    explicit HotkeyManager(ConfigManager* config, os::GlobalHotkeys* hotkeys = nullptr, QObject* parent = nullptr);
    ~HotkeyManager() override;

    bool register_hotkey(const std::string& config_key, const std::string& default_chord,
                         std::function<void()> action) override;
    // With a gesture, the chord's press, release (seconds held, measured on
    // the hotkeys' thread) and abort go to it and a tap is never also an
    // action; the action runs only where the system cannot report them.
    bool register_gesture(const std::string& config_key, const std::string& default_chord,
                          std::function<void()> action, HotkeyGesture* gesture) override;
    std::string current(const std::string& config_key, const std::string& default_chord) override;
    bool is_registered(const std::string& config_key) override;
    bool rebind(const std::string& config_key, const std::string& chord) override;
    // Rebinds to `default_chord`, else to the default given at registration;
    // false when there is neither.
    bool reset(const std::string& config_key, const std::string& default_chord = {});
    void stop_all() override;

    // Why the last bind or rebind was refused (for the person's warning).
    const std::string& last_refusal() const { return last_refusal_; }

private:
    struct Registration {
        std::string default_chord;
        std::string chord;
        std::function<void()> action;
        HotkeyGesture* gesture = nullptr;
        int binding = 0;
    };
    os::HotkeyBinding bind(const std::string& config_key, const std::string& chord, const Registration& r);
    void save(const std::string& config_key, const std::string& chord);

    ConfigManager* config_;
    os::GlobalHotkeys* hotkeys_;
    std::map<std::string, Registration> registered_;
    std::string last_refusal_;
};

}  // namespace orvane::gui::shortcuts
