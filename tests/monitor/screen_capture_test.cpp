#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include "core/config_manager.h"
#include "core/log.h"
#include "monitor/screen_capture.h"
#include "fakes/test_util.h"
#include "oslayer/fake/fake_os.h"

namespace orvane::screen {
namespace {

using os::WindowOpacity;
using os::fake::FakeStackWindow;

// Private: a banking title, or the password manager process.
bool judge(const std::string& app, const std::string& title) {
    if (app == "throws") throw std::runtime_error("cannot judge");
    return title.find("Bank") != std::string::npos || app == "keepass";
}

FakeStackWindow win(std::uint64_t h, os::ScreenRect r, std::string title, std::int64_t pid = 100) {
    FakeStackWindow w;
    w.handle = h;
    w.rect = r;
    w.title = std::move(title);
    w.pid = pid;
    return w;
}

struct CaptureLogLines {
    CaptureLogLines() {
        id = log::add_sink([this](log::Level, const std::string& m) { lines.push_back(m); });
    }
    ~CaptureLogLines() { log::remove_sink(id); }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int id;
    std::vector<std::string> lines;
};

class ScreenFake : public ::testing::Test {
protected:
    os::fake::ScopedFakePlatform scoped;
    os::fake::FakeWindowStack& stack = scoped.fake.window_stack;
    os::fake::FakeScreenGrabber& grabber = scoped.fake.screen_grabber;
    void SetUp() override {
        stack.set_process(100, "editor");
        stack.set_process(200, "keepass");
        stack.set_process(300, "throws");
        stack.set_process(4242, "orvane");  // the program's own process (FakeSystem pid)
        stack.set_process(500, std::nullopt);
    }
};

TEST_F(ScreenFake, StackCountsEveryKindOfWindowAndJudgesThePrivateOnes) {
    auto hidden = win(1, {0, 0, 500, 500}, "hidden");
    hidden.visible = false;
    auto mini = win(2, {0, 0, 500, 500}, "mini");
    mini.minimised = true;
    auto cloaked = win(3, {0, 0, 500, 500}, "cloaked");
    cloaked.cloaked = true;
    auto no_rect = win(4, {0, 0, 500, 500}, "norect");
    no_rect.rect = std::nullopt;
    auto empty_rect = win(5, {10, 10, 10, 500}, "empty");
    auto off = win(6, {2000, 0, 2500, 500}, "Bank off monitor");
    auto invisible = win(7, {0, 0, 500, 500}, "invisible");
    invisible.opacity = WindowOpacity::Invisible;
    auto unreadable = win(8, {0, 0, 500, 500}, "gone");
    unreadable.visible = std::nullopt;
    auto see_through = win(9, {0, 0, 500, 500}, "overlay");
    see_through.opacity = WindowOpacity::SeeThrough;
    auto opacity_fails = win(10, {0, 0, 500, 500}, "odd");
    opacity_fails.opacity = std::nullopt;
    auto bank = win(11, {0, 0, 500, 500}, "My Bank - Browser");
    auto vault = win(12, {0, 0, 500, 500}, "Passwords", 200);
    auto no_title = win(13, {0, 0, 500, 500}, "");
    no_title.title = std::nullopt;
    auto no_pid = win(14, {0, 0, 500, 500}, "something");
    no_pid.pid = std::nullopt;
    auto no_name = win(15, {0, 0, 500, 500}, "something", 500);
    auto check_throws = win(16, {0, 0, 500, 500}, "something", 300);
    auto own = win(17, {0, 0, 500, 500}, "Bank of my own settings", 4242);
    auto plain = win(18, {0, 0, 500, 500}, "notes.txt");
    stack.set_windows({hidden, mini, cloaked, no_rect, empty_rect, off, invisible, unreadable, see_through,
                       opacity_fails, bank, vault, no_title, no_pid, no_name, check_throws, own, plain});
    stack.set_foreground(18);

    const StackRead r = zorder_windows(judge, os::ScreenRect{0, 0, 1920, 1080});
    const StackStats& s = r.stats;
    EXPECT_EQ(s.seen, 18);
    EXPECT_EQ(s.hidden, 1);
    EXPECT_EQ(s.minimised, 1);
    EXPECT_EQ(s.cloaked, 1);
    EXPECT_EQ(s.no_rect, 2);
    EXPECT_EQ(s.off_monitor, 1);
    EXPECT_EQ(s.invisible, 1);
    EXPECT_EQ(s.unreadable, 1);
    EXPECT_EQ(s.see_through, 2);
    EXPECT_EQ(s.unidentified, 4);  // no title, no pid, no process name, check failed
    EXPECT_EQ(s.sensitive, 6);     // bank, vault and the four unidentified
    EXPECT_EQ(s.kept, 10);
    EXPECT_EQ(r.foreground, 18u);

    std::map<std::uint64_t, Win> by;
    for (const auto& w : r.windows) by[w.hwnd] = w;
    std::vector<std::uint64_t> order;
    for (const auto& w : r.windows) order.push_back(w.hwnd);
    EXPECT_EQ(order, (std::vector<std::uint64_t>{9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_FALSE(by[9].opaque);
    EXPECT_FALSE(by[10].opaque);  // a doubtful opacity is see-through
    EXPECT_TRUE(by[11].sensitive);
    EXPECT_TRUE(by[12].sensitive);
    for (std::uint64_t h : {13, 14, 15, 16}) EXPECT_TRUE(by[h].sensitive) << h;
    EXPECT_FALSE(by[17].sensitive);  // the program's own window is never private
    EXPECT_FALSE(by[18].sensitive);
    // Titles read: only the kept windows other than the program's own
    // (the off-monitor one is dropped before its title is read).
    EXPECT_EQ(stack.title_reads(), 9);
}

TEST_F(ScreenFake, StackFailsAsAWhole) {
    stack.refuse_list(true);
    EXPECT_THROW(zorder_windows(judge), WindowEnumError);
    stack.refuse_list(false);
    stack.set_windows({});
    EXPECT_THROW(zorder_windows(judge), WindowEnumError);

    CaptureLogLines logs;
    stack.refuse_list(true);
    EXPECT_FALSE(read_layout(judge, MonitorArea{0, 0, 1920, 1080}));
    EXPECT_TRUE(logs.has("Screenshot skipped: the window layout could not be read (WindowEnumError)"));
}

TEST_F(ScreenFake, AnEmptyCheckMakesEveryOtherWindowPrivate) {
    stack.set_windows({win(1, {0, 0, 100, 100}, "notes"), win(2, {0, 0, 100, 100}, "mine", 4242)});
    const StackRead r = zorder_windows(SensitiveCheck{});
    ASSERT_EQ(r.windows.size(), 2u);
    EXPECT_TRUE(r.windows[0].sensitive);
    EXPECT_FALSE(r.windows[1].sensitive);
}

TEST_F(ScreenFake, ReadLayoutRefusesWhenTheJudgedWindowIsPrivate) {
    stack.set_windows({win(1, {0, 0, 800, 600}, "My Bank"), win(2, {0, 0, 1920, 1080}, "notes")});
    stack.set_foreground(1);
    CaptureLogLines logs;
    EXPECT_FALSE(read_layout(judge, MonitorArea{0, 0, 1920, 1080}));
    EXPECT_TRUE(logs.has("Screenshot skipped: the window in front is private"));
    for (const auto& l : logs.lines) EXPECT_EQ(l.find("Bank"), std::string::npos) << l;

    // Judged explicitly on the other window: the private one is merely
    // visible and will be blacked out.
    const auto layout = read_layout(judge, MonitorArea{0, 0, 1920, 1080}, 2);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->judged, 2u);
    EXPECT_EQ(layout->windows.size(), 2u);
}

TEST(ScreenPick, MonitorChoice) {
    const MonitorArea desk{0, 0, 3000, 1080}, a{0, 0, 1920, 1080}, b{1920, 0, 1080, 1080};
    const std::vector<MonitorArea> two{desk, a, b};
    struct Case {
        json choice;
        MonitorArea expect;
    };
    for (const auto& c : std::vector<Case>{{"auto", a}, {"primary", a}, {"1", b}, {1, b}, {0, a}, {"0", a},
                                           {"7", a}, {-1, a}, {1.0, a}, {nullptr, a}, {" 1", a}}) {
        SCOPED_TRACE(c.choice.dump());
        EXPECT_EQ(pick_monitor(two, c.choice), c.expect);
    }
    EXPECT_EQ(pick_monitor({desk}, "1"), desk);
    EXPECT_FALSE(pick_monitor({}, "auto"));
}

TEST(ScreenPick, DownscaledSizes) {
    EXPECT_EQ(downscaled_size(3840, 2160, 1024), std::make_pair(1024, 576));
    EXPECT_EQ(downscaled_size(1080, 1920, 1024), std::make_pair(576, 1024));
    EXPECT_EQ(downscaled_size(800, 600, 1024), std::make_pair(800, 600));
    EXPECT_EQ(downscaled_size(1366, 768, 1024), std::make_pair(1024, 575));
}

QImage decode(const std::string& b64) {
    QImage img;
    img.loadFromData(QByteArray::fromBase64(QByteArray::fromStdString(b64)), "JPEG");
    return img;
}

bool dark(QRgb p) { return qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30; }

TEST_F(ScreenFake, ScreenshotBlacksOutThePrivateWindowAndHonoursTheSettings) {
    const MonitorArea desk{0, 0, 4920, 2160}, big{0, 0, 3840, 2160}, portrait{3840, 0, 1080, 1920};
    grabber.set_monitors({desk, big, portrait});
    grabber.set_background(0xE0E0E0);
    // The private window (back) half covered by the work window (front).
    grabber.set_paint({{{400, 400, 2000, 1600}, 0xC03030}, {{1200, 0, 3840, 2160}, 0x30C030}});
    stack.set_windows({win(2, {1200, 0, 3840, 2160}, "notes"), win(1, {400, 400, 2000, 1600}, "My Bank")});
    stack.set_foreground(2);

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const Screenshot shot = take_screenshot_counted(&config, judge);
    ASSERT_TRUE(shot.jpeg_base64);
    EXPECT_EQ(shot.hidden, 1);
    EXPECT_EQ(grabber.last_grab(), big);
    const QImage img = decode(*shot.jpeg_base64);
    ASSERT_EQ(img.size(), QSize(1024, 576));
    // 3840 -> 1024: the visible part of the private window is x 106..320, y 106..427.
    EXPECT_TRUE(dark(img.pixel(110, 110)));
    EXPECT_TRUE(dark(img.pixel(300, 420)));
    EXPECT_FALSE(dark(img.pixel(330, 200)));  // the work window in front
    EXPECT_FALSE(dark(img.pixel(100, 100)));  // background
    EXPECT_FALSE(dark(img.pixel(200, 440)));

    // The second monitor, a setting of 0 for the size, and quality 30.
    config.set({"settings", "screenshot_monitor"}, "1");
    config.set({"settings", "screenshot_max_dim_px"}, 0);
    config.set({"settings", "screenshot_jpeg_quality"}, 30);
    const Screenshot second = take_screenshot_counted(&config, judge);
    ASSERT_TRUE(second.jpeg_base64);
    EXPECT_EQ(second.hidden, 0);
    EXPECT_EQ(grabber.last_grab(), portrait);
    EXPECT_EQ(decode(*second.jpeg_base64).size(), QSize(576, 1024));

    // Without a configuration: the defaults ("auto" is the primary monitor).
    EXPECT_EQ(decode(take_screenshot(nullptr, judge).value_or("")).size(), QSize(1024, 576));
}

TEST_F(ScreenFake, NoScreenshotWhenTheStackOrTheGrabFails) {
    grabber.set_monitors({{0, 0, 800, 600}});
    stack.set_windows({win(1, {0, 0, 800, 600}, "notes")});
    stack.set_foreground(1);

    stack.refuse_list(true);
    EXPECT_FALSE(take_screenshot_counted(nullptr, judge).jpeg_base64);
    EXPECT_EQ(grabber.grabs(), 0);  // the screen is never grabbed
    stack.refuse_list(false);

    stack.set_windows({win(1, {0, 0, 800, 600}, "My Bank")});
    EXPECT_FALSE(take_screenshot_counted(nullptr, judge).jpeg_base64);
    EXPECT_EQ(grabber.grabs(), 0);

    stack.set_windows({win(1, {0, 0, 800, 600}, "notes")});
    grabber.fail_grabs(true);
    CaptureLogLines logs;
    const Screenshot s = take_screenshot_counted(nullptr, judge);
    EXPECT_FALSE(s.jpeg_base64);
    EXPECT_EQ(s.hidden, 0);
    EXPECT_TRUE(logs.has("Local screenshot capture failed: the screen could not be grabbed"));

    grabber.set_monitors({});
    EXPECT_FALSE(take_screenshot_counted(nullptr, judge).jpeg_base64);
}

TEST_F(ScreenFake, LayoutSummary) {
    auto front = win(1, {0, 0, 960, 1040}, "  Editor - " + std::string(100, 'e') + "  ");
    front.work_area = os::ScreenRect{0, 0, 1920, 1040};
    auto small = win(2, {0, 0, 200, 400}, "Small");
    auto tool = win(3, {0, 0, 800, 800}, "Palette");
    tool.tool_window = true;
    auto untitled = win(4, {0, 0, 800, 800}, "   ");
    auto mini = win(5, {0, 0, 800, 800}, "Minimised");
    mini.minimised = true;
    std::vector<FakeStackWindow> all{front, small, tool, untitled, mini};
    for (int i = 0; i < 7; ++i) all.push_back(win(10 + i, {0, 0, 250, 180}, "Other " + std::to_string(i) + std::string(70, 'x')));
    stack.set_windows(all);
    stack.set_foreground(1);

    const ScreenContext ctx = screen_context();
    EXPECT_TRUE(ctx.ok);
    EXPECT_EQ(ctx.visible_count, 8);
    EXPECT_DOUBLE_EQ(ctx.foreground_fraction, 0.5);
    EXPECT_EQ(ctx.foreground_title.size(), 80u);
    EXPECT_EQ(ctx.foreground_title.rfind("Editor", 0), 0u);
    ASSERT_EQ(ctx.other_titles.size(), 5u);
    EXPECT_EQ(ctx.other_titles[0], "Other 0" + std::string(53, 'x'));
    EXPECT_EQ(screen_context(2).other_titles.size(), 2u);

    // Only a 200 x 400 window on screen: nothing counts.
    stack.set_windows({small});
    stack.set_foreground(2);
    const ScreenContext only_small = screen_context();
    EXPECT_TRUE(only_small.ok);
    EXPECT_EQ(only_small.visible_count, 0);

    stack.refuse_list(true);
    EXPECT_FALSE(screen_context().ok);
}

TEST_F(ScreenFake, CaptureProtection) {
    auto& cp = scoped.fake.capture_protection;
    EXPECT_TRUE(capture_protection_supported());
    EXPECT_EQ(apply_capture_protection({0, 11, 12}, true), 2);
    EXPECT_FALSE(set_window_capture_protection(0, true));
    EXPECT_EQ(cp.calls.size(), 2u);  // handle 0 never reaches the system
    cp.accept = false;
    EXPECT_EQ(apply_capture_protection({11, 12}, false), 0);
    cp.supported = false;
    EXPECT_FALSE(capture_protection_supported());
}

}  // namespace
}  // namespace orvane::screen
