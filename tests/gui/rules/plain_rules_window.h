// A rules page's window for tests and benchmarks without a main window:
// the configuration and the values it is given, no monitor, no undo stack,
// hidden holders for the setting-conflict notes, the real app picker and
// boxes, dialogs run with exec() and answers queued back to the GUI thread.
// A test derives to record or answer what it looks at.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/config_manager.h"
#include "core/handover.h"
#include "gui/nudges/rules/rules_page.h"
#include "gui/toolkit/controls/modals.h"
#include "monitor/browser_seam.h"
#include "oslayer/os.h"

namespace orvane::gui::rules::test {

class PlainRulesWindow : public RulesWindow {
public:
    explicit PlainRulesWindow(ConfigManager* config = nullptr, bool admin = true, bool can_restart = false)
        : config_(config), admin_(admin), can_restart_(can_restart) {}

    ConfigManager* config_;
    const BrowserServices* browsers_ = &no_browsers();
    bool admin_;
    bool can_restart_;
    QPointer<QWidget> window_;

    ConfigManager* config() const override { return config_; }
    const BrowserServices& browsers() const override { return *browsers_; }
    bool admin() const override { return admin_; }
    bool can_relaunch_elevated() const override { return can_restart_; }
    bool system_changes_allowed() override { return os::system_changes_allowed(); }
    companion::CompanionMonitor* monitor() override { return nullptr; }
    void push_undo(const QString&, std::function<void()>, std::function<void()>, const QString&) override {}
    void restart_as_admin() override {}
    QWidget* setting_conflict_slot(const QStringList& anchors, QWidget* parent) override {
        auto* holder = new QWidget(parent);
        holder->setObjectName(QStringLiteral("settingConflictSlot"));
        holder->setProperty("anchors", anchors);
        holder->hide();
        return holder;
    }
    void register_setting_target(const QString&, QWidget*, const QString&) override {}
    void autosave(const std::string& key, const json& value) override {
        if (config_) config_->set({"settings", key}, value);
    }
    void run_on_main(std::function<void()> fn) override { queue_on(qApp, std::move(fn)); }
    void show_page(bool) override {}
    void poll_setting_notes() override {}
    int run_dialog(QDialog& dialog) override { return dialog.exec(); }
    void inform(const QString& title, const QString& body) override {
        controls::alert(window_, title, controls::plain_html(body));
    }
    int ask(const QString& title, const QString& body, const QStringList& buttons, int default_index) override {
        return ask_choice(window_, title, body, buttons, default_index,
                          [this](QDialog& dialog) { return run_dialog(dialog); });
    }
    QWidget* window() const override { return window_; }
};

}  // namespace orvane::gui::rules::test
