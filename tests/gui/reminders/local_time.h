// The reminder tests' local times: a fixed time zone for a scope, and a
// local date and time as epoch seconds.
#pragma once

#include <QDateTime>
#include <ctime>
#include <string>

#include "fakes/test_util.h"

namespace orvane::gui::reminders::test_time {

inline double local(int y, int mo, int d, int h, int mi) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi)).toMSecsSinceEpoch()) / 1000.0;
}

struct Tz {
    explicit Tz(const char* zone) : env("TZ", std::string(zone)) { ::tzset(); }
    ~Tz() { ::tzset(); }
    test::ScopedEnv env;
};

}  // namespace orvane::gui::reminders::test_time
