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
}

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
inline constexpr char ADMIN_BLOCK_MORE[] =
    "On Windows, blocking a site means editing a protected system file, which needs administrator access. App "
    "nudges and everything else work fine without it, only website blocking needs it.\n\nRestart Orvane with "
    "administrator rights now?";
inline constexpr char ADMIN_BLOCK_YES[] = "Restart as administrator";
inline constexpr char ADMIN_BLOCK_NO[] = "Not now";

// The two question boxes, not yet shown: the accepting button is the
// default, the other one (and Escape) rejects.
controls::MessageDialog* make_vision_invite_box(QWidget* parent);
controls::MessageDialog* make_admin_block_box(QWidget* parent);
// Runs a box modally and answers whether its accepting button was clicked
// (closing it any other way is a no).  The box is deleted afterwards.
bool ask_box(controls::MessageDialog* box);
// Puts a box on screen without holding anything else up (no window and no
// shortcut waits for it) and answers the box; `answered` runs once with
// whether its accepting button was clicked (closing it is a no), and the
// box goes afterwards.
QWidget* ask_box_later(controls::MessageDialog* box, std::function<void(bool yes)> answered);

class StartQueue;

struct StartOffers {
    QPointer<QWidget> window;
    ConfigManager* config = nullptr;
    // Setup finished; an empty or failing answer reads as not finished.
    std::function<bool()> onboarded;
    // Shows the finish-setup capsule when its condition holds, without
    // stamping the day; answers whether it showed.
    std::function<bool()> offer_finish_setup;
    // This process runs with administrator rights.
    bool elevated = false;
    // Whether the program can restart itself elevated here; default: the
    // OS layer's answer.
    std::function<bool()> can_restart_elevated;
    std::function<void()> restart_as_admin;
    // The question boxes: shows the box and answers whether it was
    // accepted (tests answer them); default: ask_box.
    std::function<bool(controls::MessageDialog*)> ask;
    // The timer (tests give their own); default: a single-shot on the window.
    std::function<void(int ms, std::function<void()>)> single_shot;
    // The start's queue: the two questions wait their turn there and show
    // without blocking.  Null: their own timers and `ask`.
    StartQueue* queue = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("offer_finish_setup", offer_finish_setup);
        c.optional("can_restart_elevated", can_restart_elevated, "empty: the OS layer's answer");
        c.required("restart_as_admin", restart_as_admin);
        c.optional("ask", ask, "empty: the question box itself (tests answer it)");
        c.optional("single_shot", single_shot, "empty: a single-shot timer on the window (tests give their own)");
        c.required("queue", queue);
    }
};

// Arms the three offers; each looks at its conditions when its time comes.
void arm_start_offers(const StartOffers& in);

// The offers themselves, as their timers run them.  The two questions
// answer the box they left on screen (null when they asked nothing, or when
// `ask` answered at once).
void offer_finish_setup(const StartOffers& in);
QWidget* vision_invite(const StartOffers& in);
QWidget* admin_block_warning(const StartOffers& in);

}  // namespace orvane::gui::startup_appearance
