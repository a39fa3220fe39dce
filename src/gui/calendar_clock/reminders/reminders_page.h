// The Reminders page, the Clock tab's Reminders sub-tab: the choice of how a
// reminder shows itself when it fires, a form to set one by hand, and every
// reminder of the store as a card (pending soonest first, then snoozed,
// fired, dismissed), 25 at a time, each with snooze, dismiss and delete (the
// delete undoable on the window's undo stack).  It keeps no reminders of its
// own: every change the store signals repaints the list, and signals raised
// on the sync thread arrive queued.  GUI thread only; a reminder's words are
// shown as plain text and never logged.
#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace orvane {
class ConfigManager;
class ReminderStore;
struct Reminder;
}  // namespace orvane

namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::reminders {

// Cards built at first, and added by each "Show earlier reminders".
inline constexpr int kRemindersPage = 25;
inline constexpr char kReminderSet[] = "Got it - I'll nudge you then.";
inline constexpr char kReminderSetFailed[] = "Couldn't set that reminder.  Try once more?";
inline constexpr char kReminderDeleted[] = "Reminder deleted \u00b7 Ctrl+Z to undo";
inline constexpr char kRemindersUnavailable[] =
    "Reminders aren't available right now.  Restarting Orvane usually reconnects them.";

// "Wed Jun 3, 3:05 PM" in local time (English names, no leading zeros);
// "?" when the time cannot be shown.
QString reminder_time_text(double epoch);
// The time a card shows: fire_at while pending, snoozed_until while
// snoozed, else fired_at (fire_at when it never fired).
double reminder_card_time(const Reminder& r);
// The page's order; `all` as the store gives it (newest created first).
std::vector<Reminder> order_reminders(std::vector<Reminder> all);

// What the page asks of the main window; its toasts go through the UI
// ports.
struct RemindersWindow {
    // One entry on the window's undo stack.
    std::function<void(const QString& label, std::function<void()> undo, std::function<void()> redo,
                       const QString& toast)>
        push_undo;

    template <class Census>
    void describe(Census& c) const {
        c.required("push_undo", push_undo);
    }
};

class RemindersPage : public QWidget {
    Q_OBJECT
public:
    RemindersPage(controls::UiPorts& ui, ConfigManager* config, ReminderStore* store, RemindersWindow window = {},
                  QWidget* parent = nullptr);

    // Repaints the list from the store.
    void refresh_reminders();
    void add_reminder_manual();
    void snooze_reminder(const std::string& id, int minutes);
    void dismiss_reminder(const std::string& id);
    void delete_reminder(const std::string& id);
    void show_earlier_reminders();

    // The parts a person uses (tests and the screenshot program).
    QComboBox* mode_box() const { return mode_; }
    QLineEdit* text_field() const { return text_; }
    QDateTimeEdit* when_picker() const { return when_; }
    QPushButton* set_button() const { return set_; }
    // The cards in their order, and the buttons and lines under them.
    std::vector<QFrame*> cards() const;
    QPushButton* earlier_button() const { return earlier_; }
    QWidget* empty_state() const { return empty_; }
    QLabel* unavailable_label() const { return unavailable_; }
    int cards_wanted() const { return wanted_; }
    // The right-click menu of a card (not shown); the caller owns it.
    QMenu* card_menu(const Reminder& r, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void schedule_refresh();
    // The form's "when" one hour from now, as the form's own default.
    void default_when();
    QFrame* make_card(const Reminder& r);
    void choose_mode(int index);
    void say(const QString& message, const QString& kind);

    ConfigManager* config_;
    ReminderStore* store_;
    controls::UiPorts& ui_;
    RemindersWindow window_;
    QComboBox* mode_ = nullptr;
    QLineEdit* text_ = nullptr;
    QDateTimeEdit* when_ = nullptr;
    QPushButton* set_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QPushButton* earlier_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* unavailable_ = nullptr;
    int wanted_ = kRemindersPage;
    bool refresh_queued_ = false;
    // Whether the person picked a time since the form last proposed one; a
    // showing proposes again from the clock unless they did.
    bool when_picked_ = false;
    bool proposing_ = false;
};

}  // namespace orvane::gui::reminders
