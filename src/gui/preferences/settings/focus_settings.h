// The Focus & wellbeing category of the Settings page: SELF-CARE (the
// master switch and the reminders that only mean something while it is
// on), QUICK CAPTURE (voice capture, the text tools and their two hotkey
// fields), VOICE INPUT (microphone, offline model, dictation style, the
// dictionary and the history) and DAILY & WEEKLY SUMMARIES; and the two
// dictation window openers the developer section reuses.
//
// Every control is bound to its registry entry through the page, so it
// follows a change made elsewhere (the two hotkey fields and the KEYBOARD
// SHORTCUTS rows edit the same keys and follow one another that way).  The
// section reaches dictation and the window only through FocusWindow; an
// optional slot left empty disables its button as its comment says.  GUI
// thread only, but for the microphone listing, which runs on a thread of
// its own and comes back through the page's run_on_main.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "core/json.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace orvane {
class DictationDictionary;
class DictationHistory;
}  // namespace orvane
namespace orvane::dictation {
struct InputDevice;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kSelfCareTitle[] = "SELF-CARE";
inline constexpr char kQuickCaptureTitle[] = "QUICK CAPTURE";
inline constexpr char kVoiceInputTitle[] = "VOICE INPUT";
inline constexpr char kSummariesTitle[] = "DAILY & WEEKLY SUMMARIES";

// The anchors of the notes beside this category's controls.
inline constexpr char kSelfCareAnchor[] = "settings.self_care";
inline constexpr char kQuickCapturePolishAnchor[] = "settings.quick_capture_polish";
inline constexpr char kDictationStyleAnchor[] = "settings.dictation_style";

inline constexpr char kNoDictionaryToast[] = "There is no dictation dictionary to show yet.";
inline constexpr char kNoHistoryToast[] = "There is no dictation history to show yet.";
inline constexpr char kHistoryFailedLog[] = "dictation history popup failed: %s";
inline constexpr char kSystemDefaultMic[] = "System Default";

// The minutes a self-care reminder may repeat at.
const std::vector<int>& self_care_minutes();
// The offline model list's text for a model: name, two blanks, a hyphen,
// two blanks, its description.
QString whisper_model_item(const char* name, const char* description);
// The row of the microphone list that the saved values select: a saved
// (trimmed, non-empty) name picks the device of exactly that name, else
// System Default (0); only without a name, a saved whole-number index picks
// the device carrying it.  Rows count System Default as 0.
int saved_mic_row(const std::vector<orvane::dictation::InputDevice>& devices, const json& saved_name,
                  const json& saved_index);

struct FocusWindow {
    // The usable microphones (device index, clean name).  Called on a thread
    // of its own; may throw (then System Default stays alone).  Always given
    // (the window's is the dictation area's listing).
    std::function<std::vector<orvane::dictation::InputDevice>()> list_input_devices;
    // Opens the dictation dictionary window over the store, modally.  No
    // stand-in: while empty, "Open dictation dictionary" is disabled.
    std::function<void(DictationDictionary& store, QWidget* parent)> open_dictionary_window;
    // Creates the dictation history popup over the store and shows it
    // centred; answers the popup.  No stand-in: while empty, "See
    // everything I have dictated" is disabled.
    std::function<QWidget*(DictationHistory& history, QWidget* parent)> show_history_popup;
    // The window's dictation stores (none: the two windows say so).
    std::function<DictationHistory*()> window_history;
    std::function<DictationDictionary*()> window_dictionary;
    // Summons the Rera now.  No stand-in: while empty, "Show me the Rera"
    // is disabled.
    std::function<void()> show_helm;
    // The offline model list changed (the list carries the names as data):
    // the handler asks about a model not yet downloaded and writes the
    // choice.  Always given (the window's is the AI MODE section's).
    std::function<void(QComboBox* list)> on_whisper_model_changed;

    // The window gives every one of them (a test leaves some out to see
    // their buttons disabled).
    template <class Census>
    void describe(Census& c) const {
        c.required("list_input_devices", list_input_devices);
        c.required("open_dictionary_window", open_dictionary_window);
        c.required("show_history_popup", show_history_popup);
        c.required("window_history", window_history);
        c.required("window_dictionary", window_dictionary);
        c.required("show_helm", show_helm);
        c.required("on_whisper_model_changed", on_whisper_model_changed);
    }
};

class FocusSettings : public QObject {
    Q_OBJECT
public:
    // Its toasts go through the UI ports.  Throws std::invalid_argument for
    // a window without the microphone listing or the offline model handler.
    FocusSettings(controls::UiPorts& ui, FocusWindow window, QObject* parent = nullptr);

    // Puts the four builders into the page's table.
    void install(SettingsServices& services);

    surfaces::CollapsibleSection* make_self_care_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_quick_capture_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_voice_input_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_summaries_section(SettingsPage& page, QWidget* parent);

    // Greys every self-care dependent while the master switch is off (a
    // missing switch counts as off); their values stay as they are.
    void sync_self_care_enabled();
    // The two dictation windows over the process's stores; a missing store
    // says so in a warning toast.
    void open_dictation_dictionary();
    void open_dictation_history();
    // The devices listed off the GUI thread arrived: they join System
    // Default and the saved device is selected, writing nothing.
    void take_input_devices(const std::vector<orvane::dictation::InputDevice>& devices);

    FocusWindow& window() { return w_; }

    struct Controls {
        QPointer<QCheckBox> self_care;
        QPointer<QLabel> style_label;
        QPointer<QComboBox> style;
        // Stand up, eye rest, water.
        QPointer<QLabel> reminder_labels[3];
        QPointer<QCheckBox> reminder_on[3];
        QPointer<QComboBox> reminder_minutes[3];
        QPointer<QCheckBox> quick_capture, polish, smart_route, quick_add, helm, screenshot_assist, auto_insert;
        QPointer<QComboBox> capture_mode;
        QPointer<QPushButton> show_helm;
        QPointer<QLineEdit> write_hotkey, rewrite_hotkey;
        QPointer<QComboBox> microphone, offline_model, dictation_style;
        QPointer<QLabel> custom_label;
        QPointer<QLineEdit> custom_instruction;
        QPointer<QLabel> dictionary_text;
        QPointer<QPushButton> open_dictionary, open_history;
        QPointer<QCheckBox> keep_history;
        QPointer<QCheckBox> daily_summary, weekly_summary;
        QPointer<QComboBox> summary_time;
    };
    const Controls& controls() const { return c_; }
    // The widgets that only mean something while self-care is on.
    const std::vector<QPointer<QWidget>>& self_care_children() const { return self_care_children_; }
    int self_care_syncs() const { return self_care_syncs_; }
    // How many device listings came back.
    int mic_listings() const { return mic_listings_; }
    // The history popup the window holds while it shows.
    QWidget* dictation_history_popup() const { return history_popup_; }

private:
    surfaces::CollapsibleSection* new_section(const QString& title, QWidget* parent) const;
    // A warning toast over the page's window.
    void warn(const QString& text);
    void start_mic_listing();
    void on_mic_changed(int row);
    void on_model_changed();
    void on_dictation_style_changed();
    void show_custom_row();
    QWidget* over() const;

    controls::UiPorts& ui_;
    FocusWindow w_;
    QPointer<SettingsPage> page_;
    Controls c_;
    std::vector<QPointer<QWidget>> self_care_children_;
    bool self_care_built_ = false;
    int self_care_syncs_ = 0;
    int mic_listings_ = 0;
    QPointer<QWidget> history_popup_;
};

}  // namespace orvane::gui::settings_page
