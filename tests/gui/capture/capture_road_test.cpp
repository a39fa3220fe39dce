// The reminder road over the scripted engine, real stores in a temporary
// folder and a recording `say`: what is asked, what is offered, what "Yes"
// stores, and the routing of a quick capture.
#include "fakes/frame_parts.h"
#include "fakes/ui_ports.h"
#include "fakes/placeholder_pages.h"
#include "gui/notes/capture/capture_road.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "ai/conversation_store.h"
#include "capture_rig.h"
#include "core/settings.h"
#include "core/time_text.h"
#include "gui/notes/capture/brain_dump_page.h"
#include "gui/notes/capture/brain_dump_tab.h"
#include "gui/notes/capture/capture_actions.h"
#include "gui/notes/capture/topic_naming.h"
#include "gui/window/dashboard/dashboard.h"
#include "gui/window/palette/window_keys.h"
#include "gui/window/sidebar/sidebar_shell.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QTest>

namespace orvane::gui::capture {
namespace {

struct Said {
    QString message;
    surfaces::SayOptions options;
};

// The fake UI ports, keeping each message said as the road's tests read it.
class SaidPorts : public orvane::test::FakeUiPorts {
public:
    explicit SaidPorts(std::vector<Said>& said) : said_(said) {}
    bool say(QWidget* over, const QString& message, const surfaces::SayOptions& options) override {
        said_.push_back({message, options});
        return FakeUiPorts::say(over, message, options);
    }

private:
    std::vector<Said>& said_;
};

struct RoadRig : rig::Stores {
    bool with_engine = true;
    std::vector<Said> said;
    SaidPorts ui{said};
    int refreshes = 0;
    std::unique_ptr<CaptureRoad> road;

    CaptureRoad& make() {
        RoadServices s;
        s.config = &config;
        s.reminders = &reminders;
        s.brain_dump = &store;
        s.engine = [this]() -> std::shared_ptr<ai::CaptureEngine> {
            if (!with_engine) return nullptr;
            return engine;
        };
        s.run_on_main = rig::queued;
        s.refresh_brain_dump = [this] { ++refreshes; };
        road = std::make_unique<CaptureRoad>(ui, std::move(s));
        return *road;
    }
    bool wait_said(std::size_t n) {
        return rig::poll_until([&] { return said.size() >= n; });
    }
    // Lets every answer that is on its way arrive.
    void settle() {
        rig::poll_until([] { return false; }, 150);
    }
    double at(int h, int m) const {
        return static_cast<double>(
            QDateTime(QDate(2026, 6, 15), QTime(h, m), Qt::LocalTime).toSecsSinceEpoch());
    }
};

TEST(CaptureRoad, DetectionTable) {
    struct Case {
        const char* name;
        std::function<void(RoadRig&)> run;
    };
    const std::vector<Case> cases = {
        {"a five-character chat message and assistant turns never reach the engine",
         [](RoadRig& r) {
             r.make();
             r.road->on_conversation_message(json{{"role", "user"}, {"content", " 3pm! "}, {"ts", 1.0}});
             r.road->on_conversation_message(
                 json{{"role", "assistant"}, {"content", "remind me at 3pm to call Mom"}, {"ts", 1.0}});
             r.road->on_conversation_message(json("not a message"));
             r.settle();
             EXPECT_EQ(r.calls("reminder"), 0);
             r.road->on_conversation_message(json{{"role", "user"}, {"content", "call at 3pm"}});
             ASSERT_TRUE(rig::poll_until([&] { return r.calls("reminder") == 1; }));
             EXPECT_EQ(r.engine->calls()[0].texts[0], "call at 3pm");
             r.settle();
             EXPECT_TRUE(r.said.empty());  // no answer: silence
         }},
        {"without a model nothing is asked, and the caller hears so",
         [](RoadRig& r) {
             r.make();
             r.engine->model = false;
             EXPECT_FALSE(r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom")));
             r.settle();
             EXPECT_EQ(r.calls("reminder"), 0);
             EXPECT_TRUE(r.said.empty());  // no box: the page says it in a line
             r.engine->model = true;
             EXPECT_TRUE(r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom")));
             ASSERT_TRUE(rig::poll_until([&] { return r.calls("reminder") == 1; }));
         }},
        {"with detection off nothing is checked, yet a quick capture is categorised",
         [](RoadRig& r) {
             settings::reminder_auto_detect_enabled.set(r.config, false);
             r.make();
             const auto c = r.store.add("dentist tomorrow at 9");
             r.engine->answer("categorize", json{{"category", "reminder"}, {"extra", {{"when", "tomorrow 9am"}}}});
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom"));
             r.road->smart_route_capture(QStringLiteral("dentist tomorrow at 9"), c.id);
             ASSERT_TRUE(rig::poll_until([&] { return r.store.all().at(0).category == "reminder"; }));
             EXPECT_EQ(r.calls("reminder"), 0);
             EXPECT_EQ(r.store.all().at(0).extra.value("when", ""), "tomorrow 9am");
             EXPECT_EQ(r.refreshes, 1);
         }},
        {"a past time warns, naming call Mom; nothing is stored",
         [](RoadRig& r) {
             r.make();
             r.engine->answer("reminder", json{{"is_reminder", false},
                                               {"error_reason", "past_time"},
                                               {"content", "  call Mom  "},
                                               {"fire_at_iso", "2026-06-15T08:00"}});
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 8am to call Mom"));
             ASSERT_TRUE(r.wait_said(1));
             EXPECT_EQ(r.said[0].message,
                       QStringLiteral("That time's already passed for \"call Mom\".  Did you mean tomorrow?"));
             EXPECT_EQ(r.said[0].options.kind, QStringLiteral("warning"));
             EXPECT_EQ(r.said[0].options.position, QStringLiteral("top"));
             EXPECT_TRUE(r.said[0].options.action_label.isEmpty());
             EXPECT_TRUE(r.reminders.all().empty());
         }},
        {"the other refusals",
         [](RoadRig&) {
             EXPECT_EQ(detection_warning(json{{"error_reason", "past_time"}}),
                       QStringLiteral("That time's already passed.  Did you mean tomorrow?"));
             EXPECT_EQ(detection_warning(json{{"error_reason", "too_far_future"}}),
                       QStringLiteral("That time looked too far in the future.  Try a specific date or a shorter "
                                      "phrase."));
             EXPECT_EQ(detection_warning(json{{"error_reason", "odd"}}),
                       QStringLiteral("Couldn't schedule that reminder.  Try again."));
             const std::string long_content(100, 'x');
             EXPECT_EQ(detection_warning(json{{"error_reason", "past_time"}, {"content", long_content}}),
                       QStringLiteral("That time's already passed for \"%1\".  Did you mean tomorrow?")
                           .arg(QString(60, QLatin1Char('x'))));
         }},
        {"a travel-aware answer offers the leave-at wording; Yes stores the offer's values",
         [](RoadRig& r) {
             r.make();
             const auto c = r.store.add("dentist at 3pm, 25 min to get there", "note", json{{"when", "3pm"}});
             const double appointment = r.at(15, 0);
             const double fire = r.at(14, 30);
             r.engine->answer("reminder", json{{"is_reminder", true},
                                               {"is_travel_aware", true},
                                               {"content", "dentist"},
                                               {"fire_at_ts", fire},
                                               {"appointment_at_ts", appointment},
                                               {"travel_minutes", 25},
                                               {"prep_buffer_minutes", 5},
                                               {"confidence", 0.9}});
             r.road->maybe_detect_reminder(QStringLiteral("dentist at 3pm, 25 min to get there"),
                                           QString::fromLatin1(kSourceBrainDump), c.id);
             ASSERT_TRUE(r.wait_said(1));
             EXPECT_EQ(r.said[0].message, QStringLiteral("Set reminder?  Leave at 2:30 PM for dentist at 3:00 PM "
                                                         "(25 min travel + 5 min buffer)"));
             EXPECT_EQ(r.said[0].options.position, QStringLiteral("top"));
             EXPECT_EQ(r.said[0].options.kind, QStringLiteral("info"));
             ASSERT_EQ(r.said[0].options.action_label, QStringLiteral("Yes"));
             // The capture carries the alarm, its other keys kept.
             const json extra = r.store.all().at(0).extra;
             EXPECT_EQ(extra.value("alarm_at_ts", 0.0), fire);
             EXPECT_EQ(extra.value("appointment_at_ts", 0.0), appointment);
             EXPECT_EQ(extra.value("travel_minutes", 0), 25);
             EXPECT_EQ(extra.value("prep_buffer_minutes", 0), 5);
             EXPECT_EQ(extra.value("when", ""), "3pm");
             EXPECT_EQ(r.refreshes, 1);
             EXPECT_TRUE(r.reminders.all().empty());  // only Yes stores

             r.said[0].options.action_callback();
             const auto stored = r.reminders.all();
             ASSERT_EQ(stored.size(), 1u);
             EXPECT_EQ(stored[0].content, "dentist");
             EXPECT_EQ(stored[0].fire_at, fire);
             EXPECT_EQ(stored[0].source, "brain_dump");
             EXPECT_EQ(stored[0].appointment_at, appointment);
             EXPECT_EQ(stored[0].travel_minutes, 25);
             EXPECT_EQ(stored[0].prep_buffer_minutes, 5);
             ASSERT_EQ(r.said.size(), 2u);
             EXPECT_EQ(r.said[1].message, QStringLiteral("Reminder set for 2:30 PM: leave for dentist at 3:00 PM "
                                                         "(25 min travel + 5 min buffer)"));
             EXPECT_EQ(r.said[1].options.kind, QStringLiteral("success"));
         }},
        {"a reminder whose own words hold place markers keeps them in the offer and the confirmation",
         [](RoadRig& r) {
             r.make();
             const QString words = QStringLiteral("pay %1 %2 & %5 to Ann");
             r.engine->answer("reminder", json{{"is_reminder", true},
                                               {"is_travel_aware", true},
                                               {"content", words.toStdString()},
                                               {"fire_at_ts", r.at(14, 30)},
                                               {"appointment_at_ts", r.at(15, 0)},
                                               {"travel_minutes", 25},
                                               {"prep_buffer_minutes", 5}});
             r.road->maybe_detect_reminder(QStringLiteral("pay Ann at 3pm, 25 min away"));
             ASSERT_TRUE(r.wait_said(1));
             EXPECT_EQ(r.said[0].message, QStringLiteral("Set reminder?  Leave at 2:30 PM for ") + words +
                                              QStringLiteral(" at 3:00 PM (25 min travel + 5 min buffer)"));
             r.said[0].options.action_callback();
             ASSERT_EQ(r.said.size(), 2u);
             EXPECT_EQ(r.said[1].message, QStringLiteral("Reminder set for 2:30 PM: leave for ") + words +
                                              QStringLiteral(" at 3:00 PM (25 min travel + 5 min buffer)"));
         }},
        {"a plain answer offers its interpretation, else content at the time",
         [](RoadRig& r) {
             r.make();
             const double fire = r.at(15, 0);
             EXPECT_EQ(offer_label(json{{"content", "call Mom"}, {"fire_at_ts", fire}}),
                       QStringLiteral("call Mom at 3:00 PM"));
             EXPECT_EQ(offer_label(json{{"content", "call Mom"}, {"fire_at_ts", fire}, {"interpretation", "At 3"}}),
                       QStringLiteral("At 3"));
             r.engine->answer("reminder", json{{"is_reminder", true}, {"content", "call Mom"}, {"fire_at_ts", fire}});
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom"));
             ASSERT_TRUE(r.wait_said(1));
             EXPECT_EQ(r.said[0].message, QStringLiteral("Set reminder?  call Mom at 3:00 PM"));
             r.said[0].options.action_callback();
             ASSERT_EQ(r.reminders.all().size(), 1u);
             EXPECT_EQ(r.reminders.all()[0].source, "chat");
             EXPECT_EQ(r.said[1].message, QStringLiteral("Reminder set for 3:00 PM"));
             // An answer without content or time says nothing.
             r.engine->answer("reminder", json{{"is_reminder", true}, {"content", ""}, {"fire_at_ts", fire}});
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm"));
             ASSERT_TRUE(rig::poll_until([&] { return r.calls("reminder") == 2; }));
             r.settle();
             EXPECT_EQ(r.said.size(), 2u);
         }},
        {"an empty capture id is checked, not categorised",
         [](RoadRig& r) {
             r.make();
             r.road->smart_route_capture(QStringLiteral("pick up the dry cleaning at 5"), "");
             ASSERT_TRUE(rig::poll_until([&] { return r.calls("reminder") == 1; }));
             r.settle();
             EXPECT_EQ(r.calls("categorize"), 0);
             r.road->smart_route_capture(QStringLiteral("   "), "x");
             r.settle();
             EXPECT_EQ(r.calls("reminder"), 1);
         }},
        {"no engine: nothing asked; no reminder store: nothing at all",
         [](RoadRig& r) {
             r.with_engine = false;
             r.make();
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom"));
             r.road->smart_route_capture(QStringLiteral("remind me at 3pm to call Mom"), "id");
             r.settle();
             EXPECT_TRUE(r.engine->calls().empty());
             r.with_engine = true;
             r.road->services().reminders = nullptr;
             r.road->maybe_detect_reminder(QStringLiteral("remind me at 3pm to call Mom"));
             EXPECT_FALSE(r.road->confirm_reminder(QStringLiteral("x"), r.at(15, 0), QStringLiteral("chat")));
             r.settle();
             EXPECT_TRUE(r.engine->calls().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoadRig r;
        c.run(r);
    }
}

// The category answer and the alarm meet on a quick capture in either order.
TEST(CaptureRoad, QuickCaptureCategoryAndAlarmLandInEitherOrder) {
    const QString text = QStringLiteral("dentist at 3pm, 25 min to get there");
    for (const bool alarm_first : {true, false}) {
        SCOPED_TRACE(alarm_first);
        RoadRig r;
        r.make();
        const auto c = r.store.add(text.toStdString());
        const double fire = r.at(14, 30);
        const json alarm = {{"is_reminder", true},          {"is_travel_aware", true}, {"content", "dentist"},
                            {"fire_at_ts", fire},           {"appointment_at_ts", r.at(15, 0)},
                            {"travel_minutes", 25},         {"prep_buffer_minutes", 5}};
        const auto detect = [&] {
            r.engine->answer("reminder", alarm);
            r.road->maybe_detect_reminder(text, QString::fromLatin1(kSourceQuickCapture), c.id);
            ASSERT_TRUE(rig::poll_until([&] { return r.store.all().at(0).extra.contains("alarm_at_ts"); }));
        };
        const auto route = [&] {
            // The routing's own detection finds nothing scripted: silence.
            r.engine->answer("categorize", json{{"category", "reminder"}, {"extra", {{"when", "3pm"}}}});
            r.road->smart_route_capture(text, c.id);
            ASSERT_TRUE(rig::poll_until([&] { return r.store.all().at(0).category == "reminder"; }));
        };
        if (alarm_first) {
            detect();
            route();
        } else {
            route();
            detect();
        }
        const json extra = r.store.all().at(0).extra;
        EXPECT_EQ(extra.value("when", ""), "3pm");
        EXPECT_EQ(extra.value("alarm_at_ts", 0.0), fire);
        EXPECT_EQ(extra.value("travel_minutes", 0), 25);
    }
}

// Every capture part hands its threads' answers back through the way onto
// the GUI thread it is built with; none is built without one.
TEST(CaptureRoad, TheCapturePartsRefuseToBeBuiltWithoutAWayToTheGuiThread) {
    rig::Stores s;
    orvane::test::FakeUiPorts ui;
    EXPECT_THROW(CaptureRoad(ui, RoadServices{.reminders = &s.reminders}), std::invalid_argument);
    EXPECT_THROW(BrainDumpTab(ui, TabServices{.store = &s.store}), std::invalid_argument);
    EXPECT_THROW(CaptureActionsController(ui, ActionServices{.store = &s.store}), std::invalid_argument);
    EXPECT_THROW(TopicNaming(TopicServices{.store = &s.store}), std::invalid_argument);
    // Nor the actions without the road's reminder confirmation, nor the
    // topic pass without the quiet rules it asks before a run.
    EXPECT_THROW(CaptureActionsController(ui, ActionServices{.store = &s.store, .run_on_main = rig::queued}),
                 std::invalid_argument);
    EXPECT_THROW(TopicNaming(TopicServices{.store = &s.store, .run_on_main = rig::queued}), std::invalid_argument);
}

TEST(CaptureRoad, BackgroundAiFollowsTheQuietRules) {
    rig::Stores s;
    EXPECT_TRUE(background_ai_ok(&s.config));
    EXPECT_TRUE(background_ai_ok(nullptr));
    settings::dnd_all.set(s.config, true);
    EXPECT_FALSE(background_ai_ok(&s.config));
}

// The window connects the conversation to detection when it holds both
// stores, and its Brain Dump page is the tab with its capture box.
TEST(CaptureRoad, TheWindowWiresTheConversationAndThePage) {
    rig::Stores s;
    ai::ConversationStore conversation(s.dir.file("conversation.json"));
    dashboard::WindowStores stores;
    stores.conversation = &conversation;
    stores.reminder_store = &s.reminders;
    stores.brain_dump_store = &s.store;
    dashboard::PageBuilders pages = orvane::test::placeholder_pages();
    pages.brain_dump = [](dashboard::Dashboard& w) { return make_brain_dump_tab(w); };
    // The window's keys, Ctrl+B among them.
    struct KeysParts : test::BareFrame {
        void bind_shortcuts(dashboard::Dashboard& w) override { palette::bind_shortcuts(w); }
    } parts;
    orvane::test::FakeUiPorts ui;
    dashboard::Dashboard window(ui, parts, &s.config, false, stores, std::move(pages));
    CaptureRoad* road = capture_road_of(window);
    ASSERT_TRUE(road);
    EXPECT_EQ(&capture_road(window), road);
    BrainDumpTab* tab = brain_dump_tab_of(window);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->input()->objectName(), QString::fromLatin1(dashboard::kBrainDumpInputName));
    EXPECT_EQ(tab->search()->objectName(), QString::fromLatin1(dashboard::kBrainDumpSearchName));

    // Ctrl+B brings the page forward with the cursor in its box; Enter
    // captures (no monitor: no engine, so "Captured." at once).
    auto* key = window.findChild<QShortcut*>(QStringLiteral("Ctrl+B"));
    ASSERT_TRUE(key);
    emit key->activated();
    EXPECT_EQ(window.tabs()->tabText(window.tabs()->currentIndex()), QStringLiteral("Brain Dump"));
    EXPECT_EQ(window.focusWidget(), tab->input());
    QTest::keyClicks(tab->input(), "buy stamps");
    QTest::keyClick(tab->input(), Qt::Key_Return);
    ASSERT_EQ(s.store.all().size(), 1u);
    EXPECT_EQ(s.store.all()[0].content, "buy stamps");
    EXPECT_EQ(tab->status()->text(), QStringLiteral("Captured."));
    EXPECT_EQ(tab->visible_ids().size(), 1u);

    // Without a monitor the window has no engine: the road is wired but asks
    // nobody.  An engine put in its place hears the person's message.
    road->services().engine = [e = s.engine] { return e; };
    conversation.add("assistant", "remind me at 3pm to call Mom");
    conversation.add("user", "remind me at 3pm to call Mom");
    ASSERT_TRUE(rig::poll_until([&] { return s.calls("reminder") == 1; }));
    rig::poll_until([] { return false; }, 100);
    EXPECT_EQ(s.calls("reminder"), 1);
}

}  // namespace
}  // namespace orvane::gui::capture
