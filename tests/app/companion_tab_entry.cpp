// The whole program over the OS layer's fake, its engine aimed at the
// loopback Messages stand-in with a test key, and a driver that uses the
// main window's Companion tab as a person would: Companion in the rail,
// "Block youtube.com" typed and Enter.  The stand-in's reply carries
// add_blocked_website; the tab lists it under "✓ Applied:", the floating
// window shows the same stored reply and config.json holds the site.
//
// Without ORVANE_COMPANION_TAB_E2E_ROOT set it is the program as it ships.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "e2e_driver.h"
#include "fakes/fake_messages_server.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/companion_pages/companion_tab.h"
#include "gui/window/sidebar/sidebar_nav.h"
#include "gui/window/sidebar/sidebar_shell.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;
using namespace orvane::test::e2e;
using gui::companion_pages::CompanionTab;

constexpr char kKey[] = "sk-test-e2e";
constexpr char kSite[] = "youtube.com";
constexpr char kReply[] = "Done: youtube.com is blocked from now on.";

struct Run {
    test::FakeMessagesServer server;
    os::fake::FakePlatform fake;
};
Run* run_ = nullptr;

std::string read_file(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

QStringList labels(QWidget* in, const char* name) {
    QStringList out;
    if (!in) return out;
    for (QLabel* l : in->findChildren<QLabel*>(QString::fromLatin1(name))) out << l->text();
    return out;
}

bool drive() {
    gui::dashboard::Dashboard* w = nullptr;
    if (!wait_for([&] { return (w = main_window()) && w->isVisible() && w->tabs(); }, 20000))
        return fail("the main window did not come up");
    auto* chat = qobject_cast<gui::chat::ChatWidget*>(w->chat_widget());
    if (!chat) return fail("no floating companion");
    // Its handle would sit over the page: put away once it came up in its
    // turn (it keeps following the store).
    put_companion_away(w);
    test::shots::settle(500);

    int index = -1;
    for (int i = 0; i < w->tabs()->count(); ++i)
        if (w->tabs()->tabText(i) == QStringLiteral("Companion")) index = i;
    if (index < 0) return fail("no Companion page in the rail");
    auto* nav = w->tabs()->tabBar();
    click_at(nav->mapToGlobal(nav->tabRect(index).center()));
    if (!wait_for([&] { return w->tabs()->currentIndex() == index; }, 10000))
        return fail("a click on Companion in the rail did not show the tab");
    CompanionTab* tab = gui::companion_pages::companion_tab_of(*w);
    if (!tab || !tab->isVisible()) return fail("the Companion tab is not on screen");
    say("the Companion tab is up");

    click(tab->input());
    type(QStringLiteral("Block youtube.com"));
    key(QStringLiteral("Return"));
    if (!wait_for([&] { return !tab->turn_running() && labels(tab, "assistantChangesHeader").size() == 1; }, 30000))
        return fail("no applied block under the reply; the tab shows " + tab->transcript().join(" / ").toStdString());
    const QStringList header = labels(tab, "assistantChangesHeader");
    if (header.first() != QString::fromUtf8(gui::companion_pages::kApplied))
        return fail("the header says " + header.first().toStdString());
    const QStringList lines = labels(tab, "assistantChangeLine");
    if (lines != QStringList{QStringLiteral("  \u2022 youtube.com is blocked.")})
        return fail("the change lines are " + lines.join(" | ").toStdString());
    if (!tab->transcript().contains(QStringLiteral("assistant: ") + QString::fromLatin1(kReply)))
        return fail("the tab does not show the reply");
    if (!chat->transcript().contains(QStringLiteral("assistant: ") + QString::fromLatin1(kReply)) ||
        !chat->transcript().contains(QStringLiteral("user: Block youtube.com")))
        return fail("the floating window does not show the stored turn: " + chat->transcript().join(" / ").toStdString());
    const json config = parse_or_discarded(read_file(driver().root + "/config.json"));
    const json blocked = config.value("websites", json::object()).value("blocked", json::array());
    if (!blocked.is_array() || std::find(blocked.begin(), blocked.end(), json(kSite)) == blocked.end())
        return fail("config.json does not hold the site: " + blocked.dump());
    for (const auto& r : run_->server.requests())
        if (r.key() != kKey) return fail("a request without the test key");
    say("applied, listed, shown in both places and saved");
    test::shots::settle(300);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Driver d;
    d.name = "companion tab";
    d.drive = drive;
    d.settle_ms = 150;
    d.key_settle_ms = 150;
    app::BootOptions options;
    std::unique_ptr<Run> run;
    const char* root = std::getenv("ORVANE_COMPANION_TAB_E2E_ROOT");
    const char* hosts = std::getenv("ORVANE_COMPANION_TAB_E2E_HOSTS");
    if (root && *root && hosts && *hosts) {
        run = std::make_unique<Run>();
        run_ = run.get();
        run->fake.hosts.path_of_system = hosts;
        run->fake.machine.admin = true;
        run->server.accept_keys({kKey});
        const json change{{"action", "add_blocked_website"}, {"value", kSite}};
        const json answer{{"reply", kReply}, {"changes", json::array({dump(change, -1, false)})}};
        test::FakeMessagesServer::Reply reply;
        reply.body = test::FakeMessagesServer::message(dump(answer, -1, false), json{{"input_tokens", 40}, {"output_tokens", 30}});
        run->server.push(reply);
        os::set_platform(&run->fake.platform);
        const std::string url = run->server.base_url();
        options.engine_factory = [url](ConfigManager& c) -> std::shared_ptr<AIEngine> {
            c.set({"auth_mode"}, "byok");
            c.set_api_key(kKey);
            ai::EngineOptions o;
            o.vendor_base_url = url;
            o.http.retry_delay_s = 0.05;
            return std::make_shared<ai::AIEngine>(c, std::move(o));
        };
    }
    const int rc = run_program(argc, argv, "ORVANE_COMPANION_TAB_E2E_ROOT", std::move(d), options);
    if (run) os::set_platform(nullptr);
    return rc;
}
