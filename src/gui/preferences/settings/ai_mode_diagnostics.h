// The AI MODE section (how much of the work goes to cloud AI, and what a
// change of mode sets off), the handler of the offline speech model list of
// VOICE INPUT, and the DIAGNOSTICS section: the system health probes, the
// prompt-cache test and this month's model usage with a daily sparkline.
// Beside them, two small readings the window answers for other areas: why
// a daily reflection came back empty, and how many self-care breaks were
// taken today.
//
// The controller reaches the window only through `AiModeWindow`; every
// slot has a default that does the real thing, so tests replace only what
// they must.  Widgets are touched on the GUI thread only: the probes run on
// a detached thread and come back through the window's `run_on_main`, the
// cache test on a thread of its own whose result arrives queued, and the
// model prewarm reports nothing back.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QThread;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
namespace ai {
class AIEngine;
namespace usage_stats {
struct MonthSummary;
}
}  // namespace ai
}  // namespace orvane

namespace orvane::gui::surfaces {
class CollapsibleSection;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::settings_page {

class SettingsPage;
struct SettingsServices;

inline constexpr char kAiModeTitle[] = "AI MODE";
inline constexpr char kDiagnosticsTitle[] = "DIAGNOSTICS";
// The note anchor beside the mode radios (the Fully local radio is its target).
inline constexpr char kAiModeAnchor[] = "settings.ai_mode";
inline constexpr char kAiModeCaveatName[] = "fullyLocalCaveat";

// ------------------------------------------------------------------ AI MODE

struct ModeOption {
    const char* value;
    const char* label;
    const char* description;
};
// The three privacy modes in the order shown.
inline constexpr std::array<ModeOption, 3> MODE_OPTIONS{{
    {"balanced", "Balanced (recommended)",
     "Uses local signals first and only sends limited context to AI when needed."},
    {"maximum_quality", "Maximum quality",
     "Uses cloud AI more often for better understanding. Sensitive apps are still excluded."},
    {"fully_local", "Fully local",
     "Experimental. All AI runs on your computer, so nothing you're working on goes to a cloud model. It may be "
     "slower or less accurate, and it needs a local model installed."},
}};
inline constexpr char FULLY_LOCAL_CAVEAT[] =
    "For privacy-critical setups.  Runs noticeably slower than cloud and needs a downloaded local model: install one "
    "in Settings, Account, Local AI.";
inline constexpr char kAiModeIntro[] = "How aggressively Orvane uses cloud AI. You can change this any time.";

// ------------------------------------------------------ offline speech model

inline constexpr char kDownloadModelTitle[] = "Download this model?";
inline constexpr char kDownloadIt[] = "Download it";
inline constexpr char kNeverMind[] = "Never mind";
// "about {size} MB" from the model table, "a few hundred MB" off it.
QString model_download_size(const QString& model);
// The question's body for a model not on this computer yet.
QString download_model_body(const QString& model);
// Where no download of a speech model exists: what is said instead of the
// question, and the previous choice stays.
inline constexpr char kModelNotHereTitle[] = "Not on this computer";
QString model_not_here_body(const QString& model, const QString& kept);

// -------------------------------------------------------------- DIAGNOSTICS

inline constexpr char kDiagnosticsIntro[] =
    "User-triggered health checks.  Each one makes a real call and reports back so you can confirm the underlying "
    "machinery is live without grepping logs.";
inline constexpr char kHealthDescription[] =
    "Checks administrator rights for website blocking, free disk space, that the data files read back, and the "
    "microphone.";
inline constexpr char kHealthIdle[] = "Press \u201cRun health checks\u201d to scan.";
inline constexpr char kHealthRunning[] = "Running checks\u2026";
inline constexpr char kRunHealth[] = "Run health checks";
inline constexpr char kCacheDescription[] =
    "Fires two minimal Claude calls and confirms the second one reads the cached system prompt.  Confirms prompt "
    "caching is actually working - the single biggest cost lever.  Uses ~3K input tokens total (a few cents).";
inline constexpr char kTestCache[] = "Test prompt cache";
inline constexpr char kTestingCache[] = "Testing\u2026 (\u22485-10s)";
inline constexpr char kCacheRunning[] = "Running two real Claude calls\u2026";
inline constexpr char kUsageDescription[] =
    "Running tally of Anthropic spend, populated automatically from every Claude call this app makes.  Costs are "
    "estimates based on public Anthropic pricing - cache reads ~10% of input, cache writes ~125%.";
inline constexpr char kNoUsage[] = "No API activity recorded yet this month.";

// Health row colours.
inline constexpr char kHealthGood[] = "#3DDC97";
inline constexpr char kHealthWarning[] = "#F2C230";
inline constexpr char kHealthNoSystemChanges[] =
    "System changes are switched off for this run, so website blocking and closing blocked apps do not apply "
    "(nudges and time limits still work).";
inline constexpr char kHealthBad[] = "#E5484D";
inline constexpr char kHealthMuted[] = "#A7ADB8";

struct HealthRow {
    QString icon, title, detail, colour;
    bool operator==(const HealthRow&) const = default;
};

// The folder the disk and data-file probes look at: Vardenne under the
// local data base, or the base itself when that folder does not exist.
std::string health_data_folder();
// Each probe answers its own row and never throws.
// `system_changes`: whether this run may change the system at all (a run
// started with system changes switched off blocks no site, elevated or not).
HealthRow admin_health_row(bool admin, bool system_changes);
HealthRow disk_health_row(const std::string& folder);
// Every *.json directly in the folder read through the store reader (an
// encrypted file that decrypts is readable) and parsed; *.bad files count
// as recovered.
HealthRow data_files_health_row(const std::string& folder);
// The microphones of the dictation listing, over the OS layer's audio input.
HealthRow microphone_health_row();
// The four probes in order.
std::vector<HealthRow> collect_health_rows(bool admin, bool system_changes, const std::string& folder);
// One block per row, the outside texts escaped.
QString format_health_rows(const std::vector<HealthRow>& rows);

// "1,234,567".
QString with_thousands(long long n);
// The usage panel's two labels for a month's summary.
QString usage_total_html(const ai::usage_stats::MonthSummary& summary);
QString usage_models_html(const ai::usage_stats::MonthSummary& summary);
// The prompt-cache result as the label shows it, and its colour.
QString cache_result_colour(const json& result);
QString cache_result_html(const json& result);

// ---------------------------------------------------------------- readings

// What the window knows when asked why a reflection came back empty.
struct ReflectionSkipInputs {
    bool engine = false;          // a monitor with an engine on it
    std::string main_goal;        // today's, untrimmed
    bool any_event_today = false;
    double stats_sum = 0.0;       // focused + distracted minutes, tasks done, nudges sent
    // Whether the monitor engine's model client can be had (may throw).
    std::function<bool()> client_available;
    std::string privacy_mode = "balanced";
};
inline constexpr char kReflectionNoEngine[] = "AI engine isn't initialized.";
inline constexpr char kReflectionNoSignal[] =
    "No signal to reflect on today - no mission set, no activity events, no stats accumulated yet.  Set a daily "
    "mission or use the app for a few minutes, then try again.";
inline constexpr char kReflectionNoClient[] =
    "The model client isn't available - most likely there is no personal API key in own-key mode, or no access "
    "token from your signed-in account in hosted mode.  Check the Account tab.";
inline constexpr char kReflectionFullyLocal[] =
    "Fully local mode is on, and daily reflection needs the cloud provider (no local fallback yet).";
inline constexpr char kReflectionEmpty[] =
    "Provider returned empty - most likely a transient API issue.  Check app.log for "
    "`ClaudeProvider.generate_reflection_message error`.";
std::string diagnose_reflection_skip(const ReflectionSkipInputs& in);
// Today's tally of self-care breaks; 0 for another day's, none, or any failure.
long long self_care_breaks_today(const ConfigManager* config);

// ---------------------------------------------------------------- widgets

// This month's daily costs as a filled line.
class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(int height = 36, QWidget* parent = nullptr);
    // Negative values count as 0.  Fewer than two values fold it to no
    // height (there is no line to draw).
    void set_values(const std::vector<double>& values);
    const std::vector<double>& values() const { return values_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int height_ = 36;
    std::vector<double> values_;
};

// Runs the engine's two cached calls on a thread of its own and emits the
// result record once, as JSON text.
class CacheDiagnosticWorker : public QObject {
    Q_OBJECT
public:
    explicit CacheDiagnosticWorker(std::shared_ptr<ai::AIEngine> engine, QObject* parent = nullptr);
    // Waits for a run still out.
    ~CacheDiagnosticWorker() override;
    void start();
    bool running() const;
    // The run itself: the engine's answer, or the error packed as a result.
    static json run(ai::AIEngine* engine);

signals:
    void finished(const QString& result_json);

private:
    std::shared_ptr<ai::AIEngine> engine_;
    QThread* thread_ = nullptr;
};

// ------------------------------------------------------------------ window

struct AiModeWindow {
    ConfigManager* config = nullptr;
    std::function<void()> invalidate_ai_clients;
    std::function<void()> refresh_privacy_status;
    // Switches local AI on and makes sure a local model is there or offered.
    std::function<void()> ensure_local_model_for_fully_local_mode;
    // Filled with the mode radios by value when the section is built.
    std::map<QString, QPointer<QAbstractButton>>* ai_mode_buttons = nullptr;
    // The monitor's engine, else the window's own (made on first use).
    std::function<std::shared_ptr<ai::AIEngine>()> engine;
    // The window's administrator flag.
    std::function<bool()> admin;
    // Hands a callable to the GUI thread (callable from any thread).
    std::function<void(std::function<void()>)> run_on_main;
    // Always given (ai_mode_services has the program's: health_data_folder,
    // the dictation area's model check and prewarm, a detached thread, the
    // usage ledger, and no administrator).
    std::function<std::string()> data_folder;
    std::function<bool(const std::string& model)> model_is_downloaded;
    // Whether a pick of a model not here is asked about as a download (on
    // Windows, as the program has always asked); elsewhere no download
    // exists and the pick is turned back with the notice.
    std::function<bool()> offers_model_download;
    std::function<void(const ConfigManager* config)> prewarm_whisper;
    std::function<void(std::function<void()>)> run_detached;
    std::function<ai::usage_stats::MonthSummary()> month_summary;
    std::function<std::vector<std::pair<std::string, double>>()> daily_costs;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("invalidate_ai_clients", invalidate_ai_clients);
        c.required("refresh_privacy_status", refresh_privacy_status);
        c.required("ensure_local_model_for_fully_local_mode", ensure_local_model_for_fully_local_mode);
        c.required("ai_mode_buttons", ai_mode_buttons);
        c.required("engine", engine);
        c.required("admin", admin);
        c.required("run_on_main", run_on_main);
        c.required("data_folder", data_folder);
        c.required("model_is_downloaded", model_is_downloaded);
        c.required("offers_model_download", offers_model_download);
        c.required("prewarm_whisper", prewarm_whisper);
        c.required("run_detached", run_detached);
        c.required("month_summary", month_summary);
        c.required("daily_costs", daily_costs);
    }
};

// The program's services of the two sections; the window's own parts left
// empty.
AiModeWindow ai_mode_services(const ConfigManager* config);

class AiModeDiagnostics : public QObject {
    Q_OBJECT
public:
    // The offline model's notice and download question go through `ui`.
    AiModeDiagnostics(controls::UiPorts& ui, AiModeWindow window, QObject* parent = nullptr);
    ~AiModeDiagnostics() override;

    // Puts the AI MODE and DIAGNOSTICS builders into the page's table.
    void install(SettingsServices& services);
    surfaces::CollapsibleSection* make_ai_mode_section(SettingsPage& page, QWidget* parent);
    surfaces::CollapsibleSection* make_diagnostics_section(SettingsPage& page, QWidget* parent);

    QVBoxLayout* _build_ai_mode_body();
    // Every mode radio's handler; an un-check is ignored.
    void _on_ai_mode_radio_toggled(QAbstractButton* radio, bool checked);
    // The line saying whether screenshots go to a cloud model now.
    void refresh_screenshots_line();
    // The offline model list of VOICE INPUT changed.
    void _on_whisper_model_changed(QComboBox* list);

    QVBoxLayout* _build_diagnostics_body();
    void _run_system_health();
    void _run_cache_diagnostic();
    void _on_cache_diagnostic_done(const json& result);
    void _refresh_usage_panel();

    AiModeWindow& window() { return w_; }

    struct Controls {
        QPointer<QButtonGroup> mode_group;
        std::map<QString, QPointer<QAbstractButton>> modes;
        QPointer<QLabel> caveat;
        QPointer<QLabel> screenshots_now;
        QPointer<surfaces::CollapsibleSection> diagnostics;
        QPointer<QLabel> health_result;
        QPointer<QPushButton> health_button;
        QPointer<QLabel> cache_result;
        QPointer<QPushButton> cache_button;
        QPointer<QLabel> usage_total, usage_models;
        QPointer<Sparkline> sparkline;
        QPointer<QPushButton> usage_refresh;
    };
    const Controls& controls() const { return c_; }
    CacheDiagnosticWorker* cache_worker() const { return cache_worker_; }
    // How many prewarms were started.
    int prewarms() const { return prewarms_; }

private:
    void poll_notes();

    controls::UiPorts& ui_;
    AiModeWindow w_;
    QPointer<SettingsPage> page_;
    Controls c_;
    QPointer<CacheDiagnosticWorker> cache_worker_;
    int prewarms_ = 0;
};

}  // namespace orvane::gui::settings_page
