// The one line of sync state on the tabs whose records sync carries (Notes
// and Brain Dump): a short statement and the one action that suits it.
//
// The words come from one side-effect-free function, so both tabs always
// word the state alike; the widget keeps no engine, time stamp or timer of
// its own and is told its status by the main window.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;

namespace orvane::gui::sync_status_line {

inline constexpr const char* STATE_OFF = "off";
inline constexpr const char* STATE_PAUSED = "paused";
inline constexpr const char* STATE_SYNCING = "syncing";
inline constexpr const char* STATE_READY = "ready";

inline constexpr const char* TEXT_OFF = "Sync is off";
inline constexpr const char* TEXT_WAITING_FOR_OKAY = "Sync is waiting on your okay";
inline constexpr const char* TEXT_PAUSED = "Sync paused, sign in again";
inline constexpr const char* TEXT_SYNCING = "Syncing...";
inline constexpr const char* TEXT_NEVER_SYNCED = "Not synced yet";
inline constexpr const char* TEXT_JUST_NOW = "Synced just now";
inline constexpr const char* ACTION_TURN_ON = "Turn on";
inline constexpr const char* ACTION_SIGN_IN = "Sign in";
inline constexpr const char* ACTION_SYNC_NOW = "Sync now";

inline constexpr const char* TOOLTIP_TURN_ON =
    "Opens the sync section in Settings.  Nothing leaves this computer until you say yes there.";
inline constexpr const char* TOOLTIP_SIGN_IN = "Opens the Account tab so you can sign back in.";
inline constexpr const char* TOOLTIP_SYNC_NOW = "Push and pull your writing right now.";

// The tooltip of an action's button; empty for an unknown action.
QString tooltip_for(const QString& action);
// Every fixed text and tooltip above, in that order.
const QStringList& static_texts();

struct SyncLineStatus {
    QString state;
    QString text;
    // The button's label; empty hides the button.
    QString action;
    bool action_enabled = true;
    bool operator==(const SyncLineStatus&) const = default;
};

// The coarse age of the last good cycle (both epoch seconds).
QString format_synced_ago(double last_sync_ts, double now);

struct SyncLineFacts {
    bool sync_enabled = false;
    bool consented = false;
    bool session_present = false;
    // Epoch seconds of the last good cycle; 0 or less (or not a number): never.
    double last_sync_ts = 0.0;
    double now = 0.0;
    bool syncing = false;
    bool worker_signed_out = false;
};

// From the facts to the line, in gate order: off, no consent, no session
// (or the last cycle signed out), a cycle running, otherwise ready.
SyncLineStatus resolve_sync_line(const SyncLineFacts& facts);

class SyncStatusLine : public QWidget {
    Q_OBJECT
public:
    // align: "left" (a stretch last) or "right" (a stretch first).
    explicit SyncStatusLine(QWidget* parent = nullptr, const QString& align = QStringLiteral("left"));

    void apply(const SyncLineStatus& status);
    QPushButton* action_button() const { return button_; }
    const std::optional<SyncLineStatus>& status() const { return status_; }
    QString text() const;

signals:
    void turn_on_requested();
    void sign_in_requested();
    void sync_now_requested();

private:
    void on_click();

    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    std::optional<SyncLineStatus> status_;
};

}  // namespace orvane::gui::sync_status_line
