// A dispatcher over a temporary configuration, the real applied-changes
// log, the fake OS layer's hosts file (admin and managed switches, flush
// count) behind the real enforcer, a real block controller, recording
// toasts and a scripted asker.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/action_log.h"
#include "core/config_manager.h"
#include "core/log.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/companion_chat/companion/dispatcher.h"
#include "gui/companion_chat/companion/monitor_adapter.h"
#include "monitor/block_modes.h"
#include "monitor/browser_seam.h"
#include "monitor/enforcer.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::companion::test {

// The monitor as the dispatcher sees it, counting the hosts reconciles.
class CountingMonitor final : public CompanionMonitor {
public:
    explicit CountingMonitor(std::shared_ptr<MonitorAdapter> inner) : inner_(std::move(inner)) {}
    bool present() const override { return true; }
    bool block_website(const std::string& d) override { return inner_->block_website(d); }
    bool unblock_website(const std::string& d) override { return inner_->unblock_website(d); }
    void sync_blocked_sites() override {
        ++syncs;
        inner_->sync_blocked_sites();
    }
    int hold(const std::string& app, const json& minutes) override { return inner_->hold(app, minutes); }
    int release(const std::string& app) override { return inner_->release(app); }
    int syncs = 0;

private:
    std::shared_ptr<MonitorAdapter> inner_;
};

struct LogLines {
    std::vector<std::string> lines;
    int id = log::add_sink([this](log::Level, const std::string& m) { lines.push_back(m); });
    ~LogLines() { log::remove_sink(id); }
    bool mention(const std::string& s) const {
        for (const auto& l : lines)
            if (l.find(s) != std::string::npos) return true;
        return false;
    }
};

class DispatchTest : public ::testing::Test {
public:
    DispatchTest() {
        managed_machine::forget();
        orvane::test::write_bytes(hosts_path, "127.0.0.1 localhost\n");
        SystemEnforcer::Options o;
        o.hosts_path = hosts_path;
        o.backup_path = dir.file("hosts.backup.txt");
        o.never_blocked = [](const ConfigManager&, const std::string&, bool) { return false; };
        enforcer = std::make_shared<SystemEnforcer>(config, o);
        blocks = std::make_shared<block_modes::BlockController>();
        monitor = std::make_shared<CountingMonitor>(std::make_shared<MonitorAdapter>(config, enforcer, blocks));
        d.set_monitor(monitor);
        d.set_action_log(&action_log);
        WindowParts parts;
        parts.toast_success = [this](const QString& t) { success.push_back(t.toStdString()); };
        parts.toast_error = [this](const QString& t) { errors.push_back(t.toStdString()); };
        parts.toast_info = [this](const QString& t) { infos.push_back(t.toStdString()); };
        parts.refresh_all_lists = [this] { ++list_refreshes; };
        parts.refresh_dnd_button = [this] { ++quiet_refreshes; };
        d.set_window_parts(parts);
        d.set_asker([this](const Question& q) {
            asked.push_back(q);
            if (during_question) during_question();
            return answer;
        });
    }
    ~DispatchTest() override { managed_machine::forget(); }

    ApplyResult apply(const json& changes, const std::string& source = change_sources::CHAT_CARD) {
        return d.apply_ai_changes(changes, source);
    }
    std::string hosts_text() const { return orvane::test::read_bytes(hosts_path).toStdString(); }
    // The applied-changes log, oldest first.
    std::vector<json> entries() const {
        auto r = action_log.recent(1000);
        std::reverse(r.begin(), r.end());
        return r;
    }
    json list(const char* section, const char* key) const { return config.get({section, key}, json()); }

    os::fake::ScopedFakePlatform fake;
    orvane::test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    std::string hosts_path = dir.file("hosts");
    ai::AIActionLog action_log{dir.file("ai_actions.json")};
    std::shared_ptr<SystemEnforcer> enforcer;
    std::shared_ptr<block_modes::BlockController> blocks;
    std::shared_ptr<CountingMonitor> monitor;
    BrowserServices browsers = with_defaults({});
    orvane::test::FakeUiPorts ui;
    ChangeDispatcher d{ui, &config, browsers, nullptr};
    std::vector<std::string> success, errors, infos;
    std::vector<Question> asked;
    bool answer = true;
    std::function<void()> during_question;
    int list_refreshes = 0;
    int quiet_refreshes = 0;
};

}  // namespace orvane::gui::companion::test
