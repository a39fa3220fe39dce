// The UI font asked for before any application object exists: it answers
// the fallback family without touching the font database (which Qt does
// not allow yet, and would end the process), and asks the database once an
// application object is there.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>

#include "gui/theme/tokens.h"
#include "gui/theme/typography.h"

namespace ty = orvane::gui::theme::typography;

namespace {
int g_argc = 1;
char g_name[] = "orvane_font_before_app_test";
char* g_argv[] = {g_name, nullptr};
}  // namespace

TEST(FontBeforeApp, FallbackFirstThenTheDatabase) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(ty::resolve_family(), "Segoe UI");
    EXPECT_EQ(orvane::gui::theme::FONT_FAMILY(), "Segoe UI");
    EXPECT_FALSE(ty::font_database_consulted());
    EXPECT_FALSE(ty::load_app_fonts());

    QGuiApplication app(g_argc, g_argv);
    ty::resolve_family();
    EXPECT_TRUE(ty::font_database_consulted());
}

int main(int argc, char** argv) {
    // Like every test program: nothing may land in the real home (the font
    // system keeps a cache there).
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/orvane-test-home-XXXXXX"));
    if (!home.isValid()) return 2;
    const QByteArray h = home.path().toUtf8();
    ::setenv("HOME", h.constData(), 1);
    ::setenv("XDG_CACHE_HOME", (h + "/.cache").constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (h + "/.config").constData(), 1);
    ::setenv("XDG_DATA_HOME", (h + "/.local/share").constData(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
