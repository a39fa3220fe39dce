// The whole program as it ships, on the real OS layer (hotkeys, the snippet
// watch, key injection, the X clipboard), with its engine aimed at the
// loopback Messages stand-in with a test key; the stand-in answers every
// request with one rewrite.  xdotool plays the person (selection_e2e.sh):
// this entry only says where the rewrite popup's buttons are on screen,
// as "selection e2e: chip X Y" and "selection e2e: replace X Y", and keeps
// a screenshot of the popup with its result.
//
// Without ORVANE_SELECTION_E2E set it is the program unchanged (the
// first-config self-test runs that way).
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ai/ai_engine.h"
#include "boot.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "fakes/fake_messages_server.h"
#include "fakes/screenshots.h"
#include "gui/anywhere/text_tools/text_tools.h"

namespace {

using namespace orvane;

constexpr char kKey[] = "sk-test-selection";
constexpr char kRewrite[] = "Thank you so much for your help!";

test::FakeMessagesServer* server_ = nullptr;
int step_ = 0;
QPointer<gui::text_tools::RewriteSelectionPopup> popup_;

void say(const std::string& s) {
    std::printf("selection e2e: %s\n", s.c_str());
    std::fflush(stdout);
}

void say_at(const char* what, QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    say(std::string(what) + " " + std::to_string(p.x()) + " " + std::to_string(p.y()));
}

// Watches for the rewrite popup and tells where to click, one step a tick.
void tick() {
    using gui::text_tools::RewriteSelectionPopup;
    if (!popup_) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<RewriteSelectionPopup*>(w); p && p->isVisible()) popup_ = p;
        if (popup_) step_ = 0;
    }
    if (popup_) {
        if (step_ == 0) {
            test::shots::settle_still(popup_);
            if (QPushButton* chip = popup_->chip(QStringLiteral("Friendly"))) say_at("chip", chip);
            step_ = 1;
        } else if (step_ == 1 && popup_->replace_button()->isEnabled()) {
            test::shots::settle(200);
            test::shots::save_window(popup_, QStringLiteral("selection-rewrite-result"));
            say_at("replace", popup_->replace_button());
            step_ = 2;
        }
    }
    QTimer::singleShot(100, qApp, tick);
}

void arm_driver() { QTimer::singleShot(300, qApp, tick); }

}  // namespace

int main(int argc, char** argv) {
    app::BootOptions options;
    options.shell = test::entry_shell();
    std::unique_ptr<test::FakeMessagesServer> server;
    if (std::getenv("ORVANE_SELECTION_E2E")) {
        server = std::make_unique<test::FakeMessagesServer>();
        server_ = server.get();
        server->accept_keys({kKey});
        // Whatever else asks the engine meanwhile gets the same words.
        for (int i = 0; i < 60; ++i) {
            test::FakeMessagesServer::Reply r;
            r.body = test::FakeMessagesServer::message(kRewrite);
            server->push(r);
        }
        test::shots::open_folder();
        const std::string url = server->base_url();
        options.engine_factory = [url](ConfigManager& c) -> std::shared_ptr<AIEngine> {
            c.set({"auth_mode"}, "byok");
            c.set_api_key(kKey);
            ai::EngineOptions o;
            o.vendor_base_url = url;
            o.http.retry_delay_s = 0.05;
            return std::make_shared<ai::AIEngine>(c, std::move(o));
        };
        say("messages at " + url);
        qAddPreRoutine(arm_driver);
    }
    const int rc = app::program_main(argc, argv, options);
    if (server) say("requests " + std::to_string(server->count()));
    return rc;
}
