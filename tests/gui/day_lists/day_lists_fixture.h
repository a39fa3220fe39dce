// The main window with its Today page, day pages and lists over the real
// mission store and task log on a temporary folder, offscreen.  Today is
// the store fixture's 2025-01-08; earlier days are written into the store,
// so the log learns of them as it would.  Boxes, toasts and dialogs go
// through the window's fake UI ports, answered and read by the test.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/store_fixture.h"
#include "data/task_log.h"
#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/placeholder_pages.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window_api/undo.h"
#include "gui/day/day_lists/day_lists.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/today/task_ops.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "monitor/window_monitor.h"

namespace orvane::gui::day_lists::test_support {

// A monitor whose fully local notice the test sets.
class LocalOnlyMonitor : public monitor::WindowMonitor {
public:
    std::string notice;
    std::string fully_local_notice(const ConfigManager*) const override { return notice; }
};

class DayListsTest : public StoreTest {
public:
    using StoreTest::store;

    DayListsTest() : config_(dir_.file("config.json"), default_config()), profiles_(dir_.file("profile.json")) {
        log_ = std::make_unique<TaskLog>(dir_.file("data/task_log.json"));
        store().attach_task_log(log_.get());
    }
    ~DayListsTest() override {
        window_.reset();
        if (store_) store_->attach_task_log(nullptr);
    }

    // The window; `with_log` false leaves the store without a task log.
    void build(bool with_log = true) {
        if (!with_log) store().attach_task_log(nullptr);
        dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.profile_store = &profiles_;
        dashboard::PageBuilders pb = orvane::test::placeholder_pages();
        pb.today = [this](dashboard::Dashboard& w) {
            QWidget* tab = today::make_today_tab(w);
            page_ = static_cast<today::TodayPage*>(tab);
            day_page::DayPagesOptions dp = day_page::window_day_pages_options(w);
            dp.engine = [this] { return engine_; };
            dp.is_front = [] { return false; };
            pages_ = day_page::install_day_pages(w, *page_, dp);
            DayListsOptions o;
            o.engine = [this]() -> std::shared_ptr<ai::MissionEngine> { return no_engine_ ? nullptr : engine_; };
            o.monitor = [this] { return monitor_; };
            lists_ = install_day_lists(w, *page_, o);
            return tab;
        };
        ui_.dialog_with = [this](QDialog& d) {
            ++dialogs_;
            return answer_ ? answer_(d) : 0;
        };
        window_ = std::make_unique<dashboard::Dashboard>(ui_, orvane::test::bare_frame(), &config_, false, stores, pb);
    }

    // Date n days from today (negative: earlier).
    static std::string day(int n) {
        return QDate(2025, 1, 8).addDays(n).toString(Qt::ISODate).toStdString();
    }
    // Writes open tasks onto an earlier (or any) day, keeping what it holds.
    std::vector<Task> put(int on_day, const std::vector<std::string>& titles, const std::string& status = "pending") {
        const std::string date = day(on_day);
        DailyMission d = store().mission_for(date).value_or(DailyMission{});
        d.date = date;
        std::vector<Task> made;
        for (const std::string& title : titles) {
            Task t = task(title, status);
            d.tasks.push_back(t);
            made.push_back(t);
        }
        store().set_mission(d);
        return made;
    }
    std::vector<std::string> today_titles() {
        std::vector<std::string> out;
        if (const auto d = store().today_mission())
            for (const Task& t : d->tasks) out.push_back(t.title);
        return out;
    }
    // The text of the last toast asked of the window's ports.
    QString last_toast() const {
        return ui_.toasts.empty() ? QString() : QString::fromStdString(ui_.toasts.back().second);
    }
    // Presses the last toast's button, as the person would.
    void press_toast_button() {
        ASSERT_FALSE(ui_.toast_options.empty());
        const auto& o = ui_.toast_options.back();
        ASSERT_TRUE(o.action_callback);
        EXPECT_EQ(o.action_label, QStringLiteral("Undo"));
        o.action_callback();
    }
    // The boxes of one kind ("confirm", "alert") asked of the ports, as
    // (title, body), the buttons of a confirm left out.
    std::vector<std::pair<QString, QString>> boxes_of(const std::string& kind) const {
        std::vector<std::pair<QString, QString>> out;
        for (const std::string& b : ui_.boxes) {
            if (!b.starts_with(kind + ": ")) continue;
            std::string rest = b.substr(kind.size() + 2);
            const std::size_t bar = rest.find(" | ");
            std::string body = bar == std::string::npos ? std::string() : rest.substr(bar + 3);
            if (kind == "confirm") body = body.substr(0, body.rfind(" ["));
            out.emplace_back(QString::fromStdString(rest.substr(0, bar)), QString::fromStdString(body));
        }
        return out;
    }
    // Runs the event loop until `done` holds or a few seconds pass.
    static bool wait_until(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done()) return true;
            QTest::qWait(10);
        }
        return done();
    }

    ConfigManager config_;
    ai::ProfileStore profiles_;
    std::unique_ptr<TaskLog> log_;
    // The window's ports: the dialogs answered by `answer_` and counted in
    // `dialogs_`; confirms answered from `ui_.confirms` (none left: No).
    orvane::test::FakeUiPorts ui_;
    std::shared_ptr<test::ScriptedEngine> engine_ = std::make_shared<test::ScriptedEngine>();
    std::shared_ptr<LocalOnlyMonitor> monitor_ = std::make_shared<LocalOnlyMonitor>();
    bool no_engine_ = false;
    std::function<int(QDialog&)> answer_;
    int dialogs_ = 0;
    std::unique_ptr<dashboard::Dashboard> window_;
    today::TodayPage* page_ = nullptr;
    day_page::DayPages* pages_ = nullptr;
    DayLists* lists_ = nullptr;
};

}  // namespace orvane::gui::day_lists::test_support
