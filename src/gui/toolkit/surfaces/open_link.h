// Opening an address in the person's web browser.  Only https addresses
// open; anything else is logged (by its scheme only) and refused.  A
// maker's message whose button is a mail link opens the mail program
// through open_message_link.  Each opener is a check (which address may
// open, and what is logged when it may not) followed by the launch; views
// reach the openers through the UI ports, whose fake runs the same check
// and starts nothing.  The toolkit's own boxes call open_link directly: a
// box is shown through the ports, so a test on the fake ports never shows
// one.
#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace orvane::gui::surfaces {

// The address the browser would be handed: https with a host, read
// strictly.  Nothing for any other address, which is logged by its scheme
// only, the reason in `why`.
std::optional<QUrl> link_to_open(const std::string& url, std::string* why = nullptr);

// The address the mail program would be handed: a mailto: link, read
// tolerantly so that a subject with plain blanks keeps its query.  Nothing
// (logged, never the address) for one that cannot be read as that.
std::optional<QUrl> mail_link_to_open(const std::string& url, std::string* why = nullptr);

// A maker's message's button: the address is vetted again as a message
// action (https or mailto:, at most 512 characters); https is checked as
// link_to_open checks it, a mail link as mail_link_to_open does.  Logs the
// scheme at most, never the address.
std::optional<QUrl> message_link_to_open(const std::string& url, std::string* why = nullptr);

// Opens the address in the browser; false, with the reason in `why`, when
// link_to_open refuses it, the system knows no web browser (the OS layer's
// browser_commands), or the browser could not be started.
bool open_link(const std::string& url, std::string* why = nullptr);

// Opens a mail link in the mail program, once mail_link_to_open takes it.
bool open_mail_link(const std::string& url, std::string* why = nullptr);

// Opens a maker's message's button, once message_link_to_open takes it.
bool open_message_link(const std::string& url, std::string* why = nullptr);

}  // namespace orvane::gui::surfaces
