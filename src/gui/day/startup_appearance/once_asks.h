// The two asks the once-a-day check makes once: the public review ask and
// the phone app intro.  Their rules and stamps live in core/review_ask.h
// and core/phone_intro.h; here the capsules are shown, answered and
// stamped.  An ask that cannot show now is held, not stamped.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane::gui::surfaces {
class DesktopCapsule;
struct CapsuleOptions;
}  // namespace orvane::gui::surfaces

namespace orvane::gui::startup_appearance {

inline constexpr char REVIEW_ASK_TEXT[] =
    "That is ten days you finished what you set out to do. If I have earned a good word, would you leave one "
    "where other people look? It takes about two minutes.";
inline constexpr int REVIEW_ASK_MS = 30000;
inline constexpr char PHONE_INTRO_TEXT[] = "I'm on your phone too, and the timers run on both. Want the QR?";
inline constexpr int PHONE_INTRO_MS = 25000;

struct OnceAskServices {
    ConfigManager* config = nullptr;
    // The wall time the process started (epoch seconds).
    double boot_wall = 0;
    std::function<bool()> onboarded;
    // Finished days of the last year (the mission history); failure is 0.
    std::function<long long()> finished_days;
    // Whether an ask may show now (no modal window, cards not held back).
    std::function<bool()> can_ask_now;
    // "Show me" of the phone intro.
    std::function<void()> open_phone_app;

    template <class Census>
    void describe(Census& c) const {
        c.required("config", config);
        c.required("onboarded", onboarded);
        c.required("finished_days", finished_days);
        c.required("can_ask_now", can_ask_now);
        c.required("open_phone_app", open_phone_app);
    }
};

class OnceAsks : public QObject {
    Q_OBJECT
public:
    // The capsules go through `ui`, which outlives the asks.
    OnceAsks(controls::UiPorts& ui, OnceAskServices services, QObject* parent = nullptr);

    // Each answers whether its capsule showed.  Forced (the developer
    // section): shown regardless of the rules, and nothing is stamped.
    bool review_ask(bool force = false);
    bool phone_app_intro(bool force = false);

    bool review_asked_this_run() const { return review_asked_; }
    bool intro_shown_this_run() const { return intro_shown_; }

private:
    surfaces::DesktopCapsule* show(const QString& text, const surfaces::CapsuleOptions& o);
    // Takes the review capsule's one answer.
    void answer_review(bool sure, bool recording);

    controls::UiPorts& ui_;
    OnceAskServices s_;
    bool review_asked_ = false;
    bool intro_shown_ = false;
};

}  // namespace orvane::gui::startup_appearance
