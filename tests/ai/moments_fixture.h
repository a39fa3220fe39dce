// An engine whose router asks a scripted provider in the cloud place, on a
// manual clock, with a temporary configuration, mission store and profile
// store: the base of the tests of the engine's own moments and services.
#pragma once

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "ai/profile_store.h"
#include "ai/scripted_provider.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::test {

struct MomentsFixture : ::testing::Test {
    orvane::os::fake::ScopedFakePlatform fp;
    TempDir dir;
    orvane::ManualClock clock;
    orvane::ScopedClock scoped{clock};
    ConfigManager config{dir.file("config.json")};
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::unique_ptr<ai::AIEngine> engine;
    std::unique_ptr<MissionStore> missions;
    std::unique_ptr<ai::ProfileStore> profiles;

    MomentsFixture() {
        // Monday 14 December 2026, 20:00.
        clock.set_local(QDateTime(QDate(2026, 12, 14), QTime(20, 0)));
        renew();
        missions = std::make_unique<MissionStore>(dir.file("missions.json"));
        profiles = std::make_unique<ai::ProfileStore>(dir.file("profile.json"));
    }

    // A fresh engine over a fresh scripted provider.
    void renew() {
        provider = std::make_shared<ScriptedProvider>();
        ai::EngineOptions o;
        o.vendor_base_url = "http://127.0.0.1:9";
        o.hosted_token = [] { return std::string(); };
        o.cloud_provider = ScriptedProvider::into(provider);
        engine = std::make_unique<ai::AIEngine>(config, o);
    }
    static Task task(const std::string& title, const std::string& status) {
        Task t;
        t.title = title;
        t.status = status;
        return t;
    }
    // A day record for the date (today when empty).
    void day(const std::string& goal, const std::string& status = "active", std::vector<Task> tasks = {},
             const std::string& date = {}) {
        DailyMission d;
        if (!date.empty()) d.date = date;
        d.main_goal = goal;
        d.status = status;
        d.tasks = std::move(tasks);
        missions->set_mission(d);
    }
    std::string days_ago(int n) const {
        return orvane::local_now().date().addDays(-n).toString(Qt::ISODate).toStdString();
    }
    ai::DayStores stores() const { return {profiles.get(), missions.get()}; }
};

}  // namespace orvane::test
