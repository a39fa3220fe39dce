// The Local AI settings section: switch local AI on, pick the model, read
// a status line, install, delete and test models, switch the program to
// fully local mode and, under an Advanced fold, pick a separate vision
// model, the backend (embedded or an Ollama server) and the server's
// address.  It also finishes a choice of fully local mode made elsewhere.
//
// It reaches the window only through `LocalAiWindow`.  Every box it shows
// goes through the UI ports, the model dialogs through
// `LocalAiSeams::dialogs`, and every provider it asks is made by
// `LocalAiSeams::make_provider`, so tests read the texts and script the
// answers.  The status check, the quick test and the availability checks
// run on a worker thread; their results come back through the window's
// `run_on_main` and are dropped once the section is gone.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace orvane {
class AIEngine;
class ConfigManager;
namespace ai::local {
struct ModelEntry;
class LlmEngine;
}  // namespace ai::local
}  // namespace orvane

namespace orvane::gui::surfaces {
class CollapsibleSection;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

// What the section asks of the window, and nothing more.
struct LocalAiWindow {
    ConfigManager* config = nullptr;
    // The monitor's engine when there is one, else the window's own (null
    // when neither exists yet).
    std::function<std::shared_ptr<AIEngine>()> engine;
    // Both engines drop their model client (rebuilt at their next call).
    std::function<void()> invalidate_ai_clients;
    std::function<void()> refresh_privacy_status;
    // Selects a Settings category; true when it landed.
    std::function<bool(const QString& category)> open_settings_category;
    std::function<bool(const QString& label)> switch_to_tab;
    // Hands a callable to the GUI thread (callable from any thread); always
    // given.
    std::function<void(std::function<void()>)> run_on_main;
    // The collapsible section holding the body.
    QPointer<surfaces::CollapsibleSection> section;
    // The AI mode section's radio buttons by privacy mode value (null until
    // that section exists; ticking one runs that section's own handler).
    const std::map<QString, QPointer<QAbstractButton>>* ai_mode_buttons = nullptr;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("engine", engine);
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("refresh_privacy_status", refresh_privacy_status);
        c.required("open_settings_category", open_settings_category);
        c.required("switch_to_tab", switch_to_tab);
        c.required("run_on_main", run_on_main);
        c.required("section", section);
        c.required("ai_mode_buttons", ai_mode_buttons);
    }
};

// What the section asks of a local provider.
class LocalProvider {
public:
    virtual ~LocalProvider() = default;
    virtual bool is_available() = 0;
    // {reachable, models, selected_model, endpoint, error}.
    virtual json status() = 0;
    // Names a server holds (the Ollama backend).
    virtual std::vector<std::string> list_models() = 0;
    virtual std::pair<bool, std::string> quick_test() = 0;
};

// The model dialogs, as seams: the program's are the installer and the
// deleter run modally through the UI ports.
struct LocalAiDialogs {
    // The installer, modal: what it installed, if anything.
    std::function<std::optional<ai::local::ModelEntry>(QWidget* parent, bool force_vision)> install;
    // The deleter, modal, unloading through `unload`: the ids it deleted.
    std::function<std::vector<std::string>(QWidget* parent, std::function<void(const std::string&)> unload)> remove;

    template <class Census>
    void describe(Census& c) const {
        c.required("install", install);
        c.required("remove", remove);
    }
};
LocalAiDialogs default_local_ai_dialogs(controls::UiPorts& ui);

// Every slot is always given (default_local_ai_seams has the program's).
struct LocalAiSeams {
    // A new provider for the backend ("ollama" or "llamacpp").
    std::function<std::unique_ptr<LocalProvider>(ConfigManager* config, const std::string& backend)> make_provider;
    LocalAiDialogs dialogs;
    // Runs work off the GUI thread.
    std::function<void(std::function<void()>)> run_on_worker;

    template <class Census>
    void describe(Census& c) const {
        c.required("make_provider", make_provider);
        c.part("dialogs", dialogs);
        c.required("run_on_worker", run_on_worker);
    }
};
// The real providers (the embedded one over `engine`, else the shim beside
// the program), the model dialogs through `ui` and a held worker thread per
// task.
LocalAiSeams default_local_ai_seams(controls::UiPorts& ui, std::shared_ptr<ai::local::LlmEngine> engine = nullptr);
// The real provider for a backend.
std::unique_ptr<LocalProvider> make_real_provider(ConfigManager* config, const std::string& backend,
                                                  std::shared_ptr<ai::local::LlmEngine> engine = nullptr);

// Texts the section shows word for word.
inline constexpr char kSectionTitle[] = "LOCAL AI (EXPERIMENTAL)";
inline constexpr char kSettingsCategory[] = "account";
inline constexpr char kStatusNotChecked[] = "Status: not checked yet";
inline constexpr char kChecking[] = "Checking\u2026";
inline constexpr char kTesting[] = "Testing\u2026";
inline constexpr char kFileMissing[] = "    - (file missing)";
inline constexpr char kPickModel[] = "(pick a model)";
inline constexpr char kUsePrimary[] = "(use primary model)";
inline constexpr char kAdvancedTitle[] = "Advanced - separate vision model \u00b7 use external Ollama";

// The status line's rich text from settings alone; outside text escaped.
QString local_status_html(const ConfigManager& config);
// The Ollama set-up box's text (`windows`: the Windows shell's names).
QString ollama_help_text(bool windows);
// A box's body from plain text: escaped, line breaks and leading spaces
// kept.
QString local_box_html(const QString& text);
// Whether an address names this computer (localhost, ::1, 127.x).
bool loopback_address(const QString& address);
// The host an address names ("" when none).
QString address_host(const QString& address);

class LocalAiSection : public QObject {
    Q_OBJECT
public:
    // The boxes go through `ui`, over the section's window.
    LocalAiSection(controls::UiPorts& ui, LocalAiWindow window, LocalAiSeams seams, QObject* parent = nullptr);
    ~LocalAiSection() override;

    // The section's vertical layout (built once).
    QVBoxLayout* _build_local_ai_body();
    // Opens Settings at the account category (or the Settings page), opens
    // the section and runs the status check; never fails visibly.
    void show_local_ai_setup();
    void _refresh_local_ai_status();
    void _check_local_ai_status();
    void _test_local_model();
    void _switch_to_fully_local_mode();
    void _show_ollama_install_help();
    void _open_model_installer(bool force_vision = false);
    void _open_model_deleter();
    void _ensure_local_model_for_fully_local_mode();
    bool apply_fully_local_choice_from_setup();
    void _populate_local_model_combo();
    void _populate_vision_model_combo();
    void _on_local_model_changed(int index);
    void _on_local_vision_model_changed(int index);
    void _on_local_backend_changed(int index);
    void _on_endpoint_edited();
    std::unique_ptr<LocalProvider> _active_local_provider() const;

    LocalAiWindow& window() { return window_; }
    // Replaces the seams (tests); empty slots keep the ones in use.
    void set_seams(LocalAiSeams seams);
    // Whether a worker task of the section is out.
    bool busy() const { return busy_; }

    QCheckBox* _local_enabled_cb = nullptr;
    QComboBox* _local_model_combo = nullptr;
    QLabel* _local_status_label = nullptr;
    QComboBox* _local_vision_combo = nullptr;
    QComboBox* _backend_combo = nullptr;
    QLineEdit* _local_endpoint_input = nullptr;
    QPushButton* install_button = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* test_button = nullptr;
    QPushButton* check_button = nullptr;
    QPushButton* fully_local_button = nullptr;
    QPushButton* install_vision_button = nullptr;
    QPushButton* ollama_help_button = nullptr;
    surfaces::CollapsibleSection* advanced = nullptr;

private:
    QWidget* dialog_parent() const;
    // A box with OK, and a question answered OK/Cancel or Yes/No (true for
    // OK or Yes); `text` is plain.
    void tell(const QString& title, const QString& text);
    bool ask_ok(const QString& title, const QString& text);
    bool ask_yes(const QString& title, const QString& text);
    std::string backend() const;
    // What keeps the embedded engine away, from a provider's status ("" when
    // the engine is there or the backend is Ollama).
    QString engine_missing_reason(const json& status) const;
    // Runs `work` on the worker with the buttons disabled and `label` on the
    // status line; `done` runs on the GUI thread while the section lives.
    void run_busy(const QString& label, std::function<std::function<void()>()> work);
    void set_busy(bool busy);
    void saved(const std::function<void(ConfigManager&)>& write);
    void after_install(const ai::local::ModelEntry& entry, bool vision);
    void finish_fully_local_switch();
    void refresh_ollama_models();
    void sync_controls_from_settings();

    controls::UiPorts& ui_;
    LocalAiWindow window_;
    LocalAiSeams seams_;
    bool busy_ = false;
    // A check asked for while another runs: it runs next, never beside it.
    std::optional<std::pair<QString, std::function<std::function<void()>()>>> pending_;
    // The server's model names from the last listing or status check.
    std::optional<std::vector<std::string>> ollama_models_;
};

}  // namespace orvane::gui::settings_page
