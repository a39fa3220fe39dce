// The program as it ships, for the runs that quit it at any moment
// (quit_anytime.py).  Its parts outside the process are stand-ins started
// here: the model (the real engine aimed at a loopback Messages stand-in
// that can hold every answer, a slow model), the product's backend (a
// signed-in account, and a sync service that can stall) and the
// credential store.
//
// With ORVANE_QUIT_ROOT set, a driver inside waits for the main window,
// saves a capture and says so ("quit run: expect brain_dump.json holds
// …"), starts the long job ORVANE_QUIT_JOB names, says "quit run: job
// started", and after ORVANE_QUIT_AFTER_MS quits the way ORVANE_QUIT_HOW
// names: "tray" (the tray menu's Quit), "wipe" (Delete all data, both
// questions answered yes), "signout" (Delete my account, then yes to
// erasing this computer) or "sigterm" (nothing here: the harness sends
// the signal).  Jobs: none, reflection (the wrap-up's reflection against
// the held model), sync (a cycle against a backend whose sync calls never
// answer), backup (Back up now), export (Download my data), deck (a large
// deck import, on the GUI thread), dictation (a dictation recording from
// the private sound server's microphone), question (no window: the driver
// waits for the maker's note or the setup window a start over a damaged
// profile opens, saves the capture and says "job started" while it is up).
// Without ORVANE_QUIT_ROOT this is the program over the stand-ins with no
// driver.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/ai_engine.h"
#include "boot.h"
#include "e2e_driver.h"
#include "fakes/entry_shell.h"
#include "core/config_manager.h"
#include "core/session.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "fakes/apkg_fixture.h"
#include "fakes/fake_backend.h"
#include "fakes/fake_messages_server.h"
#include "gui/preferences/account/account_page.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/dashboard/data_safety_wiring.h"
#include "gui/window/dashboard/real_ui_ports.h"
#include "gui/anywhere/dictation/window_handles.h"
#include "gui/preferences/feedback/feedback_welcome.h"
#include "gui/flashcards/learning/deck_import.h"
#include "gui/day/looking_back/looking_back.h"
#include "gui/day/looking_back/shutdown_ritual.h"
#include "gui/window/onboarding/wizard.h"
#include "gui/preferences/settings/backup_settings.h"
#include "gui/preferences/settings/data_safety.h"
#include "gui/preferences/settings/export_options.h"
#include "gui/preferences/sync/sync_driver.h"
#include "gui/window/dashboard/window_sync.h"
#include "oslayer/fake/fake_os.h"
#include "safety/encrypted_backup.h"
#include "sync/consent.h"
#include "sync/sync_switch.h"

namespace {

using namespace orvane;

constexpr char kKey[] = "sk-quit-run";
constexpr char kEmail[] = "quit@example.org";

std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string(fallback);
}

void say(const std::string& s) {
    std::printf("quit run: %s\n", s.c_str());
    std::fflush(stdout);
}

// Never destroyed: a worker still waiting on one at the end of the process
// must not see it go.
test::FakeMessagesServer& model() {
    static auto* s = new test::FakeMessagesServer;
    return *s;
}
test::FakeBackend& backend() {
    static auto* b = new test::FakeBackend;
    return *b;
}

gui::dashboard::Dashboard* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<gui::dashboard::Dashboard*>(w)) return d;
    return nullptr;
}

void signed_in(ConfigManager& config) {
    settings::zuveve_backend_url.set(config, backend().base_url());
    backend().add_account(kEmail, "pw");
    save_session(config, kEmail, backend().session_for(kEmail));
}

// Polls `ready` every 50 ms for up to `ms`, then runs `then` with the answer.
void when(std::function<bool()> ready, int ms, std::function<void(bool)> then) {
    auto* t = new QTimer(qApp);
    auto left = std::make_shared<int>(ms / 50);
    QObject::connect(t, &QTimer::timeout, t, [t, left, ready = std::move(ready), then = std::move(then)] {
        const bool ok = ready();
        if (!ok && --*left > 0) return;
        t->stop();
        t->deleteLater();
        then(ok);
    });
    t->start(50);
}

// A deck big enough that its import takes a while.
QString big_deck() {
    const std::string dir = env("ORVANE_QUIT_ROOT") + "/../deck";
    QDir().mkpath(QString::fromStdString(dir));
    std::vector<std::string> flds;
    for (int i = 0; i < 20000; ++i) flds.push_back("question " + std::to_string(i) + "\x1f" "answer " + std::to_string(i));
    const std::string path = dir + "/big.apkg";
    test::make_zip(path, {{"collection.anki2", test::make_collection(dir + "/c.sqlite", flds)}});
    return QString::fromStdString(path);
}

void quit_now(gui::dashboard::Dashboard* w, const std::string& how) {
    say("quitting by " + how);
    if (how == "tray") {
        if (!test::e2e::quit_from_tray()) say("FAILED: no tray menu with Quit");
    } else if (how == "wipe") {
        gui::dashboard::data_safety(*w).wipe_all_data();
    } else if (how == "signout") {
        // Signed in only now: a signed-in engine asks the backend rather
        // than the model stand-in, and the reflection's run needs the model.
        if (env("ORVANE_QUIT_JOB") != "sync") signed_in(*w->config());
        if (auto* account = w->account_page()) account->account_delete();
        else say("FAILED: no account page");
    }
}

// The program's own ports; every box is only said and every question
// answered yes (a password with the run's own), the export's question is
// answered at once (without the transcripts), and once the wrap-up's job
// starts, its dialogs are too: the ritual goes through to Good night,
// nothing else shows.
class Ports final : public gui::dashboard::RealUiPorts {
public:
    bool answer_dialogs = false;
    // The deck job's package: the file picker answers it, and the import's
    // question is answered without a word.
    QString deck;
    QString open_file(QWidget* parent, const QString& title, const QString& start, const QString& filter) override {
        if (deck.isEmpty()) return RealUiPorts::open_file(parent, title, start, filter);
        return deck;
    }
    void alert(QWidget*, const QString& title, const QString&, const QString&) override {
        ::say("box " + title.toStdString());
    }
    bool confirm(QWidget*, const QString& title, const QString&, const QString&, const QString&, bool, bool) override {
        if (deck.isEmpty()) ::say("asked " + title.toStdString());
        return true;
    }
    std::optional<QString> prompt(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return QStringLiteral("quit-run-password");
    }
    std::optional<QString> ask_secret(QWidget*, const QString&, const QString&) override {
        return QStringLiteral("quit-run-password");
    }
    int run_dialog(QDialog& d) override {
        if (auto* question = qobject_cast<gui::settings_page::ExportOptionsDialog*>(&d)) {
            question->set_include_dictation(false);
            return static_cast<int>(QDialog::Accepted);
        }
        if (!answer_dialogs) return RealUiPorts::run_dialog(d);
        auto* ritual = qobject_cast<gui::looking_back::ShutdownRitualDialog*>(&d);
        if (!ritual) return 0;
        ritual->go_continue();
        ritual->finish(false);
        ritual->good_night();
        return static_cast<int>(QDialog::Accepted);
    }
};
Ports g_ports;

void start_job(gui::dashboard::Dashboard* w, const std::string& job, std::function<void()> started) {
    ConfigManager& config = *w->config();
    if (job == "reflection") {
        auto* lb = gui::looking_back::looking_back_of(*w);
        if (!lb) return say("FAILED: no wrap-up");
        model().hold();
        g_ports.answer_dialogs = true;
        const std::size_t before = model().count();
        QTimer::singleShot(0, lb, [lb] { lb->wrap_up_the_day(); });
        when([before] { return model().count() > before; }, 20000, [started](bool ok) {
            if (!ok) return say("FAILED: the reflection asked the model nothing");
            started();
        });
    } else if (job == "sync") {
        test::FakeBackend::Reply stall;
        stall.hold = true;
        for (const char* route : {"GET /v1/sync/pull", "POST /v1/sync/push", "GET /v1/sync/wait"})
            for (int i = 0; i < 8; ++i) backend().queue(route, stall);
        sync::SYNC_ENABLED.set(config, true);
        sync::record_consent(config);
        auto* driver = gui::sync::driver_of(*w);
        if (!driver) return say("FAILED: no sync driver");
        if (!driver->start_sync_worker("manual")) return say("FAILED: no sync cycle started");
        when([] { return !backend().requests("GET /v1/sync/pull").empty() || !backend().requests("POST /v1/sync/push").empty(); },
             20000, [started](bool ok) {
                 if (!ok) return say("FAILED: the sync cycle called nothing");
                 started();
             });
    } else if (job == "backup") {
        safety::set_backup_password("quit-run-password");
        auto& safety = gui::dashboard::data_safety(*w);
        w->switch_to_tab(QStringLiteral("Settings"));
        when([&safety] { return safety.controls().backups != nullptr; }, 20000, [&safety, started](bool ok) {
            if (!ok) return say("FAILED: no backup section");
            safety.controls().backups->run_enc_backup_now();
            started();
        });
    } else if (job == "export") {
        w->export_data_now();
        started();
    } else if (job == "deck") {
        g_ports.deck = big_deck();
        started();
        QTimer::singleShot(0, w, [w] { gui::learning::import_anki_deck(*w); });
    } else if (job == "dictation") {
        // The window's handle on dictation anywhere, as the Developer
        // section reaches it; a started dictation hands the window its pill.
        auto* d = gui::dictation::DictationHandles::of(w);
        if (!d || !d->toggle) return say("FAILED: no dictation");
        d->toggle();
        when([d] { return !d->indicator.isNull(); }, 10000, [started](bool ok) {
            if (!ok) return say("FAILED: the dictation did not start");
            started();
        });
    } else {
        started();
    }
}

// What the run saved before the quit is there after it.
void save_a_capture(gui::dashboard::Dashboard* w) {
    if (BrainDumpStore* captures = w->stores().brain_dump_store) {
        const std::string kept = "kept through the quit " + env("ORVANE_QUIT_RUN", "0");
        captures->add(kept);
        say("expect brain_dump.json holds " + kept);
    }
}

// The question a start over a damaged profile asks, once it is on screen.
std::string question_up() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (qobject_cast<gui::feedback::welcome::FeedbackWelcomeDialog*>(top)) return "the maker's note";
        if (qobject_cast<gui::onboarding::OnboardingWizardV2*>(top)) return "the setup window";
    }
    return {};
}

void drive() {
    gui::dashboard::Dashboard* w = main_window();
    const std::string how = env("ORVANE_QUIT_HOW", "sigterm");
    if (env("ORVANE_QUIT_JOB") == "sync") signed_in(*w->config());
    save_a_capture(w);
    const int after = std::atoi(env("ORVANE_QUIT_AFTER_MS", "0").c_str());
    start_job(w, env("ORVANE_QUIT_JOB", "none"), [how, after] {
        say("job started");
        if (how == "sigterm") return;
        QTimer::singleShot(after, qApp, [how] {
            if (gui::dashboard::Dashboard* w = main_window()) quit_now(w, how);
        });
    });
}

void poll() {
    gui::dashboard::Dashboard* w = main_window();
    if (env("ORVANE_QUIT_JOB") == "question") {
        if (QThread::currentThread()->loopLevel() >= 1 && w) {
            if (const std::string up = question_up(); !up.empty()) {
                say("box " + up + " is up");
                save_a_capture(w);
                say("job started");
                return;
            }
        }
        QTimer::singleShot(100, qApp, poll);
        return;
    }
    if (QThread::currentThread()->loopLevel() >= 1 && w && w->isVisible()) {
        say("window up");
        QTimer::singleShot(200, qApp, drive);
        return;
    }
    QTimer::singleShot(100, qApp, poll);
}

void arm() { QTimer::singleShot(100, qApp, poll); }

}  // namespace

int main(int argc, char** argv) {
    static os::fake::FakeCredentialStore credentials;
    static os::Platform platform = os::native_platform();
    platform.credentials = &credentials;
    os::set_platform(&platform);
    model().accept_keys({kKey});
    app::BootOptions options;
    options.shell = test::entry_shell();
    options.ui_ports = &g_ports;
    options.engine_factory = [url = model().base_url()](ConfigManager& c) {
        c.set({"auth_mode"}, "byok");
        c.set_api_key(kKey);
        ai::EngineOptions o;
        o.vendor_base_url = url;
        o.hosted_token = [] { return std::string(); };
        return std::shared_ptr<AIEngine>(std::make_shared<ai::AIEngine>(c, std::move(o)));
    };
    if (!env("ORVANE_QUIT_ROOT").empty()) qAddPreRoutine(arm);
    return app::program_main(argc, argv, options);
}
