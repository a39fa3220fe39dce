// The whole program over the OS layer's fake on a private X display with
// agent access on, and a driver inside it: a raw HTTP client knocks on
// /pair as a browser would; the consent card comes up and the driver
// presses its Allow with xdotool; the browser's first /pair/status poll
// carries the token, the second no longer does; the Settings section then
// lists that browser.  The driver prints "pairing e2e: PASSED" or its
// failures, then quits the program.
//
// Without ORVANE_PAIRING_E2E_ROOT set it is the program as it ships (the
// first-config self-test runs that way).
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "agent/agent_access.h"
#include "agent/browser_clients.h"
#include "agent/client_registry.h"
#include "agent/raw_http.h"
#include "core/json.h"
#include "e2e_driver.h"
#include "gui/preferences/agent_settings/agent_access_settings.h"
#include "gui/toolkit/surfaces/collapsible.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;
namespace shots = orvane::test::shots;

constexpr const char* kInstall = "install-pairing-e2e-0001";

// One POST to the loopback server, as the extension sends it.
json post(int port, const std::string& path, const json& body) {
    const test::RawReply r = test::raw_exchange(
        port,
        test::raw_request("POST", path,
                          {"Host: 127.0.0.1:" + std::to_string(port), "Origin: " + std::string(agent::EXTENSION_ORIGIN),
                           "X-Orvane-Browser-Id: " + std::string(kInstall), "X-Orvane-Browser: Chrome"},
                          body.dump()));
    return r.json_body();
}

// Runs `fn` on a thread while the program keeps serving its events.
json off_thread(const std::function<json()>& fn) {
    std::atomic<bool> done{false};
    json out;
    std::thread t([&] {
        out = fn();
        done = true;
    });
    wait_for([&] { return done.load(); }, 20000);
    t.join();
    return out;
}

bool drive() {
    gui::dashboard::Dashboard* w = main_window();
    if (!w) return fail("no main window");
    const int port = agent::configured_port(*w->config());
    auto* section = w->agent_access_settings();
    if (!wait_for([&] { return section->pairing_timer() && section->pairing_timer()->isActive(); }, 10000))
        return fail("the pairing watch is not running");

    // The card is modal and runs its own loop: a timer finds it and presses
    // Allow as a person would.
    std::atomic<bool> pressed{false};
    QTimer finder;
    finder.setInterval(200);
    QObject::connect(&finder, &QTimer::timeout, [&] {
        if (pressed) return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* card = qobject_cast<QDialog*>(top);
            if (!card || !card->isVisible() || card->objectName() != QStringLiteral("consentDialog")) continue;
            auto* allow = card->findChild<QPushButton*>(QStringLiteral("consentAccept"));
            if (!allow || !allow->isVisible()) continue;
            shots::settle(600);  // let it come to the front
            pressed = true;
            click(allow);
            return;
        }
    });
    finder.start();

    const json knock = off_thread([&] { return post(port, "/pair", json::object()); });
    if (knock.value("state", std::string()) != "pending") return fail("the knock was answered " + knock.dump());
    const std::string request_id = knock.value("request_id", std::string());
    if (!wait_for([&] { return pressed.load(); }, 30000)) return fail("the consent card did not come up");
    finder.stop();
    if (!wait_for([&] { return !section->card_open(); }, 10000)) return fail("the card did not close");

    const json status_body{{"request_id", request_id}, {"install_id", kInstall}};
    const json first = off_thread([&] { return post(port, "/pair/status", status_body); });
    if (first.value("state", std::string()) != "allowed" || first.value("token", std::string()).empty())
        return fail("the first poll carried no token: " + first.value("state", std::string()));
    const json second = off_thread([&] { return post(port, "/pair/status", status_body); });
    if (!second.value("token", std::string()).empty()) return fail("the token was handed out twice");

    // The section lists that browser.
    w->open_settings_category(QStringLiteral("advanced"));
    section->refresh_local_clients();
    const bool listed = wait_for(
        [&] {
            for (const auto& [id, s] : section->client_sections())
                if (s && s->header()->text().contains(QStringLiteral("Chrome"))) return true;
            return false;
        },
        5000);
    if (!listed) return fail("the section does not list the browser");
    say("the browser was allowed, collected its token once and is listed");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* root = std::getenv("ORVANE_PAIRING_E2E_ROOT");
    std::unique_ptr<os::fake::FakePlatform> fake;
    if (root && *root) {
        fake = std::make_unique<os::fake::FakePlatform>();
        os::set_platform(&fake->platform);
    }
    Driver d;
    d.name = "pairing";
    d.drive = drive;
    const int rc = run_program(argc, argv, "ORVANE_PAIRING_E2E_ROOT", std::move(d));
    if (fake) os::set_platform(nullptr);
    return rc;
}
