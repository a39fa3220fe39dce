// The developer readouts of the activity monitor and its neighbours: why
// nudges are held back now, what a screenshot would carry, the goal words,
// the context thread, away mode, one round trip to the agent-access server,
// the DNS filter's plan, what the program makes of the machine, and the
// runtime flags flipped so their surfaces can be seen.  Each handler starts
// on the GUI thread, catches what it calls and reports through DevOutlets;
// the self-test, the DNS plan and the captures run on threads of their own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "gui/window/dashboard/neighbours.h"
#include "gui/developer/dev_probes/dev_outlets.h"
#include "monitor/steps/drift_holds.h"

#include <QDialog>
#include <QThread>
#include <QWidget>

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

inline constexpr char SENT_SHOT_BUTTON[] = "Show what a screenshot would send";
inline constexpr char SENT_SHOT_HELP[] =
    "Waits 3 seconds so you can arrange your windows, then captures through the real path and shows the exact "
    "image a model would get: downscaled, any private window that is showing blacked out, and a green box around "
    "the window being judged. Put a bank tab or a password manager beside your work to check it. The image is "
    "held in memory only, never saved and never sent.";
inline constexpr char SENT_SHOT_TITLE[] = "What a screenshot would send";
inline constexpr char SENT_SHOT_COUNTDOWN[] = "Capturing in 3 seconds. Put your windows how you want them.";
inline constexpr char SENT_SHOT_NO_ENGINE[] = "No AI engine wired, so there's nothing to capture with.";
inline constexpr char SENT_SHOT_NOTHING[] =
    "Nothing would be sent. Either the window in front is private, or I couldn't read the window layout, so I "
    "took no screenshot. I'd go on the app and window title alone.";
inline constexpr int SENT_SHOT_DELAY_MS = 3000;

inline constexpr char MCP_NOT_RUNNING[] =
    "Server isn't running. Turn on Settings, About and advanced, Agent access first.";
inline constexpr int MCP_SELFTEST_TIMEOUT_MS = 5000;

// ---------------------------------------------------------- the words
// The busy toast; nothing (no monitor) reads as not busy.
QString busy_text(const std::optional<drift_holds::BusyStatus>& status);
// The immersion toast; nothing (no monitor) reads as switched off.
QString immersion_text(const std::optional<drift_holds::ImmersionStatus>& status);
// The goal words toast: the first 20 in alphabetical order.
QString goal_words_text(const std::set<std::string>& words);
// The image's size in whole kilobytes, rounded, at least 1.
int size_kb_of(long long bytes);
// The three lines under the sent-screenshot image.
QString sent_screenshot_caption(int hidden, int width, int height, int size_kb);
// A local clock time "HH:MM:SS".
QString clock_text(double epoch_s);
// One answer of the work-machine probe: "True", "False", "None", or
// "error: " and the failure.
struct MachineAnswer {
    std::optional<bool> value;
    QString error;  // non-empty: the question failed
};
QString machine_answer_text(const MachineAnswer& a);
QString work_machine_text(const MachineAnswer& domain, const MachineAnswer& cloud, std::optional<bool> verdict);
// "OK - {n} tools: a, b" from a tools/list answer; throws on another shape.
QString tools_list_text(const json& answer);

// One capture as the classifier takes it (the highlight box on): the
// base64 JPEG or nothing, whether the box is in it, and how many private
// windows it blacked out.
struct Shot {
    std::optional<std::string> image;
    bool highlighted = false;
    int hidden = 0;
};

// What the readouts read.  The machine questions and the runtime flags are
// always given (machine_sources has the process's own); any other empty
// slot stands for a part that is not there (no monitor, no hook).
struct MonitorSources {
    QPointer<QWidget> window;  // the dialogs' parent
    ConfigManager* config = nullptr;
    std::function<drift_holds::BusyStatus()> busy;
    std::function<drift_holds::ImmersionStatus()> immersion;
    std::function<std::set<std::string>()> goal_words;
    std::function<std::vector<std::string>(int minutes, int limit)> context_thread;
    // Away mode through the monitor: the buffer's end; and its end.
    std::function<double(double minutes)> start_away;
    std::function<void(const std::string& reason)> end_away;
    // The agent-access connection facts (never mints a client).
    std::function<dashboard::AgentConnectInfo()> mcp_connect_info;
    // What takes a capture, run on a worker thread; null when there is no
    // AI engine to capture with.
    std::function<std::function<Shot()>()> capturer;
    // Read-only reports; each may throw.  The DNS plan runs off the GUI thread.
    std::function<std::string()> dns_plan;
    std::function<std::string()> ai_gate_report;
    // The work-machine questions and the verdict asked afresh; each may
    // throw.
    std::function<std::optional<bool>()> domain_joined;
    std::function<std::optional<bool>()> cloud_directory_joined;
    std::function<std::optional<bool>()> managed_verdict;
    // The runtime flags.
    std::function<bool()> is_offline;
    std::function<void(bool offline)> set_offline;
    std::function<bool()> in_call;
    std::function<void(bool)> set_in_call;
    // Repaints after a flip: the header pills, the quiet button.
    std::function<void()> refresh_pills;
    std::function<void()> refresh_dnd_button;

    template <class Census>
    void describe(Census& c) const {
        c.required("busy", busy);
        c.required("immersion", immersion);
        c.required("goal_words", goal_words);
        c.required("context_thread", context_thread);
        c.required("start_away", start_away);
        c.required("end_away", end_away);
        c.required("mcp_connect_info", mcp_connect_info);
        c.required("capturer", capturer);
        c.required("dns_plan", dns_plan);
        c.required("ai_gate_report", ai_gate_report);
        c.required("domain_joined", domain_joined);
        c.required("cloud_directory_joined", cloud_directory_joined);
        c.required("managed_verdict", managed_verdict);
        c.required("is_offline", is_offline);
        c.required("set_offline", set_offline);
        c.required("in_call", in_call);
        c.required("set_in_call", set_in_call);
        c.required("refresh_pills", refresh_pills);
        c.required("refresh_dnd_button", refresh_dnd_button);
    }
};
// The machine questions over the OS layer's checks (the verdict asked past
// its 600 s cache) and the process-wide offline and call flags; nothing
// else filled.
MonitorSources machine_sources();

class MonitorReadouts : public QObject {
    Q_OBJECT
public:
    // The sent screenshot's countdown runs on `ui`'s single shot.
    MonitorReadouts(controls::UiPorts& ui, MonitorSources sources, DevOutlets outlets, QObject* parent = nullptr);

    void busy_status();
    void immersion_status();
    void preview_judged_window();
    void preview_sent_screenshot();
    void roadmap_focus_tokens();
    void dump_context_thread();
    void start_away_test();
    void away_status();
    void mcp_selftest();
    void dns_filter_plan();
    void managed_machine_check();
    void toggle_offline();
    void toggle_call_state();
    void toggle_mute_all();
    void ai_gate_report();

    // The worker of the latest self-test, DNS plan or capture (tests wait on it).
    QThread* last_worker() const { return last_worker_; }
    QDialog* judged_window_dialog() const { return judged_dialog_; }
    QDialog* sent_screenshot_dialog() const { return sent_dialog_; }
    MonitorSources& sources() { return src_; }

private:
    void show_sent_screenshot(std::function<Shot()> capture);
    std::function<Shot()> capturer();

    controls::UiPorts& ui_;
    MonitorSources src_;
    DevOutlets out_;
    QPointer<QThread> last_worker_;
    QPointer<QDialog> judged_dialog_;
    QPointer<QDialog> sent_dialog_;
};

// A non-modal window over `parent`: the caption in grey over the image,
// scaled smoothly to `scale_to` pixels wide (0: at its own size).  Throws
// when the image cannot be decoded.
QDialog* image_dialog(QWidget* parent, const QString& title, const QString& caption, const QByteArray& jpeg,
                      int scale_to);

// One tools/list request to the agent-access server on 127.0.0.1:`port`
// with the bearer token; the result dialog's (message, error).  Blocking:
// for a worker thread.
std::pair<QString, bool> mcp_roundtrip(int port, const std::string& token, int timeout_ms = MCP_SELFTEST_TIMEOUT_MS);

// The sources of a running program: the window's monitor, configuration,
// hooks and engine, and the monitor's holds (null: no busy, immersion or
// goal words readings).
MonitorSources monitor_sources(dashboard::Dashboard& window, std::shared_ptr<drift_holds::DriftHolds> holds);

}  // namespace orvane::gui::dev_probes
