// Due reminders put in front of the person, then retired.  The due check
// hands the window a list; each reminder is shown through the channel the
// person chose on the Reminders page (its own fire mode, or the page's
// setting for "default"): the capsule at the top of the screen, the nudge
// card that dims the screen, a toast (the floating card when the window is
// not in front) or a tray balloon.  Every channel falls back to the toast
// when its own surface cannot show.  Then a repeating reminder rolls on to
// its next day and a one-time one is marked fired.
//
// A reminder is retired only once something really showed it: while the
// nudge card would hold a card back (a call, full screen, quiet nudges, the
// spacing between nudges) the capsule shows it instead, and while reminders
// are quieted for a time that ends it waits, snoozed until that end.  Only
// reminders quieted for good (no end) are retired unshown.
//
// One ReminderFiring lives as a child of the main window
// (install_reminder_firing).  GUI thread only.  Log lines carry ids and
// channels, never what a reminder says.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/window_api/later_parts.h"

namespace orvane {
class ReminderStore;
struct Reminder;
}  // namespace orvane
namespace orvane::gui::surfaces {
struct CapsuleOptions;
}
namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::reminders {

inline constexpr int kReminderCapsuleMs = 12000;
inline constexpr int kReminderTrayMs = 8000;
inline constexpr char kReminderAccent[] = "#F2C230";
inline constexpr char kReminderTrayTitle[] = "Orvane reminder";
inline constexpr char kReminderSound[] = "reminder_bell";
inline constexpr char kReminderHeadline[] = "This is one of your reminders.";
inline constexpr char kReminderDetail[] = "You scheduled this.  Manage it on the Reminders tab.";

// The four ways a reminder shows itself, in the page's order.
inline constexpr const char* kFireModes[] = {"capsule", "overlay", "toast", "tray"};

// The stored fire-mode setting as a channel name: lower-cased and trimmed,
// an empty value read as "capsule".  A value that is none of the four comes
// back as it is (the page shows the first entry for it, the firing sends it
// to the nudge card).
std::string normalise_fire_mode(std::string_view stored);

// "Time to head out: {content} at {3:00 PM} ({25} min drive)" for a reminder
// with an appointment and travel minutes, else "Reminder: {content}".  The
// content goes in exactly as given.
QString format_reminder_message(const Reminder& reminder, const QString& content);

// The nudge card's reason record for a reminder.
json reminder_reason();

// The surfaces of the channels that live on the window (the program fills
// them over its activity monitor and tray); the capsule, the message said at the top of the window
// and the bell go through the window's UI ports.
struct FiringSurfaces {
    // The nudge card: false when there is no activity monitor to ask.
    std::function<bool(const QString& text, const QString& severity, const json& reason)> card;
    // Whether the card's host would hold a card back now; empty: never.
    std::function<bool()> card_held;
    // The tray balloon; false when there is no tray icon to show it.
    std::function<bool(const QString& title, const QString& text, int ms)> tray;

    template <class Census>
    void describe(Census& c) const {
        c.required("card", card);
        c.required("card_held", card_held);
        c.required("tray", tray);
    }
};

class ReminderFiring : public QObject, public dashboard::ReminderToastLink {
    Q_OBJECT
public:
    ReminderFiring(dashboard::PageHost& window, ReminderStore* store, FiringSurfaces surfaces = {});

    FiringSurfaces& surfaces() { return s_; }

    // Shows each due reminder in the order given, then retires it.
    void fire_due_reminders(const std::vector<Reminder>& due);

    // What became of one reminder.
    enum class Shown { Yes, Nothing, QuietForGood, QuietUntil };
    // Shows one reminder through the named channel; `quiet_until` receives
    // the end of a timed quiet.
    Shown fire_one_reminder(const Reminder& reminder, const std::string& mode, double* quiet_until = nullptr);

    // The channels; each says which surface took the message.
    QString fire_reminder_capsule(const QString& message);
    QString fire_reminder_overlay(const QString& message);
    QString fire_reminder_toast(const QString& message);
    QString fire_reminder_tray(const QString& message);
    // The window's toast channel (a finished countdown's words).
    void say_reminder_toast(const QString& message) override { fire_reminder_toast(message); }

private:
    dashboard::PageHost& window_;
    ReminderStore* store_;
    FiringSurfaces s_;
    // A card asked for in this round: the card's host stamps its spacing
    // only when the card shows, after this round, so a second one in the
    // same round would be held and lost.
    bool card_this_round_ = false;
    bool in_round_ = false;
};

// Makes the window's one ReminderFiring and hands the window its toast
// channel.
ReminderFiring* install_reminder_firing(dashboard::PageHost& window, ReminderStore* store,
                                        FiringSurfaces surfaces = {});
ReminderFiring* reminder_firing_of(dashboard::PageHost& window);

}  // namespace orvane::gui::reminders
