// The floating companion window offscreen over pretend screens: every
// placement as one geometry table, the orb, the summoned presentations,
// dragging, the gear menu's "turn off", the chat_widget keys, theming,
// capture exclusion and one streamed turn over the shared conversation.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QScrollBar>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ai/conversation_store.h"
#include "core/config_manager.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/test_util.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/toolkit/surfaces/toast.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/themes.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::gui::chat {
namespace {

// Two monitors side by side; the primary one's task bar takes 40 px.
const QRect kPrimary(0, 0, 1920, 1040);
const QRect kSecond(1920, 0, 1280, 1024);

struct WindowTest : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    os::fake::ScopedFakePlatform fp;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    QRect cursor_screen = kPrimary;

    WindowTest() {
        theme::motion::set_reduce_motion(true);
        ChatWidget::install_screen_choice([this](const std::optional<QPoint>& at) {
            if (at && kSecond.contains(*at)) return kSecond;
            if (at && kPrimary.contains(*at)) return kPrimary;
            return at ? kPrimary : cursor_screen;
        });
    }
    ~WindowTest() override {
        ChatWidget::install_screen_choice({});
        theme::motion::set_reduce_motion(false);
    }
    void block(const json& keys) {
        for (auto it = keys.begin(); it != keys.end(); ++it) config.set({"chat_widget", it.key()}, it.value());
    }
};

TEST_F(WindowTest, GeometryTable) {
    struct Case {
        const char* name;
        json block;
        QRect screen;  // the one under the cursor
        std::function<void(ChatWidget&)> act;
        QRect window;  // expected; empty: the window is hidden
        QPoint orb;    // expected when the orb shows
    };
    const auto show = [](ChatWidget& w) { w.show_and_raise(); };
    const auto centre = [](ChatWidget& w) { w.summon_centered(); };
    const auto expand = [](ChatWidget& w) {
        w.show_and_raise();
        w.expand_from_bubble();
    };
    const QRect full_hd(0, 0, 1920, 1080);
    const std::vector<Case> cases = {
        {"floating", json{{"mode", "floating"}}, kPrimary, show, QRect(1543, 531, 360, 460), {}},
        {"sidebar right", json{{"mode", "sidebar"}, {"position", "right"}}, kPrimary, show,
         QRect(1547, 16, 360, 1008), {}},
        {"sidebar left", json{{"mode", "sidebar"}, {"position", "left"}}, kPrimary, show, QRect(12, 16, 360, 1008), {}},
        {"sidebar on the second screen", json{{"mode", "sidebar"}, {"position", "elsewhere"}}, kSecond, show,
         QRect(1932, 16, 360, 992), {}},
        {"orb at its default place", json{{"mode", "bubble"}}, kPrimary, show, {}, QPoint(1819, 899)},
        {"orb saved on a removed monitor comes back 4 px inside",
         json{{"mode", "bubble"}, {"bubble_x", 5000}, {"bubble_y", -300}}, kPrimary, show, {}, QPoint(1836, 4)},
        {"orb saved in place", json{{"mode", "bubble"}, {"bubble_x", 300}, {"bubble_y", 200}}, kPrimary, show, {},
         QPoint(300, 200)},
        {"centred from floating on 1920x1080: 520 wide", json{{"mode", "floating"}}, full_hd, centre,
         QRect(700, 200, 520, 680), {}},
        {"centred from the sidebar stays 360 wide", json{{"mode", "sidebar"}}, full_hd, centre,
         QRect(780, 200, 360, 680), {}},
        {"centred on a small screen", json{{"mode", "floating"}}, QRect(0, 0, 1000, 600), centre,
         QRect(240, 54, 520, 492), {}},
        {"grown from the orb near the bottom-right", json{{"mode", "bubble"}}, kPrimary, expand,
         QRect(1526, 506, 360, 460), {}},
        {"grown from an orb in the top-left corner flips", json{{"mode", "bubble"}, {"bubble_x", 4}, {"bubble_y", 4}},
         kPrimary, expand, QRect(15, 15, 360, 460), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config.set({"chat_widget"}, json::object());
        block(c.block);
        cursor_screen = c.screen;
        ChatWidget w(chat_ui, config);
        c.act(w);
        if (c.window.isNull()) {
            EXPECT_FALSE(w.isVisible());
        } else {
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.geometry(), c.window);
        }
        if (!c.orb.isNull()) {
            ASSERT_NE(w.bubble(), nullptr);
            EXPECT_TRUE(w.bubble()->isVisible());
            EXPECT_EQ(w.bubble()->pos(), c.orb);
        }
    }
}

TEST_F(WindowTest, PureGeometry) {
    // A small screen: 55 % and 82 %, truncated, inside the floating limits.
    EXPECT_EQ(geometry::centred(QRect(0, 0, 1000, 600), QSize(320, 360), QSize(520, 800)), QRect(240, 54, 520, 492));
    EXPECT_EQ(geometry::centred(QRect(0, 0, 1920, 1080), QSize(320, 360), QSize(520, 800)).size(), QSize(520, 680));
    EXPECT_EQ(geometry::slide_start(QRect(100, 0, 360, 460), false), QRect(484, 0, 360, 460));
    EXPECT_EQ(geometry::slide_start(QRect(100, 0, 360, 460), true), QRect(-284, 0, 360, 460));
}

// The floating card keeps clear of the corner where the main window shows
// its toasts: up while it fits, else to the left, else where it was.
TEST_F(WindowTest, FloatingCardKeepsClearOfToasts) {
    const QRect card(1544, 532, 360, 460);
    const QRect area(0, 0, 1920, 1040);
    EXPECT_EQ(geometry::clear_of(card, {}, area), card);
    EXPECT_EQ(geometry::clear_of(card, {QRect(0, 0, 100, 100)}, area), card);  // not in the way
    const QRect corner(1352, 902, 568, 138);
    EXPECT_EQ(geometry::clear_of(card, {corner}, area), QRect(1544, 435, 360, 460));
    const QRect low_area(0, 500, 1920, 540);  // no room above: to the left
    EXPECT_EQ(geometry::clear_of(QRect(1544, 560, 360, 460), {corner}, low_area), QRect(985, 560, 360, 460));
    const QRect small(1400, 560, 520, 480);  // neither fits: it stays
    EXPECT_EQ(geometry::clear_of(QRect(1544, 560, 360, 460), {corner}, small), QRect(1544, 560, 360, 460));

    // A shown main window: the card opens above its toasts' corner.
    QMainWindow main_window;
    main_window.setGeometry(kPrimary);
    main_window.show();
    ChatWidget w(chat_ui, config, nullptr, nullptr, nullptr, nullptr, nullptr);
    w.show_and_raise();
    EXPECT_FALSE(w.geometry().intersects(surfaces::toast_zone(&main_window)));
    EXPECT_TRUE(kPrimary.contains(w.geometry()));
}

// The composer: no scroll bar beside a short text, and the placeholder fits
// the field at the window's default width.
TEST_F(WindowTest, ComposerShowsNoStrayBarAndTheWholePlaceholder) {
    theme::palettes::apply(&config);
    ChatWidget w(chat_ui, config, nullptr, nullptr, nullptr, nullptr, nullptr);
    w.show_and_raise();
    QApplication::processEvents();
    GrowingInput* input = w.input();
    EXPECT_FALSE(input->verticalScrollBar()->isVisible());
    input->setPlainText(QStringLiteral("a short line"));
    QApplication::processEvents();
    EXPECT_FALSE(input->verticalScrollBar()->isVisible());
    QFont f = input->font();
    f.setPixelSize(11);  // the placeholder's own size
    EXPECT_LE(QFontMetrics(f).horizontalAdvance(QString::fromUtf8(kPlaceholder)), input->viewport()->width() - 4)
        << "the field is " << input->viewport()->width() << " px wide";
}

TEST_F(WindowTest, SlidesInFromTheSideItDocksTo) {
    theme::motion::set_reduce_motion(false);
    for (const auto& [position, from_left] : {std::pair{"left", true}, std::pair{"right", false}}) {
        block(json{{"mode", "sidebar"}, {"position", position}});
        ChatWidget w(chat_ui, config);
        w.show_and_raise();
        ASSERT_NE(w.slide_animation(), nullptr);
        EXPECT_EQ(w.slide_animation()->duration(), 220);
        const QRect start = w.slide_animation()->startValue().toRect();
        const QRect end = w.slide_animation()->endValue().toRect();
        EXPECT_EQ(start.x() < end.x(), from_left) << position;
        EXPECT_EQ(start.width(), 360);
    }
}

TEST_F(WindowTest, BubbleModeShowsAFreshOrbWithItsPopIn) {
    theme::motion::set_reduce_motion(false);
    block(json{{"mode", "bubble"}});
    ChatWidget w(chat_ui, config);
    w.show_and_raise();
    ASSERT_NE(w.bubble(), nullptr);
    EXPECT_TRUE(w.bubble()->isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_LT(w.bubble()->windowOpacity(), 1.0);  // the pop-in has just begun
    QTRY_COMPARE(w.bubble()->windowOpacity(), 1.0);
}

TEST_F(WindowTest, TheHotkeyTwiceBringsUpAndPutsAway) {
    ChatWidget w(chat_ui, config);
    EXPECT_TRUE(w.toggle_docked());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.toggle_docked());
    EXPECT_FALSE(w.isVisible());

    block(json{{"mode", "bubble"}});
    ChatWidget orb_user(chat_ui, config);
    EXPECT_TRUE(orb_user.toggle_docked());
    EXPECT_TRUE(orb_user.isVisible());
    EXPECT_FALSE(orb_user.toggle_docked());
    EXPECT_FALSE(orb_user.isVisible());
    ASSERT_NE(orb_user.bubble(), nullptr);
    EXPECT_TRUE(orb_user.bubble()->isVisible());
}

TEST_F(WindowTest, EscapeOnlyDismissesTheCentredPresentation) {
    ChatWidget w(chat_ui, config);
    QSignalSpy helm(&w, &ChatWidget::dismiss_helm_requested);
    w.summon_docked();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(helm.size(), 0);
    w.summon_centered();
    EXPECT_TRUE(w.centred());
    QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &esc2);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.centred());
    EXPECT_EQ(helm.size(), 1);
}

TEST_F(WindowTest, TheCardDragsExceptInSidebarMode) {
    for (const char* mode : {"floating", "sidebar"}) {
        block(json{{"mode", mode}});
        ChatWidget w(chat_ui, config);
        w.show_and_raise();
        const QPoint before = w.pos();
        const QPointF g0 = QPointF(before) + QPointF(50, 20);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 20), g0, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&w, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(50, 20), g0 + QPointF(-100, -50), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(&w, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 20), g0 + QPointF(-100, -50), Qt::LeftButton,
                            Qt::NoButton, {});
        QCoreApplication::sendEvent(&w, &release);
        if (std::string(mode) == "sidebar") EXPECT_EQ(w.pos(), before);
        else EXPECT_EQ(w.pos(), before + QPoint(-100, -50));
    }
}

TEST_F(WindowTest, TurnedOffItStaysAwayAtStartButStillComesWhenSummoned) {
    ChatWidget w(chat_ui, config);
    QSignalSpy presence(&w, &ChatWidget::presence_changed);
    w.show_and_raise();
    w.disable_companion();
    EXPECT_EQ(presence.size(), 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(config.get({"chat_widget", "show_on_startup"}), json(false));
    EXPECT_EQ(config.get({"chat_widget", "enabled"}), json(false));
    w.summon_centered();
    EXPECT_TRUE(w.isVisible());
    w.hide_widget();
    EXPECT_TRUE(w.toggle_docked());
    EXPECT_TRUE(w.isVisible());
}

TEST_F(WindowTest, TheOrbsPlaceIsSavedAndReadBack) {
    block(json{{"mode", "bubble"}});
    {
        ChatWidget w(chat_ui, config);
        w.show_and_raise();
        ASSERT_NE(w.bubble(), nullptr);
        emit w.bubble()->moved(640, 360);
    }
    EXPECT_EQ(config.get({"chat_widget", "bubble_x"}), json(640));
    EXPECT_EQ(config.get({"chat_widget", "bubble_y"}), json(360));
    ConfigManager again(dir.file("config.json"));
    ChatWidget w(chat_ui, again);
    w.show_and_raise();
    EXPECT_EQ(w.bubble()->pos(), QPoint(640, 360));
    EXPECT_EQ(w.mode(), QStringLiteral("bubble"));
}

TEST_F(WindowTest, FollowsAThemeOrAccentChange) {
    ChatWidget w(chat_ui, config);
    const auto sheet = [&w] { return w.styleSheet().toLower(); };
    EXPECT_TRUE(sheet().contains(theme::themes::DARK()["cw_chat_bg"].toLower()));
    config.set({"settings", "theme"}, "light");
    w.apply_theme();
    EXPECT_TRUE(sheet().contains(theme::themes::LIGHT()["cw_chat_bg"].toLower()));
    EXPECT_FALSE(w.isVisible());  // a theme change leaves it hidden
    theme::look::set_ui_palette(&config, QStringLiteral("rose"));
    theme::palettes::apply(&config);
    w.apply_theme();
    EXPECT_TRUE(sheet().contains(QStringLiteral("#f0709a")));
    theme::look::set_ui_palette(&config, QStringLiteral("teal"));
    theme::palettes::apply(&config);
}

TEST_F(WindowTest, CaptureExclusionCoversTheWindowAndEveryNewOrb) {
    auto& calls = fp.fake.capture_protection.calls;
    ChatWidget w(chat_ui, config);
    w.set_capture_excluded(true);
    const auto id = static_cast<std::uint64_t>(w.winId());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(id, true));
    w.show_bubble();
    ASSERT_NE(w.bubble(), nullptr);
    EXPECT_EQ(calls.back(), std::make_pair(static_cast<std::uint64_t>(w.bubble()->winId()), true));
    w.show_and_raise();  // destroys the orb
    QCoreApplication::processEvents();
    w.show_bubble();     // a new one
    EXPECT_EQ(calls.back(), std::make_pair(static_cast<std::uint64_t>(w.bubble()->winId()), true));
    w.set_capture_excluded(false);
    EXPECT_EQ(calls.back().second, false);
}

TEST_F(WindowTest, OneStreamedTurnOverTheSharedConversation) {
    ai::ConversationStore conversation(dir.file("data/conversation.json"));
    conversation.add("assistant", "Morning!");
    auto engine = std::make_shared<test::ScriptedEngine>();
    engine->stream({"{\"reply\": \"<b>Hel", "lo</b> there\", \"changes\": []}"},
                   json{{"reply", "<b>Hello</b> there."}, {"changes", json::array()}});
    ChatWidget w(chat_ui, config, &conversation);
    w.update_context(json{{"app", "Code"}});
    w.set_ai(engine);
    EXPECT_EQ(w.transcript(), QStringList{QStringLiteral("assistant: Morning!")});
    engine->hold();
    w.send_text(QStringLiteral("  hi  "));
    ASSERT_TRUE(engine->wait_for_calls(1));
    EXPECT_TRUE(w.busy());
    w.send_text(QStringLiteral("again"));  // one turn at a time
    engine->release();
    // The worker's thread ends before its queued answer reaches the window:
    // wait for the stored reply, not only for the thread.
    QTRY_COMPARE(conversation.all().size(), 3u);
    QTRY_VERIFY(!w.busy());
    QTRY_COMPARE(w.transcript().size(), 3);
    EXPECT_EQ(w.transcript(), (QStringList{QStringLiteral("assistant: Morning!"), QStringLiteral("user: hi"),
                                           QStringLiteral("assistant: <b>Hello</b> there.")}));
    const auto calls = engine->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].streamed);
    EXPECT_EQ(calls[0].chat_context, json({{"app", "Code"}}));
    EXPECT_EQ(calls[0].history.back(), json({{"role", "user"}, {"content", "hi"}}));
    EXPECT_EQ(conversation.all().size(), 3u);
    EXPECT_EQ(conversation.all().back()["content"], "<b>Hello</b> there.");
}

}  // namespace
}  // namespace orvane::gui::chat
