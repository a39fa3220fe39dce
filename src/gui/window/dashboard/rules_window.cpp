#include "gui/window/dashboard/rules_window.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "core/config_manager.h"
#include "core/handover.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/nudges/rules/dialogs.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/preferences/settings/setting_conflict_notes.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/toolkit/controls/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "oslayer/os.h"

namespace orvane::gui::dashboard {

namespace {

// The rules pages' side of the main window, a child of the window (made
// after its page area, so it goes after the pages and their worker).
class WindowRules final : public QObject, public rules::RulesWindow {
public:
    explicit WindowRules(Dashboard& window)
        : QObject(&window),
          ui_(window.ui()),
          win_(&window),
          config_(window.config()),
          browsers_(window.browsers()),
          admin_(window.admin()),
          can_relaunch_(Dashboard::can_relaunch_elevated()),
          notes_(window.setting_notes()),
          had_notes_(notes_ != nullptr) {}

    ConfigManager* config() const override { return config_; }
    const BrowserServices& browsers() const override { return browsers_; }
    bool admin() const override { return admin_; }
    bool can_relaunch_elevated() const override { return can_relaunch_; }
    bool system_changes_allowed() override { return os::system_changes_allowed(); }
    companion::CompanionMonitor* monitor() override { return win_ ? &win_->dispatcher().monitor() : nullptr; }
    void push_undo(const QString& label, std::function<void()> undo, std::function<void()> redo,
                   const QString& toast) override {
        if (win_) win_->push_undo(label, std::move(undo), std::move(redo), toast);
    }
    void restart_as_admin() override {
        if (win_) win_->restart_as_admin();
    }
    // The notes beside the block card and the app lists are the window's;
    // a window without them gets a hidden holder that stays empty.
    QWidget* setting_conflict_slot(const QStringList& anchors, QWidget* parent) override {
        if (!had_notes_) {
            auto* holder = new QWidget(parent);
            holder->setObjectName(QStringLiteral("settingConflictSlot"));
            holder->setProperty("anchors", anchors);
            holder->hide();
            return holder;
        }
        QWidget* holder = notes_ ? static_cast<QWidget*>(notes_->setting_conflict_slot(anchors)) : new QWidget;
        holder->hide();
        holder->setParent(parent);
        return holder;
    }
    void register_setting_target(const QString& anchor, QWidget* widget, const QString& page) override {
        if (notes_) notes_->register_setting_target(anchor, widget, page);
    }
    void autosave(const std::string& key, const json& value) override {
        if (!win_ || !win_->config()) return;
        try {
            win_->config()->set({"settings", key}, value);
        } catch (...) {
            return;  // silent when the write fails
        }
        win_->refresh_setting_conflicts();
    }
    void run_on_main(std::function<void()> fn) override { on_gui_while(win_, std::move(fn)); }
    void show_page(bool schedules) override {
        if (win_) win_->show_apps_sites_page(schedules);
    }
    void poll_setting_notes() override {
        if (win_) win_->poll_setting_conflicts();
    }
    // The rule dialogs and the boxes go through the window's UI ports.
    int run_dialog(QDialog& dialog) override { return ui_.run_dialog(dialog); }
    void inform(const QString& title, const QString& body) override {
        ui_.alert(win_, title, controls::plain_html(body));
    }
    int ask(const QString& title, const QString& body, const QStringList& buttons, int default_index) override {
        return rules::ask_choice(win_, title, body, buttons, default_index,
                          [this](QDialog& dialog) { return ui_.run_dialog(dialog); });
    }
    QWidget* window() const override { return win_; }

private:
    controls::UiPorts& ui_;
    const QPointer<Dashboard> win_;
    ConfigManager* const config_;
    const BrowserServices& browsers_;
    const bool admin_;
    const bool can_relaunch_;
    const QPointer<settings_page::SettingConflictNotes> notes_;
    const bool had_notes_;
};

}  // namespace

rules::RulesWindow& rules_window(Dashboard& window) { return *new WindowRules(window); }

}  // namespace orvane::gui::dashboard
