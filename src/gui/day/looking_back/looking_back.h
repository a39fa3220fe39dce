// The main window's side of the end of the day and of looking back: the
// All done choice after the last task, the wrap-up and its reflection,
// Reset today, the wins window, the weekly review and Share my week.
//
// One LookingBack lives as a child of the main window (install_looking_back);
// it fills the Today page's actions, the task operations' post-mission
// slot and the interventions' wrap-up hook.  GUI thread only, except the
// reflection, which runs on a held thread of its own ("wrap-up-day-
// reflection", core/worker_threads.h) with copies of what it calls, and
// hands its text back through the GUI hop; nothing here waits for it (the
// way out does).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/window_api/page_host.h"

class QDialog;
class QWidget;

namespace orvane::gui::controls {
class UiPorts;
}
namespace orvane {
class MissionStore;
}
namespace orvane::gui::today {
class Delays;
class TodayPage;
}

namespace orvane::gui::looking_back {

inline constexpr int kAllDoneAfterWrapUpMs = 2400;
inline constexpr int kWinsAfterDoneMs = 600;
inline constexpr char kReflectionThread[] = "wrap-up-day-reflection";
inline constexpr char kReviewCouldNotOpen[] = "Couldn't open the weekly review just now.  Try again?";

// The dialogs, the Save picker, the sound and the way out of Close Orvane
// go through the window's UI ports.
struct LookingBackOptions {
    // The end-of-day message, asked for on a worker; empty: no reflection.
    std::function<std::optional<std::string>()> reflection;
    // Posting it (GUI thread): the conversation and the chat window.
    std::function<void(const std::string&)> add_assistant_message;
    std::function<void()> show_chat;
    // The store work of a wrap-up (the program's: ritual_on_store).
    std::function<RitualSummary(const RitualResult&)> apply;

    template <class Census>
    void describe(Census& c) const {
        c.required("reflection", reflection);
        c.required("add_assistant_message", add_assistant_message);
        c.required("show_chat", show_chat);
        c.required("apply", apply);
    }
};

// A wrap-up's store work over the mission store: apply_ritual with what
// the person chose.
std::function<RitualSummary(const RitualResult&)> ritual_on_store(MissionStore* store);

class LookingBack : public QObject {
    Q_OBJECT
public:
    LookingBack(dashboard::PageHost& window, today::TodayPage& today, LookingBackOptions options = {});
    ~LookingBack() override;

    void offer_post_mission_choice();
    void post_mission_add_task();
    void post_mission_new();
    void post_mission_done_for_day();
    void wrap_up_the_day();
    void reset_today_mission();
    void open_wins(bool focus_input = false);
    void open_weekly_review();
    void open_share_week_dialog();
    void show_share_week_preview(const QString& text);

    bool wrapped_planned_tomorrow() const { return wrapped_planned_tomorrow_; }
    LookingBackOptions& options() { return options_; }

    // Puts text on the clipboard, marked for clipboard watchers to leave
    // out of their history.
    static void copy_unrecorded(const QString& text);

private:
    int run_dialog(QDialog& dialog);
    // The Today page's one-shot delays (the real timer once it is gone).
    std::shared_ptr<today::Delays> delays() const;
    void start_reflection();
    void post_reflection(const std::string& text, const std::string& today);

    dashboard::HostPtr window_;
    controls::UiPorts& ui_;
    QPointer<today::TodayPage> page_;
    LookingBackOptions options_;
    bool wrapped_planned_tomorrow_ = false;
    // Whether a reflection is being asked for (shared with its thread).
    std::shared_ptr<std::atomic<bool>> reflecting_;
};

LookingBack* install_looking_back(dashboard::PageHost& window, today::TodayPage& today,
                                  LookingBackOptions options = {});
LookingBack* looking_back_of(dashboard::PageHost& window);

}  // namespace orvane::gui::looking_back
