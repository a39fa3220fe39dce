// What the program's start-up asks of areas that are not built yet, as slots
// the owning area fills in and app/ installs.  Each slot starts with a
// stand-in that answers what the start-up gets when that area cannot be
// asked: the bridge cannot run, no restore is staged, usage events go
// nowhere, no global hotkey binds.
//
// Slots are filled before the start-up reads them and never changed after.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QWidget;

namespace orvane {

class ConfigManager;

// A restore staged by the data-safety area and put in place at start.
struct RestoreResult {
    std::string status;  // "applied", "waiting" or "failed"
    int files = 0;
    std::string safety_dir;
};

inline constexpr char kPhoneAppMissing[] = "Phone app card: not part of this build";

// Global hotkeys (the keyboard-hook area).  The stand-in binds nothing.
class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    // Binds the chord saved under `config_key` (or `default_chord`) to
    // `action`; whether the system accepted it.
    virtual bool register_hotkey(const std::string& config_key, const std::string& default_chord,
                                 std::function<void()> action) = 0;
    // The chord in use for the key.
    virtual std::string current(const std::string& config_key, const std::string& default_chord) = 0;
    virtual bool is_registered(const std::string& config_key) = 0;
    // Saves the chord and binds it; whether the system accepted it.
    virtual bool rebind(const std::string& config_key, const std::string& chord) = 0;
    virtual void stop_all() = 0;
};

// Binds nothing: every registration is refused (and logged), the chord in
// use is the default.
class NoHotkeys final : public HotkeyService {
public:
    bool register_hotkey(const std::string& config_key, const std::string&, std::function<void()>) override;
    std::string current(const std::string&, const std::string& default_chord) override { return default_chord; }
    bool is_registered(const std::string&) override { return false; }
    bool rebind(const std::string&, const std::string&) override { return false; }
    void stop_all() override {}
};

struct ShellServices {
    // The desktop bridge program: every argument after the program name;
    // answers the process exit code.
    std::function<int(const std::vector<std::string>& args)> bridge_main;
    // Puts a staged restore in place before any store loads.
    std::function<std::optional<RestoreResult>(const std::string& data_root, const std::string& data_dir)>
        apply_pending_restore;
    // One anonymous usage event (sent only when the person opted in).
    std::function<void(const std::string& event, ConfigManager* config)> track;
    // The phone app card (what the phone app is for, its address and code),
    // shown modally over the parent; returns once it is closed.  The
    // stand-in says in the log that the card is not part of this build.
    std::function<void(QWidget* parent)> open_phone_app;
    // The hotkey manager the start-up creates.
    std::function<std::unique_ptr<HotkeyService>(ConfigManager* config)> make_hotkeys;
};

// The bridge stand-in's line on standard error.
inline constexpr char kBridgeMissing[] = "OrvaneMCP: the desktop bridge is not part of this build";

// The bridge's arguments when `--mcp-bridge` is anywhere after the program
// name: every argument after the program name, the switch included.
std::optional<std::vector<std::string>> bridge_arguments(int argc, const char* const* argv);

// The slots in use: every empty slot answers with its stand-in.
ShellServices& shell_services();
// Fills every empty slot of `s` with its stand-in.
void fill_stand_ins(ShellServices& s);

}  // namespace orvane
