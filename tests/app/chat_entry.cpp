// The whole program over the OS layer's fake, its engine aimed at the
// loopback Messages stand-in with a test key, and a driver that talks to the
// floating companion as a person would: a typed message streams in with a
// change, Apply writes it (configuration, hosts file, applied-changes log),
// an overloaded model and a cut-off stream end in their sentences.  Each
// step's screen goes to ORVANE_SCREENSHOT_DIR.  The driver prints
// "chat e2e: PASSED" or its failures, then quits the program.
//
// Without ORVANE_CHAT_E2E_HOSTS set it is the program as it ships (the
// first-config self-test runs that way).
#include <QApplication>
#include <QDateTime>
#include <QCoreApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/json.h"
#include "fakes/fake_messages_server.h"
#include "fakes/screenshots.h"
#include "gui/companion_chat/chat_widget/chat_text.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "oslayer/fake/fake_os.h"

namespace {

using namespace orvane;

constexpr char kKey[] = "sk-test-e2e";
constexpr char kSite[] = "reddit.com";

struct Run {
    test::FakeMessagesServer server;
    os::fake::FakePlatform fake;
    std::string hosts_path;
    std::string data_root;
    std::vector<std::string> failures;
    int step = 0;
    QPointer<gui::chat::ChatWidget> chat;
    qint64 started = 0;
};
Run* run_ = nullptr;

void say(const std::string& s) {
    std::printf("chat e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

std::string read_file(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

// The model's answer as a stream, three characters an event and the wire
// text split into 11-byte writes (events and JSON cut anywhere), with a
// stall (or, without one, a cut) halfway.
test::FakeMessagesServer::Reply stream_of(const std::string& text, int stall_ms) {
    using S = test::FakeMessagesServer;
    json start = S::message("", json{{"input_tokens", 40}, {"output_tokens", 1}});
    start["content"] = json::array();
    start["stop_reason"] = nullptr;
    std::string wire = S::event("message_start", {{"type", "message_start"}, {"message", start}});
    wire += S::event("content_block_start",
                     {{"type", "content_block_start"}, {"index", 0}, {"content_block", {{"type", "text"}, {"text", ""}}}});
    for (std::size_t i = 0; i < text.size(); i += 3)
        wire += S::event("content_block_delta", {{"type", "content_block_delta"},
                                                 {"index", 0},
                                                 {"delta", {{"type", "text_delta"}, {"text", text.substr(i, 3)}}}});
    wire += S::event("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}});
    wire += S::event("message_delta",
                     {{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}, {"usage", {{"output_tokens", 30}}}});
    wire += S::event("message_stop", {{"type", "message_stop"}});
    S::Reply r;
    for (std::size_t i = 0; i < wire.size(); i += 11) r.chunks.push_back(wire.substr(i, 11));
    const int half = static_cast<int>(r.chunks.size()) / 2;
    if (stall_ms > 0) {
        r.stall_after = half;
        r.stall_ms = stall_ms;
    } else {
        r.cut_after = half;
    }
    return r;
}

void script(test::FakeMessagesServer& s) {
    const json change{{"action", "add_blocked_website"}, {"value", kSite}};
    const json answer{{"reply", "Done deal: I'll block reddit.com for you once you press Apply, so the feed stays out of reach."},
                      {"changes", json::array({dump(change, -1, false)})}};
    s.push(stream_of(dump(answer, -1, false), 2500));
    test::FakeMessagesServer::Reply busy;
    busy.status = 529;
    busy.body = test::FakeMessagesServer::error_body("overloaded_error", "Overloaded");
    s.push(busy);
    s.push(busy);  // the client's one retry
    const json longer{{"reply", "Here is more: pick the smallest next step, write it down, and start a timer for it."},
                      {"changes", json::array()}};
    s.push(stream_of(dump(longer, -1, false), 0));
}

QStringList transcript() { return run_->chat ? run_->chat->transcript() : QStringList(); }

QFrame* last_card() {
    if (!run_->chat) return nullptr;
    const auto cards = run_->chat->findChildren<QFrame*>(QStringLiteral("changeProposalCard"));
    return cards.isEmpty() ? nullptr : cards.last();
}

void type_and_send(const QString& text) {
    run_->chat->activateWindow();
    QTest::keyClicks(run_->chat->input(), text);
    QTest::keyClick(run_->chat->input(), Qt::Key_Return);
}

void finish() {
    if (run_->failures.empty()) say("PASSED");
    for (const std::string& f : run_->failures) say("FAILED: " + f);
    QCoreApplication::quit();
}

void fail(const std::string& why) {
    run_->failures.push_back(why + " | transcript: " + transcript().join(QStringLiteral(" / ")).toStdString());
    finish();
}

// One step a tick: each waits for what it needs and moves on.
void tick() {
    using gui::chat::ChatWidget;
    if (!run_->chat) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<ChatWidget*>(w); c && c->isVisible()) run_->chat = c;
        if (!run_->chat) {
            QTimer::singleShot(200, qApp, tick);
            return;
        }
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (run_->started == 0) run_->started = now;
    if (now - run_->started > 90000) return fail("ran out of time at step " + std::to_string(run_->step));
    ChatWidget* chat = run_->chat;
    const QString last = transcript().isEmpty() ? QString() : transcript().last();
    bool next = false;
    switch (run_->step) {
    case 0:
        test::shots::settle(500);
        type_and_send(QStringLiteral("Please block reddit.com"));
        next = true;
        break;
    case 1:  // the reply streams into its row while the stand-in stalls
        if (chat->busy() && last.startsWith(QStringLiteral("assistant: Done deal"))) {
            test::shots::settle(150);
            test::shots::save_window(chat, QStringLiteral("chat-streaming"));
            next = true;
        }
        break;
    case 2:
        if (!chat->busy() && last_card()) {
            if (!last.endsWith(QStringLiteral("press Apply, so the feed stays out of reach.")))
                return fail("the streamed row did not end with the whole reply");
            test::shots::settle(300);
            test::shots::save_window(chat, QStringLiteral("chat-card"));
            if (read_file(run_->hosts_path).find(kSite) != std::string::npos)
                return fail("the site reached the hosts file before Apply");
            last_card()->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
            next = true;
        }
        break;
    case 3: {
        const json config = parse_or_discarded(read_file(run_->data_root + "/config.json"));
        const json blocked = config.value("websites", json::object()).value("blocked", json::array());
        const std::string log = read_file(run_->data_root + "/data/ai_actions.json");
        if (blocked.is_array() && std::find(blocked.begin(), blocked.end(), json(kSite)) != blocked.end() &&
            log.find("add_blocked_website") != std::string::npos) {
            const QString header = last_card()->findChild<QLabel*>(QStringLiteral("proposalHeader"))->text();
            if (header != QString::fromUtf8(gui::chat::kChipApplied)) return fail("the card says " + header.toStdString());
            // The hosts file holds each of the site's lines once.
            const std::string hosts = read_file(run_->hosts_path);
            std::vector<std::string> lines;
            for (std::size_t at = 0, end; at < hosts.size(); at = end + 1) {
                end = hosts.find('\n', at);
                if (end == std::string::npos) end = hosts.size();
                const std::string line = hosts.substr(at, end - at);
                if (line.find(kSite) == std::string::npos) continue;
                if (std::find(lines.begin(), lines.end(), line) != lines.end())
                    return fail("a hosts line came twice: " + line);
                lines.push_back(line);
            }
            if (hosts.find(std::string("127.0.0.1 ") + kSite) == std::string::npos)
                return fail("the hosts file has no block line: " + hosts);
            say("applied: the configuration, " + std::to_string(lines.size()) + " hosts line(s) and the log");
            test::shots::settle(300);
            test::shots::save_window(chat, QStringLiteral("chat-applied"));
            type_and_send(QStringLiteral("Are you there?"));
            next = true;
        }
        break;
    }
    case 4:
        if (!chat->busy() && last == QStringLiteral("assistant: ") + QString::fromUtf8(gui::chat::kErrOverloaded)) {
            if (run_->server.count() != 3) return fail("expected one retry, saw " + std::to_string(run_->server.count()) + " requests");
            test::shots::settle(300);
            test::shots::save_window(chat, QStringLiteral("chat-error"));
            type_and_send(QStringLiteral("Tell me more"));
            next = true;
        }
        break;
    case 5:
        if (!chat->busy() && last.endsWith(QStringLiteral(" (The answer was cut off.)"))) {
            if (!last.startsWith(QStringLiteral("assistant: Here is more")))
                return fail("the cut-off reply lost its text");
            test::shots::settle(300);
            test::shots::save_window(chat, QStringLiteral("chat-partial"));
            next = true;
        }
        break;
    default: {
        // Every request carried the test key.
        for (const auto& r : run_->server.requests())
            if (r.key() != kKey) return fail("a request without the test key");
        if (test::shots::failures() > 0) return fail("a screenshot could not be written");
        return finish();
    }
    }
    if (next) ++run_->step;
    QTimer::singleShot(next ? 0 : 100, qApp, tick);
}

void arm_driver() { QTimer::singleShot(300, qApp, tick); }

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    const char* hosts = std::getenv("ORVANE_CHAT_E2E_HOSTS");
    std::unique_ptr<Run> run;
    if (hosts && *hosts) {
        run = std::make_unique<Run>();
        run_ = run.get();
        run->hosts_path = hosts;
        run->data_root = std::getenv("ORVANE_CHAT_E2E_ROOT") ? std::getenv("ORVANE_CHAT_E2E_ROOT") : "";
        run->fake.hosts.path_of_system = hosts;
        run->fake.machine.admin = true;
        run->server.accept_keys({kKey});
        script(run->server);
        os::set_platform(&run->fake.platform);
        test::shots::open_folder();
        const std::string url = run->server.base_url();
        options.engine_factory = [url](ConfigManager& c) -> std::shared_ptr<AIEngine> {
            c.set({"auth_mode"}, "byok");
            c.set_api_key(kKey);
            ai::EngineOptions o;
            o.vendor_base_url = url;
            o.http.retry_delay_s = 0.05;
            return std::make_shared<ai::AIEngine>(c, std::move(o));
        };
        qAddPreRoutine(arm_driver);
    }
    const int rc = app::program_main(argc, argv, options);
    if (run) os::set_platform(nullptr);
    return rc;
}
