// The friction prompt: a small card that asks "What's pulling you there
// right now?" the moment the person switches to an application with a time
// limit.  One click names the impulse, Skip or Escape dismisses it.  The
// answer goes into the day's activity record, and "Need a break" becomes a
// 15-minute pause.
//
// The activity monitor decides when to ask and emits prompt_friction; the
// application connects that to the main window's one FrictionPrompt (a
// child object of the window, found with `of`).  Everything runs on the GUI
// thread.  The card runs modally over another application; placing it over
// the window in front reads that window through the OS layer, and no
// failure of placing fails the prompt.  Names are shown as plain text; the
// log line carries the process name and the reason word only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace orvane {
class ConfigManager;
class MissionStore;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::companion {

inline constexpr char kFrictionObjectName[] = "frictionPrompt";
inline constexpr char kFrictionTitle[] = "Quick check";
inline constexpr char kFrictionQuestion[] = "What's pulling you there right now?";
inline constexpr char kFrictionNote[] =
    "Naming it is the whole point. I keep your answer, so the pattern shows up in your history later.";
inline constexpr char kFrictionSkip[] = "Skip";
inline constexpr char kFrictionStop[] = "Stop asking";
inline constexpr char kFrictionClassification[] = "friction_prompt";
inline constexpr char kFrictionBreakReason[] = "user-requested 15-min break";
inline constexpr double kFrictionBreakSeconds = 900.0;
inline constexpr int kFrictionMinWidth = 440;

// The reasons in the order of their buttons: the word recorded, the text.
struct FrictionReason {
    const char* word;
    const char* label;
};
const std::vector<FrictionReason>& friction_reasons();

// --------------------------------------------------------------- placement
// A screen as placement sees it: its whole area and its available area.
struct ScreenArea {
    QRect geometry;
    QRect available;
};
struct PlacementScreens {
    std::vector<ScreenArea> screens;
    int primary = 0;  // index into screens
    QPoint pointer;
};
// The toolkit's screens, the primary one and the pointer.
PlacementScreens current_screens();
// The rectangle of the window in front, through the OS layer; nothing when
// there is none, it cannot be read or it has no area.
std::optional<QRect> foreground_rect();
// Where a card of that size goes (its top-left): centred on the window
// rectangle, but never left of or above it; without one, centred on the
// available area of the screen under the pointer (else the primary
// screen); a rectangle that meets nothing of the available area of the
// screen at its centre gives that area.  Nothing without any screen.
std::optional<QPoint> card_position(QSize card, std::optional<QRect> window, const PlacementScreens& screens);
// Sizes a dialog to its preferred size and centres it on the window in
// front as above; on any failure it stays where the toolkit puts it.
void place_over_foreground(QWidget* dialog);

// ------------------------------------------------------------------ prompt
class FrictionPrompt : public QObject {
    Q_OBJECT
public:
    // A built card is placed over the window in front and run through `ui`.
    // `missions` may be null (answers are then only logged).
    FrictionPrompt(controls::UiPorts& ui, ConfigManager* config, MissionStore* missions, QWidget* window);
    ~FrictionPrompt() override;
    static FrictionPrompt* of(QObject* window);

    // Shows the card for one application (its process name as the monitor
    // gave it) and returns once it has closed.
    void show_friction_prompt(const QString& app_name);
    // Records one answer: the log line and the day's activity event.
    void log_friction_response(const QString& app_name, const QString& reason);

    bool card_open() const { return open_; }

private:
    QDialog* build_card(const QString& app_name);
    void card_closed();

    controls::UiPorts& ui_;
    ConfigManager* config_;
    MissionStore* missions_;
    bool open_ = false;
    std::optional<std::string> last_choice_;
};

}  // namespace orvane::gui::companion
