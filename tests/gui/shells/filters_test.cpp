// The application-wide filters: the frameless chrome guard, the keyboard
// focus ring, and the dialogs' entrance and first-input focus.
#include <QComboBox>
#include <QDialog>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "core/config_manager.h"
#include "core/defaults.h"
#include "core/settings.h"
#include "fakes/test_util.h"
#include "gui/theme/dialog_filters.h"
#include "gui/theme/frameless_chrome.h"
#include "gui/theme/kbd_focus.h"
#include "gui/theme/motion.h"
#include "gui/theme/palettes.h"
#include "oslayer/fake/fake_os.h"
#include "oslayer/x11/screen_backend.h"
#include "shells/shells_fixture.h"

using namespace orvane;
using namespace orvane::test::shells;
namespace chrome = orvane::gui::theme::frameless_chrome;
namespace motion = orvane::gui::theme::motion;
using orvane::gui::theme::KeyboardFocusRing;
using orvane::gui::theme::TealFocusFrame;

// ------------------------------------------------------------ frameless chrome

TEST(FramelessChrome, StripsOnlyFramelessTranslucentWindowsOnShow) {
    os::fake::ScopedFakePlatform fp;
    auto* guard = chrome::install();
    ASSERT_TRUE(guard);
    EXPECT_EQ(chrome::install(), guard);
    using Call = os::fake::FakeWindowMaterial::Call;
    auto& calls = fp.fake.window_material.calls;

    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool translucent;
        bool stripped;
    };
    for (const Case& c : {Case{"frameless translucent", Qt::Tool | Qt::FramelessWindowHint, true, true},
                          Case{"framed translucent", Qt::Tool, true, false},
                          Case{"frameless opaque", Qt::Tool | Qt::FramelessWindowHint, false, false}}) {
        calls.clear();
        QWidget w(nullptr, c.flags);
        w.setAttribute(Qt::WA_TranslucentBackground, c.translucent);
        w.resize(200, 80);
        w.show();
        if (!c.stripped) {
            EXPECT_TRUE(calls.empty()) << c.name;
            continue;
        }
        const auto h = static_cast<std::uint64_t>(w.winId());
        ASSERT_NE(h, 0u);
        // The border first, then the corners; the Show and the new native
        // window may each strip it, harmlessly.
        const std::vector<Call> pair{{h, 34, 0xFFFFFFFEu}, {h, 33, 1u}};
        const auto in_pairs = [&] {
            if (calls.empty() || calls.size() % 2 != 0) return false;
            for (std::size_t i = 0; i < calls.size(); i += 2)
                if (calls[i] != pair[0] || calls[i + 1] != pair[1]) return false;
            return true;
        };
        EXPECT_TRUE(in_pairs()) << c.name;
        // Showing again strips again.
        const std::size_t before = calls.size();
        w.hide();
        w.show();
        EXPECT_GT(calls.size(), before);
        EXPECT_TRUE(in_pairs());
    }
    chrome::uninstall();
    calls.clear();
    QWidget after(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    after.setAttribute(Qt::WA_TranslucentBackground);
    after.show();
    EXPECT_TRUE(calls.empty());
}

TEST(FramelessChrome, AnswersFalseWithoutTheAttributes) {
    os::fake::ScopedFakePlatform fp;
    EXPECT_TRUE(chrome::strip_hwnd(42));
    EXPECT_FALSE(chrome::strip_hwnd(0));
    fp.fake.window_material.windows = false;
    EXPECT_FALSE(chrome::strip_hwnd(42));
    // The X11 backend has no such attributes: stripping answers false.
    os::linux_backend::X11WindowMaterial x11;
    os::Platform on_x11 = os::platform();
    on_x11.window_material = &x11;
    os::Platform* before = os::set_platform(&on_x11);
    EXPECT_FALSE(chrome::strip_hwnd(42));
    os::set_platform(before);
}

// ------------------------------------------------------------ focus ring

namespace {

struct Form {
    QWidget window;
    QLineEdit* a = nullptr;
    QLineEdit* b = nullptr;
    QPushButton* go = nullptr;
    Form() {
        auto* v = new QVBoxLayout(&window);
        a = new QLineEdit(&window);
        b = new QLineEdit(&window);
        go = new QPushButton(QStringLiteral("Go"), &window);
        v->addWidget(a);
        v->addWidget(b);
        v->addWidget(go);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        a->setFocus();
    }
};

}  // namespace

TEST(FocusRing, TabShowsItClickHidesItOtherKeysChangeNothing) {
    KeyboardFocusRing* ring = KeyboardFocusRing::install();
    ASSERT_TRUE(ring);
    EXPECT_EQ(KeyboardFocusRing::install(), ring);
    Form f;
    ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == f.a; }));
    EXPECT_FALSE(ring->keyboard_modality());

    // Letters, Enter and Escape do not start it.
    for (int key : {int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Escape)}) QTest::keyClick(f.a, Qt::Key(key));
    EXPECT_FALSE(ring->keyboard_modality());
    EXPECT_FALSE(ring->frame() && ring->frame()->isVisible());

    // Tab: on, and the frame follows the focus.
    QTest::keyClick(f.a, Qt::Key_Tab);
    EXPECT_TRUE(ring->keyboard_modality());
    ASSERT_TRUE(ring->frame());
    EXPECT_EQ(QApplication::focusWidget(), f.b);
    EXPECT_EQ(ring->frame()->widget(), f.b);
    EXPECT_TRUE(ring->frame()->isVisible());
    QTest::keyClick(f.b, Qt::Key_Tab);
    EXPECT_EQ(ring->frame()->widget(), f.go);
    // Other keys while it shows leave it.
    for (int key : {int(Qt::Key_A), int(Qt::Key_Return), int(Qt::Key_Escape)}) QTest::keyClick(f.go, Qt::Key(key));
    EXPECT_TRUE(ring->keyboard_modality());
    EXPECT_TRUE(ring->frame()->isVisible());

    // A click hides it; the next arrow key brings it back.
    QTest::mouseClick(f.a, Qt::LeftButton);
    EXPECT_FALSE(ring->keyboard_modality());
    EXPECT_FALSE(ring->frame()->isVisible());
    QTest::keyClick(f.a, Qt::Key_Down);
    EXPECT_TRUE(ring->keyboard_modality());
    EXPECT_TRUE(ring->frame()->isVisible());

    // Focus on a top-level window itself hides it.
    QWidget plain;
    plain.setFocusPolicy(Qt::StrongFocus);
    plain.show();
    plain.activateWindow();
    plain.setFocus();
    ASSERT_TRUE(run_until([&] { return QApplication::focusWidget() == &plain; }));
    EXPECT_FALSE(ring->frame() && ring->frame()->isVisible());
    // Back to the mouse for the tests that follow.
    QTest::mouseClick(&plain, Qt::LeftButton);
}

TEST(FocusRing, FollowsTheAccent) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), default_config());
    gui::theme::palettes::reset_for_tests();
    EXPECT_EQ(TealFocusFrame::ring_color(), QColor(24, 200, 200, 165));
    settings::ui_palette.set(config, "violet");
    gui::theme::palettes::apply(&config);
    const QColor violet = TealFocusFrame::ring_color();
    EXPECT_EQ(violet.name(), QStringLiteral("#b06cf0"));
    EXPECT_EQ(violet.alpha(), 165);

    // The frame paints in it.
    QWidget window;
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(20, 20, 160, 30);
    window.resize(220, 80);
    TealFocusFrame frame(&window);
    frame.setWidget(edit);
    window.show();
    flush();
    const QImage img = window.grab().toImage();
    bool found = false;
    const int y = edit->geometry().center().y();
    for (int x = 0; x < 40 && !found; ++x) found = near_colour(img.pixelColor(x, y), QColor(0xB0, 0x6C, 0xF0), 60);
    EXPECT_TRUE(found);
    gui::theme::palettes::reset_for_tests();
}

// ------------------------------------------------------------ dialog filters

namespace {

class DialogFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        motion::set_reduce_motion(false);
        gui::theme::install_dialog_entrance_filter();
        gui::theme::install_dialog_interaction_filter();
    }
    void TearDown() override { motion::set_reduce_motion(false); }
};

bool has_opacity_effect(QWidget* w) { return qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()) != nullptr; }

}  // namespace

TEST_F(DialogFilterTest, InstallingTwiceLeavesOneFilterEach) {
    EXPECT_EQ(gui::theme::install_dialog_entrance_filter(), gui::theme::install_dialog_entrance_filter());
    EXPECT_EQ(gui::theme::install_dialog_interaction_filter(), gui::theme::install_dialog_interaction_filter());
    EXPECT_EQ(qApp->findChildren<gui::theme::DialogEntranceFilter*>().size(), 1);
    EXPECT_EQ(qApp->findChildren<gui::theme::DialogInteractionFilter*>().size(), 1);
}

TEST_F(DialogFilterTest, EntranceOnceReplacingTheDialogsOwnEffect) {
    QDialog d;
    d.resize(300, 200);
    d.move(400, 300);
    d.setGraphicsEffect(new QGraphicsDropShadowEffect(&d));
    d.show();
    flush();
    EXPECT_TRUE(d.property("_zuveve_entrance_done").toBool());
    EXPECT_TRUE(has_opacity_effect(&d));
    EXPECT_GT(d.pos().y(), 300);  // rising into place
    ASSERT_TRUE(run_until([&] { return d.graphicsEffect() == nullptr; }, 3000));
    EXPECT_EQ(d.pos(), QPoint(400, 300));

    d.hide();
    d.show();
    flush();
    EXPECT_EQ(d.graphicsEffect(), nullptr);
    EXPECT_EQ(d.pos(), QPoint(400, 300));
}

TEST_F(DialogFilterTest, OptedOutOrReducedMotionStillFocusesTheFirstField) {
    for (const bool reduced : {false, true}) {
        motion::set_reduce_motion(reduced);
        QDialog d;
        if (!reduced) d.setProperty("zuveve_no_entrance", true);
        auto* v = new QVBoxLayout(&d);
        auto* ok = new QPushButton(QStringLiteral("OK"), &d);
        auto* edit = new QLineEdit(&d);
        v->addWidget(ok);
        v->addWidget(edit);
        d.move(200, 200);
        d.show();
        d.activateWindow();
        flush();
        EXPECT_EQ(d.graphicsEffect(), nullptr) << reduced;
        EXPECT_EQ(d.pos(), QPoint(200, 200)) << reduced;
        EXPECT_EQ(d.focusWidget(), edit) << reduced;
    }
}

TEST_F(DialogFilterTest, FirstEditableFieldWinsAndTheDialogsOwnChoiceStays) {
    {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        auto* shown_only = new QLineEdit(QStringLiteral("read only"), &d);
        shown_only->setReadOnly(true);
        auto* hidden = new QLineEdit(&d);
        hidden->hide();
        auto* combo = new QComboBox(&d);
        auto* notes = new QPlainTextEdit(&d);
        v->addWidget(shown_only);
        v->addWidget(hidden);
        v->addWidget(combo);
        v->addWidget(notes);
        d.show();
        flush();
        // No editable line edit: the plain text edit comes before the combo
        // box, whatever their order in the dialog.
        EXPECT_EQ(d.focusWidget(), notes);
    }
    {
        QDialog d;
        auto* v = new QVBoxLayout(&d);
        auto* edit = new QLineEdit(&d);
        auto* combo = new QComboBox(&d);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        v->addWidget(edit);
        v->addWidget(combo);
        d.show();
        combo->setFocus();
        flush();
        EXPECT_EQ(d.focusWidget(), combo);
    }
    {
        QDialog d;
        d.setProperty("zuveve_no_interaction", true);
        auto* v = new QVBoxLayout(&d);
        auto* button = new QPushButton(QStringLiteral("Go"), &d);
        auto* edit = new QLineEdit(&d);
        v->addWidget(button);
        v->addWidget(edit);
        d.show();
        button->setFocus();
        flush();
        EXPECT_EQ(d.focusWidget(), button);
    }
}
