#include "gui/toolkit/surfaces/open_link.h"

#include <QDesktopServices>

#include "core/log.h"
#include "core/notify_client.h"
#include "core/text.h"

namespace orvane::gui::surfaces {

namespace {

LinkOpener& opener() {
    static LinkOpener o;
    return o;
}

}  // namespace

bool open_link(const std::string& text, std::string* why) {
    const QUrl url(QString::fromStdString(trim(text)), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https") || url.host().isEmpty()) {
        const std::string scheme = url.isValid() ? url.scheme().toStdString() : std::string("unreadable");
        log::warningf("Not opening an address that is not https (%s)", scheme.empty() ? std::string("none") : scheme);
        if (why) *why = "only https addresses are opened";
        return false;
    }
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened && why) *why = "the browser did not start";
    return opened;
}

bool open_message_link(const std::string& text, std::string* why) {
    const auto [address, label] = notify::action_from(json{{"action_url", text}, {"action_label", ""}});
    (void)label;
    if (address.empty() || notify::is_feedback_url(address)) {
        log::warning("Not opening a message action that is not https or mailto");
        if (why) *why = "only https and mail addresses are opened";
        return false;
    }
    if (to_lower_ascii(address).rfind("mailto:", 0) != 0) return open_link(address, why);
    const QUrl url(QString::fromStdString(address), QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("mailto")) {
        log::warning("Not opening a mail link that cannot be read");
        if (why) *why = "the mail address cannot be read";
        return false;
    }
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened && why) *why = "the mail program did not start";
    return opened;
}

ScopedLinkOpener::ScopedLinkOpener(LinkOpener o) : previous_(std::move(opener())) { opener() = std::move(o); }

ScopedLinkOpener::~ScopedLinkOpener() { opener() = std::move(previous_); }

}  // namespace orvane::gui::surfaces
