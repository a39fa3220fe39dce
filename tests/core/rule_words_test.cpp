// The shared rule wording: a setting change in the shared words, the site
// notice minutes and the caption under Limited Websites, and that every
// shared sentence is written once in the program's sources.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/config_manager.h"
#include "core/rule_words.h"
#include "fakes/test_util.h"

using namespace orvane;
namespace rw = orvane::rule_words;

namespace {

// ---------------------------------------------------------- literal reader
// The text of every string literal of a C++ source, adjacent literals
// joined into one as the compiler joins them, escapes decoded.

void rule_words_append_utf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<std::string> rule_words_literals(const std::string& src) {
    std::vector<std::string> out;
    std::string current;
    bool open = false;  // a run of adjacent literals is being joined
    const auto close_run = [&] {
        if (open) out.push_back(current);
        current.clear();
        open = false;
    };
    std::size_t i = 0;
    const std::size_t n = src.size();
    while (i < n) {
        const char c = src[i];
        if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos) break;
            i += 2;
            continue;
        }
        if (c == '\'') {
            // A character literal (or a digit separator): skip to its end.
            ++i;
            while (i < n && src[i] != '\'' && src[i] != '\n') i += src[i] == '\\' ? 2 : 1;
            ++i;
            close_run();
            continue;
        }
        if (c == 'R' && i + 1 < n && src[i + 1] == '"') {
            const std::size_t paren = src.find('(', i + 2);
            const std::string delim = ")" + src.substr(i + 2, paren - (i + 2)) + "\"";
            const std::size_t end = src.find(delim, paren);
            current += src.substr(paren + 1, end - paren - 1);
            open = true;
            i = end + delim.size();
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < n && src[i] != '"') {
                if (src[i] != '\\') {
                    current += src[i++];
                    continue;
                }
                const char e = src[i + 1];
                i += 2;
                if (e == 'n') current += '\n';
                else if (e == 't') current += '\t';
                else if (e == 'u' || e == 'U') {
                    const int len = e == 'u' ? 4 : 8;
                    rule_words_append_utf8(current, std::stoul(src.substr(i, len), nullptr, 16));
                    i += len;
                } else if (e == 'x') {
                    std::size_t used = 0;
                    current += static_cast<char>(std::stoul(src.substr(i, 2), &used, 16));
                    i += used;
                } else current += e;
            }
            ++i;
            open = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        // A literal prefix (u8"...", L"...") keeps the run going.
        if (open || !(c == 'u' || c == 'U' || c == 'L' || c == '8')) close_run();
        ++i;
    }
    close_run();
    return out;
}

std::size_t rule_words_count(const std::string& hay, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + needle.size())) ++count;
    return count;
}

}  // namespace

TEST(RuleWords, SettingChangeLabel) {
    struct Case {
        const char* key;
        json value;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"warn_after_minutes", 7, "Warn me after: 7 min"},
        {"hard_block_after_minutes", 20, "Close it after: 20 min"},
        {"hard_block_after_minutes", 12.0, "Close it after: 12 min"},
        {"hard_block_after_minutes", 2.5, "Close it after: 2.5 min"},
        {"immersion_aware_nudges", true, "Wait for a pause in a game before nudging me: on"},
        {"block_wait_for_game_break", false, "Wait for a pause in a game before closing anything: off"},
        // Not a _minutes key and not a truth value: the value as it stands.
        {"block_wait_for_game_break", "later", "Wait for a pause in a game before closing anything: later"},
        // A truth value wins over the _minutes ending.
        {"warn_after_minutes", true, "Warn me after: on"},
        // A key the shared words do not name: the caller keeps its own.
        {"check_interval_seconds", 20, ""},
        {"settings.warn_after_minutes", 7, ""},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rw::setting_change_label(c.key, c.value), c.want) << c.key << " = " << c.value.dump();
    EXPECT_EQ(rw::SETTING_LABELS().size(), 4u);
}

TEST(RuleWords, SiteNoticeMinutes) {
    test::TempDir dir;
    ConfigManager config(dir.file("config.json"), json::object());
    struct Case {
        json stored;  // null: the key is absent
        int want;
    };
    const std::vector<Case> cases = {
        {nullptr, 20}, {-5, 0}, {"x", 20}, {0, 0}, {35, 35}, {12.9, 12}, {true, 20}, {json::array(), 20},
    };
    for (const Case& c : cases) {
        if (c.stored.is_null()) config.set({"settings"}, json::object());
        else config.set({"settings", "browser_site_notice_minutes"}, c.stored);
        EXPECT_EQ(rw::site_notice_minutes(config), c.want) << c.stored.dump();
    }
    EXPECT_EQ(rw::SITE_NOTICE_DEFAULT_MIN, 20);
}

TEST(RuleWords, ModeratedSitesCaption) {
    const std::string off =
        "Mentions are switched off, so nothing on this list is timed. They still count as a distraction.";
    EXPECT_EQ(rw::moderated_sites_caption(0), off);
    EXPECT_EQ(rw::moderated_sites_caption(-1), off);
    EXPECT_EQ(rw::moderated_sites_caption(20),
              "With the Orvane extension: one is mentioned in chat after 20 min on it in a day. A site is never "
              "closed, and the app limits in Settings, Nudges and blocking do not apply to it.");
}

// Both pages take the shared sentences from one place: each is written
// once in the sources, so a page cannot drift into its own copy.
TEST(RuleWords, EverySharedSentenceIsWrittenOnce) {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVANE_SOURCES_DIR)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (std::string& lit : rule_words_literals(text.str())) all.push_back(std::move(lit));
    }
    ASSERT_GT(all.size(), 1000u);
    const std::vector<std::string> sentences = {
        rw::PER_APP_POINTER,       rw::DEFAULT_POINTER,           rw::MODERATED_TIP,
        rw::BLOCK_CARD_POINTER,    rw::GAME_PAUSE_NUDGES_POINTER, rw::GAME_PAUSE_CLOSING_POINTER,
        rw::moderated_sites_caption(0),
    };
    for (const std::string& s : sentences) {
        std::size_t found = 0;
        for (const std::string& lit : all) found += rule_words_count(lit, s);
        EXPECT_EQ(found, 1u) << s;
    }
    // The pointers that name the block card quote it by its shared label.
    for (const char* s : {rw::PER_APP_POINTER, rw::GAME_PAUSE_NUDGES_POINTER})
        EXPECT_NE(std::string(s).find(std::string("\"") + rw::BLOCK_CARD_PLACE + "\"."), std::string::npos) << s;
}
