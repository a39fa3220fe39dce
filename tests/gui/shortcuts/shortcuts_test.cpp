// The hotkey table's texts, the key capture button, the hotkey manager and
// the cheat sheet, on the fake global hotkeys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <thread>

#include "core/config_manager.h"
#include "core/log.h"
#include "core/log_capture.h"
#include "fakes/pretend_system.h"
#include "fakes/test_util.h"
#include "gui/anywhere/shortcuts/cheat_sheet.h"
#include "gui/anywhere/shortcuts/hotkey_manager.h"
#include "gui/anywhere/shortcuts/hotkey_table.h"
#include "gui/anywhere/shortcuts/key_capture_button.h"
#include "oslayer/fake/fake_hotkeys.h"

namespace orvane::gui::shortcuts {
namespace {

// The system key is named as this system's keyboard names it: "Win" on
// Windows, "Super" here.
TEST(HotkeyText, DisplayForms) {
    struct Case {
        const char* combo;
        const char* windows;
        const char* elsewhere;
    };
    const Case cases[] = {
        {"<ctrl>+<alt>+<shift>+v", "Ctrl + Alt + Shift + V", "Ctrl + Alt + Shift + V"},
        {"<ctrl>+<shift>+<cmd>", "Ctrl + Shift + Win", "Ctrl + Shift + Super"},
        {"<Control>+<page_up>", "Ctrl + Page up", "Ctrl + Page up"},
        {"<ctrl>+<f5>", "Ctrl + F5", "Ctrl + F5"},
        {"< super >+ <alt> + x", "Win + Alt + X", "Super + Alt + X"},
        {"<ctrl>++<alt>+p", "Ctrl + Alt + P", "Ctrl + Alt + P"},
        {"", "", ""},
    };
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        for (const Case& c : cases)
            EXPECT_EQ(pretty_combo(c.combo), QString::fromUtf8(windows ? c.windows : c.elsewhere)) << c.combo;
        // The descriptions name the keys the same way.
        const auto dictation = std::find_if(hotkeys().begin(), hotkeys().end(), [](const HotkeyRow& r) {
            return std::string_view(r.key) == "dictation_hotkey";
        });
        ASSERT_NE(dictation, hotkeys().end());
        const QString text = hotkey_description(*dictation);
        EXPECT_EQ(text.contains(QStringLiteral("Ctrl+Shift+Win+S")), windows) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Ctrl+Shift+Super+S")), !windows) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Win")), windows) << text.toStdString();
    }
    EXPECT_EQ(normalize_combo(" <Ctrl> + <Alt>+D "), "<ctrl>+<alt>+d");
}

TEST(HotkeyText, TableDefaultsAndTheChordInForce) {
    ASSERT_EQ(hotkeys().size(), 13u);
    EXPECT_STREQ(hotkeys().front().key, "helm_hotkey");
    EXPECT_STREQ(hotkeys().back().key, "teleprompter_hotkey");
    EXPECT_EQ(hotkeys().back().feature, nullptr);
    EXPECT_EQ(default_combo("clipboard_hotkey"), "<ctrl>+<alt>+v");
    EXPECT_EQ(default_combo("companion_hotkey"), "");
    EXPECT_EQ(default_combo("nope"), "");

    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    EXPECT_EQ(pretty_for("dictation_hotkey"), QStringLiteral("Ctrl + Shift + Super"));
    config.set({"settings", "quick_add_hotkey"}, "  <ctrl>+<alt>+k ");
    config.set({"settings", "rewrite_hotkey"}, "   ");
    config.set({"settings", "helm_hotkey"}, 42);
    EXPECT_EQ(pretty_for("quick_add_hotkey", &config), QStringLiteral("Ctrl + Alt + K"));
    EXPECT_EQ(pretty_for("rewrite_hotkey", &config), QStringLiteral("Ctrl + Alt + R"));
    EXPECT_EQ(pretty_for("helm_hotkey", &config), QStringLiteral("Ctrl + Alt + H"));
}

TEST(HotkeyText, Conflicts) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"));
    const auto clash = find_conflict(&config, "text_transform_hotkey", "<Ctrl>+<Alt>+V");
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->first, "clipboard_hotkey");
    EXPECT_EQ(clash->second, QStringLiteral("Clipboard history"));
    EXPECT_FALSE(find_conflict(&config, "text_transform_hotkey", "<ctrl>+<alt>+x"));  // its own chord
    EXPECT_FALSE(find_conflict(&config, "text_transform_hotkey", "<ctrl>+<alt>+c"));  // the companion's
    EXPECT_FALSE(find_conflict(&config, "text_transform_hotkey", ""));
    config.set({"settings", "clipboard_hotkey"}, "<ctrl>+<alt>+b");
    EXPECT_FALSE(find_conflict(&config, "text_transform_hotkey", "<ctrl>+<alt>+v"));
}

TEST(HotkeyText, KeyEventsToChords) {
    const auto C = Qt::ControlModifier, A = Qt::AltModifier, S = Qt::ShiftModifier, M = Qt::MetaModifier;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {Qt::Key_K, S | C, "<ctrl>+<shift>+k"},
        {Qt::Key_K, {}, std::nullopt},
        {Qt::Key_7, M | A, "<alt>+<cmd>+7"},
        {Qt::Key_F11, C, "<ctrl>+<f11>"},
        {Qt::Key_Enter, C, "<ctrl>+<enter>"},
        {Qt::Key_Return, C, "<ctrl>+<enter>"},
        {Qt::Key_PageDown, A, "<alt>+<page_down>"},
        {Qt::Key_AltGr, C, std::nullopt},
        {Qt::Key_Control, C | S, std::nullopt},
        {Qt::Key_Escape, C, std::nullopt},
        {Qt::Key_F13, C, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(keyevent_to_combo(c.key, c.mods), c.want) << c.key;
    EXPECT_EQ(modifiers_to_combo(M | S | C), "<ctrl>+<shift>+<cmd>");
    EXPECT_EQ(modifiers_to_combo(C), std::nullopt);
}

class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        button_.show();
        QApplication::setActiveWindow(&button_);
        QTest::mouseClick(&button_, Qt::LeftButton);
        ASSERT_TRUE(button_.listening());
        EXPECT_EQ(button_.text(), KeyCaptureButton::listening_text());
    }
    KeyCaptureButton button_{"<ctrl>+<alt>+x"};
    QSignalSpy spy_{&button_, &KeyCaptureButton::captured};
};

TEST(KeyCapture, TheListeningWordsAreNeverCutOffInTheCheatSheetsWidth) {
    KeyCaptureButton button("<ctrl>+<alt>+x");
    button.setFixedWidth(150);
    button.show();
    QApplication::setActiveWindow(&button);
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(button.listening());
    const QStringList lines = button.text().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.join(QStringLiteral("  \u00b7  ")), KeyCaptureButton::listening_text());
    for (const QString& line : lines)
        EXPECT_LE(button.fontMetrics().horizontalAdvance(line), 150 - 16) << line.toStdString();
    EXPECT_GE(button.sizeHint().height(), 2 * button.fontMetrics().height());
    QTest::keyPress(&button, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(button.text(), QStringLiteral("Ctrl + Alt + X"));
}

TEST_F(CaptureTest, ModifiersInAnyOrderThenAKey) {
    QTest::keyPress(&button_, Qt::Key_Shift, Qt::NoModifier);
    QTest::keyPress(&button_, Qt::Key_Control, Qt::ShiftModifier);
    QTest::keyPress(&button_, Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier);
    ASSERT_EQ(spy_.count(), 1);
    EXPECT_EQ(spy_[0][0].toString(), QStringLiteral("<ctrl>+<shift>+k"));
    EXPECT_FALSE(button_.listening());
    EXPECT_EQ(button_.text(), QStringLiteral("Ctrl + Shift + K"));
}

TEST_F(CaptureTest, AKeyAloneKeepsListeningAndThenNoModifierChord) {
    QTest::keyPress(&button_, Qt::Key_K, Qt::NoModifier);
    EXPECT_TRUE(button_.listening());
    QTest::keyPress(&button_, Qt::Key_Control, Qt::NoModifier);
    QTest::keyPress(&button_, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyRelease(&button_, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(spy_.count(), 0);  // a real key already spoiled a modifiers-only chord
    QTest::keyPress(&button_, Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(spy_.count(), 1);
    EXPECT_EQ(spy_[0][0].toString(), QStringLiteral("<ctrl>+<shift>+j"));
}

TEST_F(CaptureTest, ThreeModifiersTakenOnTheFirstRelease) {
    QTest::keyPress(&button_, Qt::Key_Control, Qt::NoModifier);
    QTest::keyPress(&button_, Qt::Key_Shift, Qt::ControlModifier);
    QTest::keyPress(&button_, Qt::Key_Meta, Qt::ControlModifier | Qt::ShiftModifier);
    // The released key's own bit is already gone from the event.
    QTest::keyRelease(&button_, Qt::Key_Shift, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_EQ(spy_.count(), 1);
    EXPECT_EQ(spy_[0][0].toString(), QStringLiteral("<ctrl>+<shift>+<cmd>"));
}

TEST_F(CaptureTest, OneModifierOrEscapeRecordsNothing) {
    QTest::keyPress(&button_, Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(&button_, Qt::Key_Control, Qt::NoModifier);
    EXPECT_TRUE(button_.listening());
    QTest::keyPress(&button_, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(button_.listening());
    EXPECT_EQ(spy_.count(), 0);
    EXPECT_EQ(button_.combo(), "<ctrl>+<alt>+x");
    button_.set_combo("");
    EXPECT_EQ(button_.text(), KeyCaptureButton::empty_text());
    EXPECT_EQ(spy_.count(), 0);
}

class ManagerTest : public ::testing::Test {
protected:
    test::TempDir dir_;
    ConfigManager config_{dir_.file("config.json")};
    os::fake::FakeHotkeys fake_;
    HotkeyManager manager_{&config_, &fake_};
    int fired_ = 0;
    std::function<void()> action_ = [this] { ++fired_; };
};

TEST_F(ManagerTest, ActionsRunOnTheGuiThreadOnceEach) {
    ASSERT_TRUE(manager_.register_hotkey("quick_add_hotkey", "<ctrl>+<alt>+t", action_));
    ASSERT_TRUE(manager_.register_hotkey("dictation_hotkey", "<ctrl>+<shift>+<cmd>", action_));
    std::thread t([this] {
        fake_.fire(*os::parse_chord("<ctrl>+<alt>+t"), os::HotkeyEvent::Activated);
        fake_.fire(*os::parse_chord("<ctrl>+<alt>+t"), os::HotkeyEvent::Pressed);
        fake_.fire(*os::parse_chord("<ctrl>+<alt>+t"), os::HotkeyEvent::Released, 0.1);
        // Modifiers alone act on a tap's release; an aborted press does nothing.
        fake_.fire(*os::parse_chord("<ctrl>+<shift>+<cmd>"), os::HotkeyEvent::Pressed);
        fake_.fire(*os::parse_chord("<ctrl>+<shift>+<cmd>"), os::HotkeyEvent::Aborted);
    });
    t.join();
    EXPECT_EQ(fired_, 0);  // not on the hotkeys' thread
    QTRY_COMPARE(fired_, 1);
    fake_.tap("<ctrl>+<shift>+<cmd>");
    QTRY_COMPARE(fired_, 2);
}

TEST_F(ManagerTest, RefusedRegistrationIsLoggedAndKnown) {
    test::LogCapture log;
    fake_.refuse("<ctrl>+<alt>+t");
    EXPECT_FALSE(manager_.register_hotkey("quick_add_hotkey", "<ctrl>+<alt>+t", action_));
    EXPECT_TRUE(manager_.is_registered("quick_add_hotkey"));
    EXPECT_EQ(log.warnings("Hotkey quick_add_hotkey ('<ctrl>+<alt>+t') did NOT bind: taken by another program"), 1);
}

TEST_F(ManagerTest, RebindTriesTheNewChordFirst) {
    ASSERT_TRUE(manager_.register_hotkey("quick_add_hotkey", "<ctrl>+<alt>+t", action_));
    fake_.refuse("<ctrl>+<alt>+m");
    EXPECT_FALSE(manager_.rebind("quick_add_hotkey", "<ctrl>+<alt>+m"));
    // The old chord still works and nothing was saved.
    EXPECT_EQ(fake_.bound(), std::vector{*os::parse_chord("<ctrl>+<alt>+t")});
    EXPECT_EQ(config_.setting("quick_add_hotkey"), "<ctrl>+<alt>+t");

    EXPECT_TRUE(manager_.rebind("quick_add_hotkey", " <ctrl>+<alt>+n "));
    EXPECT_EQ(fake_.bound(), std::vector{*os::parse_chord("<ctrl>+<alt>+n")});
    EXPECT_EQ(config_.setting("quick_add_hotkey"), "<ctrl>+<alt>+n");
    EXPECT_EQ(manager_.current("quick_add_hotkey", "<ctrl>+<alt>+t"), "<ctrl>+<alt>+n");
    // Empty: back to the registered default.
    EXPECT_TRUE(manager_.rebind("quick_add_hotkey", ""));
    EXPECT_EQ(config_.setting("quick_add_hotkey"), "<ctrl>+<alt>+t");
    // A feature that is off keeps the chord for later and binds nothing.
    EXPECT_FALSE(manager_.rebind("snippet_picker_hotkey", "<ctrl>+<alt>+k"));
    EXPECT_EQ(config_.setting("snippet_picker_hotkey"), "<ctrl>+<alt>+k");
    EXPECT_EQ(fake_.bound().size(), 1u);
    manager_.stop_all();
    EXPECT_TRUE(fake_.bound().empty());
}

class CheatSheetTest : public ManagerTest {
protected:
    std::size_t row_of(const char* key) {
        for (std::size_t i = 0; i < hotkeys().size(); ++i)
            if (std::string(hotkeys()[i].key) == key) return i;
        return 99;
    }
};

TEST_F(CheatSheetTest, ClashRefusalAndFeatureOff) {
    ASSERT_TRUE(manager_.register_hotkey("text_transform_hotkey", "<ctrl>+<alt>+x", action_));
    ShortcutsCheatSheet sheet(&config_, &manager_);
    ASSERT_EQ(sheet.buttons().size(), 13u);
    const std::size_t tt = row_of("text_transform_hotkey");
    EXPECT_TRUE(sheet.warning()->isHidden());

    sheet.rebind_row(tt, QStringLiteral("<ctrl>+<alt>+v"));
    EXPECT_EQ(sheet.warning()->text(),
              QStringLiteral("Ctrl + Alt + V is already Clipboard history. Pick another one, or change that one first."));
    EXPECT_EQ(sheet.buttons()[tt]->text(), QStringLiteral("Ctrl + Alt + X"));
    EXPECT_EQ(fake_.binds_tried(), 1);

    sheet.rebind_row(tt, QStringLiteral("<ctrl>+<alt>+x"));  // its own chord: no clash
    EXPECT_TRUE(sheet.warning()->isHidden());

    fake_.refuse("<ctrl>+<alt>+m");
    sheet.rebind_row(tt, QStringLiteral("<ctrl>+<alt>+m"));
    EXPECT_EQ(sheet.warning()->text(),
              QStringLiteral("This computer would not give Orvane Ctrl + Alt + M. Something else on this machine "
                             "already has it."));
    EXPECT_EQ(sheet.buttons()[tt]->text(), QStringLiteral("Ctrl + Alt + X"));

    const std::size_t snip = row_of("snippet_picker_hotkey");  // its feature did not register
    sheet.rebind_row(snip, QStringLiteral("<ctrl>+<alt>+k"));
    EXPECT_TRUE(sheet.warning()->isHidden());
    EXPECT_EQ(config_.setting("snippet_picker_hotkey"), "<ctrl>+<alt>+k");

    ShortcutsCheatSheet without(&config_);
    without.rebind_row(tt, QStringLiteral("<ctrl>+<alt>+q"));
    EXPECT_EQ(config_.setting("text_transform_hotkey"), "<ctrl>+<alt>+q");
}

}  // namespace
}  // namespace orvane::gui::shortcuts
