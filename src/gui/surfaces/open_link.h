// Opening an address in the person's web browser.  Only https addresses
// open; anything else is logged (by its scheme only) and refused.  Tests
// put a recorder in place of the browser.
#pragma once

#include <QUrl>
#include <functional>
#include <string>

namespace orvane::gui::surfaces {

using LinkOpener = std::function<bool(const QUrl&)>;

// Opens the address; false, with the reason in `why`, when it is not https
// or the browser could not be started.
bool open_link(const std::string& url, std::string* why = nullptr);

// Puts `opener` in place of the browser for its lifetime.
class ScopedLinkOpener {
public:
    explicit ScopedLinkOpener(LinkOpener opener);
    ~ScopedLinkOpener();
    ScopedLinkOpener(const ScopedLinkOpener&) = delete;
    ScopedLinkOpener& operator=(const ScopedLinkOpener&) = delete;

private:
    LinkOpener previous_;
};

}  // namespace orvane::gui::surfaces
