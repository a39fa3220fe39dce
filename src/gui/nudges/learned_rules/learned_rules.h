// The allow entries a typed nudge reply taught: the confirmation said with
// its Undo, the permanent entries listed in Settings with a Remove button
// each, and the dialog of today's entries the Today page opens.  GUI thread
// only; every store call is guarded and a failure leaves the entry as it is.
//
// Patterns and rationales come from a model reading outside text, so every
// label that shows one is plain text.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "gui/toolkit/surfaces/say.h"

class QDialog;
class QVBoxLayout;
class QWidget;

namespace orvane {
class MissionStore;
}
namespace orvane::ai {
class ProfileStore;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::learned_rules {

inline constexpr char LEARNED_TODAY[] =
    "\u2713 Got it.  %1 added to today's allowed work. I won't flag it again today.";
inline constexpr char LEARNED_PERMANENT[] =
    "\u2713 Got it.  %1 added to your permanent allowed list.  I'll never flag it again unless you remove it.";
inline constexpr char UNDONE_TODAY[] = "Undone: %1 removed from today allowlist.";
inline constexpr char UNDONE_PERMANENT[] = "Undone: %1 removed from permanent allowlist.";
inline constexpr char UNDO_LABEL[] = "Undo";
inline constexpr char NO_CUSTOM_RULES[] =
    "No custom rules yet.  When a nudge fires and you type a response like \"I always work on Stripe\", it is "
    "remembered and added here.";
inline constexpr char POPUP_TITLE[] = "What Orvane learned today";
inline constexpr char POPUP_KICKER[] = "LEARNED TODAY";
inline constexpr char POPUP_LINE[] =
    "These are the apps and sites you said are fine today.  They won't be flagged again until tomorrow.";
inline constexpr char REMOVE_LABEL[] = "Remove";
inline constexpr char DONE_LABEL[] = "Done";
inline constexpr char UNDO_FAILED_LOG[] = "Rule-undo failed: %s";

// The pattern with its first character in upper case.
QString display_form(const QString& pattern);
// The confirmation for a scope ("today" or "permanent", trimmed, any case);
// empty for any other scope or an empty pattern.
QString learned_message(const QString& scope, const QString& pattern);

struct Services {
    MissionStore* missions = nullptr;
    ai::ProfileStore* profiles = nullptr;
    QWidget* parent = nullptr;             // the main window
    std::function<void()> refresh_today;   // repaints the Today page; may be empty

    template <class Census>
    void describe(Census& c) const {
        c.required("refresh_today", refresh_today);
    }
};

class LearnedRules {
public:
    // The confirmations are said through `ui`, which outlives the rules.
    LearnedRules(controls::UiPorts& ui, Services services);

    // After a store accepted a new entry: says the confirmation with Undo.
    // Nothing for a scope other than "today"/"permanent" or an empty pattern.
    void on_rule_learned(const QString& scope, const QString& pattern, const QString& rationale = {});
    // The Undo of a confirmation; false when nothing was removed or it failed.
    bool undo(const QString& scope, const QString& pattern);

    // The Settings page's empty container for the custom rules list.
    void set_custom_rules_container(QVBoxLayout* container);
    void refresh_custom_rules_list();

    // Today's entries in a dialog; nothing (null) without a mission or an
    // entry.  `modal` false shows it without running its own loop (tests,
    // screenshots).
    QDialog* show_learned_today_popup(bool modal = true);

    const Services& services() const { return s_; }

private:
    void say(const QString& text, const surfaces::SayOptions& options);
    void refresh_today();

    controls::UiPorts& ui_;
    Services s_;
    QPointer<QWidget> container_owner_;
    QVBoxLayout* container_ = nullptr;
};

// One row of a rules list: the name, an optional rationale and "Remove".
QWidget* make_rule_row(const QString& name, const QString& rationale, const std::function<void()>& on_remove,
                       QWidget* parent = nullptr);

}  // namespace orvane::gui::learned_rules
