// What the start offers once the window is up: finishing the AI setup
// (20 s in), turning screen awareness on for an installation that had it
// off (30 s in) and, where the program can restart itself with
// administrator rights, the warning that website blocks need them (35 s
// in).  GUI thread only; each offer catches and logs its own failure.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}  // namespace orvane::gui::controls

namespace orvane::gui::startup_appearance {

inline constexpr int FINISH_SETUP_OFFER_MS = 20000;
inline constexpr int VISION_INVITE_MS = 30000;
inline constexpr int ADMIN_BLOCK_WARNING_MS = 35000;

inline constexpr char VISION_INVITE_TITLE[] = "Screen awareness";
inline constexpr char VISION_INVITE_TEXT[] =
    "Orvane can now see your screen by default for new users. It's the whole idea: reading the screen is how "
    "nudges tell real work from drifting, and how the companion can answer \"what's this error?\"";
inline constexpr char VISION_INVITE_MORE[] =
    "Snapshots are analyzed in the moment and never stored, never written to disk, and Orvane goes blind around "
    "anything you mark sensitive.\n\nYour install currently has this OFF (nothing changed without you). Want to "
    "turn it on?";
inline constexpr char VISION_INVITE_YES[] = "Turn it on";
inline constexpr char VISION_INVITE_NO[] = "Keep it off";

inline constexpr char ADMIN_BLOCK_TITLE[] = "Website blocking needs administrator";
inline constexpr char ADMIN_BLOCK_TEXT[] =
    "Your website blocks aren't taking effect because Orvane isn't running as administrator.";
// After why blocking needs administrator rights (in this system's words,
// gui/toolkit/surfaces/system_words.h), the question.
inline constexpr char ADMIN_BLOCK_ASK[] = "Restart Orvane with administrator rights now?";
inline constexpr char ADMIN_BLOCK_YES[] = "Restart as administrator";
inline constexpr char ADMIN_BLOCK_NO[] = "Not now";

// The two question boxes, not yet shown: the accepting button is the
// default, the other one (and Escape) rejects.
controls::MessageDialog* make_vision_invite_box(QWidget* parent);
controls::MessageDialog* make_admin_block_box(QWidget* parent);

class StartQueue;

struct StartOffers {
    QPointer<QWidget> window;
    ConfigManager* config = nullptr;
    // Setup finished; an empty or failing answer reads as not finished.
    std::function<bool()> onboarded;
    // Shows the finish-setup capsule when its condition holds, without
    // stamping the day; answers the capsule it showed (null: none).
    std::function<QWidget*()> offer_finish_setup;
    // This process runs with administrator rights.
    bool elevated = false;
    // Whether the program can restart itself elevated here (the OS
    // layer's answer).
    bool can_restart_elevated = false;
    std::function<void()> restart_as_admin;
    // The start's queue: the two questions wait their turn there.  Null:
    // their own timers.
    StartQueue* queue = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("offer_finish_setup", offer_finish_setup);
        c.required("restart_as_admin", restart_as_admin);
        c.required("queue", queue);
    }
};

// Arms the three offers on the ports' timers; each looks at its conditions
// when its time comes.  The questions are put through `ui`, which must
// outlive the timers and the queue.
void arm_start_offers(controls::UiPorts& ui, const StartOffers& in);

// The offers themselves, as their timers run them.  Each answers what it
// left on screen: the capsule, or the question's box (null when it showed
// nothing, or when the ports answered at once).
QWidget* offer_finish_setup(const StartOffers& in);
QWidget* vision_invite(controls::UiPorts& ui, const StartOffers& in);
QWidget* admin_block_warning(controls::UiPorts& ui, const StartOffers& in);

}  // namespace orvane::gui::startup_appearance
