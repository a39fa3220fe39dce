// The program's own answers to the one-line, number and drop-down questions
// and to the clipboard: what the person picked in the card comes back, a
// cancel gives nothing, and a secret copy carries the mark that keeps it out
// of clipboard histories.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "fakes/test_util.h"
#include "gui/theme/motion.h"
#include "gui/toolkit/controls/modals.h"
#include "gui/window/dashboard/real_ui_ports.h"

using namespace orvane;
using orvane::gui::controls::ZuveveModal;

namespace {

// Does `act` to the card once its loop runs.
void when_shown(std::function<void(ZuveveModal*)> act) {
    QTimer::singleShot(0, [act] {
        test::run_events_until([] { return qobject_cast<ZuveveModal*>(QApplication::activeModalWidget()) != nullptr; }, 3000);
        if (auto* m = qobject_cast<ZuveveModal*>(QApplication::activeModalWidget())) act(m);
    });
}

class RealUiPortsTest : public ::testing::Test {
protected:
    // The cards open without their entrance; the setting is put back after,
    // for the tests that run next in this process.
    void SetUp() override {
        motion_was_ = gui::theme::motion::reduce_motion_enabled();
        gui::theme::motion::set_reduce_motion(true);
    }
    void TearDown() override { gui::theme::motion::set_reduce_motion(motion_was_); }
    bool motion_was_ = false;
    gui::dashboard::RealUiPorts ui;
};

TEST_F(RealUiPortsTest, NumberAndChoiceCardsAnswerWhatWasPickedAndNothingForACancel) {
    when_shown([](ZuveveModal* m) {
        auto* box = m->findChild<QSpinBox*>();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->maximum(), 120);
        EXPECT_EQ(box->value(), 8);
        box->setValue(300);  // clamped to the top of the range
        m->accept();
    });
    EXPECT_EQ(ui.ask_number(nullptr, "Wait", "How many seconds?", 8, 0, 120), std::optional<int>(120));

    when_shown([](ZuveveModal* m) { m->reject(); });
    EXPECT_EQ(ui.ask_number(nullptr, "Wait", "How many seconds?", 8, 0, 120), std::nullopt);

    when_shown([](ZuveveModal* m) {
        auto* pick = m->findChild<QComboBox*>();
        ASSERT_TRUE(pick);
        ASSERT_EQ(pick->count(), 3);
        pick->setCurrentIndex(2);
        m->accept();
    });
    EXPECT_EQ(ui.ask_choice(nullptr, "Browser", "Which one?", {"Chrome", "Edge", "Firefox"}),
              std::optional<QString>("Firefox"));

    when_shown([](ZuveveModal* m) { m->reject(); });
    EXPECT_EQ(ui.ask_choice(nullptr, "Browser", "Which one?", {"Chrome"}), std::nullopt);
}

TEST_F(RealUiPortsTest, ASecretCopyIsMarkedForHistoriesToSkipAndAPlainOneIsNot) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    ui.copy_text("token-123", true);
    ASSERT_TRUE(clipboard->mimeData());
    EXPECT_EQ(clipboard->mimeData()->text(), "token-123");
    EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), QByteArray("secret"));

    ui.copy_text("hello", false);
    EXPECT_EQ(clipboard->mimeData()->text(), "hello");
    EXPECT_FALSE(clipboard->mimeData()->hasFormat("x-kde-passwordManagerHint"));
}

}  // namespace
