// The interface scale read from config.json before the application exists.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "fakes/test_util.h"
#include "gui/window/shell/ui_scale.h"

using namespace orvane;
using namespace orvane::gui::shell;

TEST(UiScale, TableAndFile) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* want;  // nullptr: unset
    };
    const Case cases[] = {
        {R"({"settings": {"ui_scale": "LARGE"}})", "1.15"},
        {R"({"settings": {"ui_scale": "larger"}})", "1.30"},
        {R"({"settings": {"ui_scale": "huge"}})", nullptr},
        {R"({"settings": {"ui_scale": "normal"}})", nullptr},
        {R"({"settings": {"ui_scale": 2}})", nullptr},
        {R"({"settings": {}})", nullptr},
        {"{not json", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        test::TempDir dir;
        test::ScopedEnv env("QT_SCALE_FACTOR", std::nullopt);
        if (c.file) test::write_bytes(dir.file("config.json"), c.file);
        const auto factor = apply_ui_scale(read_raw_config(dir.file("config.json")));
        const char* set = std::getenv("QT_SCALE_FACTOR");
        if (c.want) {
            ASSERT_TRUE(factor);
            EXPECT_EQ(*factor, c.want);
            ASSERT_NE(set, nullptr);
            EXPECT_STREQ(set, c.want);
        } else {
            EXPECT_FALSE(factor);
            EXPECT_EQ(set, nullptr);
        }
    }
}

// This read comes before everything else at start: a config.json that is no
// regular file, too large or nested too deep reads as no settings, at once.
TEST(UiScale, HostileFilesReadAsNoSettings) {
    const std::string scaled = R"({"settings": {"ui_scale": "large"}, "deep": )";
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        // Opening a FIFO would wait for a writer for ever.
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
        {"nested 100,000 deep",
         [&](const std::string& p) {
             test::write_bytes(p, QByteArray::fromStdString(scaled + std::string(100000, '[') +
                                                            std::string(100000, ']') + "}"));
         }},
        {"over the size cap",
         [&](const std::string& p) {
             test::write_bytes(p, QByteArray::fromStdString(scaled + '"' + std::string(17 << 20, 'x') + "\"}"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("config.json");
        c.make(path);
        EXPECT_EQ(read_raw_config(path), json::object());
    }
    // Within the limits the same file is read.
    test::TempDir dir;
    test::write_bytes(dir.file("config.json"), QByteArray::fromStdString(scaled + "[[1]]}"));
    EXPECT_EQ(read_raw_config(dir.file("config.json"))["settings"]["ui_scale"], "large");
}
