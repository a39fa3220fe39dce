#include "gui/window/dashboard/real_ui_ports.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>

#include "core/autostart.h"
#include "core/run_marker.h"
#include "core/shutdown_bound.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/toolkit/surfaces/open_folder.h"
#include "gui/toolkit/surfaces/open_link.h"
#include "gui/toolkit/surfaces/say.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/sounds/sounds.h"
#include "monitor/enforcer.h"
#include "safety/local_wipe.h"
#include "safety/restore_staging.h"

namespace orvane::gui::dashboard {

namespace {

class QtOneShot final : public controls::OneShot {
public:
    QtOneShot(QObject* owner, std::function<void()> timeout) : timer_(new QTimer(owner)) {
        timer_->setSingleShot(true);
        QObject::connect(timer_, &QTimer::timeout, timer_, [fn = std::move(timeout)] { fn(); });
    }
    ~QtOneShot() override {
        if (timer_) timer_->stop();
    }
    void start(int ms) override {
        if (timer_) timer_->start(ms);
    }
    void stop() override {
        if (timer_) timer_->stop();
    }
    bool active() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

void RealUiPorts::alert(QWidget* parent, const QString& title, const QString& body, const QString& ok) {
    controls::alert(parent, title, body, ok);
}

bool RealUiPorts::confirm(QWidget* parent, const QString& title, const QString& body, const QString& ok,
                          const QString& cancel, bool danger, bool cancel_default) {
    return controls::confirm(parent, title, body, ok, cancel, danger, cancel_default);
}

std::optional<QString> RealUiPorts::ask_secret(QWidget* parent, const QString& title, const QString& label) {
    return controls::ask_secret(parent, title, label);
}

std::optional<QString> RealUiPorts::prompt(QWidget* parent, const QString& title, const QString& body,
                                           const QString& default_text, const QString& placeholder) {
    return controls::prompt(parent, title, body, default_text, placeholder);
}

std::optional<int> RealUiPorts::ask_number(QWidget* parent, const QString& title, const QString& body, int value,
                                           int low, int high) {
    auto* number = new QSpinBox;
    number->setRange(low, high);
    number->setValue(value);
    controls::ModalOptions options;
    options.extra_widget = number;
    controls::ZuveveModal ask(parent, title, body, options);
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    return number->value();
}

std::optional<QString> RealUiPorts::ask_choice(QWidget* parent, const QString& title, const QString& body,
                                               const QStringList& items) {
    auto* pick = new QComboBox;
    pick->addItems(items);
    controls::ModalOptions options;
    options.extra_widget = pick;
    controls::ZuveveModal ask(parent, title, body, options);
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    return pick->currentText();
}

QString RealUiPorts::open_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, start, filter);
}

QString RealUiPorts::pick_folder(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

surfaces::DesktopCapsule* RealUiPorts::capsule(const QString& text, const surfaces::CapsuleOptions& options) {
    return surfaces::show_capsule(text, options);
}

surfaces::DesktopCapsule* RealUiPorts::capsule_on_every_monitor(const QString& text,
                                                               const surfaces::CapsuleOptions& options) {
    return surfaces::show_capsule_on_every_monitor(text, options);
}

void RealUiPorts::toast(QWidget* over, const QString& kind, const QString& text) {
    surfaces::show_toast(over, text, kind);
}

void RealUiPorts::toast_with(QWidget* over, const QString& kind, const QString& text,
                             const surfaces::ToastOptions& options) {
    surfaces::show_toast(over, text, kind, options);
}

bool RealUiPorts::say(QWidget* parent, const QString& message, const surfaces::SayOptions& options) {
    return !std::holds_alternative<std::monostate>(surfaces::say(parent, message, options));
}

void RealUiPorts::single_shot(int ms, QObject* context, std::function<void()> fn) {
    if (context) QTimer::singleShot(ms, context, std::move(fn));
}

std::unique_ptr<controls::OneShot> RealUiPorts::one_shot(QObject* owner, std::function<void()> timeout) {
    return std::make_unique<QtOneShot>(owner, std::move(timeout));
}

std::vector<std::string> RealUiPorts::stage_restore(const std::string& zip, const std::string& root,
                                                    const std::string& password) {
    return safety::restore_staging::stage(zip, root, password);
}

bool RealUiPorts::relaunch_for_restore() { return safety::restore_staging::relaunch(); }

std::optional<std::string> RealUiPorts::set_restore_aside(const std::string& root) {
    return safety::restore_staging::set_aside(root);
}

safety::local_wipe::WipeResult RealUiPorts::wipe(const std::string& root, const json& config_data,
                                                 const std::string& models_root) {
    return safety::local_wipe::wipe(root, config_data, models_root);
}

safety::local_wipe::Remaining RealUiPorts::wipe_left(const std::string& root, const json& config_data,
                                                     const std::string& models_root) {
    return safety::local_wipe::remaining(root, config_data, models_root);
}

void RealUiPorts::request_final_wipe_pass(const std::string& root, const json& config_data,
                                          const std::string& models_root) {
    final_pass_ = safety::local_wipe::FinalPass{root, config_data, models_root};
}

bool RealUiPorts::logon_entry_off() { return autostart::set_enabled(false); }

std::pair<bool, int> RealUiPorts::remove_hosts_entries() { return remove_all_zuveve_entries(); }

void RealUiPorts::record_exit(const char* reason) { run_marker().record_exit(reason); }

void RealUiPorts::quit() { quit_the_program(); }

QWidget* RealUiPorts::ask_without_waiting(controls::MessageDialog* box, std::function<void(bool yes)> answered) {
    return controls::ask_without_waiting(box, std::move(answered));
}

int RealUiPorts::run_dialog(QDialog& dialog) { return dialog.exec(); }

QString RealUiPorts::save_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

bool RealUiPorts::open_folder(const QString& folder) { return surfaces::open_folder(folder); }

void RealUiPorts::copy_text(const QString& text, bool secret) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard histories, ours included, skip what is marked secret.
    if (secret) data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    clipboard->setMimeData(data);
}

void RealUiPorts::play_sound(const std::string& name, ConfigManager* config) { theme::sounds::play(name, config); }

bool RealUiPorts::open_link(const std::string& url, std::string* why) { return surfaces::open_link(url, why); }

bool RealUiPorts::open_message_link(const std::string& url, std::string* why) {
    return surfaces::open_message_link(url, why);
}

bool RealUiPorts::open_mail_link(const std::string& url, std::string* why) {
    return surfaces::open_mail_link(url, why);
}

}  // namespace orvane::gui::dashboard
