// Shared helpers of the monitor tests.
#pragma once

#include <QDateTime>
#include <memory>

#include "core/config_manager.h"
#include "fakes/test_util.h"

namespace orvane::test {

// A configuration over a temporary file; tests set what they need.
struct TempConfig {
    TempDir dir;
    std::unique_ptr<ConfigManager> cfg = std::make_unique<ConfigManager>(dir.file("config.json"));
    ConfigManager& operator*() { return *cfg; }
    ConfigManager* operator->() { return cfg.get(); }
};

// Monday 14 December 2026 at the given local time (day_offset moves the day).
inline QDateTime monday_at(int h, int m, int day_offset = 0) {
    return QDateTime(QDate(2026, 12, 14).addDays(day_offset), QTime(h, m), Qt::LocalTime);
}

}  // namespace orvane::test
