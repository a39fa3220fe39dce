#include "gui/toolkit/surfaces/open_link.h"

#include <QDesktopServices>

#include "core/log.h"
#include "core/notify_client.h"
#include "core/text.h"
#include "oslayer/browser_launch.h"

namespace orvane::gui::surfaces {

namespace {

bool is_mail_link(const std::string& address) { return to_lower_ascii(address).rfind("mailto:", 0) == 0; }

// Whether the system knows a web browser at all.  The toolkit hands a web
// address to the desktop's opener (xdg-open on Linux), which starts even
// where no browser is installed and fails only after the toolkit answered
// that it opened: without a browser on record nothing counts as opened.
bool browser_on_record() {
    try {
        return !os::browser_launcher().browser_commands().empty();
    } catch (...) {
        log::warning("Could not read which web browsers are installed");
        return false;
    }
}

bool launch(const QUrl& url, std::string* why, const char* not_started) {
    if (url.scheme().toLower() == QLatin1String("https") && !browser_on_record()) {
        log::info("Not opening a web address: no web browser is installed");
        if (why) *why = "no web browser is installed";
        return false;
    }
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened && why) *why = not_started;
    return opened;
}

}  // namespace

std::optional<QUrl> link_to_open(const std::string& text, std::string* why) {
    const QUrl url(QString::fromStdString(trim(text)), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        const std::string scheme = url.isValid() ? url.scheme().toStdString() : std::string("unreadable");
        log::warningf("Not opening an address that is not https (%s)", scheme.empty() ? std::string("none") : scheme);
        if (why) *why = "only https addresses are opened";
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> mail_link_to_open(const std::string& text, std::string* why) {
    const QUrl url(QString::fromStdString(text), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto")) {
        log::warning("Not opening a mail link that cannot be read");
        if (why) *why = "the mail address cannot be read";
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> message_link_to_open(const std::string& text, std::string* why) {
    const auto [address, label] = notify::action_from(json{{"action_url", text}, {"action_label", ""}});
    (void)label;
    if (address.empty() || notify::is_feedback_url(address)) {
        log::warning("Not opening a message action that is not https or mailto");
        if (why) *why = "only https and mail addresses are opened";
        return std::nullopt;
    }
    return is_mail_link(address) ? mail_link_to_open(address, why) : link_to_open(address, why);
}

bool open_link(const std::string& text, std::string* why) {
    const std::optional<QUrl> url = link_to_open(text, why);
    return url && launch(*url, why, "the browser did not start");
}

bool open_mail_link(const std::string& text, std::string* why) {
    const std::optional<QUrl> url = mail_link_to_open(text, why);
    return url && launch(*url, why, "the mail program did not start");
}

bool open_message_link(const std::string& text, std::string* why) {
    const std::optional<QUrl> url = message_link_to_open(text, why);
    if (!url) return false;
    const bool mail = url->scheme().toLower() == QLatin1String("mailto");
    return launch(*url, why, mail ? "the mail program did not start" : "the browser did not start");
}

}  // namespace orvane::gui::surfaces
