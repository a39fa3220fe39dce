// The developer bench of dictation anywhere: what the person's dictionary
// does to a transcript, what transcribes and how the words get in, how long
// a dictation takes, how fast typing into another program is, what the
// stopped notice says, and how the cloud transcriber falls back and speaks.
// Each handler starts on the GUI thread and reports through DevOutlets; the
// speed bench and the typing test work on threads of their own.  Its
// question and its timers go through the window's UI ports; what it asks of
// this machine is handed in with its sources.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "dictation/backend_access.h"
#include "dictation/cloud_fallback.h"
#include "gui/developer/dev_probes/dev_outlets.h"
#include "oslayer/text_typing.h"

#include <QThread>
#include <QWidget>

namespace orvane {
class ConfigManager;
class DictationDictionary;
}  // namespace orvane
namespace orvane::gui::dictation {
class DictationIndicator;
class HandsFreeBubble;
class TypingPill;
}  // namespace orvane::gui::dictation
namespace orvane::gui::shortcuts {
class TapOrHold;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::dev_probes {

// The paragraph the typing test types (296 characters, an é and curly quotes).
extern const char16_t* const DEV_TYPING_SAMPLE;
inline constexpr char DICTIONARY_SAMPLE[] = "my email and my address, then some ordinary words";
inline constexpr int TYPING_COUNTDOWN_MS = 5000;
inline constexpr int STOPPED_NOTICE_MS = 1500;
// The speed bench: two runs, a second of silence after the sentence, the
// first of the bench's models, at most three minutes.
inline constexpr int BENCH_RUNS = 2;
inline constexpr double BENCH_SILENCE_SECS = 1.0;
inline constexpr int BENCH_LIMIT_MS = 180000;

// A developer tool in the tools folder of the application's root: the
// program's own folder or the one above it (build/tools beside build/app;
// tools/ beside an installed program or its bin folder).  Empty when
// neither holds it as an executable file.
QString developer_tool_path(const QString& program_dir, const QString& name);
// What the speed bench is handed of the configuration: the settings (the
// model key left out) and the backend addresses.
json bench_settings(const ConfigManager* config);
// Why the bench failed, from what it wrote to its standard error ("?" when
// it said nothing).
QString bench_failure(const QString& standard_error);

// A time in epoch seconds as local "YYYY-MM-DD HH:MM:SS"; "never" for 0 or less.
QString dev_stamp(double ts);

// The dictionary dry run's ten lines over a dictionary.
QString dictionary_dry_run(const DictationDictionary& dictionary, const QString& sample);
// The fallback status box's text.
QString cloud_status_text(const ::orvane::dictation::CloudFallbackState& state, const std::string& voice_backend,
                          bool local_loaded);
// One row of the simulated failures (any other kind takes the first row).
struct SimulatedFailure {
    std::string kind;
    std::string error_code;
    int http_status = 0;
    std::string error_message;
};
SimulatedFailure simulated_failure(const std::string& kind);
QString simulated_failure_text(const SimulatedFailure& sim, const ::orvane::dictation::FallbackOutcome& outcome);

// What one timed typing run did.
struct TypingRecord {
    int characters = 0;
    int keystrokes = 0;
    int calls = 0;
    std::string stopped;  // "", "window changed" or "refused"
    bool went_in = false;
    double ms = 0.0;
};
QString typing_result_text(const TypingRecord& r);

// What the transcriber readout reports, read beforehand.
struct BackendFacts {
    std::string voice_backend = "cloud";
    std::string cloud_url;  // empty: no address
    bool signed_in = false;
    std::optional<bool> kept_alive;   // nothing: cannot tell
    std::optional<bool> warm_failed;  // nothing: cannot tell
    std::string model = "small.en";
    bool downloaded = false;
    bool loaded = false;
    int threads = 2;
    QString key;
    bool can_type = false;
};
QString dictation_backend_text(const BackendFacts& f);

// What the bench asks of this machine and this process; every slot is
// given (`dictation_machine` has the program's).
struct DictationMachine {
    // Keystrokes can be injected here.
    std::function<bool()> can_type;
    // The window in front belongs to this process.
    std::function<bool()> own_window_in_front;
    // The local model is in memory.
    std::function<bool()> local_model_loaded;

    template <class Census>
    void describe(Census& c) const {
        c.required("can_type", can_type);
        c.required("own_window_in_front", own_window_in_front);
        c.required("local_model_loaded", local_model_loaded);
    }
};
// The program's: the OS layer's answers, the window in front by its
// process id, and the dictation area's model cache under `config`.
DictationMachine dictation_machine(ConfigManager* config);

// The transcriber readout's facts, read from the configuration, the
// account (`signed_in`, none: not signed in), the dictation area and
// `machine`; a fact that cannot be read keeps its fallback.
BackendFacts read_backend_facts(ConfigManager* config, const std::function<bool()>& signed_in,
                                const DictationMachine& machine);

struct DictationSources {
    QPointer<QWidget> window;
    ConfigManager* config = nullptr;
    // The window's dictionary (none: the dry run says so) and its window.
    std::function<DictationDictionary*()> dictionary;
    // Whether the account dictation sends with is signed in.
    std::function<bool()> signed_in;
    // Where a simulated cloud failure's notice goes, as a recording's would
    // (none: nowhere).
    ::orvane::dictation::NoticeSink notices;
    std::function<void()> open_dictionary_window;
    DictationMachine machine;
    // How the typing test types (tests slow it between pieces).
    os::TypeOptions typing_options;
    // The speed bench program by absolute path; empty when it is not there.
    QString bench_program;
    // The signed-in account's token, for the bench's one cloud call (read
    // on the bench's thread; none: nobody signed in).
    ::orvane::dictation::TokenSource token;
    // Starts a dictation or confirms the running one.
    std::function<void()> toggle_dictation;
    // The history opener of the stopped notice's Open history button.
    std::function<void()> open_history;
    // The dictation key's tap-or-hold (null: dictation anywhere is off) and
    // the key as a person reads it.
    std::function<shortcuts::TapOrHold*()> gesture;
    std::function<QString()> key_text;
    // The real dictation pill when one is on screen (else null).
    std::function<::orvane::gui::dictation::DictationIndicator*()> real_pill;

    template <class Census>
    void describe(Census& c) const {
        c.required("dictionary", dictionary);
        c.required("signed_in", signed_in);
        c.required("open_dictionary_window", open_dictionary_window);
        c.required("toggle_dictation", toggle_dictation);
        c.required("open_history", open_history);
        c.required("gesture", gesture);
        c.required("key_text", key_text);
        c.required("real_pill", real_pill);
        c.required("token", token);
        c.part("machine", machine);
    }
};

class DictationBench : public QObject {
    Q_OBJECT
public:
    // `ui` outlives the bench.  Throws std::invalid_argument for a machine
    // with an empty slot.
    DictationBench(controls::UiPorts& ui, DictationSources sources, DevOutlets outlets, QObject* parent = nullptr);

    void open_dictation_dictionary();
    void dictation_backend();
    void dictation_bench();
    void dictation_typing_test();
    void dictation_stopped_notice();
    void toggle_dictation();
    void dictation_gesture_readout();
    // The bubble it showed, or null.
    ::orvane::gui::dictation::HandsFreeBubble* preview_hands_free_bubble();
    void cloud_transcribe_status();
    void sim_cloud_transcribe_failure(const std::string& kind);
    void reset_cloud_transcribe_state();

    QThread* last_worker() const { return last_worker_; }
    DictationSources& sources() { return src_; }
    int stopped_version() const { return stopped_version_; }
    ::orvane::gui::dictation::TypingPill* typing_pill() const { return typing_pill_.get(); }

private:
    void type_now();

    controls::UiPorts& ui_;
    DictationSources src_;
    DevOutlets out_;
    QPointer<QThread> last_worker_;
    int stopped_version_ = 0;
    std::shared_ptr<::orvane::gui::dictation::TypingPill> typing_pill_;
    QPointer<QWidget> gesture_readout_;
    QPointer<::orvane::gui::dictation::DictationIndicator> hands_free_pill_;
};

}  // namespace orvane::gui::dev_probes
