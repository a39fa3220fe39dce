// Tests of the planning stores run on Berlin's clock: a zone with a
// daylight-saving change (29 March 2026 at 02:00 the clocks go to 03:00),
// so a rule that adds 24 hours instead of a calendar day shows.
#pragma once

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "core/clock.h"

namespace orvane::test {

class BerlinTime {
public:
    BerlinTime() {
        if (const char* old = std::getenv("TZ")) old_ = std::string(old);
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    ~BerlinTime() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    BerlinTime(const BerlinTime&) = delete;
    BerlinTime& operator=(const BerlinTime&) = delete;

private:
    std::optional<std::string> old_;
};

// Epoch seconds of a local date and time.
inline double local_epoch(int y, int mo, int d, int h, int mi, int s = 0) {
    return static_cast<double>(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toMSecsSinceEpoch()) /
           1000.0;
}

// "YYYY-MM-DD HH:MM:SS" of an epoch stamp in local time.
inline std::string local_text(double t) {
    return local_from_epoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

}  // namespace orvane::test
