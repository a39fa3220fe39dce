// A mission store on a temporary file with a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "core/clock.h"
#include "data/mission_store.h"
#include "fakes/test_util.h"

namespace orvane {

class StoreTest : public ::testing::Test {
protected:
    StoreTest() : scoped_(clk_) { clk_.set_local(QDateTime(QDate(2025, 1, 8), QTime(9, 0))); }  // a Wednesday

    MissionStore& store() {
        if (!store_) store_ = std::make_unique<MissionStore>(path_);
        return *store_;
    }
    // A new store object on the same file, as after a restart.
    MissionStore& restart() {
        store_.reset();
        return store();
    }
    void set_day(int y, int m, int d, int h = 9) { clk_.set_local(QDateTime(QDate(y, m, d), QTime(h, 0))); }
    // The file once every change so far is written (the store writes on
    // its own thread).
    std::string file_text() const {
        if (store_) store_->flush();
        return test::read_bytes(path_).toStdString();
    }
    json file_json() const { return json::parse(file_text()); }

    static Task task(const std::string& title, const std::string& status = "pending") {
        Task t;
        t.title = title;
        t.status = status;
        return t;
    }

    ManualClock clk_;
    ScopedClock scoped_;
    test::TempDir dir_;
    std::string path_ = dir_.file("data/missions.json");
    std::unique_ptr<MissionStore> store_;
};

}  // namespace orvane
