// The Rera and the two capture popups on a real display: a private Xvfb
// with openbox.  Without arguments it checks that the summoned Rera covers
// the available area of the screen under the pointer (as the window
// manager placed it); with --shots it writes the screenshots: the Rera
// with its glance bar, chips, tasks and goal steps, with an instant answer,
// in chat mode, quick add with a confirmation and quick capture listening
// and ready.  Exits 77 (skipped) where Xvfb, openbox or xdotool is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <cstring>

#include "ai/situation.h"
#include "core/clock.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "data/brain_dump_store.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/reminders.h"
#include "dictation/speech_worker.h"
#include "fakes/private_home.h"
#include "fakes/product_look.h"
#include "fakes/scripted_capture_engine.h"
#include "fakes/screenshots.h"
#include "fakes/ui_ports.h"
#include "fakes/x11_session.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/helm/helm_overlay.h"
#include "gui/anywhere/quick_capture/quick_add.h"
#include "gui/anywhere/quick_capture/quick_capture.h"
#include "gui/theme/motion.h"

using namespace orvane;
using namespace orvane::gui::helm;
using orvane::dictation::SpeechOptions;
using orvane::dictation::SpeechWorker;

namespace {

test::PrivateHome* g_home = nullptr;

std::string xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program("xdotool")};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = test::x_tool(argv);
    return out ? *out : std::string();
}

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// A microphone nobody clicks in these runs: a recording never starts.
gui::dictation::MicServices silent_mic() {
    return {[](SpeechOptions) -> std::shared_ptr<SpeechWorker> { return nullptr; }, {}};
}

// The stores of a day in full swing, in the private home.
struct Day {
    explicit Day(const std::string& dir)
        : config(dir + "/config.json", default_config()),
          missions(dir + "/missions.json"),
          reminders(dir + "/reminders.json"),
          goals(dir + "/goals.json"),
          dump(dir + "/brain_dump.json"),
          learning(dir + "/learning.json"),
          situation(ai::SituationStores{&missions, &goals, &reminders, &dump, &learning, nullptr, &config}) {}
    void fill() {
        DailyMission d;
        d.main_goal = "Ship the beta to ten testers";
        const std::pair<const char*, const char*> tasks[] = {
            {"Fix the sign-in crash", "completed"},   {"Write the release notes", "completed"},
            {"Record the two-minute walkthrough", "active"}, {"Email the testers their invite", "pending"},
            {"Update the pricing page copy", "skipped"}, {"Plan Friday's retro", "pending"}};
        for (const auto& [title, status] : tasks) {
            Task t;
            t.title = title;
            t.status = status;
            d.tasks.push_back(t);
        }
        missions.set_mission(d);
        missions.add_minutes("focused", 95);
        reminders.add(NewReminder{.content = "Stand-up call", .fire_at = orvane::now() + 42 * 60 + 10});
        dump.add("Ask Priya about the onboarding copy", "note");
        dump.add("Idea: a weekly changelog email", "idea");
        dump.add("Buy a new HDMI cable", "task");
        learning.add("ser vs estar", "ser: lasting traits; estar: states and places");
        learning.add("la cuenta", "the bill");
        NewGoal dated;
        dated.target_date = "2027-01-10";
        goals.add("Book the venue for the launch party", dated);
        goals.add("Draft the investor update");
        goals.add("Read two chapters of the design book");
    }
    HelmOverlay* make() {
        return new HelmOverlay(ui, &config, silent_mic(), HelmStores{&missions, &reminders, &goals, &situation});
    }
    ConfigManager config;
    MissionStore missions;
    ReminderStore reminders;
    GoalStore goals;
    BrainDumpStore dump;
    LearningStore learning;
    ai::SituationService situation;
    test::FakeUiPorts ui;
};

TEST(HelmX11, TheSummonedReraCoversTheAvailableAreaOfTheScreenUnderThePointer) {
    Day day(g_home->path().toStdString());
    day.fill();
    xdotool({"mousemove", "700", "400"});
    std::unique_ptr<HelmOverlay> helm(day.make());
    helm->summon();
    ASSERT_TRUE(wait_until([&] { return helm->isVisible() && helm->windowHandle() && helm->windowHandle()->isExposed(); },
                           5000));
    QScreen* screen = QGuiApplication::screenAt(QPoint(700, 400));
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    EXPECT_TRUE(wait_until([&] { return helm->geometry() == area; }, 10000))
        << "geometry " << helm->geometry().x() << "," << helm->geometry().y() << " " << helm->width() << "x"
        << helm->height();
    // What the window manager made of it, as X reports it.
    const std::string shell =
        xdotool({"getwindowgeometry", "--shell", std::to_string(static_cast<unsigned long long>(helm->winId()))});
    EXPECT_NE(shell.find("WIDTH=" + std::to_string(area.width())), std::string::npos) << shell;
    EXPECT_NE(shell.find("HEIGHT=" + std::to_string(area.height())), std::string::npos) << shell;
    const int right = helm->panel(QStringLiteral("tasks"))->geometry().right();
    EXPECT_EQ(right, area.width() - 22 - 1);
    QSignalSpy dismissed(helm.get(), &HelmOverlay::dismissed);
    xdotool({"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return dismissed.count() == 1; }, 10000)) << "Esc reaches the Rera";
}

// A recording that never ends by itself; the screenshots drive it.
class StillRecording final : public SpeechWorker {
public:
    explicit StillRecording(SpeechOptions o) : SpeechWorker(std::move(o)) {}
    ~StillRecording() override {
        done_ = true;
        wait(5000);
    }

protected:
    void run() override {
        while (!done_.load() && !stop_requested()) QThread::msleep(5);
    }

private:
    std::atomic<bool> done_{false};
};

void shots() {
    using namespace orvane::test::shots;
    gui::theme::motion::set_reduce_motion(true);
    Day day(g_home->path().toStdString() + "/shots");
    day.fill();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen->geometry();
    {
        std::unique_ptr<HelmOverlay> helm(day.make());
        helm->summon();
        settle(500);
        helm->input()->clear();
        save_area(full, QStringLiteral("helm"));
        helm->input()->setText(QStringLiteral("15% off 47"));
        settle(300);
        save_area(full, QStringLiteral("helm-compute"));
        QTest::keyClick(helm->input(), Qt::Key_Return);
        settle(300);
        save_area(full, QStringLiteral("helm-compute-copied"));
        helm->close();
        helm->set_chat_mode(true);
        helm->summon();
        settle(500);
        save_area(full, QStringLiteral("helm-chat-mode"));
        helm->close();
    }
    {
        QPointer<gui::quick::QuickAddPopup> add = new gui::quick::QuickAddPopup();
        add->show_centered();
        add->input()->setText(QStringLiteral("Call the dentist about Thursday"));
        settle_still(add);
        save_window(add, QStringLiteral("quick-add"));
        add->flash_confirm(QStringLiteral("Added to today: Call the dentist about Thursday"), true);
        settle(200);
        save_area(add->frameGeometry(), QStringLiteral("quick-add-confirm"));
        settle(900);
    }
    auto engine = std::make_shared<test::ScriptedCaptureEngine>();
    engine->answer("polish", "Ask Sam whether the beta invite can go out Friday morning.");
    std::vector<QPointer<StillRecording>> workers;
    for (const char* mode : {"auto", "review"}) {
        settings::quick_capture_mode.set(day.config, mode);
        QPointer<gui::quick::QuickCapturePopup> cap =
            new gui::quick::QuickCapturePopup(&day.dump, &day.config, engine,
                                              {[&](SpeechOptions o) {
                                                   auto* w = new StillRecording(std::move(o));
                                                   workers.push_back(w);
                                                   return gui::dictation::thread_handle<SpeechWorker>(w);
                                               },
                                               {}});
        cap->show_capture();
        settle(400);
        emit workers.back()->level_update(0.63);
        emit workers.back()->partial_text(QStringLiteral("ask sam whether the beta invite can go out"));
        if (std::strcmp(mode, "auto") == 0) {
            settle(200);
            save_window(cap, QStringLiteral("quick-capture-listening"));
            cap->close();
            settle(200);
            continue;
        }
        emit workers.back()->level_update(0.0);
        emit workers.back()->text_ready(QStringLiteral("ask sam whether the beta invite can go out friday morning"));
        wait_until([&] { return cap && cap->is_final(); }, 3000);
        settle(200);
        save_window(cap, QStringLiteral("quick-capture-ready"));
        cap->close();
        settle(200);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool want_shots = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--shots") == 0) want_shots = true;
    test::PrivateHome home("helm-x11");
    if (!home.valid()) return 2;
    g_home = &home;
    test::XSession session;
    if (want_shots) {
        if (!test::shots::start_display(session, "1600x900x24", "helm")) return 77;
    } else {
        const std::string why = session.start({.window_manager = true, .screen = "1600x900x24"});
        if (!why.empty() || test::find_program("xdotool").empty()) {
            std::printf("helm X11 run skipped: %s\n", why.empty() ? "xdotool is missing" : why.c_str());
            return 77;
        }
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    QApplication app(argc, argv);
    ConfigManager look(home.path().toStdString() + "/look.json", default_config());
    test::shots::product_look(app, look);
    if (want_shots) {
        shots();
        return test::shots::finish("helm");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
