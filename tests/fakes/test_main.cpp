// Shared main of every test program.  It gives the program a private home
// first (no test can write to the real home or data folders of the machine,
// or reach the user's keyring), and creates the Qt application object that
// queued signals and timers need.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "fakes/private_home.h"

#ifdef ORVANE_TEST_GUI
#include <QApplication>
#include <QFont>
#include <QPalette>
using TestApp = QApplication;
#else
using TestApp = QCoreApplication;
#endif

#ifdef ORVANE_TEST_GUI
namespace {

// A program's suites also run one after the other in one process (the
// "whole" run), so a suite that dressed the application (a window that
// composes the program's stylesheet, a readable-font switch, a palette)
// must not leave that look to the suites after it: each suite ends with the
// application's stylesheet, palette and font as it found them.
class ApplicationLookKeeper final : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override {
        style_sheet_ = qApp->styleSheet();
        palette_ = QApplication::palette();
        font_ = QApplication::font();
    }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override {
        if (qApp->styleSheet() != style_sheet_) qApp->setStyleSheet(style_sheet_);
        if (QApplication::palette() != palette_) QApplication::setPalette(palette_);
        if (QApplication::font() != font_) QApplication::setFont(font_);
    }

    QString style_sheet_;
    QPalette palette_;
    QFont font_;
};

}  // namespace
#endif

int main(int argc, char** argv) {
    orvane::test::PrivateHome home("test");
    if (!home.valid()) return 2;
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef ORVANE_SOURCE_DIR_BUILT
    // Where the test peers and scripts are, also when run by hand.
    if (!std::getenv("ORVANE_SOURCE_DIR")) ::setenv("ORVANE_SOURCE_DIR", ORVANE_SOURCE_DIR_BUILT, 1);
#endif
    // Tests never report crashes to a real service.
    ::setenv("ZUVEVE_SENTRY_DSN", "", 1);

    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ORVANE_TEST_GUI
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationLookKeeper);
#endif
    const int failed = RUN_ALL_TESTS();
    // ctest runs a suite at a time: one whose every test skipped (a keyring
    // or a tool missing here) says so with 77 rather than passing.
    const auto* unit = ::testing::UnitTest::GetInstance();
    if (failed == 0 && unit->test_to_run_count() > 0 && unit->skipped_test_count() == unit->test_to_run_count())
        return 77;
    return failed;
}
