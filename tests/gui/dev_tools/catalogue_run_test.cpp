// Every enabled button of the developer section pressed once, the way a
// developer would go down the page: on a window over real stores in a
// temporary data root, with the fake OS layer, every question answered No
// and every box, link and result recorded instead of shown.  Each press
// must end in something the person sees (a result, a pulse, a toast, a box
// or a surface), or, where the bare window lacks a hook only the start-up
// installs, in a log line naming it; nothing may slip out as a caught
// failure, and the per-user data folder is never written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/action_log.h"
#include "ai/conversation_store.h"
#include "ai/profile_store.h"
#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/store_files.h"
#include "data/brain_dump_store.h"
#include "data/cowork.h"
#include "data/goal_store.h"
#include "data/learning_store.h"
#include "data/mission_store.h"
#include "data/notes_store.h"
#include "data/preset_stores.h"
#include "data/reminders.h"
#include "data/rhythm.h"
#include "data/timers.h"
#include "data/wins_store.h"
#include "fakes/dev_results.h"
#include "fakes/frame_parts.h"
#include "fakes/event_wait.h"
#include "fakes/fake_messages_server.h"
#include "fakes/log_watch.h"
#include "fakes/test_util.h"
#include "fakes/placeholder_pages.h"
#include "fakes/ui_ports.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/developer/dev_tools/catalogue.h"
#include "gui/developer/dev_tools/dev_tools.h"
#include "gui/developer/dev_tools/result_dialog.h"
#include "oslayer/fake/fake_os.h"

using namespace orvane;
using namespace orvane::gui::dev_tools;

namespace {

// Closes whatever modal window comes up (a question, a dialog of a
// preview) as Escape would, so a press that opens one returns.
class ModalJanitor : public QObject {
public:
    ModalJanitor() {
        timer_.setInterval(40);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ++closed;
                if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
                else m->close();
            }
            if (QWidget* p = QApplication::activePopupWidget()) {
                ++closed;
                p->close();
            }
        });
        timer_.start();
    }
    int closed = 0;

private:
    QTimer timer_;
};

// Every widget showing now: a window, a popup, a toast or a card inside
// the main window.
std::set<QWidget*> visible_widgets() {
    std::set<QWidget*> out;
    for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible()) out.insert(w);
    return out;
}

// Regular files under `dir`, leaving out the log folder every test program
// of this build writes to.
std::vector<std::string> files_under(const QString& dir) {
    std::vector<std::string> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.contains(QStringLiteral("/logs/"))) out.push_back(f.toStdString());
    }
    return out;
}

struct CatalogueRun : ::testing::Test {
    os::fake::ScopedFakePlatform os;
    test::TempDir dir;
    test::RefusingPort nowhere;  // the backend: every call is refused at once
    ConfigManager config{dir.file("config.json"), default_config()};
    MissionStore missions{dir.file("missions.json")};
    GoalStore goals{dir.file(std::string(GOALS_FILE))};
    ReminderStore reminders{dir.file(std::string(REMINDERS_FILE))};
    TimerStore timers{dir.file(std::string(TIMERS_FILE))};
    NotesStore notes{dir.file(std::string(NOTES_FILE))};
    BrainDumpStore brain_dump{dir.file("brain_dump.json")};
    LearningStore learning{dir.file("learning.json")};
    CoworkStore cowork{dir.file("cowork.json")};
    WinsStore wins{dir.file("wins.json")};
    RhythmStore rhythm{dir.file(std::string(RHYTHM_FILE))};
    MissionTemplateStore templates{dir.file("mission_templates.json")};
    FocusProfileStore focus_profiles{dir.file("focus_profiles.json")};
    ai::ProfileStore profile{dir.file("profile.json")};
    ai::AIActionLog action_log{dir.file("ai_actions.json")};
    ai::ConversationStore conversation{dir.file("conversation.json")};
    // The frame's windows (the Rera, ...) are only counted: a press that
    // reaches one is answered.
    test::BareFrame frame;
    // The window's ports: every question answered No, every dialog
    // rejected, each box, toast, capsule, folder and copy recorded.
    test::FakeUiPorts ui;
    std::unique_ptr<gui::dashboard::Dashboard> window;

    int frame_windows() const { return frame.helms + frame.activity_opens; }
    // Everything asked of the ports so far.
    std::size_t ports_asked() const {
        return ui.boxes.size() + ui.steps.size() + ui.toasts.size() + ui.dialogs.size() + ui.capsules.size() +
               ui.said.size() + ui.copied.size() + ui.sounds.size();
    }

    void SetUp() override {
        settings::zuveve_backend_url.set(config, nowhere.base_url());
        settings::hosted_backend_url.set(config, nowhere.base_url());
        gui::dashboard::WindowStores stores;
        stores.mission_store = &missions;
        stores.goal_store = &goals;
        stores.reminder_store = &reminders;
        stores.timer_store = &timers;
        stores.notes_store = &notes;
        stores.brain_dump_store = &brain_dump;
        stores.learning_store = &learning;
        stores.cowork_store = &cowork;
        stores.wins_store = &wins;
        stores.rhythm_store = &rhythm;
        stores.template_store = &templates;
        stores.focus_profile_store = &focus_profiles;
        stores.profile_store = &profile;
        stores.ai_actions_log = &action_log;
        stores.conversation = &conversation;
        window = std::make_unique<gui::dashboard::Dashboard>(ui, frame, &config, false, stores,
                                                             orvane::test::placeholder_pages());
    }
    void TearDown() override { window.reset(); }
};

TEST_F(CatalogueRun, EveryEnabledButtonAnswersItsPress) {
    ASSERT_TRUE(nowhere.ok());
    const QString real_data = QString::fromStdString(local_data_base()) + QStringLiteral("/Vardenne");
    const auto real_before = files_under(real_data);

    auto* dev = new DevTools(*window);
    QWidget host;
    gui::surfaces::CollapsibleSection* section = nullptr;
    ASSERT_NO_THROW(section = dev->build_developer_section(QStringLiteral("#8A8F98"), &host));
    ASSERT_NE(section, nullptr);
    dev->refresh_availability();
    // Shown, as a developer has it: toasts and cards show inside it.
    window->show();
    host.show();

    // The probes' detail boxes are among the dialogs the ports record.
    test::DevResults results{ui};
    // A page a probe opens is only recorded, as a browser that did not start.
    ui.links_open = false;
    ModalJanitor janitor;
    test::LogWatch log;

    std::map<QString, QPushButton*> buttons;
    for (QPushButton* b : section->findChildren<QPushButton*>()) buttons[b->text()] = b;

    std::vector<std::string> silent, missing, failed;
    int pressed = 0;
    for (const auto& family : catalogue())
        for (const auto& row : family.rows) {
            const auto it = buttons.find(row.label);
            if (it == buttons.end()) {
                missing.push_back(row.label.toStdString());
                continue;
            }
            QPointer<QPushButton> button = it->second;
            if (!button->isEnabled()) continue;
            ++pressed;
            const std::size_t r0 = results.shown().size(), l0 = log.lines().size();
            const int j0 = janitor.closed, f0 = frame_windows();
            const std::size_t p0 = ports_asked();
            const QString status0 = dev->backend_status() ? dev->backend_status()->text() : QString();
            if (dev->pulse_timer()) dev->pulse_timer()->stop();
            const auto before = visible_widgets();
            button->click();
            dev->wait_for_workers(10000);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 150) orvane::test::run_events_once();
            // The waits asked of the ports run on their own clock, moved by
            // as much.
            ui.advance(150);
            orvane::test::run_events_once();

            std::vector<QPointer<QWidget>> surfaces_shown;
            for (QWidget* w : visible_widgets())
                if (!before.count(w)) surfaces_shown.push_back(w);
            const bool pulsed = dev->pulse_timer() && dev->pulse_timer()->isActive();
            const bool answered = results.shown().size() > r0 || ports_asked() > p0 ||
                                  janitor.closed > j0 || frame_windows() > f0 || pulsed || !surfaces_shown.empty() ||
                                  (dev->backend_status() && dev->backend_status()->text() != status0);
            const auto lines = log.lines();
            // A surface whose hook only the start-up installs shows nothing on
            // this bare window, and says so in the log.
            bool hookless = false;
            for (std::size_t i = l0; i < lines.size(); ++i)
                hookless = hookless || lines[i].find("this window has no hook for it") != std::string::npos;
            if (!answered && !hookless) silent.push_back(row.label.toStdString() + " (" + row.handler + ")");
            for (std::size_t i = l0; i < lines.size(); ++i)
                if (lines[i].find("developer handler") != std::string::npos)
                    failed.push_back(row.label.toStdString() + ": " + lines[i]);
            // What the press put up goes before the next one.
            for (const auto& w : surfaces_shown)
                if (w && w != window.get() && (w->isWindow() || w->inherits("orvane::gui::surfaces::Toast")))
                    w->close();
        }

    EXPECT_TRUE(missing.empty()) << "no button for: " << (missing.empty() ? "" : missing.front());
    EXPECT_GT(pressed, 0);
    for (const auto& s : silent) ADD_FAILURE() << "nothing shown after pressing " << s;
    for (const auto& f : failed) ADD_FAILURE() << "a press failed: " << f;
    EXPECT_EQ(files_under(real_data), real_before) << "the per-user data folder was written";
    std::printf("pressed %d enabled buttons of %zu\n", pressed, buttons.size());
}

}  // namespace
