// The window's side of data safety in tests: each step it is asked for is
// recorded in `steps` (the fake ports' list, so the order across both
// shows); `sync` runs inside the sync step (a test makes it throw).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/preferences/settings/data_safety.h"

namespace orvane::test {

class SafetyWindow final : public gui::settings_page::DataSafetyWindow {
public:
    explicit SafetyWindow(std::vector<std::string>& steps, QWidget* over = nullptr) : steps_(steps), over_(over) {}
    std::function<void()> sync;

    QWidget* over() override { return over_; }
    void stop_monitor(bool save) override { steps_.push_back(save ? "monitor saved" : "monitor unsaved"); }
    void shutdown_sync() override {
        steps_.push_back("sync");
        if (sync) sync();
    }
    void export_data_now() override { steps_.push_back("download"); }
    void export_config() override { steps_.push_back("export config"); }
    void import_config() override { steps_.push_back("import config"); }

private:
    std::vector<std::string>& steps_;
    QWidget* over_;
};

}  // namespace orvane::test
