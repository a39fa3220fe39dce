// The nudge card, offscreen: its buttons and badge for each kind of nudge,
// keys, the sticky lock, previews, "I meant to do this", the reasons panel,
// plain outside text, the typed reply, painting and showing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <set>
#include <thread>

#include "ai/profile_store.h"
#include "core/log.h"
#include "data/mission_store.h"
#include "fakes/outside_text.h"
#include "fakes/test_util.h"
#include "fakes/ui_ports.h"
#include "gui/nudges/overlay/overlay_window.h"
#include "gui/toolkit/surfaces/capsule.h"
#include "gui/theme/motion.h"
#include "gui/theme/tokens.h"
#include "monitor/nudge_reasoning.h"
#include "oslayer/fake/fake_os.h"
#include "takeover/fake_screens.h"

using namespace orvane;
using namespace orvane::gui::overlay;
namespace fit = orvane::gui::overlay_fit;
namespace motion = orvane::gui::theme::motion;

namespace {

void flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool overlay_wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// The reasoning the card asks, scripted: the rows, and the snooze and
// amnesty answers by the monitor's rules unless a test says otherwise.
class FakeReasoning final : public NudgeReasoning {
public:
    // The monitor's builder never answers no rows for a record.
    std::vector<ReasonRow> row_list{{"why now", "I nudged you here.", "I nudged you here."}};
    std::optional<bool> snooze;
    std::string label;
    std::vector<ReasonRow> rows(const json&) override { return row_list; }
    bool allows_snooze(const std::string& kind) override {
        if (snooze) return *snooze;
        return kind != "time_limit" && kind != "blocked_app" && kind != "mission_drift";
    }
    bool offers_amnesty(const json& r, const std::string& severity) override {
        return r.value("kind", "") == "mission_drift" && severity != "block";
    }
    std::string friendly_app(const std::string& p) override { return p == "steam" ? "Steam" : ""; }
    std::string amnesty_label(const json&) override { return label; }
};

ReplyReader scripted(std::function<std::optional<json>()> answer) {
    return [answer](const json&) { return answer(); };
}

struct Events {
    std::vector<QString> order;  // "responded" or "dismissed:<kind>"
    std::vector<QString> replies;
    int snooze = -1;
    QString reasoning, scope, pattern, rationale;
    bool honors = false;
    void watch(OverlayWindow* card) {
        QObject::connect(card, &OverlayWindow::dismissed, [this](const QString& k) { order.push_back("dismissed:" + k); });
        QObject::connect(card, &OverlayWindow::responded,
                         [this](const QString& text, int minutes, const QString& why, bool honours, const QString& sc,
                                const QString& pat, const QString& rat) {
                             order.push_back("responded");
                             replies.push_back(text);
                             snooze = minutes;
                             reasoning = why;
                             honors = honours;
                             scope = sc;
                             pattern = pat;
                             rationale = rat;
                         });
    }
};

class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        motion::set_reduce_motion(true);
        reasoning = std::make_shared<FakeReasoning>();
        install_nudge_reasoning(reasoning);
    }
    void TearDown() override {
        for (auto& c : cards)
            if (c) delete c.data();
        flush();
        install_nudge_reasoning(nullptr);
        motion::set_reduce_motion(false);
    }
    OverlayWindow* make(CardInputs in) {
        auto* c = new OverlayWindow(ui, std::move(in));
        cards.emplace_back(c);
        events.watch(c);
        return c;
    }
    static json record(const std::string& kind, json extra = json::object()) {
        json r = {{"v", 2}, {"kind", kind}, {"app", "steam"}, {"pattern", "steam"}, {"headline", "Steam in front"}};
        for (auto& [k, v] : extra.items()) r[k] = v;
        return r;
    }
    static std::vector<QString> labels(OverlayWindow* c) {
        std::vector<QString> out;
        for (auto* b : c->numbered()) out.push_back(b->text());
        return out;
    }
    static QString number_of(QPushButton* b) {
        const auto kids = b->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        return kids.isEmpty() ? QString() : kids.first()->text();
    }

    os::fake::ScopedFakePlatform os;
    test::FakeScreens screens;
    std::shared_ptr<FakeReasoning> reasoning;
    // The cards' ports: the capsules they ask for.
    test::FakeUiPorts ui;
    std::vector<QPointer<OverlayWindow>> cards;
    Events events;
};

ReplyReader no_engine() { return {}; }
ReplyReader some_engine() {
    return scripted([] { return std::optional<json>(); });
}

}  // namespace

TEST_F(CardTest, ButtonsBadgeAndPrimaryForEachKindOfNudge) {
    const QString reply = QString::fromUtf8(REPLY_LABEL);
    struct Case {
        const char* name;
        QString severity;
        std::string kind;
        bool engine;
        json extra;
        std::optional<bool> snooze;
        std::vector<QString> buttons;  // numbered, in order, the primary last
        QString answer;
        QString badge;
        int rows;  // rows of secondary buttons
    };
    const std::vector<Case> cases = {
        {"warn without engine", "warn", "distraction", false, json::object(), {},
         {"5 more minutes", PRIMARY_LABEL_DEFAULT}, "stop", "VARDENNE CHECK", 1},
        {"drift", "warn", "mission_drift", true, json::object(), {},
         {"Talk about it", reply, "I meant to do this", PRIMARY_LABEL_DRIFT}, "stop", "VARDENNE CHECK", 1},
        {"drift with everything", "warn", "mission_drift", true, json::object(), true,
         {"5 more minutes", "Talk about it", reply, "I meant to do this", PRIMARY_LABEL_DRIFT}, "stop", "VARDENNE CHECK", 2},
        {"blocked drift", "block", "mission_drift", true, json::object(), {},
         {"Talk about it", reply, PRIMARY_LABEL_DRIFT}, "stop", "HARD BLOCK", 1},
        {"encourage", "encourage", "reminder", false, json::object(), {}, {PRIMARY_LABEL_DEFAULT}, "stop",
         "VARDENNE CHECK", 0},
        {"block nudge", "warn", "time_limit", false, json{{"block_nudge", true}}, {}, {PRIMARY_LABEL_DEFAULT}, "stop",
         "JUST A NUDGE", 0},
        {"block warning for a site", "warn", "blocked_app", true,
         json{{"block_countdown", {{"phase", "warning"}, {"is_site", true}}}}, {},
         {"Talk about it", "Block it now", PRIMARY_LABEL_BLOCK_WARNING}, "ack", "HEADS UP", 1},
        {"block warning for an app", "block", "blocked_app", false,
         json{{"block_countdown", {{"phase", "warning"}}}}, true, {"Close it now", PRIMARY_LABEL_BLOCK_WARNING}, "ack",
         "HEADS UP", 1},
    };
    for (const auto& c : cases) {
        reasoning->snooze = c.snooze;
        auto* card = make({.message = "Back to the report?", .severity = c.severity,
                           .read_reply = c.engine ? some_engine() : no_engine(), .reason = record(c.kind, c.extra)});
        EXPECT_EQ(labels(card), c.buttons) << c.name;
        for (std::size_t i = 0; i < card->numbered().size(); ++i)
            EXPECT_EQ(number_of(card->numbered()[i]), QString::number(i + 1)) << c.name;
        EXPECT_EQ(card->numbered().back(), card->primary()) << c.name;
        EXPECT_EQ(card->primary_answer(), c.answer) << c.name;
        EXPECT_EQ(card->badge()->text(), c.badge) << c.name;
        EXPECT_EQ(card->action_rows(), c.rows) << c.name;
    }
}

TEST_F(CardTest, ABlockWarningCarriesItsFootnote) {
    auto* card = make({.message = "Closing it in 2 minutes.", .read_reply = some_engine(),
                       .reason = record("blocked_app", {{"block_countdown", {{"phase", "warning"}, {"is_site", true}}}})});
    bool found = false;
    for (auto* l : card->action_area()->findChildren<QLabel*>())
        if (l->text().startsWith("Got it won't stop the block.")) found = true;
    EXPECT_TRUE(found);
}

TEST_F(CardTest, KeysAnswerTheCard) {
    struct Case {
        int key;
        QString want;  // empty: no answer
    };
    const Case cases[] = {{Qt::Key_Escape, "dismissed:stop"},
                          {Qt::Key_Return, "dismissed:stop"},
                          {Qt::Key_1, "dismissed:snooze"},
                          {Qt::Key_9, ""}};
    for (const auto& c : cases) {
        events = {};
        auto* card = make({.message = "Hm.", .reason = record("distraction")});
        QTest::keyClick(card, static_cast<Qt::Key>(c.key));
        EXPECT_EQ(events.order, c.want.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.want}) << c.key;
    }

    // A focused text field takes digits and Enter; Esc leaves reply mode.
    events = {};
    auto* card = make({.message = "Hm.", .read_reply = some_engine(), .reason = record("distraction")});
    card->show();
    card->enter_reply_mode();
    ASSERT_NE(card->reply_field(), nullptr);
    card->reply_field()->setFocus();
    QTest::keyClick(card->reply_field(), Qt::Key_1);
    EXPECT_EQ(card->reply_field()->text(), "1");
    QTest::keyClick(card, Qt::Key_2);
    EXPECT_EQ(card->reply_field()->text(), "1") << "the card hands a key to the field, it does not press button 2";
    EXPECT_TRUE(events.order.empty());
    QTest::keyClick(card, Qt::Key_Escape);
    EXPECT_FALSE(card->reply_active());
    EXPECT_NE(card->primary(), nullptr);
    EXPECT_TRUE(events.order.empty());
}

TEST_F(CardTest, TheStickyLockCountsDownAndHoldsEveryAnswer) {
    test::TempDir dir;
    ai::ProfileStore profile(dir.file("profile.json"));
    auto* card = make({.message = "Take a breath.", .profile = &profile, .reason = record("distraction", {{"allow", true}}),
                       .lock_seconds = 10});
    EXPECT_TRUE(card->locked());
    EXPECT_EQ(card->primary()->text(), QString::fromUtf8("Take it in\u2026  (10s)"));
    EXPECT_EQ(card->hint()->text(), "I'll unlock this in 10s");
    for (auto* b : card->numbered()) EXPECT_FALSE(b->isEnabled());
    QTest::keyClick(card, Qt::Key_Escape);
    QTest::keyClick(card, Qt::Key_1);
    card->findChild<QPushButton*>("allowAlways")->click();
    card->close();
    EXPECT_TRUE(events.order.empty());
    EXPECT_TRUE(profile.permanent_allowlist().empty());
    for (int i = 0; i < 9; ++i) card->lock_tick();
    EXPECT_EQ(card->primary()->text(), QString::fromUtf8("Take it in\u2026  (1s)"));
    card->lock_tick();
    EXPECT_FALSE(card->locked());
    EXPECT_EQ(card->primary()->text(), PRIMARY_LABEL_DEFAULT);
    EXPECT_EQ(card->hint()->text(), "Esc to close");
    for (auto* b : card->numbered()) EXPECT_TRUE(b->isEnabled());
    card->findChild<QPushButton*>("allowAlways")->click();
    EXPECT_EQ(events.order, std::vector<QString>{"dismissed:stop"});
    ASSERT_EQ(profile.permanent_allowlist().size(), 1u);
    EXPECT_EQ(profile.permanent_allowlist()[0].value("pattern", ""), "steam");

    struct Case {
        json asked;
        int left;
    };
    for (const Case& c : {Case{1000, 300}, Case{-5, 0}, Case{"soon", 0}, Case{"12", 12}}) {
        auto* other = make({.message = "x", .lock_seconds = c.asked});
        EXPECT_EQ(other->lock_left(), c.left) << c.asked.dump();
        EXPECT_EQ(other->locked(), c.left > 0) << c.asked.dump();
    }
}

TEST_F(CardTest, APreviewCardWritesAndHoldsNothing) {
    test::TempDir dir;
    ai::ProfileStore profile(dir.file("profile.json"));
    MissionStore missions(dir.file("missions.json"));
    int holds = 0;
    const json preview = record("mission_drift", {{"allow", true}, {"preview", true}});
    auto* a = make({.message = "x", .profile = &profile, .missions = &missions, .reason = preview,
                    .hold_drift = [&](const std::string&) { return ++holds, 15; }});
    a->numbered()[0]->click();  // "I meant to do this"
    auto* b = make({.message = "x", .profile = &profile, .missions = &missions, .reason = preview});
    b->findChild<QPushButton*>("allowToday")->click();
    auto* c = make({.message = "x", .profile = &profile, .missions = &missions, .reason = preview});
    c->findChild<QPushButton*>("allowAlways")->click();
    EXPECT_EQ(events.order, (std::vector<QString>{"dismissed:intent", "dismissed:stop", "dismissed:stop"}));
    EXPECT_EQ(holds, 0);
    EXPECT_TRUE(profile.permanent_allowlist().empty());
    const auto day = missions.today_mission();
    EXPECT_TRUE(!day || day->user_today_allowlist.empty());
    ASSERT_EQ(ui.capsules.size(), 1u);
    EXPECT_EQ(ui.capsules[0].first, PREVIEW_INTENT_TEXT);
    EXPECT_EQ(ui.capsules[0].second.duration_ms, 5000);
}

TEST_F(CardTest, IMeantToDoThisAsksTheMonitor) {
    struct Case {
        const char* name;
        std::function<int(const std::string&)> hold;
        std::string label;
        QString capsule;  // empty: none
    };
    const Case cases[] = {
        {"granted", [](const std::string& t) { return t == "steam" ? 20 : 0; }, "Steam",
         "Got it, that was on purpose. I'll stay quiet about Steam for the next 20 minutes."},
        {"granted, no name", [](const std::string&) { return 15; }, "",
         "Got it, that was on purpose. I'll stay quiet about this one for the next 15 minutes."},
        {"nothing granted", [](const std::string&) { return 0; }, "Steam", ""},
        {"monitor fails", [](const std::string&) -> int { throw std::runtime_error("gone"); }, "Steam", ""},
    };
    for (const auto& c : cases) {
        ui.capsules.clear();
        flush();
        events = {};
        reasoning->label = c.label;
        auto* card = make({.message = "x", .reason = record("mission_drift"), .hold_drift = c.hold});
        card->numbered()[0]->click();
        EXPECT_EQ(events.order, std::vector<QString>{"dismissed:intent"}) << c.name;
        if (c.capsule.isEmpty()) {
            EXPECT_TRUE(ui.capsules.empty()) << c.name;
        } else {
            ASSERT_EQ(ui.capsules.size(), 1u) << c.name;
            EXPECT_EQ(ui.capsules[0].first, c.capsule);
            EXPECT_EQ(ui.capsules[0].second.duration_ms, 6000);
        }
    }
}

// A card too small for anyone to read or press closes as a fallback and
// says its message, trimmed, as a capsule in its accent for longer than an
// answer's acknowledgement; a card without words says nothing.
TEST_F(CardTest, ACardThatCannotBePlacedFallsBackToACapsule) {
    for (const QString message : {QStringLiteral("  Your 3 pm call starts in five minutes. "), QStringLiteral("  ")}) {
        ui.capsules.clear();
        events = {};
        auto* card = make({.message = message, .severity = "block", .reason = record("distraction")});
        card->show();
        card->card()->setFixedSize(150, 50);
        QCoreApplication::processEvents();
        EXPECT_EQ(card->takeover()->check_now(), "replacing");
        EXPECT_EQ(card->takeover()->check_now(), "lost");
        EXPECT_EQ(events.order, std::vector<QString>{"dismissed:fallback"});
        if (message.trimmed().isEmpty()) {
            EXPECT_TRUE(ui.capsules.empty());
            continue;
        }
        ASSERT_EQ(ui.capsules.size(), 1u);
        EXPECT_EQ(ui.capsules[0].first, "Your 3 pm call starts in five minutes.");
        EXPECT_EQ(ui.capsules[0].second.duration_ms, FALLBACK_CAPSULE_MS);
        EXPECT_EQ(ui.capsules[0].second.accent, QLatin1String(gui::theme::SEMANTIC_ERROR));  // a block card's red
        flush();
    }
}

TEST_F(CardTest, OutsideTextIsShownAsPlainText) {
    const QString markup = "<b>x</b><img src=file:///x.png>";
    reasoning->row_list = {{"window", "<i>title</i>", std::string(200, 'w') + "<img src=file:///y.png>"}};
    auto* card = make({.message = markup, .reason = record("distraction", {{"allow", true}, {"app", "<b>app</b>"}})});
    EXPECT_EQ(card->message_label()->text(), markup);
    EXPECT_EQ(card->message_label()->textFormat(), Qt::PlainText);
    ASSERT_EQ(card->reason_rows(), 1);
    EXPECT_EQ(card->reason_value(0)->textFormat(), Qt::PlainText);
    EXPECT_FALSE(card->reason_value(0)->toolTip().contains("<img")) << "tooltips are escaped";
    auto* allow = card->findChild<QPushButton*>("allowToday");
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->text(), "Don't nudge me for <b>app</b> today");
}

// The same over every hostile text: the model's words, a window title in
// the reasons and an app name on the allow button show as written, make no
// mnemonic and load no picture.
TEST_F(CardTest, HostileRepliesWindowTitlesAndAppNamesShowAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const test::outside::Probe probe(dir.path());
    for (const auto& h : probe.texts()) {
        SCOPED_TRACE(h.name);
        const std::string words = h.text.toStdString();
        reasoning->row_list = {{"window", words.substr(0, 40), words}};
        auto* card = make({.message = h.text, .reason = record("distraction", {{"allow", true}, {"app", words}})});
        card->show();
        flush();
        std::set<QString> markers;
        for (const std::string& f : probe.faults_under(card, &markers)) ADD_FAILURE() << f;
        EXPECT_TRUE(markers.count(h.marker));
        card->close();
        flush();
    }
    EXPECT_TRUE(probe.untouched().first) << "the picture named in a window title was read";
}

TEST_F(CardTest, ALongReasonIsTrimmedAndExpandsIntoAScrollingBody) {
    screens.usable[screens.left] = QRect(0, 0, 1920, 420);  // a short screen
    std::string mission;
    while (mission.size() < 500) mission += "finish the quarterly report for the board ";
    mission.resize(500);
    reasoning->row_list = {{"mission", mission.substr(0, 63) + "\u2026", mission},
                           {"app", "Steam", "Steam"},
                           {"why now", "20 minutes in", "20 minutes in"}};
    auto* card = make({.message = "Is this the report?", .reason = record("distraction")});
    card->show();
    flush();
    const int settled = card->reason_relayouts();
    flush();
    QTest::qWait(50);
    EXPECT_EQ(card->reason_relayouts(), settled) << "width_settled does not loop";

    ASSERT_NE(card->reason_more(0), nullptr);
    EXPECT_EQ(card->reason_more(1), nullptr);
    EXPECT_LT(card->reason_value(0)->text().size(), 500);
    EXPECT_FALSE(card->reason_value(0)->wordWrap());
    card->reason_more(0)->click();
    flush();
    EXPECT_TRUE(card->reason_value(0)->wordWrap());
    EXPECT_EQ(card->reason_value(0)->text(), QString::fromStdString(mission));
    EXPECT_EQ(card->reason_more(0)->text(), "less");
    card->layout()->activate();
    flush();
    EXPECT_GT(card->scroll()->verticalScrollBar()->maximum(), 0) << "the body scrolls";
    EXPECT_LE(card->card()->height(), card->card_budget().max_card_h);
    const QRect primary(card->primary()->mapTo(card, QPoint(0, 0)), card->primary()->size());
    EXPECT_TRUE(card->rect().contains(primary)) << "the primary stays on screen";
    card->toggle_reason_row(0);
    EXPECT_FALSE(card->reason_value(0)->wordWrap());
    card->toggle_reason_row(7);  // out of range: ignored
    card->close();
}

TEST_F(CardTest, CompactChromeOnAShortScreen) {
    screens.usable[screens.left] = QRect(0, 0, 1920, 720);
    auto* card = make({.message = "x", .reason = record("distraction")});
    EXPECT_TRUE(card->compact());
    EXPECT_EQ(card->card_budget(), (fit::Budget{720, 672, true}));
    EXPECT_EQ(card->message_label()->font().pixelSize(), 18);
    EXPECT_EQ(card->card()->maximumHeight(), 672);
    screens.usable[screens.left] = QRect(0, 0, 1920, 1040);
    auto* roomy = make({.message = "x", .reason = record("distraction")});
    EXPECT_FALSE(roomy->compact());
    EXPECT_EQ(roomy->message_label()->font().pixelSize(), 21);
}

TEST(ReplyReading, NormalisesWhatComesBack) {
    const std::string text = "I need 20 minutes to finish the layout, it's for the client deck";
    const std::string long_text(300, 'r');
    struct Case {
        const char* name;
        std::string typed;
        std::optional<json> result;
        ReplyResult want;
    };
    const std::vector<Case> cases = {
        {"no reading", long_text, std::nullopt, {5, std::string(120, 'r'), false, "none", "", ""}},
        {"garbage", text, json("garbage"), {5, text.substr(0, 120), false, "none", "", ""}},
        {"good", text,
         json{{"snooze_minutes", 20}, {"reasoning", "finishing the deck"}, {"honors_mission", true},
              {"rule_scope", " Today "}, {"rule_pattern", " Figma "}, {"rule_rationale", " client work "}},
         {20, "finishing the deck", true, "today", "figma", "client work"}},
        {"junk scope", text, json{{"snooze_minutes", 10}, {"rule_scope", "forever"}, {"rule_pattern", "figma"}},
         {10, text.substr(0, 120), false, "none", "figma", ""}},
        {"permanent without a pattern", text, json{{"rule_scope", "permanent"}, {"rule_pattern", "  "}},
         {5, text.substr(0, 120), false, "none", "", ""}},
        {"long reasoning in code points", text, json{{"reasoning", std::string(60, 'a') + std::string(80, 'x') + "\u00e9\u00e9"}},
         {5, std::string(60, 'a') + std::string(60, 'x'), false, "none", "", ""}},
        {"wrong types", text, json{{"snooze_minutes", "ten"}, {"honors_mission", "yes"}, {"rule_scope", 3}},
         {5, text.substr(0, 120), false, "none", "", ""}},
        {"snooze held to 0..120", text, json{{"snooze_minutes", 900}}, {120, text.substr(0, 120), false, "none", "", ""}},
        {"switching away now", text, json{{"snooze_minutes", 0}}, {0, text.substr(0, 120), false, "none", "", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(normalise_reply(c.typed, c.result), c.want) << c.name;
    const std::string accents(130, 'x');
    EXPECT_EQ(normalise_reply("\u00e9" + accents, std::nullopt).reasoning, "\u00e9" + std::string(119, 'x'));
}

TEST_F(CardTest, AReplyIsReadOnAWorkerAndDeliveredBeforeTheDismissal) {
    struct Case {
        const char* name;
        std::function<std::optional<json>()> answer;
        int snooze;
        QString scope;
        QString dismissal;
    };
    const Case cases[] = {
        {"none", [] { return std::optional<json>(); }, 5, "none", "dismissed:snooze"},
        {"garbage", [] { return std::optional<json>(json::array({1, 2})); }, 5, "none", "dismissed:snooze"},
        {"good", [] { return std::optional<json>(json{{"snooze_minutes", 0}, {"rule_scope", "today"}, {"rule_pattern", "figma"}}); },
         0, "today", "dismissed:stop"},
        {"throws", []() -> std::optional<json> { throw std::runtime_error("no model"); }, 5, "none", "dismissed:snooze"},
    };
    for (const auto& c : cases) {
        events = {};
        std::atomic<bool> on_gui{true};
        auto* gui_thread = QThread::currentThread();
        ReplyReader reader = [&, answer = c.answer](const json& context) {
            on_gui = QThread::currentThread() == gui_thread;
            EXPECT_EQ(context.value("text", ""), "give me 10 minutes");
            EXPECT_EQ(context.value("app", ""), "steam");
            return answer();
        };
        QPointer<OverlayWindow> card = make({.message = "x", .read_reply = reader, .reason = record("distraction")});
        card->show();
        card->enter_reply_mode();
        card->reply_field()->setText("   ");
        card->submit_reply();
        EXPECT_FALSE(card->reply_field()->isReadOnly()) << "a blank reply does nothing";
        EXPECT_EQ(card->pending_readings(), 0);
        card->reply_field()->setText("  give me 10 minutes ");
        QTest::keyClick(card->reply_field(), Qt::Key_Return);
        EXPECT_TRUE(card->reply_field()->isReadOnly());
        EXPECT_FALSE(card->send_button()->isEnabled());
        ASSERT_TRUE(overlay_wait_until([&] { return events.order.size() == 2; }, 5000)) << c.name;
        EXPECT_FALSE(on_gui) << c.name;
        EXPECT_EQ(events.order, (std::vector<QString>{"responded", c.dismissal})) << c.name;
        EXPECT_EQ(events.replies, std::vector<QString>{"give me 10 minutes"}) << c.name;
        EXPECT_EQ(events.snooze, c.snooze) << c.name;
        EXPECT_EQ(events.scope, c.scope) << c.name;
        EXPECT_TRUE(overlay_wait_until([&] { return card.isNull(); }, 10000)) << c.name << ": the card goes once it has closed";
    }
}

// The reply field takes the card's whole content width on its own line;
// Cancel and Send sit below it.
TEST_F(CardTest, TheReplyFieldSpansTheContent) {
    auto* card = make({.message = "x", .read_reply = some_engine(), .reason = record("distraction")});
    card->show();
    card->enter_reply_mode();
    flush();
    QLineEdit* field = card->reply_field();
    ASSERT_NE(field, nullptr);
    const QWidget* area = card->action_area();
    const QMargins m = area->layout()->contentsMargins();
    EXPECT_EQ(field->width(), area->width() - m.left() - m.right());
    ASSERT_NE(card->send_button(), nullptr);
    EXPECT_GT(card->send_button()->mapTo(area, QPoint(0, 0)).y(), field->mapTo(area, QPoint(0, 0)).y());
}

TEST_F(CardTest, ALateReadingIsStillDeliveredAndTheCardWaitsForIt) {
    std::atomic<bool> release{false};
    ReplyReader slow = [&](const json&) -> std::optional<json> {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return json{{"snooze_minutes", 30}, {"reasoning", "deck"}};
    };
    QPointer<OverlayWindow> card = make({.message = "x", .read_reply = slow, .reason = record("distraction")});
    card->show();
    card->enter_reply_mode();
    card->reply_field()->setText("half an hour please");
    card->submit_reply();
    // The person goes back and answers another way meanwhile.
    QTest::keyClick(card, Qt::Key_Escape);
    ASSERT_NE(card->primary(), nullptr);
    card->primary()->click();
    flush();
    EXPECT_EQ(events.order, std::vector<QString>{"dismissed:stop"});
    ASSERT_FALSE(card.isNull()) << "not deleted while its reading is out";
    EXPECT_FALSE(card->isVisible());
    release = true;
    ASSERT_TRUE(overlay_wait_until([&] { return events.order.size() == 3; }, 5000));
    EXPECT_EQ(events.order, (std::vector<QString>{"dismissed:stop", "responded", "dismissed:snooze"}));
    EXPECT_EQ(events.snooze, 30);
    EXPECT_TRUE(overlay_wait_until([&] { return card.isNull(); }, 10000));
}

TEST_F(CardTest, SlowPaintsDropTheGlowOnce) {
    auto* card = make({.message = "x", .reason = record("distraction")});
    EXPECT_TRUE(card->has_glow());
    std::vector<std::string> lines;
    const int sink = log::add_sink([&](log::Level, const std::string& m) {
        if (m.find("card glow is dropped") != std::string::npos) lines.push_back(m);
    });
    for (double ms : {45.0, 45.0, 5.0, 45.0, 45.0}) card->note_paint_ms(ms);
    flush();
    EXPECT_FALSE(card->degraded()) << "a fast paint between slow ones resets the count";
    card->note_paint_ms(45);
    flush();
    EXPECT_TRUE(card->degraded());
    EXPECT_FALSE(card->has_glow());
    for (int i = 0; i < 4; ++i) card->note_paint_ms(60);
    flush();
    log::remove_sink(sink);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(CardTest, ReducedMotionClosesTheCardAndItsDimsAtOnce) {
    QPointer<OverlayWindow> card = make({.message = "x", .reason = record("distraction")});
    card->show();
    const auto windows = card->takeover_windows();
    ASSERT_EQ(windows.size(), 2u) << "a dim on the right screen";
    QPointer<QWidget> dim = windows[1];
    card->primary()->click();
    EXPECT_FALSE(card->isVisible());
    EXPECT_TRUE(dim.isNull() || !dim->isVisible());
    EXPECT_EQ(events.order, std::vector<QString>{"dismissed:stop"});
}

TEST_F(CardTest, ASlowBuildSkipsTheEntranceAndChecksSooner) {
    motion::set_reduce_motion(false);
    auto* quick = make({.message = "x", .reason = record("distraction")});
    // What a build within the budget measures, whatever this machine took
    // (a sanitizer build takes longer than the budget).
    quick->note_construct_ms(40);
    quick->show();
    EXPECT_TRUE(quick->entrance_running());
    EXPECT_EQ(quick->takeover()->timer()->interval(), gui::takeover::SETTLE_MS);
    quick->hide();

    auto* slow = make({.message = "x", .reason = record("distraction")});
    slow->note_construct_ms(300);
    slow->show();
    EXPECT_FALSE(slow->entrance_running());
    EXPECT_EQ(slow->takeover()->timer()->interval(), SETTLE_WITHOUT_ENTRANCE_MS);
    EXPECT_TRUE(slow->has_glow());
    slow->hide();
}
