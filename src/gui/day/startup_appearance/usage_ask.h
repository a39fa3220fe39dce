// The one-time question whether anonymous usage counts may be sent, asked
// 45 s after start once setup is done, never again once asked.  GUI thread
// only; every failure is swallowed.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace orvane::gui::startup_appearance {
class StartQueue;
}

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}  // namespace orvane::gui::controls

namespace orvane::gui::startup_appearance {

inline constexpr int USAGE_ASK_MS = 45000;
inline constexpr char USAGE_ASK_TITLE[] = "Help improve Orvane?";
inline constexpr char USAGE_ASK_TEXT[] = "Mind sharing anonymous feature counts?";
inline constexpr char USAGE_ASK_MORE[] =
    "It's just tallies like “dictation was used 3 times today” - never your content, never your screen, never your "
    "name. It shows which features actually help people.\n\nYou can change your mind any time in Settings, Privacy & "
    "data.";
inline constexpr char USAGE_OPT_IN_EVENT[] = "analytics_opt_in";

// The question box, not yet shown: Yes (the default) and No.
controls::MessageDialog* make_usage_ask_box(QWidget* parent);

struct UsageAsk {
    QPointer<QWidget> window;
    ConfigManager* config = nullptr;
    // Setup finished; empty, failing or without a profile: not finished.
    std::function<bool()> onboarded;
    // Counts one usage event.
    std::function<void(const QString& event)> track;
    // After a Yes: the Privacy section's switch shows it (without
    // reacting to the change).  Optional.
    std::function<void(bool on)> show_opt_in;
    // The start's queue, where the question waits its turn.  Null: its own
    // timer.
    StartQueue* queue = nullptr;

    template <class Census>
    void describe(Census& c) const {
        c.required("window", window);
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("track", track);
        c.required("show_opt_in", show_opt_in);
        c.required("queue", queue);
    }
};

// Asks unless already asked, already opted in or setup is unfinished (all
// skipped when forced); the box waits on screen without blocking, its
// answer taken when given.  Answers whether the question was put.
bool maybe_show_analytics_ask(controls::UiPorts& ui, const UsageAsk& in, bool force = false);
// The same, answering the box left on screen (null when nothing was asked
// or the ports answered at once).
QWidget* put_analytics_ask(controls::UiPorts& ui, const UsageAsk& in, bool force = false, bool* asked = nullptr);

// Asks once USAGE_ASK_MS from now (in its turn of the queue, when given);
// `ui` must outlive the timer and the queue.
void arm_usage_ask(controls::UiPorts& ui, const UsageAsk& in);

}  // namespace orvane::gui::startup_appearance
