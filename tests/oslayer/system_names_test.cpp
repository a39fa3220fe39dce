// The names this system gives its own parts: the modifier keys of a chord
// an executable's ending and whether file names ignore case, on Linux and as a test pretending Windows.
#include <gtest/gtest.h>

#include "fakes/pretend_system.h"
#include "oslayer/system_names.h"

using namespace orvane;

TEST(SystemNames, ModifierKeysExecutableEndingAndFileNameCasePerSystem) {
    // The suite runs on Linux.
    EXPECT_FALSE(os::on_windows());
    struct Case {
        const char* key;
        const char* windows;
        const char* elsewhere;
    };
    const Case cases[] = {
        {"ctrl", "Ctrl", "Ctrl"},   {"<Control>", "Ctrl", "Ctrl"}, {"alt", "Alt", "Alt"},
        {"SHIFT", "Shift", "Shift"}, {"<cmd>", "Win", "Super"},     {"win", "Win", "Super"},
        {" super ", "Win", "Super"}, {"x", "", ""},                 {"", "", ""},
    };
    for (const bool windows : {true, false}) {
        test::PretendWindows pretend(windows);
        EXPECT_EQ(os::on_windows(), windows);
        for (const Case& c : cases) EXPECT_EQ(os::modifier_key_name(c.key), windows ? c.windows : c.elsewhere) << c.key;
        EXPECT_EQ(os::executable_suffix(), windows ? ".exe" : "");
        EXPECT_EQ(os::file_names_ignore_case(), windows);
    }
}
