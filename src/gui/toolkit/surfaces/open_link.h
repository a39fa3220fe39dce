// Opening an address in the person's web browser.  Only https addresses
// open; anything else is logged (by its scheme only) and refused.  A
// maker's message whose button is a mail link opens the mail program
// through open_message_link.  Tests put a recorder in place of the browser.
#pragma once

#include <QUrl>
#include <functional>
#include <string>

namespace orvane::gui::surfaces {

using LinkOpener = std::function<bool(const QUrl&)>;

// Opens the address; false, with the reason in `why`, when it is not https
// or the browser could not be started.
bool open_link(const std::string& url, std::string* why = nullptr);

// A maker's message's button: the address is vetted again as a message
// action (https or mailto:, at most 512 characters); https opens as
// open_link does, a mail link is read tolerantly so that a subject with
// plain blanks keeps its query.  Logs the scheme at most, never the address.
bool open_message_link(const std::string& url, std::string* why = nullptr);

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
