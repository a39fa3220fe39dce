// The main window with its Today page and the looking-back side over the
// real mission and wins stores on a temporary folder, offscreen and shown.
// Today is the store fixture's Wednesday 2025-01-08; dialogs are answered
// by the test through the window's fake UI ports and one-shot delays run on
// a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "data/store_fixture.h"
#include "data/wins_store.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/day/day_page/day_pages.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/day/today/today_page.h"
#include "gui/day/today/today_tab.h"
#include "gui/today/manual_delays.h"

namespace orvane::gui::looking_back::test_support {

class LookingBackTest : public StoreTest {
public:
    using StoreTest::store;

    LookingBackTest()
        : config_(dir_.file("config.json"), default_config()), profiles_(dir_.file("profile.json")),
          wins_(dir_.file("data/wins.json")) {
        ui_.dialog_with = [this](QDialog& d) { return answer_ ? answer_(d) : 0; };
    }
    ~LookingBackTest() override { window_.reset(); }

    void build(bool with_wins = true) {
        dashboard::WindowStores stores;
        stores.mission_store = &store();
        stores.profile_store = &profiles_;
        if (with_wins) stores.wins_store = &wins_;
        dashboard::PageBuilders pb = orvane::test::placeholder_pages();
        pb.today = [this](dashboard::Dashboard& w) {
            QWidget* tab = today::make_today_tab(w, {}, shared_delays_);
            page_ = static_cast<today::TodayPage*>(tab);
            day_page::DayPagesOptions dp = day_page::window_day_pages_options(w);
            dp.is_front = [] { return false; };
            day_page::install_day_pages(w, *page_, dp);
            lb_ = install_looking_back(w, *page_);
            lb_->options().apply = ritual_on_store(&store());
            return tab;
        };
        profiles_.update_profile({{"display_name", "Sam"}});
        window_ = std::make_unique<dashboard::Dashboard>(ui_, orvane::test::bare_frame(), &config_, false, stores, pb);
        window_->show();
    }

    static std::string day(int n) { return QDate(2025, 1, 8).addDays(n).toString(Qt::ISODate).toStdString(); }

    DailyMission put_today(const std::vector<Task>& tasks, const std::string& goal = "Ship the report") {
        DailyMission d;
        d.date = day(0);
        d.main_goal = goal;
        d.why = "so Friday is calm";
        d.tasks = tasks;
        return store().set_mission(d);
    }
    // The text of the last toast asked of the window's ports, and its kind.
    QString last_toast() const {
        return ui_.toasts.empty() ? QString() : QString::fromStdString(ui_.toasts.back().second);
    }
    std::string last_toast_kind() const { return ui_.toasts.empty() ? std::string() : ui_.toasts.back().first; }
    int count(const QString& title) const {
        return static_cast<int>(std::count(dialogs_.begin(), dialogs_.end(), title));
    }
    static bool wait_until(const std::function<bool()>& done, int ms = 5000) {
        for (int waited = 0; waited < ms; waited += 10) {
            if (done()) return true;
            QTest::qWait(10);
        }
        return done();
    }

    orvane::test::FakeUiPorts ui_;
    std::shared_ptr<test::ManualDelays> shared_delays_ = std::make_shared<test::ManualDelays>();
    test::ManualDelays& delays_ = *shared_delays_;
    ConfigManager config_;
    ai::ProfileStore profiles_;
    WinsStore wins_;
    std::function<int(QDialog&)> answer_;
    // Each dialog run, by its title.
    std::vector<QString>& dialogs_ = ui_.dialogs;
    std::unique_ptr<dashboard::Dashboard> window_;
    today::TodayPage* page_ = nullptr;
    LookingBack* lb_ = nullptr;
};

}  // namespace orvane::gui::looking_back::test_support
