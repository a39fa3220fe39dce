// The desktop's own notification service: a short notice with a title and
// a text, shown the way the desktop shows every program's notices
// (org.freedesktop.Notifications on Linux).  Handing one over never waits:
// the answer comes later, on a thread of the backend.
#pragma once

#include <functional>
#include <string>

namespace orvane::os {

struct DesktopNotice {
    std::string app_name;  // the program's name, as the desktop lists it
    std::string title;     // UTF-8, plain text
    std::string text;      // UTF-8, plain text (escaped where the service reads markup)
    int timeout_ms = -1;   // -1: the desktop's own time
};

class DesktopNotices {
public:
    virtual ~DesktopNotices() = default;
    // Hands the notice to the service and returns at once.  `answer(true)`
    // once the service showed it; `answer(false)` when there is no service,
    // it refused or did not answer in time.  `answer` runs exactly once, on
    // a thread of the backend (never inside this call), so the caller hops
    // back to its own thread.
    virtual void show(const DesktopNotice& notice, std::function<void(bool shown)> answer) = 0;
};

}  // namespace orvane::os
