// The main window's side of the Notes and Brain Dump tabs' sync lines: it
// makes each line, wires its three actions, keeps the made lines and hands
// every one the status resolved from the same facts as the Settings line
// (the driver repaints them with that line and on its minute tick).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "gui/preferences/sync_status_line/sync_status_line.h"

class QWidget;

namespace orvane {
class ConfigManager;
}
namespace orvane::gui::controls {
class UiPorts;
}

namespace orvane::gui::sync {

class SyncDriver;

// Whether a session is there: no when the backend called the saved one
// expired (state.session_expired); otherwise whether one is saved, and yes
// when the credential store cannot be read at all, so no one is sent to
// sign in without evidence (a real missing session still shows up in the
// worker's signed-out result).
bool has_saved_session(ConfigManager& config);

// What the lines reach of the window; `now` and `has_saved_session` are
// always given (tab_line_hooks has the window's), an empty other slot does
// nothing.
struct TabLineHooks {
    // Epoch seconds; always given (the window's: the driver's clock).
    std::function<double()> now;
    // Opens a Settings category; false when it did not land.
    std::function<bool(const QString& category)> open_settings_category;
    // Scrolls the Settings page so the widget is visible.
    std::function<void(QWidget* section)> scroll_settings_to;
    // Shows the Account tab.
    std::function<void()> open_account;
    // The window's: has_saved_session over its configuration.
    std::function<bool()> has_saved_session;

    template <class Census>
    void describe(Census& c) const {
        c.required("now", now);
        c.required("open_settings_category", open_settings_category);
        c.required("scroll_settings_to", scroll_settings_to);
        c.required("open_account", open_account);
        c.required("has_saved_session", has_saved_session);
    }
};

class TabSyncLines : public QObject {
    Q_OBJECT
public:
    // Turn on's waits (the scroll to the section, the consent sheet on the
    // next turn) go through `ui`.  Throws std::invalid_argument without `now`
    // or `has_saved_session`.
    TabSyncLines(controls::UiPorts& ui, SyncDriver& driver, TabLineHooks hooks, QObject* parent = nullptr);

    // A new line, wired, registered and showing the current status.
    sync_status_line::SyncStatusLine* make_tab_sync_line(const QString& align = QStringLiteral("left"),
                                                         QWidget* parent = nullptr);
    // The status for the current facts.
    sync_status_line::SyncLineStatus tab_sync_status() const;
    // Pushes one resolved status to every line; lines whose tab is gone
    // are dropped.  Never throws.
    void refresh_tab_sync_lines();
    bool has_saved_session_now() const;
    // Turn on: the sync section of Settings, and the first-time consent
    // sheet when the toggle is on but nothing was agreed.
    void open_sync_settings_from_tab();
    // Sign in: the Account tab.
    void open_account_from_tab();

    std::vector<QPointer<sync_status_line::SyncStatusLine>> _tab_sync_lines;

private:
    controls::UiPorts& ui_;
    QPointer<SyncDriver> driver_;
    TabLineHooks h_;
};

}  // namespace orvane::gui::sync
