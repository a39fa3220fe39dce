// Ambient review: one flashcard put in front of the person during ordinary
// work, on a cadence, as a full-screen card to answer or a quiet corner
// card, and the separate notice that cards are waiting for a review.
//
// `AmbientLearning` holds the window's one ambient card surface and runs
// the two ticks the start-up's job table drives: the ambient tick (every
// minute: twelve checks, only the last of which writes the spacing stamp
// and the day's count) and the review notice (every 20 minutes).  It also
// opens the sit-down review and builds the settings card.
//
// Everything it reads of the rest of the program comes through
// `AmbientSources`, so tests run it on a manual clock with a fake monitor.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/learning_store.h"
#include "gui/flashcards/learning/card_surface.h"
#include "gui/toolkit/surfaces/say.h"

class QDialog;
class QWidget;

namespace orvane {
class ConfigManager;
class CoworkStore;
namespace monitor {
class WindowMonitor;
}
namespace settings {
class Entry;
}
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::learning {

class AmbientSettingsCard;

inline constexpr int AMBIENT_TICK_MS = 60000;
inline constexpr int REVIEW_NOTICE_MS = 1200000;
inline constexpr int REVIEW_NOTICE_FIRST_MS = 120000;
inline constexpr double AMBIENT_IDLE_LIMIT_S = 60.0;
inline constexpr int DEFAULT_INTERVAL_MIN = 20;
inline constexpr int DEFAULT_MIN_DUE = 3;
inline constexpr int DEFAULT_COOLDOWN_MIN = 120;
inline constexpr int PREVIEW_NEW_PER_DAY = 9999;
inline constexpr char AMBIENT_SKIPPED[] = "ambient learning card skipped: %s";
inline constexpr char REMINDER_SKIPPED[] = "learning reminder skipped: %s";
inline constexpr char PREVIEW_EMPTY[] = "Add a card first, then preview.";
inline constexpr char NOTHING_DUE[] = "Nothing due right now.  Nicely done.";
inline constexpr char REVIEW_OPEN_FAILED[] = "Couldn't open the review just now.  Try again?";
inline constexpr char REVIEW_ACTION[] = "Review";
inline constexpr char USAGE_REVIEW[] = "learning_review";
inline constexpr char CHIME[] = "subtle_chime";

// "HH:MM" (hours and minutes, blanks trimmed) as minutes of the day;
// nothing for text that is not a time of day.
std::optional<int> clock_minutes(const std::string& text);
// Inside the active hours at that minute of the day: either end empty or
// unreadable, or both equal, is always; a span over midnight wraps.
bool within_active_hours(const std::string& start, const std::string& end, int minute_of_day);
// "{n} cards ready to review."
QString cards_ready_text(std::size_t due);

// Where the ambient tick stopped (or that it showed a card).
enum class TickStop {
    Disabled,        // 1: switched off, or no store
    CardUp,          // 2: a card is already up
    Held,            // 3: setup holds the monitor back, or a modal window is up
    Paused,          // 4: monitoring paused
    Coworking,       // 5
    Idle,            // 6
    NotNow,          // 7: a sensitive window, or not a good moment
    OutsideHours,    // 8
    DailyCap,        // 9
    Spacing,         // 10
    NothingDue,      // 11
    NotShown,        // 12: show_ambient_card answered false
    Shown,
    Failed,          // something threw; logged
};
const char* tick_stop_name(TickStop stop);

// Learning pop-ups follow the configuration's quiet rules; its chime, its
// messages and toasts go through the UI ports.
struct AmbientSources {
    ConfigManager* config = nullptr;
    LearningStore* store = nullptr;
    CoworkStore* cowork = nullptr;
    // The main window: toasts, the review's parent, the modal check.
    QWidget* window = nullptr;
    // The monitor's readings (copies); null while there is no monitor.
    std::function<std::shared_ptr<monitor::WindowMonitor>()> monitor;
    // A modal window other than the main window is up (always given).
    std::function<bool()> modal_up;
    // The shell holds overlays back (a call, a full-screen application).
    std::function<bool()> overlays_held;
    // A feature use for the anonymous counts.
    std::function<void(const QString& event)> track_usage;
    // Builds the card surface for the style and corner the settings ask
    // for, not yet on screen; null shows nothing (always given).
    std::function<CardSurface*(LearningStore* store, const LearningItem& card, const QString& style,
                               const QString& corner)>
        make_surface;
    // The settings card's write of one setting ("saved" confirmation and
    // the notes beside disagreeing settings; always given).
    std::function<bool(const settings::Entry& entry, const json& value)> autosave;
    // The note slot for anchors, and where an anchor's control lives.
    std::function<QWidget*(const QStringList& anchors, QWidget* parent)> conflict_slot;
    std::function<void(const QString& anchor, QWidget* control, const QString& page)> register_target;

    // The main window gives every one of them (install_ambient_learning);
    // a test leaves out what it does not watch, and the review then goes
    // without it.
    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("store", store);
        c.required("cowork", cowork);
        c.required("window", window);
        c.required("monitor", monitor);
        c.required("modal_up", modal_up);
        c.required("overlays_held", overlays_held);
        c.required("track_usage", track_usage);
        c.required("make_surface", make_surface);
        c.required("autosave", autosave);
        c.required("conflict_slot", conflict_slot);
        c.required("register_target", register_target);
    }
};

// The sources every ambient review starts from: the configuration, the
// flashcard store and the window, with the application's own modal check
// over that window and the program's card surfaces (`make_card_surface`
// playing through `card_audio::clip_players`).
AmbientSources ambient_sources(ConfigManager* config, LearningStore* store, QWidget* window);

class AmbientLearning : public QObject {
    Q_OBJECT
public:
    // Its messages, chime, toasts and the review dialog go through `ui`,
    // which outlives it.  Refuses sources without the modal check, the
    // surface builder or the settings' autosave (`std::invalid_argument`).
    AmbientLearning(controls::UiPorts& ui, AmbientSources sources, QObject* parent = nullptr);
    ~AmbientLearning() override;

    AmbientSources& sources() { return s_; }

    // Shows a card on the surface the settings ask for; true when shown.
    // Never throws.
    bool show_ambient_card(const LearningItem& card);
    // "Preview a card now": the next card by the loosest rule, else the
    // first card; ignores the switch, the hours, the spacing and the caps.
    void preview_ambient_card();
    // One ambient tick; answers where it stopped.  Failures are logged.
    TickStop ambient_tick();
    // One tick of the cards-ready notice; true when it told the person.
    bool review_notice_tick();
    // The sit-down review, modally, when a card is due; else says so.
    void open_learning_review();
    // Builds the settings card (the Learning tab places it).
    AmbientSettingsCard* make_ambient_settings_card(QWidget* parent);

    // The card up now, or null.
    CardSurface* surface() const { return surface_; }
    // After quit: the ticks do nothing more.
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }
    // Repaints the Learning tab (debounced there); set by the tab.
    std::function<void()> refresh_learning;

    template <class Census>
    void describe(Census& c) const {
        c.required("refresh_learning", refresh_learning);
    }

private:
    TickStop tick_steps();
    bool learning_quiet() const;
    void tell(const QString& message, const surfaces::SayOptions& options);

    controls::UiPorts& ui_;
    AmbientSources s_;
    QPointer<CardSurface> surface_;
    bool stopped_ = false;
};

}  // namespace orvane::gui::learning
