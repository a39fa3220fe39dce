// The developer section's controller, a child of the main window made
// when the Settings page builds its DEVELOPER row (only in developer mode,
// asked once when the window is built).  It builds the section: the search
// box, the warning line, the backend line and switch, the override field
// and the testing suite from the catalogue; and it is what every developer
// handler is given: the window, the result dialog, the status pulse and
// the way off the GUI thread and back.
//
// Threads: handlers start on the GUI thread.  Long work goes to off_main,
// which runs it on a thread of the given name; what the work returns runs
// on the GUI thread afterwards, through the window's run_on_main, only while
// this controller lives.  A probe that calls the loopback agent server does
// so from such a worker, since that server answers some tools on the GUI
// thread.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "gui/window/dashboard/developer_section.h"

namespace orvane {
class ConfigManager;
}
namespace orvane::agent {
class LocalClientRegistry;
}
namespace orvane::ai {
class ForcingEngine;
class MissionEngine;
}

namespace orvane::gui::dev_tools {

class DevPage;
struct DevRow;
class ScopedSampleAnswers;

inline constexpr char kDevToolsName[] = "devTools";
inline constexpr char kSectionTitle[] = "DEVELOPER";
inline constexpr int DEV_TOAST_MS = 3000;

inline constexpr char kWarningHtml[] =
    "Developer-only.  This panel is hidden from end users - activate by setting <code>ZUVEVE_DEV=1</code> as an "
    "environment variable on your machine, or <code>settings.dev_mode = true</code> in config.json.";
inline constexpr char kTestingSuite[] = "TESTING SUITE";
inline constexpr char kUseProduction[] = "Use Production Backend";
inline constexpr char kUseStaging[] = "Use Staging Backend";
inline constexpr char kOverrideLabel[] = "Backend URL override:";
inline constexpr char kOverridePlaceholder[] = "https://\u2026 (leave empty to use baked-in production URL)";
inline constexpr char kSwitchedProduction[] = "Switched to production backend";
inline constexpr char kSwitchedStaging[] = "Switched to STAGING backend - testing only";
inline constexpr char kStatusColour[] = "#A7ADB8";
inline constexpr char kPulseColour[] = "#3DDC97";
inline constexpr char kPulseErrorColour[] = "#FF6B6B";

class DevTools : public QObject {
    Q_OBJECT
public:
    // Where the long-paragraph parse finds its engine, asked at each press.
    using MissionEngines = std::function<std::shared_ptr<ai::MissionEngine>()>;

    // What the long-cycle forcing buttons and the health check reach beyond
    // the window, asked at each press; each empty member means the real thing.
    struct ForcingSources {
        // Stands for the engine of the window's monitor (null: none).
        std::function<std::shared_ptr<ai::ForcingEngine>()> engine;
        // Adds the text to the shared chat history as an assistant message;
        // throws when that fails.
        std::function<void(const std::string& text)> post;
        // Tests: called with the restore rehearsal's scratch data folder
        // just before its next start applies the restore.
        std::function<void(const std::string& data_dir)> before_restore_apply;
    };

    // `missions` empty: the parse asks the window's engine.
    explicit DevTools(dashboard::Dashboard& window, MissionEngines missions = {}, ForcingSources forcing = {});
    ~DevTools() override;

    // The window's controller; null when none was made (outside developer
    // mode).
    static DevTools* of(const dashboard::Dashboard& window);

    dashboard::Dashboard& window() const { return window_; }
    ConfigManager* config() const;
    // The engine the long-paragraph parse asks now: the one handed over,
    // else the window's; null when there is none it can ask.
    std::shared_ptr<ai::MissionEngine> mission_engine() const;
    // What the forcing buttons were handed (read in long_cycle_forcing.cpp).
    const ForcingSources& forcing_sources() const { return forcing_; }

    // ----- the section
    // Builds the section once (a later call gives the same one); throws
    // what its build throws.
    surfaces::CollapsibleSection* build_developer_section(const QString& accent_muted, QWidget* parent);
    surfaces::CollapsibleSection* section() const { return section_; }
    DevPage* page() const { return page_; }
    // The Settings page's width for the grids; the column count in force.
    int dev_reflow_columns(int avail);
    // Enables the buttons whose handler is here now, disables the others
    // (their tooltip ending "Its owner is not wired into this window yet.").
    void refresh_availability();

    // ----- the handlers
    // Whether a handler of that name can be run now: this folder's, or an
    // outside area's developer action on the window.
    bool has_handler(const std::string& name) const;
    // Runs it with the row's argument; false when there is none.  A
    // failure is caught and logged.
    bool run_handler(const std::string& name, const json& arg = {});

    // ----- the two outlets
    // The copyable result dialog (modal; returns when closed).
    void dev_result(const QString& title, const QString& message, bool error = false);
    // The status pulse on the backend line for 3000 ms; nothing before the
    // section exists.  Never throws.
    void dev_toast(const QString& message, bool error = false);

    // ----- threads
    // Runs fn on the GUI thread through the window's run_on_main, only
    // while this controller lives; callable from any thread.
    void run_on_main(std::function<void()> fn);
    // Runs work on a thread called thread_name; what it returns (may be
    // empty) runs afterwards as run_on_main does.  A throw is logged by its
    // kind and said in an error result titled thread_name.
    void off_main(const char* thread_name, std::function<std::function<void()>()> work);
    // Workers still running; waits up to ms for them (true when none is left).
    int live_workers() const;
    bool wait_for_workers(int ms);

    // ----- the backend
    QString current_backend_url() const;
    void refresh_dev_backend_status();
    void dev_use_production();
    void dev_use_staging();
    void dev_save_backend_url();
    QLabel* backend_status() const { return status_; }
    QLineEdit* backend_input() const { return input_; }
    QTimer* pulse_timer() const { return pulse_; }

    // The local client registry (null when the window has none).
    std::shared_ptr<agent::LocalClientRegistry> dev_registry() const;

    // What answers the sample questions while a test holds one; null: they
    // are asked.
    ScopedSampleAnswers* sample_answers() const { return sample_answers_; }

private:
    friend class ScopedSampleAnswers;

    // Writes the override; false (nothing else done) when the write failed.
    bool write_backend(const std::string& value);
    void backend_changed();

    dashboard::Dashboard& window_;
    MissionEngines missions_;
    ForcingSources forcing_;
    QPointer<surfaces::CollapsibleSection> section_;
    DevPage* page_ = nullptr;
    QPointer<QLabel> status_;
    QPointer<QLineEdit> input_;
    QPointer<QTimer> pulse_;
    struct Workers;
    std::shared_ptr<Workers> workers_;
    // Each button of the testing suite with its row.
    std::vector<std::pair<QPointer<QPushButton>, const DevRow*>> rows_;
    ScopedSampleAnswers* sample_answers_ = nullptr;
};

// The program's developer section, which the window's frame hands over: the
// DEVELOPER section's builder (it makes the window's DevTools), the column
// count, the result dialog, the status pulse, the developer actions (the
// palette's, run by the window's DevTools, and those other areas add) and
// the intervention previews the start-up hands over.  It outlives the
// windows it serves.
class DeveloperTools : public dashboard::DeveloperSection {
public:
    DeveloperTools();

    surfaces::CollapsibleSection* build_section(dashboard::Dashboard& window, const QString& accent_muted,
                                                QWidget* parent) override;
    int reflow_columns(dashboard::Dashboard& window, int avail) override;
    void toast(dashboard::Dashboard& window, const QString& message, bool error) override;
    void result(dashboard::Dashboard& window, const QString& title, const QString& message, bool error) override;
    void add_action(const std::string& name, Action action) override;
    const Action* action(const std::string& name) const override;
    dashboard::NudgePreviews* nudge_previews() const override;

    // The intervention handlers' previews, answered while `owner` lives.
    void attach_nudge_previews(dashboard::NudgePreviews& previews, QObject& owner);

private:
    std::map<std::string, Action> actions_;
    dashboard::NudgePreviews* previews_ = nullptr;
    QPointer<QObject> previews_owner_;
};

}  // namespace orvane::gui::dev_tools
