// The tray's entries in tests: each entry's work recorded in `calls`, the
// pause and the saved launch mode kept here.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/window/shell/tray.h"

namespace orvane::test {

struct RecordedTray final : gui::shell::TrayActions {
    std::vector<std::string> calls;
    std::function<void(bool)> listener;
    bool paused = false;
    std::string saved = "window";
    bool refuse_indefinite = false;  // "Quiet until I turn it back on" fails

    void show_and_raise() override { calls.push_back("raise"); }
    void show_helm() override { calls.push_back("helm"); }
    void plan_today() override { calls.push_back("plan"); }
    void focus_brain_dump() override { calls.push_back("brain dump"); }
    void dnd_minutes(int m) override { calls.push_back("dnd " + std::to_string(m)); }
    void dnd_until_tomorrow() override { calls.push_back("dnd tomorrow"); }
    void dnd_indefinite() override {
        if (refuse_indefinite) throw std::runtime_error("refused");
        calls.push_back("dnd indefinite");
    }
    void clear_dnd() override { calls.push_back("dnd off"); }
    bool is_paused() override { return paused; }
    bool toggle_paused() override {
        paused = !paused;
        if (listener) listener(paused);
        return paused;
    }
    void register_pause_listener(std::function<void(bool)> fn) override {
        listener = std::move(fn);
        listener(paused);
    }
    void refresh_startup_mode_combo() override { calls.push_back("combo"); }
    void quit() override { calls.push_back("quit"); }
    std::string save_mode(const std::string& mode) override { return saved = mode; }
    std::string saved_mode() override { return saved; }
};

}  // namespace orvane::test
