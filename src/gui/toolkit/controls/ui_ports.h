// What a view asks of the person's desktop and of the process that a test
// must answer in its place: the modal boxes and questions, the file and folder pickers, the file
// manager and the clipboard, the browser and the mail program, the desktop
// capsule, toasts and said messages, single-shot timers, and the operations that put a backup back or
// delete the person's data and end the run.  The program makes one real
// set (gui/window/dashboard/real_ui_ports.h) and hands it on by reference; tests
// hand over the one fake of tests/fakes/ui_ports.h, which answers from a
// script and records what was asked.  GUI thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"

class QDialog;
class QObject;
class QWidget;

namespace orvane {
class ConfigManager;
}

namespace orvane::safety::local_wipe {
struct WipeResult;
struct Remaining;
struct FinalPass;
}  // namespace orvane::safety::local_wipe

namespace orvane::gui::surfaces {
class DesktopCapsule;
struct CapsuleOptions;
struct SayOptions;
struct ToastOptions;
}  // namespace orvane::gui::surfaces

namespace orvane::gui::controls {

class MessageDialog;

// A single-shot timer a view starts again and again (an autosave after the
// last key, the time an undo stays offered).
class OneShot {
public:
    virtual ~OneShot() = default;
    // Starts the timer, or starts it again from now when it runs.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
};

class UiPorts {
public:
    virtual ~UiPorts() = default;

    // ----- the boxes (gui/toolkit/controls/modals.h)
    virtual void alert(QWidget* parent, const QString& title, const QString& body,
                       const QString& ok = QStringLiteral("OK")) = 0;
    // True only when accepted; `cancel_default` makes Enter answer Cancel.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok,
                         const QString& cancel, bool danger = false, bool cancel_default = false) = 0;
    // The text typed with the input masked, untrimmed; nothing for a cancel.
    virtual std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label) = 0;

    // A one-line question (gui/toolkit/controls/modals.h's prompt): the text
    // entered, trimmed, when accepted; nothing for a cancel.  `body` is rich
    // text, as for alert and confirm.
    virtual std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                                          const QString& default_text = {}, const QString& placeholder = {}) = 0;
    // The program's card with a number box from `low` to `high`, starting at
    // `value`: the number when accepted, nothing for a cancel.
    virtual std::optional<int> ask_number(QWidget* parent, const QString& title, const QString& body, int value,
                                          int low, int high) = 0;
    // The program's card with a drop-down of `items`: the item chosen when
    // accepted, nothing for a cancel.
    virtual std::optional<QString> ask_choice(QWidget* parent, const QString& title, const QString& body,
                                              const QStringList& items) = 0;

    // ----- the file picker: the path chosen, empty for a cancel
    virtual QString open_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) = 0;
    // ----- the folder picker: the folder chosen, empty for a cancel
    virtual QString pick_folder(QWidget* parent, const QString& title, const QString& start) = 0;

    // ----- the desktop capsule (gui/toolkit/surfaces/capsule.h); null when it did
    // not appear
    virtual surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& options) = 0;
    // The same with copies on every monitor, whatever the setting says.
    virtual surfaces::DesktopCapsule* capsule_on_every_monitor(const QString& text,
                                                               const surfaces::CapsuleOptions& options) = 0;

    // ----- a toast over `over` (gui/toolkit/surfaces/toast.h): kind info, success,
    // warning or error
    virtual void toast(QWidget* over, const QString& kind, const QString& text) = 0;
    // The same with the toast's options: an action button (Undo), the top
    // of the window, a time of its own on screen.
    virtual void toast_with(QWidget* over, const QString& kind, const QString& text,
                            const surfaces::ToastOptions& options) = 0;
    // ----- a short message nobody clicked for (gui/toolkit/surfaces/say.h): a
    // toast in `parent`'s window while it is in front, else the floating
    // card; whether anything showed
    virtual bool say(QWidget* parent, const QString& message, const surfaces::SayOptions& options) = 0;

    // ----- time: runs `fn` once after `ms` on the GUI thread, unless
    // `context` has gone by then
    virtual void single_shot(int ms, QObject* context, std::function<void()> fn) = 0;
    // A stopped timer that calls `timeout` on the GUI thread each time it
    // runs out; `owner` bounds its life.
    virtual std::unique_ptr<OneShot> one_shot(QObject* owner, std::function<void()> timeout) = 0;

    // ----- the safety operations, over the data root and the models folder
    // Checks the whole backup and stages it to go in at the next start; the
    // names staged.  Throws what restore staging throws.
    virtual std::vector<std::string> stage_restore(const std::string& zip, const std::string& root,
                                                   const std::string& password) = 0;
    // Starts a new copy of the program that puts the staged backup back.
    virtual bool relaunch_for_restore() = 0;
    // Moves a staging that keeps failing aside; where it went.
    virtual std::optional<std::string> set_restore_aside(const std::string& root) = 0;
    // Deletes the program's files and credentials.
    virtual safety::local_wipe::WipeResult wipe(const std::string& root, const json& config_data,
                                                const std::string& models_root) = 0;
    // What the wipe left behind.
    virtual safety::local_wipe::Remaining wipe_left(const std::string& root, const json& config_data,
                                                    const std::string& models_root) = 0;
    // Asks for the wipe's second pass once the process has let go of its files.
    virtual void request_final_wipe_pass(const std::string& root, const json& config_data,
                                         const std::string& models_root) = 0;
    // The second pass asked for, taken once by the way out, once every
    // store has gone (nothing when none was asked).
    virtual std::optional<safety::local_wipe::FinalPass> take_final_wipe_pass() = 0;
    // Start at log-on off; whether it is off.
    virtual bool logon_entry_off() = 0;
    // Removes the program's hosts-file lines: (ok, lines removed).
    virtual std::pair<bool, int> remove_hosts_entries() = 0;
    // Records why the run ends, then ends it.
    virtual void record_exit(const char* reason) = 0;
    virtual void quit() = 0;

    // ----- a question box (gui/toolkit/controls/modals.h's ask_without_waiting):
    // on screen without holding anything up; `answered` runs once with
    // whether it was accepted.  The box on screen, or null when it was
    // answered at once.
    virtual QWidget* ask_without_waiting(MessageDialog* box, std::function<void(bool yes)> answered) = 0;

    // ----- a dialog run modally; its result code
    virtual int run_dialog(QDialog& dialog) = 0;
    // ----- the save picker: the path chosen, empty for a cancel
    virtual QString save_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) = 0;
    // ----- the desktop: the folder opened in the file manager (false when it
    // is not a folder or nothing opened it), and text put on the clipboard,
    // marked `secret` so that clipboard histories (ours too) skip it
    virtual bool open_folder(const QString& folder) = 0;
    virtual void copy_text(const QString& text, bool secret = false) = 0;
    // ----- one of the program's sounds (gui/theme/sounds), as the
    // configuration's sound choices allow
    virtual void play_sound(const std::string& name, ConfigManager* config) = 0;
    // ----- the browser and the mail program (gui/toolkit/surfaces/open_link.h):
    // whether the address opened, the reason in `why` when not.  A link opens
    // only when it is https; a maker's message's button may also be a mail
    // link; a mail link opens in the mail program.  Each is checked first,
    // and what may not open is refused and logged by its scheme.
    virtual bool open_link(const std::string& url, std::string* why = nullptr) = 0;
    virtual bool open_message_link(const std::string& url, std::string* why = nullptr) = 0;
    virtual bool open_mail_link(const std::string& url, std::string* why = nullptr) = 0;
};

}  // namespace orvane::gui::controls
