// The floating companion on real windows: a private Xvfb with openbox.  The
// window really shows floating, as a left and a right sidebar, as the orb
// and centred; the floating window is kept above others (_NET_WM_STATE_ABOVE)
// and a drag with xdotool moves it, except in sidebar mode.  With --shots
// it writes chat-floating.png, chat-sidebar-left.png, chat-orb.png and
// chat-centred.png (and rose variants), the co-working banner on time and
// past its target (chat-cowork-banner, chat-cowork-overtime), the
// co-working pill (chat-cowork-pill) and a check-in offering a change on
// its card (chat-checkin-card) into the screenshot folder instead.
// Exits 77 (skipped) where Xvfb, openbox, xprop or xdotool is missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <cstring>

#include "core/clock.h"
#include "core/config_manager.h"
#include "fakes/ui_ports.h"
#include "fakes/scripted_engine.h"
#include "fakes/scripted_speech_worker.h"
#include "fakes/private_home.h"
#include "fakes/screenshots.h"
#include "fakes/test_util.h"
#include "fakes/x11_session.h"
#include "gui/companion_chat/chat_widget/building_blocks.h"
#include "gui/companion_chat/chat_widget/chat_widget.h"
#include "gui/companion_chat/chat_widget/mic_dictation.h"
#include "gui/anywhere/dictation/dictation_anywhere.h"
#include "gui/anywhere/screenshot_assist/screenshot_review.h"
#include "gui/theme/look_settings.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "gui/theme/stylesheets.h"
#include "gui/theme/typography.h"

using namespace orvane;
using namespace orvane::gui::chat;

namespace {

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

std::string run(const std::string& tool, const std::vector<std::string>& args) {
    std::vector<std::string> argv{test::find_program(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto out = test::x_tool(argv);
    return out ? *out : std::string();
}

std::string id_of(QWidget* w) { return std::to_string(static_cast<unsigned long long>(w->winId())); }

// Where the window system has the window: xdotool's own reading.
QPoint x_position(QWidget* w) {
    const std::string out = run("xdotool", {"getwindowgeometry", id_of(w)});
    const auto at = out.find("Position: ");
    if (at == std::string::npos) return {-1, -1};
    int x = -1, y = -1;
    std::sscanf(out.c_str() + at, "Position: %d,%d", &x, &y);
    return {x, y};
}

bool mapped(QWidget* w) {
    return run("xwininfo", {"-id", id_of(w)}).find("IsViewable") != std::string::npos;
}

struct X11Chat : ::testing::Test {
    orvane::test::FakeUiPorts chat_ui;
    test::TempDir dir;
    ConfigManager config{dir.file("config.json")};
    void mode(const char* m, const char* position = "right") {
        config.set({"chat_widget", "mode"}, m);
        config.set({"chat_widget", "position"}, position);
    }
    // Drags from a point of the header by (dx, dy) with the real pointer.
    void drag(QWidget* w, int dx, int dy) {
        const QPoint g = w->geometry().topLeft() + QPoint(160, 30);
        run("xdotool", {"mousemove", std::to_string(g.x()), std::to_string(g.y())});
        QTest::qWait(100);
        run("xdotool", {"mousedown", "1"});
        QTest::qWait(60);
        for (int i = 1; i <= 5; ++i) {
            run("xdotool", {"mousemove", std::to_string(g.x() + dx * i / 5), std::to_string(g.y() + dy * i / 5)});
            QTest::qWait(40);
        }
        run("xdotool", {"mouseup", "1"});
        QTest::qWait(300);
    }
};

TEST_F(X11Chat, FloatingIsAboveAndDrags) {
    mode("floating");
    ChatWidget w(chat_ui, config);
    w.show_and_raise();
    ASSERT_TRUE(wait_until([&] { return mapped(&w); }, 5000));
    // The window manager sets the state after it maps the window, later on
    // a loaded machine.
    EXPECT_TRUE(wait_until(
        [&] {
            return run("xprop", {"-id", id_of(&w), "_NET_WM_STATE"}).find("_NET_WM_STATE_ABOVE") != std::string::npos;
        },
        10000));
    QTest::qWait(400);
    const QPoint before = x_position(&w);
    drag(&w, -200, -120);
    EXPECT_TRUE(wait_until([&] { return x_position(&w) == before + QPoint(-200, -120); }, 10000))
        << x_position(&w).x() << "," << x_position(&w).y();
}

TEST_F(X11Chat, SidebarsShowOnTheirSideAndDoNotDrag) {
    for (const char* side : {"left", "right"}) {
        mode("sidebar", side);
        ChatWidget w(chat_ui, config);
        w.show_and_raise();
        ASSERT_TRUE(wait_until([&] { return mapped(&w); }, 5000)) << side;
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        const int want = std::strcmp(side, "left") == 0 ? avail.left() + 12 : avail.right() - 360 - 12;
        // Where the window manager has put it once it is done placing it.
        EXPECT_TRUE(wait_until([&] { return x_position(&w).x() == want; }, 10000)) << side;
        QTest::qWait(400);
        const QPoint at = x_position(&w);
        EXPECT_EQ(at.x(), want) << side;
        drag(&w, -150, 40);
        EXPECT_EQ(x_position(&w), at) << side;
    }
}

TEST_F(X11Chat, OrbAndCentredReallyShow) {
    mode("bubble");
    ChatWidget w(chat_ui, config);
    w.show_and_raise();
    ASSERT_NE(w.bubble(), nullptr);
    EXPECT_TRUE(wait_until([&] { return mapped(w.bubble()); }, 5000));
    EXPECT_FALSE(mapped(&w));
    w.summon_centered();
    EXPECT_TRUE(wait_until([&] { return mapped(&w); }, 5000));
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(wait_until([&] { return std::abs(x_position(&w).x() + w.width() / 2 - avail.center().x()) <= 2; },
                           2000));
}

void cowork_shots(ConfigManager& config) {
    orvane::test::FakeUiPorts chat_ui;
    using namespace orvane::test::shots;
    const auto save = [](QWidget* w, const QString& name) {
        settle_still(w);
        settle(300);
        save_area(w->geometry().adjusted(-20, -20, 20, 20).intersected(QGuiApplication::primaryScreen()->geometry()),
                  name);
    };
    config.set({"chat_widget", "mode"}, "floating");
    {
        ChatWidget w(chat_ui, config);
        w.update_context(json{{"app", "Figma"}});
        CoworkSession s;
        s.intent = "Finish the launch email and send it to the team";
        s.duration_minutes = 50;
        s.started_at = orvane::now() - 683;
        w.set_cowork_session(s);
        w.show_and_raise();
        save(&w, QStringLiteral("chat-cowork-banner"));
        s.started_at = orvane::now() - 50 * 60 - 95;
        w.set_cowork_session(s);
        save(&w, QStringLiteral("chat-cowork-overtime"));
        w.minimize_to_cowork_pill();
        save(w.cowork_pill(), QStringLiteral("chat-cowork-pill"));
        w.clear_cowork_session();
    }
    {
        auto engine = std::make_shared<test::ScriptedEngine>();
        engine->answer("analyze",
                       json{{"check_in", true},
                            {"message", "Steam has had the last 40 minutes, and the deck is due at five.  Want me to "
                                        "keep it closed until then?"},
                            {"changes", json::array({{{"action", "add_blocked_app"}, {"value", "steam"}}})}});
        ChatWidget w(chat_ui, config);
        w.set_ai(engine);
        w.add_bubble(QStringLiteral("Morning!  What's the one thing for today?"), false);
        w.add_bubble(QStringLiteral("The investor deck."), true);
        w.consider_check_in(json{{"app", "steam"}, {"time_spent_minutes", 40}});
        if (!wait_until([&] { return !w.findChildren<QFrame*>(QStringLiteral("changeProposalCard")).isEmpty(); },
                        5000))
            ++failures();
        save(&w, QStringLiteral("chat-checkin-card"));
    }
}

// A pretend screen for the review: an editor with a sidebar and some code.
std::string pretend_screen_b64() {
    QImage img(1280, 720, QImage::Format_RGB32);
    img.fill(QColor("#1e1f24"));
    QPainter p(&img);
    p.fillRect(0, 0, 220, 720, QColor("#16171b"));
    p.fillRect(0, 0, 1280, 36, QColor("#2a2c33"));
    const QColor code[] = {QColor("#7aa2f7"), QColor("#9ece6a"), QColor("#e0af68"), QColor("#bb9af7")};
    for (int i = 0; i < 26; ++i) {
        p.fillRect(250 + (i % 4) * 24, 60 + i * 24, 180 + (i * 53) % 420, 10, code[i % 4]);
        if (i < 14) p.fillRect(24, 60 + i * 28, 120 + (i * 31) % 60, 9, QColor("#5a5f6e"));
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG", 80);
    return bytes.toBase64().toStdString();
}

void dictation_shots(ConfigManager& config) {
    orvane::test::FakeUiPorts chat_ui;
    using namespace orvane::test::shots;
    config.set({"chat_widget", "mode"}, "floating");
    std::vector<QPointer<test::ScriptedSpeechWorker>> held;
    {
        ChatWidget w(chat_ui, config);
        w.dictation()->set_worker_factory([&held](const ::orvane::dictation::SpeechOptions& o) {
            auto* worker = new test::ScriptedSpeechWorker(o);
            held.emplace_back(worker);
            return gui::dictation::thread_handle<::orvane::dictation::SpeechWorker>(worker);
        });
        w.add_bubble(QStringLiteral("Morning!  What's the one thing for today?"), false);
        w.show_and_raise();
        w.input()->setPlainText(QStringLiteral("Notes for Friday:"));
        w.mic_button()->click();
        if (held.empty() || !held.back()) {
            ++failures();
        } else {
            held.back()->partial(QStringLiteral("remind me to call Sam about the deck"));
            held.back()->level(0.7);
        }
        settle_still(&w);
        settle(400);
        save_area(w.geometry().adjusted(-20, -20, 20, 20).intersected(QGuiApplication::primaryScreen()->geometry()),
                  QStringLiteral("chat-mic-listening"));
        for (const auto& h : held)
            if (h) h->end();
    }
    settle(200);

    config.set({"settings", "ask_before_cloud_screenshots"}, true);
    config.set({"settings", "cloud_screenshot_analysis_enabled"}, true);
    auto engine = std::make_shared<test::ScriptedEngine>();
    engine->set_screen(pretend_screen_b64());
    {
        ChatWidget w(chat_ui, config);
        w.set_ai(engine);
        w.show_and_raise();
        bool shown = false;
        chat_ui.dialog_with = [&shown](QDialog& dialog) {
            auto* d = qobject_cast<gui::screenshot::ScreenshotReviewDialog*>(&dialog);
            if (!d) return int(QDialog::Rejected);
            d->show();
            settle_still(d);
            settle(400);
            save_window(d, QStringLiteral("chat-screenshot-review"));
            shown = true;
            d->send_button()->click();
            return d->result();
        };
        w.send_text(QStringLiteral("What's this error on my screen?"));
        if (!shown) ++failures();
        wait_until([&] { return !w.busy(); }, 5000);
    }
    config.set({"settings", "ask_before_cloud_screenshots"}, false);
}

void shots(ConfigManager& config) {
    orvane::test::FakeUiPorts chat_ui;
    using namespace orvane::test::shots;
    dictation_shots(config);
    cowork_shots(config);
    const auto save = [](ChatWidget& w, const QString& name) {
        settle(700);
        const QRect r = w.bubble() && w.bubble()->isVisible() ? w.bubble()->geometry().adjusted(-40, -40, 40, 40)
                                                              : w.geometry().adjusted(-20, -20, 20, 20);
        save_area(r.intersected(QGuiApplication::primaryScreen()->geometry()), name);
    };
    const auto populate = [](ChatWidget& w) {
        w.input()->setPlainText(QString());
        w.update_context(json{{"app", "Figma"}});
    };
    for (const char* accent : {"teal", "rose"}) {
        gui::theme::look::set_ui_palette(&config, QString::fromLatin1(accent));
        gui::theme::palettes::apply(&config);
        gui::theme::stylesheets::compose_app_stylesheet(&config);
        const QString suffix = std::strcmp(accent, "teal") == 0 ? QString() : QStringLiteral("-rose");
        const auto one = [&](const char* m, const char* position, const QString& name, bool centre) {
            config.set({"chat_widget", "mode"}, m);
            config.set({"chat_widget", "position"}, position);
            ChatWidget w(chat_ui, config);
            populate(w);
            if (centre) w.summon_centered();
            else w.show_and_raise();
            save(w, name + suffix);
        };
        one("floating", "right", QStringLiteral("chat-floating"), false);
        one("sidebar", "left", QStringLiteral("chat-sidebar-left"), false);
        one("bubble", "right", QStringLiteral("chat-orb"), false);
        one("floating", "right", QStringLiteral("chat-centred"), true);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool want_shots = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--shots") == 0) want_shots = true;
    test::PrivateHome home("chat");
    if (!home.valid()) return 2;
    test::XSession session;
    const std::string why = session.start({.window_manager = true, .screen = "1920x1080x24", .white_root = false});
    if (!why.empty() || test::find_program("xdotool").empty() || test::find_program("xwininfo").empty()) {
        std::printf("chat window X11 run skipped: %s\n", why.empty() ? "xdotool or xwininfo is missing" : why.c_str());
        return 77;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QApplication app(argc, argv);
    gui::theme::typography::load_app_fonts();
    app.setFont(gui::theme::typography::app_default_font());
    gui::theme::motion::set_reduce_motion(true);
    if (want_shots) {
        test::shots::open_folder();
        test::TempDir dir;
        ConfigManager config(dir.file("config.json"));
        shots(config);
        return test::shots::failures() ? 1 : 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
