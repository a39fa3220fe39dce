// The program's own answers to gui/toolkit/controls/ui_ports.h: the program's modal
// boxes, the system's file dialog, the desktop capsule, the browser and the
// mail program (after the link checks of gui/toolkit/surfaces), Qt's single-shot
// timers, and the real restore staging, wipe, log-on entry, hosts file, run
// marker and quit.  The program makes one and hands it on.  GUI thread only.
#pragma once

#include <optional>
#include <utility>

#include "gui/toolkit/controls/ui_ports.h"
#include "safety/local_wipe.h"

namespace orvane::gui::dashboard {

class RealUiPorts : public controls::UiPorts {
public:
    void alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) override;
    bool confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok, const QString& cancel,
                 bool danger, bool cancel_default) override;
    std::optional<QString> ask_secret(QWidget* parent, const QString& title, const QString& label) override;
    std::optional<QString> prompt(QWidget* parent, const QString& title, const QString& body,
                                  const QString& default_text, const QString& placeholder) override;
    std::optional<int> ask_number(QWidget* parent, const QString& title, const QString& body, int value, int low,
                                  int high) override;
    std::optional<QString> ask_choice(QWidget* parent, const QString& title, const QString& body,
                                      const QStringList& items) override;
    QString open_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    QString pick_folder(QWidget* parent, const QString& title, const QString& start) override;
    surfaces::DesktopCapsule* capsule(const QString& text, const surfaces::CapsuleOptions& options) override;
    surfaces::DesktopCapsule* capsule_on_every_monitor(const QString& text,
                                                       const surfaces::CapsuleOptions& options) override;
    void toast(QWidget* over, const QString& kind, const QString& text) override;
    void toast_with(QWidget* over, const QString& kind, const QString& text,
                    const surfaces::ToastOptions& options) override;
    bool say(QWidget* parent, const QString& message, const surfaces::SayOptions& options) override;
    void single_shot(int ms, QObject* context, std::function<void()> fn) override;
    std::unique_ptr<controls::OneShot> one_shot(QObject* owner, std::function<void()> timeout) override;
    std::vector<std::string> stage_restore(const std::string& zip, const std::string& root,
                                           const std::string& password) override;
    bool relaunch_for_restore() override;
    std::optional<std::string> set_restore_aside(const std::string& root) override;
    safety::local_wipe::WipeResult wipe(const std::string& root, const json& config_data,
                                        const std::string& models_root) override;
    safety::local_wipe::Remaining wipe_left(const std::string& root, const json& config_data,
                                            const std::string& models_root) override;
    void request_final_wipe_pass(const std::string& root, const json& config_data,
                                 const std::string& models_root) override;
    bool logon_entry_off() override;
    std::pair<bool, int> remove_hosts_entries() override;
    void record_exit(const char* reason) override;
    void quit() override;
    QWidget* ask_without_waiting(controls::MessageDialog* box, std::function<void(bool yes)> answered) override;
    int run_dialog(QDialog& dialog) override;
    QString save_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) override;
    bool open_folder(const QString& folder) override;
    void copy_text(const QString& text, bool secret) override;
    void play_sound(const std::string& name, ConfigManager* config) override;
    bool open_link(const std::string& url, std::string* why = nullptr) override;
    bool open_message_link(const std::string& url, std::string* why = nullptr) override;
    bool open_mail_link(const std::string& url, std::string* why = nullptr) override;

    // The wipe's second pass the window asked for, taken once by the way
    // out (nothing when none was asked).
    std::optional<safety::local_wipe::FinalPass> take_final_wipe_pass() override {
        return std::exchange(final_pass_, std::nullopt);
    }

private:
    std::optional<safety::local_wipe::FinalPass> final_pass_;
};

}  // namespace orvane::gui::dashboard
