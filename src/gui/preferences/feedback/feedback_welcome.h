// The first thing a fresh install shows, before the first-run setup: a
// signed note in very large type asking for every bit of feedback.  Shown
// once per configuration (the flag lives in config.json, so an update
// never shows it again); a note must never stop a first launch, so every
// failure here is swallowed and reported as "not shown".
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "gui/toolkit/surfaces/panel.h"

class QLabel;
class QPushButton;

namespace orvane {
class ConfigManager;
}

namespace orvane::gui::feedback::welcome {

inline constexpr char SHOWN_KEY[] = "state.feedback_welcome_shown";
inline constexpr char TITLE[] = "A note from Quennet";
inline constexpr char HEADLINE[] = "I want ALL of your feedback";
inline constexpr char SUBHEAD[] = "The good and the bad, about anything and everything.";
inline constexpr char BODY[] =
    "So I'm Quennet, and I build Orvane on my own, which means you're one of the first people using it and what "
    "you tell me honestly decides what it turns into. If something confuses you, breaks, annoys you, or just feels "
    "a little off, I want to hear about it, and if something works really well I want to hear that too.";
inline constexpr char BODY_2[] =
    "Nothing is too small to send, even a one line \"this felt weird\" helps a lot. The Feedback button at the top "
    "of the window comes straight to me and I read every single one myself, so please use it as much as you want";
inline constexpr char SIGNATURE[] = "Quennet";
inline constexpr char BUTTON[] = "Okay, I'll tell you";
inline constexpr int HEADLINE_PX = 52;
inline constexpr int SUBHEAD_PX = 24;
inline constexpr int BODY_PX = 17;
inline constexpr int CARD_WIDTH = 800;

// The note's texts in reading order.
QStringList copy_lines();

class FeedbackWelcomeDialog : public surfaces::PanelDialog {
    Q_OBJECT
public:
    explicit FeedbackWelcomeDialog(QWidget* parent = nullptr);
    QPushButton* ok_button() const { return ok_; }

private:
    QPushButton* ok_ = nullptr;
};

// The flag; a failure to read it counts as not shown.
bool already_shown(const ConfigManager& config);
// A fresh install whose flag is not set.
bool should_show(const ConfigManager& config, bool fresh_install);
// Sets the flag; a failure is logged and goes no further.
void mark_shown(ConfigManager& config);
// Clears the flag (the developer section).
void reset(ConfigManager& config);

// How maybe_show runs the note: the developer section's showing runs it
// through the window's UI ports; tests put their own.
using Runner = std::function<void(FeedbackWelcomeDialog& note)>;

// Shows the note when due (always when forced), run by `run`, and, unless
// forced, sets the flag.  True when it was shown; never throws.
bool maybe_show(QWidget* parent, ConfigManager* config, bool fresh_install, bool force, const Runner& run);

// The start-up's call, before the setup wizard opens: when the first-run
// setup is not finished and the note is due, opens it with no parent and
// no loop of its own (the program's event loop runs it, so a request to
// quit is honoured while it is up) and calls `then` once it is closed, any
// way (each counts as shown and sets the flag).  When the note is not due
// or cannot be built, `then` runs at once; a failure is logged "feedback
// welcome skipped (<kind>)".  A note destroyed without being closed (the
// program quitting) stamps nothing and never calls `then`.  Answers the
// open note, or null.
QPointer<FeedbackWelcomeDialog> open_at_start(ConfigManager* config, bool setup_unfinished,
                                              std::function<void()> then);

}  // namespace orvane::gui::feedback::welcome
