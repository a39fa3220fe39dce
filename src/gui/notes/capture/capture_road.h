// The reminder road and the routing of a quick capture.  People mention
// times in passing ("remind me at 3pm to call Mom" in the chat, "dentist at
// 3pm, 25 min to get there" in the brain dump): what the person adds to the
// conversation, each Brain Dump capture and each quick capture is asked
// about on a short thread of its own; a time found comes back as a
// one-button offer, and only "Yes" stores the reminder.  A travel-aware
// answer also writes its alarm into the capture it came from.  A quick
// capture is sorted into its category the way the tab sorts its own.
//
// Every answer comes back to the GUI thread through `run_on_main`, which
// alone writes a store or shows a message; an answer for a road that has
// gone away is dropped.  Log lines carry lengths, sources and times, never
// the person's words.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "core/json.h"
#include "gui/toolkit/surfaces/say.h"

namespace orvane {
class BrainDumpStore;
class ConfigManager;
class ReminderStore;
namespace ai {
class CaptureEngine;
}
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::capture {

inline constexpr int kMinDetectChars = 6;
inline constexpr int kPastContentChars = 60;

inline constexpr char kSourceChat[] = "chat";
inline constexpr char kSourceBrainDump[] = "brain_dump";
inline constexpr char kSourceQuickCapture[] = "quick_capture";

// Whether background AI work may run now: what the quiet rules answer, and
// true when asking them fails.
bool background_ai_ok(ConfigManager* config);

// The warning for an answer the engine refused ("past_time",
// "too_far_future", anything else).
QString detection_warning(const json& answer);
// The offer's label: the interpretation when there is one, else the
// leave-at wording for a travel-aware answer, else "{content} at {time}".
QString offer_label(const json& answer);
// The confirmation once stored.
QString confirmation_text(const QString& content, double fire_at, double appointment_at, long long travel_minutes,
                          long long buffer_minutes);

struct RoadServices {
    ConfigManager* config = nullptr;
    ReminderStore* reminders = nullptr;
    BrainDumpStore* brain_dump = nullptr;
    // The activity monitor's engine now, or null (no AI).
    std::function<std::shared_ptr<ai::CaptureEngine>()> engine;
    // Runs a callable on the GUI thread; callable from any thread (the road
    // refuses to be built without it).
    std::function<void(std::function<void()>)> run_on_main;
    // What the road's messages are said over (the main window).
    QWidget* parent = nullptr;
    // The Brain Dump tab's repaint.
    std::function<void()> refresh_brain_dump;

    // The window gives every one of them (a test leaves out what it does
    // not watch).
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("reminders", reminders);
        c.required("brain_dump", brain_dump);
        c.required("engine", engine);
        c.required("run_on_main", run_on_main);
        c.required("parent", parent);
        c.required("refresh_brain_dump", refresh_brain_dump);
    }
};

class CaptureRoad : public QObject {
    Q_OBJECT
public:
    // Its messages reach the person through `ui`, which outlives the road.
    CaptureRoad(controls::UiPorts& ui, RoadServices services, QObject* parent = nullptr);

    // Asks about the text on a thread of its own (nothing without a
    // reminder store, with detection switched off, for a text under six
    // characters or without an engine).  A linked capture gets the alarm
    // of a travel-aware answer.  False when nothing could look because no
    // model is set up (the caller says so where the text was written).
    bool maybe_detect_reminder(const QString& text, const QString& source = QString::fromLatin1(kSourceChat),
                               const std::string& capture_id = {});
    // A quick capture: checked for a reminder, and sorted into its category
    // when there is an engine, a capture id and the store.
    void smart_route_capture(const QString& text, const std::string& capture_id = {});
    // Stores the reminder and says so; false when nothing was stored.
    bool confirm_reminder(const QString& content, double fire_at, const QString& source, double appointment_at = 0,
                          long long travel_minutes = 0, long long buffer_minutes = 0);
    // The conversation's new message: only the person's own are checked.
    void on_conversation_message(const json& message);

    RoadServices& services() { return s_; }

private:
    void hop(std::function<void()> fn) const;
    void speak(const QString& message, const surfaces::SayOptions& options) const;
    // On the GUI thread, with the engine's answer.
    void on_detected(const json& answer, const QString& source, const std::string& capture_id);
    void on_categorized(const std::string& capture_id, const json& answer);

    controls::UiPorts& ui_;
    RoadServices s_;
};

// Starts `work` on a detached thread carrying `name` (in crash reports).
void start_named(const char* name, std::function<void()> work);

}  // namespace orvane::gui::capture
