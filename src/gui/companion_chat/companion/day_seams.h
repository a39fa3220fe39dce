// What the day's changes (tasks, pauses, reminders, co-working, browser
// messages, ...) reach beyond the stores the dispatcher holds: the Today
// page's parts, the co-working flow and the browser nudge sender.  Each
// slot or default does nothing, so the dispatcher works before its
// neighbour exists; a handler whose neighbour is missing says so instead
// of telling the change as done.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

class QWidget;

namespace orvane::gui::controls {
class MessageDialog;
class UiPorts;
}

namespace orvane::gui::companion {

// The Today page and the window, as the task and co-work handlers use them.
struct DayParts {
    // Repaints the Today page from the day store.
    std::function<void()> refresh_today;
    // Redraws the "From earlier days" panel.
    std::function<void()> refresh_unfinished_panel;
    // An app-wide undo entry with its info toast.
    std::function<void(const QString& label, std::function<void()> undo, const QString& toast)> push_undo;
    // The offer to put let-go tasks back (toast with Undo and an undo entry).
    std::function<void(const std::vector<std::string>& ids, const QString& message)> offer_undo_let_go;
    // Switches the companion window to co-working for the session.
    std::function<void(const json& session, const QString& intro)> enter_cowork_mode;

    template <class Census>
    void describe(Census& c) const {
        c.required("refresh_today", refresh_today);
        c.required("refresh_unfinished_panel", refresh_unfinished_panel);
        c.required("push_undo", push_undo);
        c.required("offer_undo_let_go", offer_undo_let_go);
        c.required("enter_cowork_mode", enter_cowork_mode);
    }
};

// A message for one of the person's browsers, as the sender plans it.
struct BrowserPlan {
    std::string status;  // "ready", "ask", "not_connected", "nothing", "no_text", "cancelled"
    std::string text;
    std::string requested;
    std::string browser;               // the chosen browser's name (ready)
    std::vector<std::string> choices;  // names to choose among (ask, not_connected)
};
struct BrowserSent {
    bool ok = false;
    std::string status;
    std::string browser;
    std::string source;
};

// The browser nudge sender over the queue the extension polls.  The
// default has no queue.
class BrowserMessages {
public:
    virtual ~BrowserMessages() = default;
    virtual bool present() const { return false; }
    virtual BrowserPlan plan(const std::string& text, const std::string& requested) {
        return {"nothing", text, requested, {}, {}};
    }
    // The plan made ready for the choice at `index`.
    virtual BrowserPlan choose(const BrowserPlan& plan, std::size_t index) { return (void)index, plan; }
    virtual BrowserSent send(const BrowserPlan& plan) { return {false, plan.status, {}, {}}; }
    virtual std::string ask_sentence(const BrowserPlan& plan) { return (void)plan, std::string(); }
    // Empty for a cancelled plan.
    virtual std::string refusal_sentence(const BrowserPlan& plan, const std::optional<BrowserSent>& sent) {
        return (void)plan, (void)sent, std::string();
    }
    virtual std::string sent_sentence(const BrowserSent& sent) { return (void)sent, std::string(); }
    virtual std::string connect_steps() { return {}; }
    // Starts connecting a browser extension by a code.
    virtual void connect_by_code() {}
};

// The two browser boxes.  `which_browser` answers the chosen index, or
// nothing for Not now; `offer_connect` answers true for "Show me a code
// instead".  The modal ones answer nothing and false without a screen.
struct BrowserBox {
    QString title;
    QString text;
    QString informative;
    std::vector<QString> buttons;
};
struct BrowserAsker {
    std::function<std::optional<std::size_t>(const BrowserBox&)> which_browser;
    std::function<bool(const BrowserBox&)> offer_connect;

    template <class Census>
    void describe(Census& c) const {
        c.required("which_browser", which_browser);
        c.required("offer_connect", offer_connect);
    }
};
BrowserAsker modal_browser_asker(controls::UiPorts& ui, QWidget* parent);
// The box that asks (not shown yet): `connect` for the connect offer, whose
// last button is Close; otherwise the question with Not now added.
controls::MessageDialog* browser_box(QWidget* parent, const BrowserBox& box, bool connect);

}  // namespace orvane::gui::companion
