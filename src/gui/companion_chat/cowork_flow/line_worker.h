// One companion line asked off the GUI thread: a parentless QThread named
// after its job, held by the day form's live set (which waits for it,
// within a bound, at quit).  The job holds what it reads by shared
// ownership or by value; a throw answers an empty text and logs its kind.
// The answer comes back through the window's run_on_main, and only while
// `context` lives.
#pragma once

#include <QObject>
#include <functional>
#include <string>

namespace orvane::gui::dashboard {
class PageHost;
}

namespace orvane::gui::cowork_flow {

void line_off_main(dashboard::PageHost& window, QObject* context, const char* thread_name,
                   std::function<std::string()> job, std::function<void(const std::string&)> back);

}  // namespace orvane::gui::cowork_flow
