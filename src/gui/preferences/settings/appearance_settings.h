// The Appearance category of the Settings page: APPEARANCE & COMPANION
// (theme, accent swatches, the companion window's look, start at log-on and
// how Orvane shows up then, the splash), KEYBOARD SHORTCUTS (every global
// hotkey, rebound live) and ACCESSIBILITY; and the handler that stores the
// personal AI key for the field that asks for it.
//
// The handlers write at once and apply what can be applied while running;
// the UI size and the readable font wait for the next start and say so.
// The section reaches the window only through AppearanceWindow, and shows
// its colour dialog and toasts through the UI ports; the log-on entry is
// the OS layer's.  GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvane {
class ConfigManager;
class HotkeyService;
}  // namespace orvane
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}
namespace orvane::gui::shortcuts {
class KeyCaptureButton;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kAppearanceTitle[] = "APPEARANCE & COMPANION";
inline constexpr char kShortcutsTitle[] = "KEYBOARD SHORTCUTS";
inline constexpr char kAccessibilityTitle[] = "ACCESSIBILITY";

inline constexpr char kLightModeToast[] = "Light mode is still in the works, so things stay dark for now.";
inline constexpr char kAccentToast[] = "Accent updated - restart Orvane to fully apply.";
inline constexpr char kAccentDialogTitle[] = "Pick an accent color";
inline constexpr char kScaleNormalNote[] = "Restart Orvane to return to the normal size.";
inline constexpr char kScaleOtherNote[] = "Restart Orvane for the new size to take effect.";
inline constexpr char kFontToast[] = "Restart Orvane to apply the font change";
inline constexpr char kShortcutsResetToast[] = "Shortcuts reset to defaults \u2713";
inline constexpr char kLogonFailedToast[] = "Couldn't change whether Orvane starts when you log in.";
// What saving the personal key says: where it went, then what the vendor
// said of it.
inline constexpr char kKeySavedToast[] = "Your API key is saved in %1.  Checking it with Anthropic\u2026";
inline constexpr char kKeyWaitingToast[] =
    "Waiting for your keyring\u2026  Your API key works for this run meanwhile, and it is saved in %1 once that "
    "answers.  Checking it with Anthropic\u2026";
inline constexpr char kKeySavedNowToast[] = "Your API key is saved in %1 now.";
inline constexpr char kKeyRemovedToast[] = "Your API key was removed.";
inline constexpr char kKeyAcceptedToast[] = "Anthropic accepted your API key: the AI now runs on it.";
inline constexpr char kKeyRefusedToast[] =
    "Anthropic did not accept this API key.  Check that you copied all of it, or make a new one in the Anthropic "
    "console.";
// %1: where the key is, as the credential state has it (saved; saved once
// the keyring answers; in memory only).
inline constexpr char kKeyUnreachableToast[] =
    "Anthropic could not be reached to check your API key.  %1, and it is tried again at the next AI request.";
inline constexpr char kKeyUnsureToast[] =
    "Anthropic did not say whether your API key works (it may be busy).  %1, and it is tried at the next AI "
    "request.";
inline constexpr char kKeyIsSaved[] = "It is saved";
// %1: the store's name.
inline constexpr char kKeyIsSavedOnceAnswered[] = "It works meanwhile and is saved in %1 once your keyring answers";
inline constexpr char kKeyIsInMemoryOnly[] = "It is kept in memory only until Orvane closes";
inline constexpr char kConflictPrefix[] = "Conflicting shortcuts: ";
inline constexpr char kConflictSuffix[] = ".  Each combo should be unique.";
// The anchor of the fullscreen switch's note.
inline constexpr char kSuppressFullscreenAnchor[] = "settings.suppress_fullscreen";

// The log-on switch's label on this system.
QString logon_label();
// The start-up list's tooltip while the log-on switch is off.
QString startup_mode_disabled_tip();
// One swatch's style: 22 px round, its own colour, a white ring when active.
QString accent_swatch_qss(const QString& color, bool selected);
// "#" and six lower-case hexadecimal digits for a readable colour (three or
// six digits, with or without "#"); nothing otherwise.
std::optional<QString> normalize_custom_accent(const QString& text);

struct AppearanceWindow {
    // Both AI engines drop their model client (rebuilt at their next call).
    std::function<void()> invalidate_ai_clients;
    // The floating companion window; null while there is none.
    std::function<QWidget*()> chat_window;
    std::function<void()> chat_apply_theme;
    std::function<void()> chat_show_and_raise;
    // The hotkey manager; null while there is none (then a chord is only saved).
    std::function<HotkeyService*()> hotkeys;
    // Whether a signed-in session is saved.  Always given.
    std::function<bool()> signed_in;
    // Stores (or, empty, clears) the personal key; may throw.  Always given.
    std::function<void(const std::string& key)> set_api_key;
    // Asks the model vendor, off the GUI thread, whether it takes the key;
    // `done` runs on the GUI thread.  Always given: the toast says the key
    // is being checked.
    std::function<void(const std::string& key, std::function<void(int verdict)> done)> check_api_key;

    // The window gives every one of them.
    template <class Census>
    void describe(Census& c) const {
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("chat_window", chat_window);
        c.required("chat_apply_theme", chat_apply_theme);
        c.required("chat_show_and_raise", chat_show_and_raise);
        c.required("hotkeys", hotkeys);
        c.required("signed_in", signed_in);
        c.required("set_api_key", set_api_key);
        c.required("check_api_key", check_api_key);
    }
};

class AppearanceSettings : public QObject {
    Q_OBJECT
public:
    // Throws std::invalid_argument for a window without `signed_in`,
    // `set_api_key` or `check_api_key`.
    AppearanceSettings(controls::UiPorts& ui, AppearanceWindow window, QObject* parent = nullptr);

    // Puts the three builders into the page's table, and the swatch repaint
    // into its hooks.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_appearance_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_shortcuts_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_accessibility_section(SettingsPage& page, QWidget* parent);

    // ----- handlers
    void autosave_theme();
    // A preset by name, or a custom colour; the companion's palette change
    // comes through set_accent_from_text.
    void set_accent_palette(const QString& name, const QString& custom_hex = {});
    void set_accent_from_text(const QString& value);
    void pick_custom_accent();
    void refresh_accent_swatches();
    // Writes one companion look key under chat_widget; false (no pill) when
    // it was not stored.
    bool autosave_chat_widget(const QString& key, const json& value);
    void on_autostart_toggled(bool on);
    void save_startup_appearance();
    std::string startup_mode_value() const;
    // The tray picked a mode: the list shows it, nothing is saved.
    void refresh_startup_mode_combo();
    void sync_startup_mode_enabled(std::optional<bool> on = std::nullopt);
    void on_splash_toggled(bool on);
    void on_ui_scale_changed(int index);
    void on_high_contrast_changed(bool on);
    void on_reduce_motion_changed(bool on);
    void on_readable_font_changed(bool on);
    // The personal key field's editing finished.
    void autosave_api_key(SettingsPage& page, QLineEdit* field);

    void on_shortcut_captured(const QString& key, const QString& combo);
    void reset_shortcut(const QString& key, bool recheck = true);
    void reset_all_shortcuts();
    void check_shortcut_conflicts();
    void show_shortcuts_cheatsheet();

    AppearanceWindow& window() { return w_; }

    struct Controls {
        QPointer<QComboBox> theme, companion_style, sidebar_position, startup_mode;
        std::vector<QPointer<QPushButton>> accent_swatches;
        QPointer<QPushButton> custom_accent;
        QPointer<QCheckBox> always_on_top, show_on_startup, logon, splash;
        QPointer<QComboBox> ui_scale;
        QPointer<QLabel> scale_note;
        QPointer<QCheckBox> high_contrast, reduce_motion, reopen_last_tab, readable_font, suppress_fullscreen,
            auto_quiet;
        QPointer<QPushButton> show_cheat_sheet, reset_all;
        // By settings key, in table order.
        std::map<QString, QPointer<shortcuts::KeyCaptureButton>> shortcut_buttons;
        std::map<QString, QPointer<QPushButton>> shortcut_resets;
        QPointer<QLabel> shortcut_conflicts;
        QPointer<QWidget> cheat_sheet;
    };
    const Controls& controls() const { return c_; }
    // How many times the conflict line was worked out.
    int conflict_checks() const { return conflict_checks_; }

private:
    surfaces::CollapsibleSection* new_section(const QString& title, QWidget* parent) const;
    void toast(int kind, const QString& text);
    // After a save: where the key went, and the vendor's word on it.
    void tell_key_outcome(ConfigManager& config, const std::string& key);
    // The keyring answered a write this section asked for.
    void on_key_write_answer();
    // Saves a chord under its settings key, with the pill.
    bool save_chord(const QString& key, const std::string& chord);
    void apply_theme_now();
    HotkeyService* hotkey_service() const;

    controls::UiPorts& ui_;
    AppearanceWindow w_;
    QPointer<SettingsPage> page_;
    Controls c_;
    std::map<QString, std::string> shortcut_defaults_;
    // A key saved while the keyring had not answered: said once it has.
    bool key_write_waiting_ = false;
    ConfigManager* key_config_ = nullptr;
    QPointer<SettingsPage> key_page_;
    int conflict_checks_ = 0;
};

}  // namespace orvane::gui::settings_page
